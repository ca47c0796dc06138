/*
 * Runs the five period queries behind the vendor expense reports: three for the cash basis, one
 * for the accrual basis and one for both. Each select function binds `from` and `to` as ?1 and ?2,
 * has query_all pass the rows to its reader, and gives the outcome to rows::mapped, which turns a
 * database failure into the service error. Queries and readers are tied by column position alone,
 * so a SELECT list and its reader have to change together. No statement has an ORDER BY, so
 * callers can't rely on row order.
 */
#include "repositories/reports/vendor_expense_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Gives one row per payment, picked by the payment's date; the bill's own date and status play no
// part. A bill paid twice in the period appears twice, with the same b.total each time.
constexpr std::string_view kVxBillPaymentsSql =
    "SELECT v.id, v.company_name, bp.amount, b.total, b.id, bp.payment_date, b.bill_number "
    "FROM bill_payments bp JOIN bills b ON b.id = bp.bill_id JOIN vendors v ON v.id = b.vendor_id "
    "WHERE bp.payment_date >= ?1 AND bp.payment_date <= ?2";

// The subquery sums payments of any date, so it can be set against b.amount_paid: with 100 paid
// and payments of 60, 40 has no payment row behind it. COALESCE gives 0 for a bill without
// payments, where SUM is NULL.
constexpr std::string_view kVxPaidBillsSql =
    "SELECT v.id, v.company_name, b.id, b.amount_paid, b.total, "
    "COALESCE((SELECT SUM(pp.amount) FROM bill_payments pp WHERE pp.bill_id = b.id), 0), b.bill_date, b.bill_number "
    "FROM bills b JOIN vendors v ON v.id = b.vendor_id "
    "WHERE b.status IN ('paid', 'partial') AND b.bill_date >= ?1 AND b.bill_date <= ?2";

// source_id is taken as a bill id, so a refund entry whose source matches no bill drops out of the
// inner join.
constexpr std::string_view kVxRefundsSql =
    "SELECT v.id, v.company_name, je.source_id, b.total, "
    "COALESCE((SELECT SUM(l.credit_amount) FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id "
    "WHERE l.journal_entry_id = je.id AND a.system_role = 'accounts_payable'), 0), je.entry_date, b.bill_number "
    "FROM journal_entries je JOIN bills b ON b.id = je.source_id JOIN vendors v ON v.id = b.vendor_id "
    "WHERE je.source_type = 'refund' AND je.entry_date >= ?1 AND je.entry_date <= ?2 AND " QV_SQL_ENTRY_POSTED(je);

// A bill's amounts in the home currency, as its postings took them: the total
// rounded once at the bill's rate, what is open as its payments and credits
// left it, and the credits applied to it at the rate, rounded once.
#define QV_VX_CREDITS_APPLIED "COALESCE((SELECT SUM(ca.amount) FROM vendor_credit_applications ca WHERE ca.bill_id = b.id), 0)"
// The second amount takes off applied credits as well as the open balance: a home total of 1000
// with 300 open and 200 in credits gives 500 paid, so paid and open add up to 800. COALESCE on the
// status keeps bills whose status is NULL, which a bare <> would drop.
constexpr std::string_view kVxAccrualBillsSql =
    "SELECT v.id, v.company_name, b.id, b.bill_date, b.bill_number, b.notes, " QV_HOME_AMOUNT_SQL("b.total", "b") ", "
    "(" QV_HOME_AMOUNT_SQL("b.total", "b") " - " QV_BILL_HOME_OPEN_SQL("b") " - " QV_HOME_AMOUNT_SQL(QV_VX_CREDITS_APPLIED, "b") "), "
    QV_BILL_HOME_OPEN_SQL("b") " "
    "FROM bills b JOIN vendors v ON v.id = b.vendor_id "
    "WHERE COALESCE(b.status, '') <> 'void' AND b.bill_date >= ?1 AND b.bill_date <= ?2";
#undef QV_VX_CREDITS_APPLIED

constexpr std::string_view kVxCashSources =
    "('', 'manual', 'sales_receipt', 'bank_register', 'bank_transaction', 'deposit', 'returned_check', "
    "'returned_received_payment', 'mileage_reimbursement')";
// Differs from the cash list only by 'vendor_credit'; a source meant to count on both bases has to
// stand in both lists.
constexpr std::string_view kVxAccrualSources =
    "('', 'manual', 'sales_receipt', 'bank_register', 'bank_transaction', 'deposit', 'returned_check', "
    "'returned_received_payment', 'mileage_reimbursement', 'vendor_credit')";

