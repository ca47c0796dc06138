/*
 * Runs the queries over payments and received_payments and turns their rows into model records.
 * Two reading styles are used: the payments of an invoice are read by column name through
 * InvoicePaymentColumns, while the other readers go by position and must keep step with their
 * SELECT lists. A received payment is put together in two steps, the record first and then its
 * lines from the payments that point to it. Nothing here takes the lock, so a caller who needs the
 * two steps to agree has to hold it across the whole call.
 */
#include "repositories/sales/payment_rows.hpp"

#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

namespace {

// Each value is an index into kPaymentColNames, so the two lists must keep the same order and
// length. The order of the SELECT does not matter: kPayBank is 7 and names "bank_account_id",
// which the query returns at position 9.
enum PaymentColName : std::size_t {
    kPayId, kPayInvoice, kPayDate, kPayAmount, kPayMethod, kPayReference, kPayNotes, kPayBank, kPayUndeposited,
    kPayDeposit, kPayDepositNumber, kPayJournal, kPayCreated, kPayVoided, kPayReceived, kPayReturns, kPayReturned,
    kPayReceivedAmount,
};
// Names are matched against the statement's result columns, so "returned" and
// "received_payment_amount" depend on the aliases given in kPaymentsOfInvoiceSql. Renaming an
// alias there means renaming it here.
constexpr std::string_view kPaymentColNames[] = {
    "id", "invoice_id", "payment_date", "amount", "payment_method", "reference_number", "notes",
    "bank_account_id", "to_undeposited_funds", "deposit_id", "deposit_number", "journal_entry_id", "created_at",
    "voided_at", "received_payment_id", "returns_payment_id", "returned", "received_payment_amount",
};

// The left joins keep payments that have no deposit or no received payment; their deposit number
// and received amount are then NULL. Voided payments are listed too, with voided_at telling them
// apart. A payment counts as returned when another payment row names it in returns_payment_id.
constexpr std::string_view kPaymentsOfInvoiceSql =
    "SELECT p.id, p.invoice_id, p.payment_date, p.amount, p.payment_method, p.reference_number, p.notes, "
    "p.journal_entry_id, p.created_at, p.bank_account_id, p.voided_at, p.to_undeposited_funds, p.deposit_id, "
    "d.deposit_number, p.received_payment_id, p.returns_payment_id, "
    "EXISTS (SELECT 1 FROM payments r WHERE r.returns_payment_id = p.id) AS returned, "
    "rp.amount AS received_payment_amount "
    "FROM payments p LEFT JOIN deposits d ON d.id = p.deposit_id "
    "LEFT JOIN received_payments rp ON rp.id = p.received_payment_id WHERE p.invoice_id = ?1 "
    "ORDER BY p.payment_date DESC, p.id DESC";

// The received-payment SELECT; "{NAME}" stands for the listed-name
// expression, put in before the statement is prepared.
constexpr std::string_view kReceivedPaymentSelect =
    "SELECT rp.id, rp.receipt_number, rp.customer_id, {NAME}, rp.payment_date, rp.amount, rp.payment_method, "
    "rp.reference_number, rp.bank_account_id, rp.to_undeposited_funds, rp.deposit_id, d.deposit_number, "
    "rp.credit_id, COALESCE(cc.amount, 0), "
    "COALESCE(cc.amount - cc.applied_amount - COALESCE(cc.refunded_amount, 0), 0), rp.journal_entry_id, "
    "rp.notes, rp.created_at, rp.bounced_at FROM received_payments rp JOIN customers c ON c.id = rp.customer_id "
    "LEFT JOIN deposits d ON d.id = rp.deposit_id LEFT JOIN customer_credits cc ON cc.id = rp.credit_id";

// Builds a full statement from the shared SELECT and a tail holding the WHERE and ORDER BY. The
// tail must start with a space, because it is joined directly to the last join condition.
std::string received_payment_sql(std::string_view tail) {
    std::string s(kReceivedPaymentSelect);
    // 6 is the length of "{NAME}". The marker occurs once in the SELECT, so one replacement is
    // enough.
    s.replace(s.find("{NAME}"), 6, kCustomerListedNameSql);
    s += tail;
    return s;
}

// Positions follow the SELECT in list_customer_payment_rows; a column added in the middle there
// shifts every later index here. A NULL currency code becomes an empty string.
DbResult<models::CustomerPaymentRow> read_customer_payment_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CustomerPaymentRow p;
    p.id = r.integer(0);
    p.invoice_id = r.integer(1);
    p.invoice_number = r.text(2);
    p.payment_date = r.text(3);
    p.amount = r.real(4);
    p.payment_method = r.opt_text(5);
    p.reference_number = r.opt_text(6);
    p.voided_at = r.opt_text(7);
    p.currency_code = r.opt_text(8).value_or(std::string());
    p.home_amount = r.real(9);
    return r.finish(std::move(p));
}

}  // namespace

