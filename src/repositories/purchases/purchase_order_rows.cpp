/*
 * Loads one purchase order in two queries on the same connection, the header with its vendor first
 * and then the lines with their product names. Both statements select whole tables with an
 * asterisk, so columns are found by name, through an enum that indexes a matching list of names.
 * The lines are queried only once the header has been found, and they are attached to the order
 * only when the whole query succeeded.
 */
#include "repositories/purchases/purchase_order_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/invoice_loader.hpp"

namespace qv::repo {

namespace {

// Each enumerator is the index of its name in kPoColNames. A column inserted in one and not at the
// same place in the other would shift the later fields onto wrong columns.
enum PurchaseOrderCol : std::size_t {
    kPoColStatus, kPoColId, kPoColNumber, kPoColVendor, kPoColVendorName, kPoColOrderDate, kPoColExpected,
    kPoColSubtotal, kPoColTax, kPoColTotal, kPoColShipAddress, kPoColShipMethod, kPoColTerms, kPoColNotes,
    kPoColApprovedBy, kPoColApprovedAt, kPoColCreated, kPoColUpdated, kPoColProject,
};
// The names are those of purchase_orders, except company_name, which the query takes from the
// vendors table.
constexpr std::string_view kPoColNames[] = {
    "status", "id", "po_number", "vendor_id", "company_name", "order_date", "expected_date", "subtotal",
    "tax_amount", "total", "shipping_address", "shipping_method", "terms", "notes", "approved_by", "approved_at",
    "created_at", "updated_at", "project_id",
};

// Paired with kPoLineColNames in the same way, entry by entry. The product_name entry matches the
// alias given to p.name in the line query, so renaming the alias means renaming it here too.
enum PurchaseOrderLineCol : std::size_t {
    kPoLineColId, kPoLineColOrder, kPoLineColProduct, kPoLineColProductName, kPoLineColItemNumber,
    kPoLineColAttributes, kPoLineColDescription, kPoLineColQuantity, kPoLineColPrice, kPoLineColReceived,
    kPoLineColBilled, kPoLineColTotal, kPoLineColPosition, kPoLineColClass, kPoLineColLocation,
};
constexpr std::string_view kPoLineColNames[] = {
    "id", "purchase_order_id", "product_id", "product_name", "vendor_item_number", "attributes", "description",
    "quantity", "unit_price", "received_quantity", "billed_quantity", "line_total", "line_order", "class_id",
    "location_id",
};

// Resolves the column names before any of them is used as an index, then reads the status ahead of
// the other fields. The line items stay empty here and are filled in by load_purchase_order. A
// result without a row_version column is accepted and leaves that field at its default.
DbResult<models::PurchaseOrder> read_purchase_order_header(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::PurchaseOrder po;
    const std::string status = r.text(cols[kPoColStatus]);
    po.status = models::parse_purchase_order_status(status);
    po.id = r.integer(cols[kPoColId]);
    po.po_number = r.text(cols[kPoColNumber]);
    po.vendor_id = r.integer(cols[kPoColVendor]);
    po.vendor_name = r.text(cols[kPoColVendorName]);
    po.order_date = r.text(cols[kPoColOrderDate]);
    po.expected_date = r.opt_text(cols[kPoColExpected]);
    po.subtotal = r.real(cols[kPoColSubtotal]);
    po.tax_amount = r.real(cols[kPoColTax]);
    po.total = r.real(cols[kPoColTotal]);
    po.shipping_address = r.opt_text(cols[kPoColShipAddress]);
    po.shipping_method = r.opt_text(cols[kPoColShipMethod]);
    po.terms = r.opt_text(cols[kPoColTerms]);
    po.notes = r.opt_text(cols[kPoColNotes]);
    po.approved_by = r.opt_text(cols[kPoColApprovedBy]);
    po.approved_at = r.opt_text(cols[kPoColApprovedAt]);
    po.created_at = r.opt_text(cols[kPoColCreated]);
    po.updated_at = r.opt_text(cols[kPoColUpdated]);
    po.project_id = r.lenient_opt_integer(cols[kPoColProject]);
    // With its edit version, for a form to send back with its save (the
    // order's own: its columns come before the vendor's).
    if (const int at = rows::find_column(st, "row_version"); at >= 0) po.row_version = st.get_int64(at);
    return r.finish(std::move(po));
}

// The billed quantity is read past the row reader, so that a value it cannot read becomes 0.0 and
// does not fail the line. That read is skipped once an earlier column has failed, as the row is
// then reported as an error anyway. The received quantity has no such fallback and goes through
// the reader like the other amounts.
DbResult<models::PurchaseOrderLineItem> read_purchase_order_line(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::PurchaseOrderLineItem l;
    l.id = r.integer(cols[kPoLineColId]);
    l.purchase_order_id = r.integer(cols[kPoLineColOrder]);
    l.product_id = r.opt_integer(cols[kPoLineColProduct]);
    l.product_name = r.opt_text(cols[kPoLineColProductName]);
    l.vendor_item_number = r.opt_text(cols[kPoLineColItemNumber]);
    l.attributes = parse_line_attributes(r.opt_text(cols[kPoLineColAttributes]));
    l.description = r.text(cols[kPoLineColDescription]);
    l.quantity = r.real(cols[kPoLineColQuantity]);
    l.unit_price = r.real(cols[kPoLineColPrice]);
    l.received_quantity = r.real(cols[kPoLineColReceived]);
    // NULL or unreadable billed quantity: nothing billed yet.
    if (!r.failed()) l.billed_quantity = rows::read_real(st, cols[kPoLineColBilled]).value_or(0.0);
    l.line_total = r.real(cols[kPoLineColTotal]);
    l.line_order = r.int32(cols[kPoLineColPosition]);
    l.class_id = r.lenient_opt_integer(cols[kPoLineColClass]);
    l.location_id = r.lenient_opt_integer(cols[kPoLineColLocation]);
    return r.finish(std::move(l));
}

}  // namespace

// Keeps two kinds of failure apart: a missing header becomes the not-found message with the id in
// it, while a failed query or row remains a database error.
Result<models::PurchaseOrder> load_purchase_order(db::Connection& conn, std::int64_t id) {
    rows::ColumnLookup cols(kPoColNames);
    auto po = rows::found_or(
        conn.query_optional("SELECT po.*, v.company_name FROM purchase_orders po "
                            "JOIN vendors v ON v.id = po.vendor_id WHERE po.id = ?1",
                            [&](const db::Stmt& st) { return read_purchase_order_header(st, cols); }, id),
        "Purchase order " + std::to_string(id) + " not found");
    if (!po) return po;
    // The line statement has a different column layout from the header statement, so it needs a
    // lookup of its own.
    rows::ColumnLookup line_cols(kPoLineColNames);
    // The LEFT JOIN keeps lines without a product row. Lines sharing a line_order are put in a
    // fixed order by their id.
    auto lines = conn.query_all(
        "SELECT poli.*, p.name AS product_name FROM purchase_order_line_items poli "
        "LEFT JOIN products p ON p.id = poli.product_id WHERE poli.purchase_order_id = ?1 "
        "ORDER BY poli.line_order, poli.id",
        [&](const db::Stmt& st) { return read_purchase_order_line(st, line_cols); }, id);
    // Returning here discards the header already read, so a caller cannot mistake a failed line
    // query for an order without lines.
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    po->line_items = std::move(*lines);
    return po;
}

}  // namespace qv::repo