// The vendor: the entry's own, else its vendor credit's, else the reversed
// entry's or that entry's vendor credit's. Fixed pieces only; the period is
// bound.
std::string vx_entries_sql(bool cash) {
    const std::string_view sources = cash ? kVxCashSources : kVxAccrualSources;
    // Since x.* repeats vid, the entry id is at position 3, and a column added inside x shifts
    // those after it. GROUP BY gives one row per entry. For a credit of 200.0 with 50.0 applied
    // and 30.0 refunded, credit_open is 120 / 200 = 0.6 and credit_refunded is 0.15; MIN and MAX
    // hold both within 0..1, and the test on amount avoids dividing by zero.
    std::string s =
        "SELECT x.vid, v.company_name, x.* FROM (SELECT COALESCE(je.vendor_id, "
        "(SELECT vc.vendor_id FROM vendor_credits vc WHERE vc.journal_entry_id = je.id LIMIT 1), r.vendor_id, "
        "(SELECT vr.vendor_id FROM vendor_credits vr WHERE vr.journal_entry_id = r.id LIMIT 1)) AS vid, "
        "je.id AS je_id, je.entry_date, je.entry_number, je.description, COALESCE(je.source_type, '') AS source, "
        "brd.bank_account_id, brd.entry_type, brd.check_number, brd.memo, "
        "SUM(CASE WHEN at.category = 'expense' THEN l.debit_amount - l.credit_amount ELSE 0 END) AS expense, "
        "MAX(at.category = 'expense') AS has_expense, MAX(a.account_type_id IN (1, 7)) AS has_cash, "
        "(SELECT CASE WHEN COALESCE(vo.status, '') = 'void' OR NOT vo.amount > 0 THEN 0 ELSE "
        "MIN(1, MAX(0, (vo.amount - COALESCE(vo.applied_amount, 0) - COALESCE(vo.refunded_amount, 0)) / vo.amount)) "
        "END FROM vendor_credits vo WHERE vo.journal_entry_id = je.id LIMIT 1) AS credit_open, "
        "(SELECT CASE WHEN COALESCE(vf.status, '') = 'void' OR NOT vf.amount > 0 THEN 0 ELSE "
        "MIN(1, MAX(0, COALESCE(vf.refunded_amount, 0) / vf.amount)) END FROM vendor_credits vf "
        "WHERE vf.journal_entry_id = je.id LIMIT 1) AS credit_refunded, "
        "EXISTS (SELECT 1 FROM vendor_credits vz WHERE vz.journal_entry_id = je.id OR vz.journal_entry_id = r.id) "
        "AS of_credit "
        "FROM journal_entries je JOIN journal_entry_lines l ON l.journal_entry_id = je.id "
        "JOIN accounts a ON a.id = l.account_id JOIN account_types at ON at.id = a.account_type_id "
        "LEFT JOIN journal_entries r ON r.id = je.reverses_entry_id "
        "LEFT JOIN bank_register_details brd ON brd.journal_entry_id = je.id "
        "WHERE " QV_SQL_ENTRY_POSTED(je) " AND je.entry_date >= ?1 AND je.entry_date <= ?2 AND (je.source_type IS NULL "
        "OR je.source_type IN ";
    // The list goes in twice, for the entry's own source and for that of the entry it reverses, so
    // the cash basis also leaves out the reversal of a 'vendor_credit' entry. A reversal with no
    // linked entry passes, as r.source_type is then NULL.
    s += sources;
    s += " OR (je.source_type = 'reversal' AND (r.source_type IS NULL OR r.source_type IN ";
    s += sources;
    // has_expense tests for an expense line, not an amount: an entry whose expense debits and
    // credits cancel out stays, with expense 0.
    s += "))) GROUP BY je.id HAVING has_expense = 1";
    if (cash) s += " AND has_cash = 1";
    // The inner join drops entries for which none of the four vendor lookups found an id.
    s += ") x JOIN vendors v ON v.id = x.vid";
    return s;
}

}  // namespace

DbResult<VendorBillPaymentRow> read_vendor_bill_payment_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t vid = r.integer(0);
    std::string name = r.text(1);
    const double amount = r.real(2);
    const double total = r.real(3);
    const std::int64_t bill = r.integer(4);
    std::string date = r.text(5);
    auto number = r.opt_text(6);
    return r.finish(VendorBillPaymentRow{vid, std::move(name), amount, total, bill, std::move(date), std::move(number)});
}

