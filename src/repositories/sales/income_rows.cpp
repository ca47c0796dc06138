/*
 * Turns each income question into one SQL statement and one row reader, and hands the rows on
 * without combining them. The builders all pass through income_select, which fixes the customer id
 * and name as columns 0 and 1; the rest of each SELECT list decides what the reader finds from
 * column 2 on. The fetch functions bind `from` as ?1 and `to` as ?2, run the statement and collect
 * the tuples. Readers go by position alone, so a SELECT list and its reader must change together.
 */
#include "repositories/sales/income_rows.hpp"

#include <utility>

#include "repositories/ledger/home_amount_sql.hpp"
#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

namespace {

// With two arguments SQLite's MAX is the scalar maximum, not the aggregate, so it floors each
// invoice's goods at zero. Subtotal 100, discount 130, freight 15 and late fee 5 give 0 + 15 + 5 =
// 20. Freight and late fee are coalesced because one NULL term would make the whole sum NULL. The
// text expects the invoices under the alias `i`.
constexpr std::string_view kIncomeBaseSql =
    "MAX(i.subtotal - i.discount_amount, 0) + COALESCE(i.freight_amount, 0) + COALESCE(i.late_fee_amount, 0)";

// "SELECT c.id, {name}, " + rest, the name put in before preparing.
std::string income_select(std::string_view rest) {
    // `rest` must go on to a FROM clause that names the customers table `c`, and its own first
    // column becomes column 2.
    std::string s = "SELECT c.id, ";
    s += kCustomerReportNameSql;
    s += ", ";
    s += rest;
    return s;
}

// One row per payment, not per invoice: an invoice paid in two parts gives two rows that repeat
// its base and total. The range tests the payment's date, so the invoice itself may be dated
// outside it.
std::string income_payments_sql() {
    return income_select(std::string(QV_PAYMENT_RECEIVED_HOME_SQL("p", "i") ", ") + std::string(kIncomeBaseSql) +
                         ", i.total FROM payments p JOIN invoices i ON i.id = p.invoice_id "
                         "JOIN customers c ON c.id = i.customer_id WHERE p.payment_date >= ?1 AND p.payment_date <= ?2");
}

// A refund entry's source_id is the refunded invoice's id, which leads on to the customer. The
// subquery adds up only that entry's debits to the receivable account; SUM over no lines is NULL,
// hence the 0.
std::string income_refunds_sql() {
    return income_select(std::string(kIncomeBaseSql) +
                         ", i.total, COALESCE((SELECT SUM(l.debit_amount) FROM journal_entry_lines l "
                         "JOIN accounts a ON a.id = l.account_id WHERE l.journal_entry_id = je.id "
                         "AND a.system_role = 'accounts_receivable'), 0) FROM journal_entries je "
                         "JOIN invoices i ON i.id = je.source_id JOIN customers c ON c.id = i.customer_id "
                         "WHERE je.source_type = 'refund' AND je.entry_date >= ?1 AND je.entry_date <= ?2 AND "
                         QV_SQL_ENTRY_POSTED(je));
}

// The range limits the invoices but not the payments subquery, so a payment made after ?2 still
// counts in the last column. Base and total are selected as stored, while the paid amount and the
// payments go through the home-amount expression.
std::string income_invoices_sql() {
    return income_select(std::string(QV_HOME_AMOUNT_SQL("i.amount_paid", "i") ", ") + std::string(kIncomeBaseSql) +
                         ", i.total, " QV_HOME_AMOUNT_SQL("COALESCE((SELECT SUM(pp.amount) FROM payments pp "
                         "WHERE pp.invoice_id = i.id), 0)", "i") " "
                         "FROM invoices i JOIN customers c ON c.id = i.customer_id "
                         "WHERE i.standing NOT IN ('void', 'draft') AND i.invoice_date >= ?1 AND i.invoice_date <= ?2");
}

// The inner join and the grouping leave out a customer without a receipt in the range, rather than
// giving it a zero row.
std::string income_receipts_sql() {
    return income_select("COUNT(r.id), COALESCE(SUM(r.amount), 0) FROM sales_receipts r "
                         "JOIN customers c ON c.id = r.customer_id WHERE r.receipt_date >= ?1 "
                         "AND r.receipt_date <= ?2 AND r.voided_at IS NULL GROUP BY c.id");
}

// Paid is derived as the home total less the home open amount, so it agrees with the due column:
// 200 invoiced with 50 open gives 150 paid. ORDER BY 4 counts SELECT columns from one, after id,
// name and count; a column added before the total would change the sort without an error.
std::string income_accrual_sql() {
    return income_select("COUNT(i.id), COALESCE(SUM(" QV_HOME_AMOUNT_SQL("i.total", "i") "), 0), "
                         "COALESCE(SUM(" QV_HOME_AMOUNT_SQL("i.total", "i") " - " QV_INVOICE_HOME_OPEN_SQL("i")
                         "), 0), COALESCE(SUM(" QV_INVOICE_HOME_OPEN_SQL("i") "), 0) "
                         "FROM customers c JOIN invoices i ON i.customer_id = c.id "
                         "WHERE i.invoice_date >= ?1 AND i.invoice_date <= ?2 AND i.standing NOT IN ('void', 'draft') "
                         "GROUP BY c.id ORDER BY 4 DESC");
}

// Each posted entry of the range with its customer: the entry a reversal
// reverses stands for it (`d`), and its document names the customer.
std::string ledger_income_sql() {
    // Amount and date come from `je` itself, and only the customer comes through `d`. A reversal
    // dated in April that debits revenue by 100 thus lessens April's income, under the customer of
    // the entry it reverses. The customer is the first found of the source document's, a credit's
    // linked to the entry, and the entry's own. Entries without a revenue line sum to NULL and are
    // dropped, as are those that lead to no customer. CROSS JOIN makes SQLite read `je` first and
    // then look up `d`.
    return income_select(
        "SUM(x.income) FROM (SELECT COALESCE(CASE WHEN d.source_type IN ('invoice', 'late_fee') THEN "
        "(SELECT customer_id FROM invoices WHERE id = d.source_id) WHEN d.source_type = 'sales_receipt' THEN "
        "(SELECT customer_id FROM sales_receipts WHERE id = d.source_id) END, (SELECT cc.customer_id FROM "
        "customer_credits cc WHERE cc.journal_entry_id = d.id), d.customer_id) AS customer, "
        "(SELECT SUM(l.credit_amount - l.debit_amount) FROM journal_entry_lines l JOIN accounts a ON "
        "a.id = l.account_id JOIN account_types at ON at.id = a.account_type_id WHERE l.journal_entry_id = je.id "
        "AND at.category = 'revenue') AS income FROM journal_entries je CROSS JOIN journal_entries d ON "
        "d.id = CASE WHEN je.source_type = 'reversal' AND je.reverses_entry_id IS NOT NULL THEN "
        "je.reverses_entry_id ELSE je.id END WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND "
        QV_SQL_ENTRY_POSTED(je) ") x JOIN customers c ON c.id = x.customer WHERE x.income IS NOT NULL "
        "GROUP BY c.id ORDER BY c.id");
}

// The reads give plain values, and the DbResult comes only from finish, so a further column has to
// be read through `r` before that call.
DbResult<CustomerLedgerIncomeRow> read_customer_ledger_income_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string name = r.text(1);
    const double income = r.real(2);
    return r.finish(CustomerLedgerIncomeRow{id, std::move(name), income});
}

}  // namespace

