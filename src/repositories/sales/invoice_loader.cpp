/*
 * Builds a whole invoice or sales order from a header row and its line rows. The functions taking
 * a Database lock the connection and pass on to their `_on` forms, which do the reading. For an
 * invoice, load_invoice_on first tries to store the overdue mark and then shares peek_invoice_on,
 * which reads the header, replaces its status with the one as of `today` and attaches the lines.
 * Row readers find columns partly by position and partly through name tables, so the SQL, the
 * tables and the readers have to be kept in step.
 */
#include "repositories/sales/invoice_loader.hpp"

#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "util/dates.hpp"
#include "util/unicode_space.hpp"

namespace qv::repo {

namespace {

// The columns up to late_fee_applied_at (0 to 28) are read by position in fill_invoice_header, and
// project_id follows at 29. The later ones are found by name, so a new column belongs after
// project_id and the aliases must stay. The left join keeps an invoice whose customer row is
// missing.
std::string invoice_header_sql() {
    std::string s =
        "SELECT i.id, i.invoice_number, i.customer_id, i.estimate_id, i.invoice_date, i.due_date, i.status, "
        "i.subtotal, i.tax_amount, i.discount_amount, i.discount_percent, i.total, i.amount_paid, i.balance_due, "
        "i.notes, i.terms, i.footer, i.sent_at, i.viewed_at, i.paid_at, i.journal_entry_id, i.created_at, "
        "i.updated_at, ";
    s += kCustomerDisplayNameSql;
    s += " as customer_name, i.last_reminder_sent_at, COALESCE(i.reminder_count, 0) as reminder_count, "
         "i.next_reminder_date, COALESCE(i.late_fee_amount, 0) as late_fee_amount, i.late_fee_applied_at, "
         "i.project_id, i.sales_order_id, i.tax_rate_id, i.ship_via, "
         "COALESCE(i.freight_amount, 0) AS freight_amount, COALESCE(i.currency_code, 'USD') AS currency_code, "
         "COALESCE(i.exchange_rate, 1.0) AS exchange_rate, i.customer_po_number, i.expected_date, i.bill_to, "
         "i.ship_to, i.row_version, i.goods_services_value FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE i.id = ?1";
    return s;
}

// The loader's header query adds project_id at position 29 to the columns
// read_invoice_row reads.
DbResult<models::Invoice> read_invoice_header(const db::Stmt& st, InvoiceRowColumns& cols) {
    rows::RowReader r(st);
    models::Invoice inv;
    fill_invoice_header(r, st, cols, inv);
    // This read can't move into fill_invoice_header: the late-fee and reminder queries share that
    // function, and their column 29 is ship_via.
    inv.project_id = r.opt_integer(29);
    // Looked up by name and read only if the result has the column; otherwise the field keeps the
    // value it was constructed with. For goods_services_value a NULL does the same, so it isn't
    // taken for a number.
    if (const int at = rows::find_column(st, "row_version"); at >= 0) inv.row_version = st.get_int64(at);
    if (const int at = rows::find_column(st, "goods_services_value"); at >= 0 && !st.is_null(at))
        inv.goods_services_value = st.get_double(at);
    return r.finish(std::move(inv));
}

// Each enumerator is an index into kInvoiceLineNames, so both lists need the same order:
// kLineSoLine is 13, and entry 13 is "sales_order_line_item_id". An entry added to one list alone
// shifts every later field to a wrong column.
enum InvoiceLineName : std::size_t {
    kLineId, kLineInvoice, kLineProduct, kLineService, kLineOrder, kLineDescription, kLineQuantity,
    kLinePrice, kLineDiscount, kLineTax, kLineTotal, kLineTaxRate, kLineAttributes, kLineSoLine, kLineClass,
    kLineLocation,
};
constexpr std::string_view kInvoiceLineNames[] = {
    "id", "invoice_id", "product_id", "service_id", "line_order", "description", "quantity", "unit_price",
    "discount_percent", "tax_amount", "line_total", "tax_rate_id", "attributes", "sales_order_line_item_id",
    "class_id", "location_id",
};

// The lines come from SELECT *, whose column order is the table's own, so each field is found by
// name. resolve has to come before the first use of `cols`.
DbResult<models::InvoiceLineItem> read_invoice_line(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::InvoiceLineItem l;
    l.id = r.integer(cols[kLineId]);
    l.invoice_id = r.opt_integer(cols[kLineInvoice]);
    l.product_id = r.opt_integer(cols[kLineProduct]);
    l.service_id = r.lenient_opt_integer(cols[kLineService]);
    l.line_order = r.int32(cols[kLineOrder]);
    l.description = r.text(cols[kLineDescription]);
    l.quantity = r.real(cols[kLineQuantity]);
    l.unit_price = r.real(cols[kLinePrice]);
    l.discount_percent = r.real(cols[kLineDiscount]);
    l.tax_amount = r.real(cols[kLineTax]);
    l.line_total = r.real(cols[kLineTotal]);
    l.tax_rate_id = r.opt_integer(cols[kLineTaxRate]);
    // Unreadable attribute text becomes an empty list, so it doesn't keep the line or its invoice
    // from loading.
    l.attributes = parse_line_attributes(r.opt_text(cols[kLineAttributes]));
    l.sales_order_line_item_id = r.lenient_opt_integer(cols[kLineSoLine]);
    l.class_id = r.lenient_opt_integer(cols[kLineClass]);
    l.location_id = r.lenient_opt_integer(cols[kLineLocation]);
    return r.finish(std::move(l));
}

// read_sales_order_header finds these columns by name, so the aliases customer_name and
// freight_amount are part of the contract: without them the expressions would not carry the names
// it looks for.
std::string sales_order_header_sql() {
    std::string s = "SELECT so.id, so.order_number, so.customer_id, ";
    s += kCustomerDisplayNameSql;
    s += " AS customer_name, so.estimate_id, so.project_id, so.order_date, so.expected_date, so.status, "
         "so.customer_po_number, so.subtotal, so.tax_amount, so.discount_percent, so.discount_amount, so.total, "
         "COALESCE(so.freight_amount, 0) AS freight_amount, so.ship_via, so.bill_to, so.ship_to, so.notes, "
         "so.terms, so.created_at, so.updated_at, so.row_version FROM sales_orders so "
         "JOIN customers c ON c.id = so.customer_id WHERE so.id = ?1";
    return s;
}

// The match is exact and falls back to Open, which covers "open" itself as well as any unknown
// word; "Closed" with a capital would read as Open.
models::SalesOrderStatus parse_sales_order_status(std::string_view stored) {
    using S = models::SalesOrderStatus;
    if (stored == "partially_invoiced") return S::PartiallyInvoiced;
    if (stored == "closed") return S::Closed;
    if (stored == "cancelled") return S::Cancelled;
    return S::Open;
}

// This is the reading order of read_sales_order_header, which steps through it with a running
// index. The SELECT list may be ordered otherwise, but this table may not.
constexpr std::string_view kSalesOrderNames[] = {
    "id", "order_number", "customer_id", "customer_name", "estimate_id", "project_id", "order_date",
    "expected_date", "status", "customer_po_number", "subtotal", "tax_amount", "discount_percent",
    "discount_amount", "total", "freight_amount", "ship_via", "bill_to", "ship_to", "notes", "terms",
    "created_at", "updated_at",
};

DbResult<models::SalesOrder> read_sales_order_header(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::SalesOrder so;
    // Each read takes the next name, so the statements below must keep the table's order. Swapping
    // two of the same type, such as discount_percent and discount_amount, would compile and run
    // but exchange their values.
    std::size_t i = 0;
    so.id = r.integer(cols[i++]);
    so.order_number = r.text(cols[i++]);
    so.customer_id = r.integer(cols[i++]);
    so.customer_name = r.opt_text(cols[i++]);
    so.estimate_id = r.opt_integer(cols[i++]);
    so.project_id = r.opt_integer(cols[i++]);
    so.order_date = r.text(cols[i++]);
    so.expected_date = r.opt_text(cols[i++]);
    so.status = parse_sales_order_status(r.text(cols[i++]));
    so.customer_po_number = r.opt_text(cols[i++]);
    so.subtotal = r.real(cols[i++]);
    so.tax_amount = r.real(cols[i++]);
    so.discount_percent = r.real(cols[i++]);
    so.discount_amount = r.real(cols[i++]);
    so.total = r.real(cols[i++]);
    so.freight_amount = r.real(cols[i++]);
    so.ship_via = r.opt_text(cols[i++]);
    so.bill_to = r.opt_text(cols[i++]);
    so.ship_to = r.opt_text(cols[i++]);
    so.notes = r.opt_text(cols[i++]);
    so.terms = r.opt_text(cols[i++]);
    so.created_at = r.opt_text(cols[i++]);
    so.updated_at = r.opt_text(cols[i++]);
    // row_version isn't in the name table and doesn't advance `i`; it is looked up separately and
    // left at its default when the result lacks it.
    if (const int at = rows::find_column(st, "row_version"); at >= 0) so.row_version = st.get_int64(at);
    return r.finish(std::move(so));
}

// Again the reading order of the reader below. It differs from the invoice lines' table:
// attributes stand here before quantity, at index 6 instead of 12, so the two can't be exchanged.
constexpr std::string_view kSalesOrderLineNames[] = {
    "id", "sales_order_id", "product_id", "service_id", "line_order", "description", "attributes", "quantity",
    "quantity_invoiced", "unit_price", "discount_percent", "tax_rate_id", "tax_amount", "line_total", "class_id",
    "location_id",
};

// quantity_invoiced is read as stored; nothing here checks it against quantity or against the
// invoices' lines.
DbResult<models::SalesOrderLineItem> read_sales_order_line(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::SalesOrderLineItem l;
    std::size_t i = 0;
    l.id = r.integer(cols[i++]);
    l.sales_order_id = r.integer(cols[i++]);
    l.product_id = r.opt_integer(cols[i++]);
    l.service_id = r.opt_integer(cols[i++]);
    l.line_order = r.int32(cols[i++]);
    l.description = r.text(cols[i++]);
    l.attributes = parse_line_attributes(r.opt_text(cols[i++]));
    l.quantity = r.real(cols[i++]);
    l.quantity_invoiced = r.real(cols[i++]);
    l.unit_price = r.real(cols[i++]);
    l.discount_percent = r.real(cols[i++]);
    l.tax_rate_id = r.opt_integer(cols[i++]);
    l.tax_amount = r.real(cols[i++]);
    l.line_total = r.real(cols[i++]);
    l.class_id = r.lenient_opt_integer(cols[i++]);
    l.location_id = r.lenient_opt_integer(cols[i++]);
    return r.finish(std::move(l));
}

// True when every element of the parsed array is an object (the attribute
// list is never stored in the array form).
bool attribute_elements_are_objects(const json::Value& v) {
    // Anything but an array is refused, while an empty array passes, as no element breaks the
    // rule.
    const json::Array* a = v.array_if();
    if (!a) return false;
    for (const json::Value& e : *a)
        if (!e.is_object()) return false;
    return true;
}

}  // namespace

std::vector<models::LineAttribute> parse_line_attributes(const std::optional<std::string>& text) {
    // The test for a missing value comes first because the trim dereferences the optional.
    if (!text || util::trim_unicode_space(*text).empty()) return {};
    // Read from the text itself so a repeated key is refused, then make sure
    // no element was given in the array form.
    auto read = json::read_text<std::vector<models::LineAttribute>>(*text);
    if (!read) return {};
    // The second parse looks at the shape alone. `[{"label":"Color","value":"Red"}]` passes and
    // gives one attribute; `[["Color","Red"]]` fails the element test and gives an empty list,
    // whatever the typed read made of it. One bad element empties the whole list.
    auto parsed = json::parse(*text);
    if (!parsed || !attribute_elements_are_objects(*parsed)) return {};
    return std::move(*read);
}

// An id without an invoice also gives an empty list, so a caller that must tell the two apart
// reads the header first, as peek_invoice_on does. The lookup is made for this one statement and
// shared by its rows.
Result<std::vector<models::InvoiceLineItem>> load_invoice_lines(db::Connection& conn, std::int64_t invoice_id) {
    rows::ColumnLookup cols(kInvoiceLineNames);
    return rows::mapped(conn.query_all("SELECT * FROM invoice_line_items WHERE invoice_id = ?1 ORDER BY line_order",
                                       [&](db::Stmt& st) { return read_invoice_line(st, cols); }, invoice_id));
}

// The update runs before the read so that the header already carries what it wrote. If it fails,
// the status is still worked out as of `today` by the read.
Result<models::Invoice> load_invoice_on(db::Connection& conn, std::int64_t id, std::string_view today) {
    (void)mark_invoice_overdue(conn, id, today);  // a failure leaves the stored status to be read
    return peek_invoice_on(conn, id, today);
}

Result<models::Invoice> peek_invoice_on(db::Connection& conn, std::int64_t id, std::string_view today) {
    InvoiceRowColumns cols;
    auto header = rows::found_or(
        conn.query_optional(invoice_header_sql(), [&](db::Stmt& st) { return read_invoice_header(st, cols); }, id),
        "Invoice " + std::to_string(id) + " not found");
    // Returned as it is, so that the caller can still tell a missing invoice from a database
    // error.
    if (!header) return header;
    // Shown as the list shows it on `today`, whatever mark is stored: a mark
    // the clock set back is taken back by the list's refresh, not by a read.
    auto status = rows::mapped(conn.query_row(
        "SELECT " + invoice_status_as_of_sql("", "?2") + " FROM invoices WHERE id = ?1",
        [](const db::Stmt& st) { return st.get_text(0); }, id, today));
    if (!status) return fail(status.error());
    // This replaces the stored status that the header read had filled in. A word outside the seven
    // known ones reads as Draft.
    header->status = parse_invoice_status(*status);
    auto lines = load_invoice_lines(conn, id);
    // A failure here fails the whole invoice; otherwise it would look like one without lines.
    if (!lines) return fail(lines.error());
    header->line_items = std::move(*lines);
    return header;
}

// The guard `g` lives until the read has returned, so header, status and lines are read under one
// hold. The date is taken after the lock: a wait past midnight uses the new day.
Result<models::Invoice> peek_invoice(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return peek_invoice_on(g.conn(), id, dates::local_today());
}

// Differs from peek_invoice in that it may write the overdue mark, so a caller that must leave the
// row untouched needs the other one. The update and the reads share one hold of the lock.
Result<models::Invoice> load_invoice(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return load_invoice_on(g.conn(), id, dates::local_today());
}

// Unlike an invoice, the order's status is taken as stored: no date enters and nothing is written.
Result<models::SalesOrder> load_sales_order_on(db::Connection& conn, std::int64_t id) {
    rows::ColumnLookup cols(kSalesOrderNames);
    auto order = rows::found_or(conn.query_optional(sales_order_header_sql(),
                                                    [&](db::Stmt& st) { return read_sales_order_header(st, cols); },
                                                    id),
                                "Sales order " + std::to_string(id) + " not found");
    if (!order) return order;
    // A second lookup, because the line statement has other columns than the header's and
    // positions found for one would be wrong for the other.
    rows::ColumnLookup line_cols(kSalesOrderLineNames);
    auto lines = rows::mapped(conn.query_all(
        "SELECT id, sales_order_id, product_id, service_id, line_order, description, attributes, quantity, "
        "quantity_invoiced, unit_price, discount_percent, tax_rate_id, tax_amount, line_total, class_id, location_id "
        "FROM sales_order_line_items WHERE sales_order_id = ?1 ORDER BY line_order",
        [&](db::Stmt& st) { return read_sales_order_line(st, line_cols); }, id));
    if (!lines) return fail(lines.error());
    order->line_items = std::move(*lines);
    return order;
}

// Locks once for both statements. Code that already holds the lock calls load_sales_order_on with
// its own connection.
Result<models::SalesOrder> load_sales_order(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return load_sales_order_on(g.conn(), id);
}

}  // namespace qv::repo