InvoicePaymentColumns::InvoicePaymentColumns() : rows::ColumnLookup(kPaymentColNames) {}

DbResult<models::Payment> read_invoice_payment_row(const db::Stmt& st, InvoicePaymentColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::Payment p;
    p.id = r.integer(cols[kPayId]);
    p.invoice_id = r.integer(cols[kPayInvoice]);
    p.payment_date = r.text(cols[kPayDate]);
    p.amount = r.real(cols[kPayAmount]);
    p.payment_method = r.opt_text(cols[kPayMethod]);
    p.reference_number = r.opt_text(cols[kPayReference]);
    p.notes = r.opt_text(cols[kPayNotes]);
    p.bank_account_id = r.opt_integer(cols[kPayBank]);
    p.to_undeposited_funds = r.int64_is_one(cols[kPayUndeposited]);
    p.deposit_id = r.opt_integer(cols[kPayDeposit]);
    p.deposit_number = r.opt_text(cols[kPayDepositNumber]);
    p.journal_entry_id = r.opt_integer(cols[kPayJournal]);
    p.created_at = r.opt_text(cols[kPayCreated]);
    p.voided_at = r.opt_text(cols[kPayVoided]);
    p.received_payment_id = r.opt_integer(cols[kPayReceived]);
    p.returns_payment_id = r.opt_integer(cols[kPayReturns]);
    p.returned = r.nonzero_flag(cols[kPayReturned]);
    p.received_payment_amount = r.opt_real(cols[kPayReceivedAmount]);
    return r.finish(std::move(p));
}

// The lookup is made anew for each call because the resolved positions belong to one statement.
// The row callback holds it by reference, so it has to outlive query_all.
Result<std::vector<models::Payment>> fetch_invoice_payments(db::Connection& conn, std::int64_t invoice_id) {
    InvoicePaymentColumns cols;
    return rows::mapped(conn.query_all(
        kPaymentsOfInvoiceSql, [&](db::Stmt& st) { return read_invoice_payment_row(st, cols); }, invoice_id));
}

DbResult<models::ReceivedPayment> read_received_payment_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::ReceivedPayment p;
    p.id = r.integer(0);
    p.receipt_number = r.text(1);
    p.customer_id = r.integer(2);
    p.customer_name = r.text(3);
    p.payment_date = r.text(4);
    p.amount = r.real(5);
    p.payment_method = r.opt_text(6);
    p.reference_number = r.opt_text(7);
    p.bank_account_id = r.opt_integer(8);
    p.to_undeposited_funds = r.int64_is_one(9);
    p.deposit_id = r.opt_integer(10);
    p.deposit_number = r.opt_text(11);
    p.credit_id = r.opt_integer(12);
    // This is the full amount of the linked credit, while the next field is what remains of it. A
    // credit of 100.00 with 30.00 applied and 20.00 refunded gives 100.00 here and 50.00 there;
    // without a credit both are 0.
    p.unapplied_amount = r.real(13);
    p.credit_remaining = r.money(14);
    p.journal_entry_id = r.opt_integer(15);
    p.notes = r.opt_text(16);
    p.created_at = r.opt_text(17);
    p.bounced_at = r.opt_text(18);
    return r.finish(std::move(p));
}

