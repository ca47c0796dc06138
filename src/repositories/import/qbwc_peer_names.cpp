/*
 * Reads, finds and stores the separate names of customers and vendors through one set of helpers.
 * Each public function picks the descriptor of its side table and passes it on, so both kinds of
 * party follow the same matching and replacement rules. A party without a separate name has no
 * row, and database errors come back as AppError.
 */
#include "repositories/import/qbwc_peer_names.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::repo {

namespace {

// The side table of one kind of party and its id column.
struct PeerNames {
    std::string_view table;
    std::string_view party_id;
};
constexpr PeerNames kCustomers{"qv_side_customer_names", "customer_id"};
constexpr PeerNames kVendors{"qv_side_vendor_names", "vendor_id"};

// For customers the text becomes "SELECT name FROM qv_side_customer_names WHERE customer_id = ?1".
// No row gives an empty optional, which is a normal result and not an error.
Result<std::optional<std::string>> read_peer_name(db::Connection& conn, const PeerNames& t, std::int64_t party_id) {
    auto r = conn.query_optional("SELECT name FROM " + std::string(t.table) + " WHERE " + std::string(t.party_id) +
                                     " = ?1",
                                 [](db::Stmt& st) { return db::read_text(st, 0); }, party_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

// Both sides are lowered but only the stored name is trimmed, so blanks around the argument would
// prevent a match. SQLite's built-in LOWER folds ASCII letters only, so accented capitals stay
// distinct under it. If parties 4 and 9 share a name, ordering before LIMIT 1 gives 4.
Result<std::optional<std::int64_t>> find_by_peer_name(db::Connection& conn, const PeerNames& t, std::string_view name) {
    const std::string id(t.party_id);
    auto r = conn.query_optional("SELECT " + id + " FROM " + std::string(t.table) +
                                     " WHERE LOWER(TRIM(name)) = LOWER(?1) ORDER BY " + id + " LIMIT 1",
                                 [](db::Stmt& st) { return db::read_int64(st, 0); }, name);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Status keep_peer_name(db::Connection& conn, const PeerNames& t, std::int64_t party_id,
                      const std::optional<std::string>& name) {
    const std::string table(t.table), id(t.party_id);
    // ON CONFLICT needs a unique constraint on the id column, or SQLite rejects the statement.
    // With it, saving "A" and then "B" for one party leaves a single row holding "B". The other
    // branch removes the row, so a later read finds none.
    auto r = name ? conn.execute("INSERT INTO " + table + " (" + id + ", name) VALUES (?1, ?2) ON CONFLICT(" + id +
                                     ") DO UPDATE SET name = excluded.name",
                                 party_id, *name)
                  : conn.execute("DELETE FROM " + table + " WHERE " + id + " = ?1", party_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace

Result<std::optional<std::string>> read_peer_customer_name(db::Connection& conn, std::int64_t customer_id) {
    return read_peer_name(conn, kCustomers, customer_id);
}

Result<std::optional<std::int64_t>> find_customer_by_peer_name(db::Connection& conn, std::string_view name) {
    return find_by_peer_name(conn, kCustomers, name);
}

Status keep_peer_customer_name(db::Connection& conn, std::int64_t customer_id, const std::optional<std::string>& name) {
    return keep_peer_name(conn, kCustomers, customer_id, name);
}

Result<std::optional<std::string>> read_peer_vendor_name(db::Connection& conn, std::int64_t vendor_id) {
    return read_peer_name(conn, kVendors, vendor_id);
}

Result<std::optional<std::int64_t>> find_vendor_by_peer_name(db::Connection& conn, std::string_view name) {
    return find_by_peer_name(conn, kVendors, name);
}

// An absent name removes the vendor's row, whereas a present but empty string is stored as a name,
// so a caller that means "none" must pass an empty optional.
Status keep_peer_vendor_name(db::Connection& conn, std::int64_t vendor_id, const std::optional<std::string>& name) {
    return keep_peer_name(conn, kVendors, vendor_id, name);
}

}  // namespace qv::repo