// The dates are compared as text, which follows the calendar only while both sides are
// zero-padded. A `from` later than `to` gives an empty list, not an error.
Result<std::vector<CustomerLedgerIncomeRow>> fetch_customer_ledger_income(db::Connection& conn,
                                                                          std::string_view from,
                                                                          std::string_view to) {
    return rows::mapped(conn.query_all(ledger_income_sql(), &read_customer_ledger_income_row, from, to));
}

// Column 3 here, counted from zero, is the total that the statement sorts by as column 4.
DbResult<CustomerAccrualIncomeRow> read_customer_accrual_income_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string name = r.text(1);
    const std::int64_t count = r.integer(2);
    const double total = r.real(3);
    const double paid = r.real(4);
    const double due = r.real(5);
    return r.finish(CustomerAccrualIncomeRow{id, std::move(name), count, total, paid, due});
}

Result<std::vector<CustomerAccrualIncomeRow>> fetch_accrual_customer_income_rows(db::Connection& conn,
                                                                                 std::string_view from,
                                                                                 std::string_view to) {
    return rows::mapped(conn.query_all(income_accrual_sql(), &read_customer_accrual_income_row, from, to));
}

Result<std::vector<CustomerReceiptTotalRow>> fetch_customer_receipt_totals(db::Connection& conn,
                                                                           std::string_view from,
                                                                           std::string_view to) {
    return rows::mapped(conn.query_all(income_receipts_sql(), &read_customer_receipt_total_row, from, to));
}

// Serves two statements whose columns differ in meaning: column 2 is the amount received for a
// payment but the income base for a refund. Only the vector that holds the row tells them apart.
DbResult<CustomerIncomeRow> read_customer_income_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string name = r.text(1);
    const double a = r.real(2);
    const double b = r.real(3);
    const double c = r.real(4);
    return r.finish(CustomerIncomeRow{id, std::move(name), a, b, c});
}

DbResult<CustomerInvoiceIncomeRow> read_customer_invoice_income_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string name = r.text(1);
    const double paid = r.real(2);
    const double base = r.real(3);
    const double total = r.real(4);
    const double payments = r.real(5);
    return r.finish(CustomerInvoiceIncomeRow{id, std::move(name), paid, base, total, payments});
}

DbResult<CustomerReceiptTotalRow> read_customer_receipt_total_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string name = r.text(1);
    const std::int64_t count = r.integer(2);
    const double total = r.real(3);
    return r.finish(CustomerReceiptTotalRow{id, std::move(name), count, total});
}

// Runs four separate statements, so the caller's hold of the lock has to span them all for the
// parts to agree. The first failure returns at once and drops the parts already read, so a partly
// filled result never gets out.
Result<IncomeByCustomerRows> fetch_income_by_customer_rows(db::Connection& conn, std::string_view from,
                                                           std::string_view to) {
    IncomeByCustomerRows out;
    auto payments = rows::mapped(conn.query_all(income_payments_sql(), &read_customer_income_row, from, to));
    if (!payments) return fail(payments.error());
    out.payments = std::move(*payments);
    auto invoices = rows::mapped(conn.query_all(income_invoices_sql(), &read_customer_invoice_income_row, from, to));
    if (!invoices) return fail(invoices.error());
    out.invoices = std::move(*invoices);
    auto refunds = rows::mapped(conn.query_all(income_refunds_sql(), &read_customer_income_row, from, to));
    if (!refunds) return fail(refunds.error());
    out.refunds = std::move(*refunds);
    auto receipts = rows::mapped(conn.query_all(income_receipts_sql(), &read_customer_receipt_total_row, from, to));
    if (!receipts) return fail(receipts.error());
    out.receipts = std::move(*receipts);
    return out;
}

}  // namespace qv::repo