Result<std::vector<models::ReceivedPayment>> list_received_payments(db::Connection& conn,
                                                                    std::optional<std::int64_t> customer_id,
                                                                    std::int64_t limit) {
    // One binding serves both uses of ?1: an absent customer is bound as NULL, which makes the
    // first test true for every row. The limit goes to SQLite unchanged, where 0 gives no rows and
    // a negative number means no bound.
    return rows::mapped(conn.query_all(
        received_payment_sql(" WHERE (?1 IS NULL OR rp.customer_id = ?1) ORDER BY rp.payment_date DESC, "
                             "rp.id DESC LIMIT ?2"),
        &read_received_payment_row, customer_id, limit));
}

Result<std::vector<models::ReceivedPaymentLine>> fetch_received_payment_lines(db::Connection& conn,
                                                                             std::int64_t received_payment_id) {
    auto pairs = rows::mapped(conn.query_all(
        "SELECT p.id, p.invoice_id, i.invoice_number, p.amount FROM payments p JOIN invoices i ON i.id = p.invoice_id "
        "WHERE p.received_payment_id = ?1 AND p.returns_payment_id IS NULL ORDER BY p.id",
        &read_id_pair_amount_row, received_payment_id));
    if (!pairs) return fail(pairs.error());
    std::vector<models::ReceivedPaymentLine> lines;
    lines.reserve(pairs->size());
    // Bound by reference, so that the invoice number is moved out of the fetched rows instead of
    // copied; pairs is not used afterwards.
    for (auto& [payment_id, invoice_id, number, amount] : *pairs)
        lines.push_back({payment_id, invoice_id, std::move(number), amount});
    return lines;
}

Result<models::ReceivedPayment> load_received_payment(db::Connection& conn, std::int64_t id) {
    auto payment = rows::found_or(conn.query_optional(received_payment_sql(" WHERE rp.id = ?1"),
                                                      &read_received_payment_row, id),
                                  "Payment " + std::to_string(id) + " not found");
    // Stops before the second query, so a missing payment is reported as not found rather than
    // returned with empty lines.
    if (!payment) return payment;
    auto lines = fetch_received_payment_lines(conn, id);
    if (!lines) return fail(lines.error());
    payment->lines = std::move(*lines);
    return payment;
}

Result<std::vector<models::CustomerPaymentRow>> list_customer_payment_rows(db::Connection& conn,
                                                                          std::int64_t customer_id) {
    // The customer is taken from the invoice, not from the payment. The home amount macro has to
    // expand to a string literal, since it is joined to its neighbours by the compiler. Voided
    // payments stay in the list and carry their voided_at.
    return rows::mapped(conn.query_all(
        "SELECT p.id, p.invoice_id, i.invoice_number, p.payment_date, p.amount, p.payment_method, "
        "p.reference_number, p.voided_at, i.currency_code, " QV_HOME_AMOUNT_SQL("p.amount", "i")
        " FROM payments p JOIN invoices i ON i.id = p.invoice_id "
        "WHERE i.customer_id = ?1 ORDER BY p.payment_date DESC, p.id DESC",
        &read_customer_payment_row, customer_id));
}

DbResult<std::pair<std::int64_t, std::int64_t>> read_payment_invoice_pair(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t payment = r.integer(0);
    const std::int64_t invoice = r.integer(1);
    return r.finish(std::pair(payment, invoice));
}

// The flag decides which table source_id belongs to: received_payments when true, payments when
// false. Suppose received payment 7 made payments 20 and 21, and payments 30 and 31, also marked
// with 7, return them. Then (true, 7) gives 30 and 31, and (false, 20) gives 30. No order is
// requested, so callers must not rely on one.
Result<std::vector<std::pair<std::int64_t, std::int64_t>>> fetch_reversing_payments(db::Connection& conn,
                                                                                     bool of_received_payment,
                                                                                     std::int64_t source_id) {
    const std::string_view sql =
        of_received_payment
            ? "SELECT id, invoice_id FROM payments WHERE received_payment_id = ?1 AND returns_payment_id IS NOT NULL"
            : "SELECT id, invoice_id FROM payments WHERE returns_payment_id = ?1";
    return rows::mapped(conn.query_all(sql, &read_payment_invoice_pair, source_id));
}

}  // namespace qv::repo