DbResult<VendorPaidBillRow> read_vendor_paid_bill_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t vid = r.integer(0);
    std::string name = r.text(1);
    const std::int64_t bill = r.integer(2);
    // The paid amount comes before the total here, while the refund row has the total first; both
    // are doubles, so a swap would compile unnoticed.
    const double paid = r.real(3);
    const double total = r.real(4);
    const double payments = r.real(5);
    std::string date = r.text(6);
    auto number = r.opt_text(7);
    return r.finish(
        VendorPaidBillRow{vid, std::move(name), bill, paid, total, payments, std::move(date), std::move(number)});
}

DbResult<VendorRefundRow> read_vendor_refund_row(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t vid = r.integer(0);
    std::string name = r.text(1);
    const std::int64_t bill = r.integer(2);
    const double total = r.real(3);
    const double refunded = r.real(4);
    std::string date = r.text(5);
    auto number = r.opt_text(6);
    return r.finish(VendorRefundRow{vid, std::move(name), bill, total, refunded, std::move(date), std::move(number)});
}

DbResult<VendorAccrualBillRow> read_vendor_accrual_bill_row(const db::Stmt& st) {
    rows::RowReader r(st);
    VendorAccrualBillRow row;
    row.vendor_id = r.integer(0);
    row.vendor_name = r.text(1);
    row.bill_id = r.integer(2);
    row.bill_date = r.text(3);
    row.bill_number = r.opt_text(4);
    row.notes = r.opt_text(5);
    row.total = r.real(6);
    row.paid = r.real(7);
    row.balance_due = r.real(8);
    return r.finish(std::move(row));
}

DbResult<VendorExpenseEntryRow> read_vendor_expense_entry_row(const db::Stmt& st) {
    rows::RowReader r(st);
    VendorExpenseEntryRow row;
    row.vendor_id = r.integer(0);
    row.vendor_name = r.text(1);
    // Position 2 is skipped because it is vid again; 13 and 14 are the flags used by HAVING.
    row.journal_entry_id = r.integer(3);
    row.entry_date = r.text(4);
    row.entry_number = r.opt_text(5);
    row.description = r.opt_text(6);
    row.source_type = r.text(7);
    row.bank_account_id = r.opt_integer(8);
    row.entry_type = r.opt_text(9);
    row.check_number = r.opt_text(10);
    row.memo = r.opt_text(11);
    row.expense = r.real(12);
    // Both shares are NULL, read as 0, when no credit is linked to this very entry. of_credit also
    // looks at the reversed entry, so a reversal can have it set with both shares 0.
    row.credit_open_share = r.opt_real(15).value_or(0.0);
    row.credit_refunded_share = r.opt_real(16).value_or(0.0);
    row.of_credit = r.int32_is_one(17);
    return r.finish(std::move(row));
}

Result<std::vector<VendorBillPaymentRow>> select_vendor_bill_payments(db::Connection& c, std::string_view from,
                                                                      std::string_view to) {
    return rows::mapped(c.query_all(kVxBillPaymentsSql, &read_vendor_bill_payment_row, from, to));
}

// A bill dated in the period and also paid in it shows up both here and in
// select_vendor_bill_payments, so adding the two results would count it twice.
Result<std::vector<VendorPaidBillRow>> select_vendor_paid_bills(db::Connection& c, std::string_view from,
                                                                std::string_view to) {
    return rows::mapped(c.query_all(kVxPaidBillsSql, &read_vendor_paid_bill_row, from, to));
}

Result<std::vector<VendorRefundRow>> select_vendor_refunds(db::Connection& c, std::string_view from,
                                                           std::string_view to) {
    return rows::mapped(c.query_all(kVxRefundsSql, &read_vendor_refund_row, from, to));
}

Result<std::vector<VendorAccrualBillRow>> select_vendor_accrual_bills(db::Connection& c, std::string_view from,
                                                                      std::string_view to) {
    return rows::mapped(c.query_all(kVxAccrualBillsSql, &read_vendor_accrual_bill_row, from, to));
}

Result<std::vector<VendorExpenseEntryRow>> select_vendor_expense_entries(db::Connection& c, std::string_view from,
                                                                         std::string_view to, bool cash) {
    return rows::mapped(c.query_all(vx_entries_sql(cash), &read_vendor_expense_entry_row, from, to));
}

}  // namespace qv::repo
