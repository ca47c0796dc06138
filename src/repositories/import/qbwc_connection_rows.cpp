/*
 * Reads connection records through one shared SELECT list and turns lists of record ids into
 * element texts. The list and the row reader are tied by column position, and both selects append
 * their own ending to the same text. The four collectors differ only in how they call a builder;
 * one template holds the common rule of keeping the order, skipping empty results and stopping at
 * the first error.
 */
#include "repositories/import/qbwc_connection_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::imports {

// The column order must match the chain of reads in read_qbwc_connection_row. The ninth column is
// computed as a flag: a stored 'x' gives 1, while an empty text and NULL both give 0. NULL cannot
// leak out of it, because the IS NOT NULL half is then 0 and 0 AND NULL is 0 in SQL.
const std::string_view kQbwcConnectionSelect =
    "SELECT id, app_name, app_url, app_id, app_description, username, owner_id, file_id, "
    "password IS NOT NULL AND password != '', run_every_minutes, is_active, last_run_at, last_status, "
    "last_message, created_at FROM qbwc_connections";

namespace {

// Ids may be plain integers or (kind, id) pairs, since an element is passed to the builder
// unchanged. Duplicate ids are built again each time they occur, and an empty list gives an empty
// result.
template <class Ids, class Call>
Result<std::vector<std::string>> qbwc_rows_collect(const Ids& ids, Call&& build) {
    std::vector<std::string> out;
    for (const auto& id : ids) {
        auto r = build(id);
        // The texts gathered so far are dropped with the error, so a caller gets the full result
        // or none of it.
        if (!r) return fail(std::move(r.error()));
        // The outer dereference opens the Result, the inner one the optional. For ids 4, 5 and 6
        // where 5 builds nothing, the output holds two texts, so its positions do not line up with
        // the ids.
        if (*r) out.push_back(std::move(**r));
    }
    return out;
}

}  // namespace

DbResult<models::QbwcConnection> read_qbwc_connection_row(const db::Stmt& st) {
    using namespace qv::db;
    models::QbwcConnection c;
    std::int64_t id = 0;
    RowFields r(st);
    // Each get takes the next column, so inserting or moving one here shifts all that follow
    // unless the SELECT list changes in the same way.
    r.get(id, read_int64)
        .get(c.app_name, read_text)
        .get(c.app_url, read_text)
        .get(c.app_id, read_optional_text)
        .get(c.app_description, read_optional_text)
        .get(c.username, read_text)
        .get(c.owner_id, read_optional_text)
        .get(c.file_id, read_optional_text)
        .get(c.has_password, read_nonzero_flag)
        .get(c.run_every_minutes, read_optional_int32)
        .get(c.is_active, read_nonzero_flag)
        .get(c.last_run_at, read_optional_text)
        .get(c.last_status, read_optional_text)
        .get(c.last_message, read_optional_text)
        .get(c.created_at, read_optional_text);
    c.id = id;
    // Failures in the chain are not checked one by one; finish settles whether the record or the
    // error comes out.
    return r.finish(std::move(c));
}

DbResult<std::vector<models::QbwcConnection>> select_qbwc_connections(db::Connection& conn) {
    return conn.query_all(std::string(kQbwcConnectionSelect) + " ORDER BY app_name", read_qbwc_connection_row);
}

DbResult<std::optional<models::QbwcConnection>> select_qbwc_connection(db::Connection& conn, std::int64_t id) {
    // The id is bound as a parameter, and the row goes through the same reader as the list.
    return conn.query_optional(std::string(kQbwcConnectionSelect) + " WHERE id = ?1", read_qbwc_connection_row, id);
}

Result<std::vector<std::string>> collect_customer_rets(db::Connection& conn, const std::vector<std::int64_t>& ids,
                                                       const QbxmlRetBuilder& build_customer_ret) {
    return qbwc_rows_collect(ids, [&](std::int64_t id) { return build_customer_ret(conn, id); });
}

Result<std::vector<std::string>> collect_vendor_rets(db::Connection& conn, const std::vector<std::int64_t>& ids,
                                                     const QbxmlRetBuilder& build_vendor_ret) {
    return qbwc_rows_collect(ids, [&](std::int64_t id) { return build_vendor_ret(conn, id); });
}

Result<std::vector<std::string>> collect_item_rets(db::Connection& conn,
                                                   const std::vector<std::pair<std::int32_t, std::int64_t>>& items,
                                                   const QbxmlItemRetBuilder& build_item_ret) {
    // The pair is split here: first is the kind and second the id, in the order the item builder
    // expects.
    return qbwc_rows_collect(items, [&](const std::pair<std::int32_t, std::int64_t>& item) {
        return build_item_ret(conn, item.first, item.second);
    });
}

Result<std::vector<std::string>> collect_transaction_rets(db::Connection& conn, std::string_view query_name,
                                                          const std::vector<std::int64_t>& ids,
                                                          const QbxmlTransactionBuilders& builders) {
    // Starting from the bill builder means the pointer is never null, whatever the name. The
    // comparison is case-sensitive, so "invoicequery" would also end up there. Pointing at the
    // builder avoids copying a std::function, and the pointer is used only while the caller's
    // builders are alive.
    const QbxmlRetBuilder* builder = &builders.bill;
    if (query_name == "InvoiceQuery") builder = &builders.invoice;
    else if (query_name == "SalesReceiptQuery") builder = &builders.sales_receipt;
    else if (query_name == "SalesOrderQuery") builder = &builders.sales_order;
    else if (query_name == "PurchaseOrderQuery") builder = &builders.purchase_order;
    return qbwc_rows_collect(ids, [&](std::int64_t id) { return (*builder)(conn, id); });
}

}  // namespace qv::imports
