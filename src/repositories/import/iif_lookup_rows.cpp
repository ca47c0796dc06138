#include "repositories/import/iif_lookup_rows.hpp"

#include <string>

#include "db/connection.hpp"

namespace qv::repo {

namespace {

Result<std::optional<std::int64_t>> iif_lookup_first_id(db::Connection& conn, std::string_view sql,
                                                        std::string_view value) {
    auto r = conn.query_optional(sql, [](db::Stmt& st) { return st.get_int64(0); }, value);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// The lowest id of the rows whose key `a` or key `b` equals the name, each
// key through its own index: one lookup per key, no set of rows to merge
// and sort as a WHERE a OR b ... ORDER BY id asks for.
Result<std::optional<std::int64_t>> iif_lookup_lowest_id(db::Connection& conn, std::string_view sql,
                                                         std::string_view value) {
    auto r = conn.query_row(sql, [](db::Stmt& st) { return st.get_optional_int64(0); }, value);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

}  // namespace

// A key that may be blank is probed only where it is not (its index holds
// those rows alone, see db/speed_indexes.cpp); a blank name, which matches the
// blank keys, is answered by the last arm, whose condition on ?1 alone is
// tested once before it reads any row.
#define QV_IIF_COMPANY_KEY "LOWER(TRIM(COALESCE(company_name, '')))"
#define QV_IIF_PERSON_KEY "LOWER(TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, '')))"
#define QV_IIF_SKU_KEY "LOWER(TRIM(COALESCE(sku, '')))"
#define QV_IIF_CODE_KEY "LOWER(TRIM(COALESCE(code, '')))"

Result<std::optional<std::int64_t>> find_iif_customer(db::Connection& conn, std::string_view name) {
    return iif_lookup_lowest_id(
        conn,
        "SELECT MIN(id) FROM (SELECT id FROM customers WHERE " QV_IIF_COMPANY_KEY " = LOWER(?1) AND " QV_IIF_COMPANY_KEY
        " <> '' UNION ALL SELECT id FROM customers WHERE " QV_IIF_PERSON_KEY " = LOWER(?1) AND " QV_IIF_PERSON_KEY
        " <> '' UNION ALL SELECT id FROM customers WHERE ?1 = '' AND (" QV_IIF_COMPANY_KEY " = '' OR " QV_IIF_PERSON_KEY
        " = ''))",
        name);
}

Result<std::optional<std::int64_t>> find_iif_vendor(db::Connection& conn, std::string_view name) {
    return iif_lookup_first_id(
        conn, "SELECT id FROM vendors WHERE LOWER(TRIM(company_name)) = LOWER(?1) ORDER BY id LIMIT 1", name);
}

std::optional<std::int64_t> find_iif_product(db::Connection& conn, std::string_view name) {
    auto r = iif_lookup_lowest_id(conn,
                                  "SELECT MIN(id) FROM (SELECT id FROM products WHERE LOWER(TRIM(name)) = LOWER(?1) "
                                  "UNION ALL SELECT id FROM products WHERE " QV_IIF_SKU_KEY " = LOWER(?1) AND "
                                  QV_IIF_SKU_KEY " <> '' UNION ALL SELECT id FROM products WHERE ?1 = '' AND "
                                  QV_IIF_SKU_KEY " = '')",
                                  name);
    return r ? *r : std::nullopt;
}

Result<std::optional<std::int64_t>> find_iif_service(db::Connection& conn, std::string_view name) {
    return iif_lookup_lowest_id(conn,
                                "SELECT MIN(id) FROM (SELECT id FROM services WHERE " QV_IIF_CODE_KEY " = LOWER(?1) AND "
                                QV_IIF_CODE_KEY " <> '' UNION ALL SELECT id FROM services WHERE ?1 = '' AND "
                                QV_IIF_CODE_KEY " = '' UNION ALL SELECT id FROM services WHERE LOWER(TRIM(name)) = "
                                "LOWER(?1))",
                                name);
}

#undef QV_IIF_CODE_KEY
#undef QV_IIF_SKU_KEY
#undef QV_IIF_PERSON_KEY
#undef QV_IIF_COMPANY_KEY

std::optional<std::int64_t> find_iif_class(db::Connection& conn, std::string_view name) {
    auto r = iif_lookup_first_id(
        conn, "SELECT id FROM classes WHERE LOWER(TRIM(name)) = LOWER(?1) ORDER BY id LIMIT 1", name);
    return r ? *r : std::nullopt;
}

Result<bool> iif_external_ref_taken(db::Connection& conn, std::string_view table, std::string_view key) {
    const std::string sql = "SELECT COUNT(*) FROM " + std::string(table) + " WHERE external_ref = ?1";
    auto r = conn.query_row(sql, [](db::Stmt& st) { return st.get_int64(0) > 0; }, key);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Result<std::vector<std::string>> iif_external_refs_from(db::Connection& conn, std::string_view table,
                                                        std::string_view prefix) {
    // The keys from `prefix` up to the same text with its last byte one more:
    // a walk of the table's key index over those alone.
    std::string past(prefix);
    if (past.empty() || static_cast<unsigned char>(past.back()) == 0xFF)
        return fail(AppError::validation("An import key prefix must end in a byte below 0xFF."));
    past.back() = static_cast<char>(past.back() + 1);
    const std::string sql = "SELECT external_ref FROM " + std::string(table) +
                            " WHERE external_ref >= ?1 AND external_ref < ?2 ORDER BY external_ref";
    auto r = conn.query_all(sql, [](db::Stmt& st) { return st.get_text(0); }, prefix, past);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

Result<bool> iif_number_taken(db::Connection& conn, std::string_view table, std::string_view column,
                              std::string_view value) {
    const std::string sql =
        "SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + std::string(column) + " = ?1";
    auto r = conn.query_row(sql, [](db::Stmt& st) { return st.get_int64(0) > 0; }, value);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

}  // namespace qv::repo
