/*
 * Gathers the customer money that still waits for a deposit from three tables into one list. Each
 * source has its own SELECT and reader, but their first nine columns hold the same things at the
 * same positions, so the common fields are filled by one helper and only the rest differs. The
 * fetch runs the three queries in turn, stops at the first that fails, then joins the results and
 * sorts them. Ids come from different tables and can coincide, so an item is identified by
 * source_type and source_id together.
 */
#include "repositories/sales/undeposited_rows.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "util/unicode_space.hpp"

namespace qv::repo {

namespace {

// Absent when NULL or white space only; else the text unchanged.
std::optional<std::string> non_blank_notes(std::optional<std::string> text) {
    if (!text || util::trim_unicode_space(*text).empty()) return std::nullopt;
    return text;
}

// Positions 0-6 and 8, shared by the three readers.
void read_undeposited_common(rows::RowReader& r, models::UndepositedItem& item) {
    // Positions 7 and 8 are left to the calling readers: one of them builds the document number
    // from two columns, and both pass the notes through the blank test.
    item.source_id = r.integer(0);
    item.date = r.text(1);
    item.amount = r.real(2);
    item.payer = r.text(3);
    item.customer_id = r.opt_integer(4);
    item.reference = r.opt_text(5);
    item.payment_method = r.opt_text(6);
}

DbResult<models::UndepositedItem> read_undeposited_plain(const db::Stmt& st, const char* source_type) {
    rows::RowReader r(st);
    models::UndepositedItem item;
    item.source_type = source_type;
    read_undeposited_common(r, item);
    item.document_number = r.text(7);
    item.notes = non_blank_notes(r.opt_text(8));
    return r.finish(std::move(item));
}

// The name expression becomes column 3, so a head must select exactly three columns and end with a
// comma, and a tail must start with one. The three queries here all join customers under the alias
// c.
std::string undeposited_sql(std::string_view head, std::string_view tail) {
    std::string s(head);
    s += kCustomerListedNameSql;
    s += tail;
    return s;
}

}  // namespace

DbResult<models::UndepositedItem> read_undeposited_sales_receipt_row(const db::Stmt& st) {
    return read_undeposited_plain(st, "sales_receipt");
}

// The plain columns, then the invoice's currency when foreign (9) and the
// payment's own amount in it (10).
DbResult<models::UndepositedItem> read_undeposited_payment_row(const db::Stmt& st) {
    auto item = read_undeposited_plain(st, "payment");
    if (!item) return item;
    // A second reader goes over the same row, after the plain one has finished without error.
    // Column 10 is read only when there is a currency code, so an item without one keeps the
    // default foreign_amount.
    rows::RowReader r(st);
    item->currency_code = r.opt_text(9);
    if (item->currency_code) item->foreign_amount = r.real(10);
    return r.finish(std::move(*item));
}

DbResult<models::UndepositedItem> read_undeposited_received_payment_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::UndepositedItem item;
    item.source_type = "received_payment";
    const std::optional<std::string> invoices = r.opt_text(9);
    std::string number = r.text(7);
    read_undeposited_common(r, item);
    item.notes = non_blank_notes(r.opt_text(8));
    // GROUP_CONCAT gives NULL when no payment belongs to the received payment, and the receipt
    // number then stands alone. Receipt "R-12" with invoices "101, 102" becomes "R-12 (101, 102)".
    if (invoices && !invoices->empty()) number += " (" + *invoices + ")";
    item.document_number = std::move(number);
    return r.finish(std::move(item));
}

Result<std::vector<models::UndepositedItem>> fetch_undeposited_items(db::Connection& conn) {
    // No undeposited flag is tested for sales receipts: having neither a bank account nor a
    // deposit is what marks one as waiting.
    auto receipts = rows::mapped(conn.query_all(
        undeposited_sql("SELECT r.id, r.receipt_date, r.amount, ",
                        ", r.customer_id, r.reference_number, r.payment_method, r.receipt_number, r.memo "
                        "FROM sales_receipts r JOIN customers c ON c.id = r.customer_id "
                        "WHERE r.bank_account_id IS NULL AND r.deposit_id IS NULL AND r.voided_at IS NULL"),
        &read_undeposited_sales_receipt_row));
    if (!receipts) return fail(receipts.error());
    // The customer is reached through the invoice. Payments that belong to a received payment are
    // left out because the next query lists that received payment as a whole; taking both would
    // count the money twice.
    auto payments = rows::mapped(conn.query_all(
        undeposited_sql("SELECT p.id, p.payment_date, " QV_PAYMENT_UNDEPOSITED_HOME_SQL("p") ", ",
                        ", c.id, p.reference_number, p.payment_method, i.invoice_number, p.notes, "
                        QV_FOREIGN_CODE_SQL("i") ", p.amount "
                        "FROM payments p JOIN invoices i ON i.id = p.invoice_id JOIN customers c ON c.id = i.customer_id "
                        "WHERE p.to_undeposited_funds = 1 AND p.deposit_id IS NULL AND p.voided_at IS NULL "
                        "AND p.received_payment_id IS NULL"),
        &read_undeposited_payment_row));
    if (!payments) return fail(payments.error());
    // The invoice numbers come from a subquery, which keeps one row for each received payment.
    // Joining payments directly would repeat the row, and its amount, for each invoice paid.
    auto received = rows::mapped(conn.query_all(
        undeposited_sql("SELECT rp.id, rp.payment_date, rp.amount, ",
                        ", c.id, rp.reference_number, rp.payment_method, rp.receipt_number, rp.notes, "
                        "(SELECT GROUP_CONCAT(i.invoice_number, ', ') FROM payments p "
                        "JOIN invoices i ON i.id = p.invoice_id WHERE p.received_payment_id = rp.id) "
                        "FROM received_payments rp JOIN customers c ON c.id = rp.customer_id "
                        "WHERE rp.to_undeposited_funds = 1 AND rp.deposit_id IS NULL"),
        &read_undeposited_received_payment_row));
    if (!received) return fail(received.error());
    std::vector<models::UndepositedItem> items = std::move(*receipts);
    items.insert(items.end(), std::make_move_iterator(payments->begin()), std::make_move_iterator(payments->end()));
    items.insert(items.end(), std::make_move_iterator(received->begin()), std::make_move_iterator(received->end()));
    // Dates are compared as text, which follows the calendar only for year-month-day forms. Since
    // the sort is stable, a receipt and a payment with the same date and the same id 7 stay in the
    // order they were appended, the receipt first.
    std::stable_sort(items.begin(), items.end(), [](const models::UndepositedItem& a, const models::UndepositedItem& b) {
        if (a.date != b.date) return a.date < b.date;
        return a.source_id < b.source_id;
    });
    return items;
}

}  // namespace qv::repo
