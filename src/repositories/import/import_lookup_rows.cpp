#include "repositories/import/import_lookup_rows.hpp"

#include <sqlite3.h>

#include "db/connection.hpp"

namespace qv::repo {

namespace {

std::optional<std::int64_t> import_lookup_id(db::Connection& conn, std::string_view sql, std::string_view value) {
    auto r = conn.query_optional(sql, [](db::Stmt& st) { return st.get_int64(0); }, value);
    if (!r) return std::nullopt;
    return *r;
}

}  // namespace

std::optional<std::int64_t> find_customer_id_by_number(db::Connection& conn, std::string_view number) {
    return import_lookup_id(conn, "SELECT id FROM customers WHERE customer_number = ?1 COLLATE NOCASE", number);
}

std::optional<std::int64_t> find_vendor_id_by_number(db::Connection& conn, std::string_view number) {
    return import_lookup_id(conn, "SELECT id FROM vendors WHERE vendor_number = ?1 COLLATE NOCASE", number);
}

Result<bool> external_ref_taken(db::Connection& conn, models::GroupedDocumentKind kind, std::string_view key) {
    std::string_view sql;
    switch (kind) {
        case models::GroupedDocumentKind::Invoice:
            sql = "SELECT EXISTS (SELECT 1 FROM invoices WHERE external_ref = ?1)";
            break;
        case models::GroupedDocumentKind::SalesOrder:
            sql = "SELECT EXISTS (SELECT 1 FROM sales_orders WHERE external_ref = ?1)";
            break;
        case models::GroupedDocumentKind::PurchaseOrder:
            sql = "SELECT EXISTS (SELECT 1 FROM purchase_orders WHERE external_ref = ?1)";
            break;
    }
    auto r = conn.query_row(sql, [](db::Stmt& st) { return st.get_int64(0) != 0; }, key);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Result<bool> stamp_external_ref(db::Connection& conn, models::GroupedDocumentKind kind, std::int64_t id,
                                std::string_view key) {
    std::string_view sql;
    switch (kind) {
        case models::GroupedDocumentKind::Invoice:
            sql = "UPDATE invoices SET external_ref = ?1 WHERE id = ?2";
            break;
        case models::GroupedDocumentKind::SalesOrder:
            sql = "UPDATE sales_orders SET external_ref = ?1 WHERE id = ?2";
            break;
        case models::GroupedDocumentKind::PurchaseOrder:
            sql = "UPDATE purchase_orders SET external_ref = ?1 WHERE id = ?2";
            break;
    }
    auto r = conn.execute(sql, key, id);
    if (r) return true;
    if (r.error().code == SQLITE_CONSTRAINT_UNIQUE) return false;
    return fail(AppError::from_sqlite(r.error()));
}

}  // namespace qv::repo
