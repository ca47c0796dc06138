/*
 * Keeps at most one separate name per customer in a side table, and looks it up in both
 * directions: from customer id to name, and from name to customer id. A missing row means that no
 * separate name is kept, and database errors are returned as AppError.
 */
#include "repositories/import/qbwc_customer_names.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::repo {

Result<std::optional<std::string>> read_peer_customer_name(db::Connection& conn, std::int64_t customer_id) {
    auto r = conn.query_optional("SELECT name FROM qv_side_customer_names WHERE customer_id = ?1",
                                 [](db::Stmt& st) { return db::read_text(st, 0); }, customer_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

// Stored names are trimmed in the query but the argument is not, so it must arrive trimmed: a
// stored " Acme " matches "ACME" but not "ACME ". When several customers share the name, the
// lowest id wins.
Result<std::optional<std::int64_t>> find_customer_by_peer_name(db::Connection& conn, std::string_view name) {
    auto r = conn.query_optional(
        "SELECT customer_id FROM qv_side_customer_names WHERE LOWER(TRIM(name)) = LOWER(?1) ORDER BY customer_id "
        "LIMIT 1",
        [](db::Stmt& st) { return db::read_int64(st, 0); }, name);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Status keep_peer_customer_name(db::Connection& conn, std::int64_t customer_id, const std::optional<std::string>& name) {
    // The upsert relies on customer_id being unique in the table: a second save replaces the name
    // instead of adding a row. Without a name the row is deleted, and deleting an absent row still
    // succeeds.
    auto r = name ? conn.execute("INSERT INTO qv_side_customer_names (customer_id, name) VALUES (?1, ?2) "
                                 "ON CONFLICT(customer_id) DO UPDATE SET name = excluded.name",
                                 customer_id, *name)
                  : conn.execute("DELETE FROM qv_side_customer_names WHERE customer_id = ?1", customer_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace qv::repo
