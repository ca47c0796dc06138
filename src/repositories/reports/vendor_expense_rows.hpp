// The queries behind the vendor expense reports, over the inclusive period
// ?1..?2 ("%Y-%m-%d" compared as text). Values are copied unchanged; the
// report filters them by vendor and turns them into transactions. The caller
// holds the connection lock; the first failing row fails the query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// (vendor, vendor name, amount paid, bill total, bill, payment date, bill number).
using VendorBillPaymentRow =
    std::tuple<std::int64_t, std::string, double, double, std::int64_t, std::string, std::optional<std::string>>;
// (vendor, vendor name, bill, amount paid on the bill, bill total, sum of the
// bill's payments of any date, bill date, bill number).
using VendorPaidBillRow = std::tuple<std::int64_t, std::string, std::int64_t, double, double, double, std::string,
                                     std::optional<std::string>>;
// (vendor, vendor name, bill, bill total, refunded amount, refund date, bill number).
using VendorRefundRow =
    std::tuple<std::int64_t, std::string, std::int64_t, double, double, std::string, std::optional<std::string>>;

// A bill not void dated in the period (accrual basis).
struct VendorAccrualBillRow {
    std::int64_t vendor_id = 0;
    std::string vendor_name;
    std::int64_t bill_id = 0;
    std::string bill_date;
    std::optional<std::string> bill_number;
    std::optional<std::string> notes;
    // In the home currency, at the bill's exchange rate (its posted amount).
    double total = 0.0;
    double paid = 0.0;         // total − balance due
    double balance_due = 0.0;
};

// A posted journal entry carrying expense that is tied to a vendor.
struct VendorExpenseEntryRow {
    std::int64_t vendor_id = 0;
    std::string vendor_name;
    std::int64_t journal_entry_id = 0;
    std::string entry_date;
    std::optional<std::string> entry_number;
    std::optional<std::string> description;
    std::string source_type;  // empty for none
    std::optional<std::int64_t> bank_account_id;  // from the bank register detail
    std::optional<std::string> entry_type;
    std::optional<std::string> check_number;
    std::optional<std::string> memo;
    double expense = 0.0;  // debits − credits on expense accounts
    // The share of its vendor credit (the entry that made one) still open,
    // 0..1: (amount − applied − refunded) / amount; 0 for a void credit or an
    // entry that made none.
    double credit_open_share = 0.0;
    // The part of the entry's vendor credit refunded in cash (0 to 1; 0 for
    // an entry of no vendor credit).
    double credit_refunded_share = 0.0;
    // The entry is a vendor credit's, or the reversal of one (its void).
    bool of_credit = false;
};

DbResult<VendorBillPaymentRow> read_vendor_bill_payment_row(const db::Stmt& st);
DbResult<VendorPaidBillRow> read_vendor_paid_bill_row(const db::Stmt& st);
DbResult<VendorRefundRow> read_vendor_refund_row(const db::Stmt& st);
DbResult<VendorAccrualBillRow> read_vendor_accrual_bill_row(const db::Stmt& st);
DbResult<VendorExpenseEntryRow> read_vendor_expense_entry_row(const db::Stmt& st);

// Cash basis: bill payments dated in the period.
Result<std::vector<VendorBillPaymentRow>> select_vendor_bill_payments(db::Connection& c, std::string_view from,
                                                                      std::string_view to);
// Cash basis: bills "paid" or "partial" dated in the period.
Result<std::vector<VendorPaidBillRow>> select_vendor_paid_bills(db::Connection& c, std::string_view from,
                                                                std::string_view to);
// Cash basis: 'refund' entries on bills dated in the period; the refunded
// amount is the credit to accounts payable (0 when none).
Result<std::vector<VendorRefundRow>> select_vendor_refunds(db::Connection& c, std::string_view from,
                                                           std::string_view to);
// Accrual basis: bills not void dated in the period.
Result<std::vector<VendorAccrualBillRow>> select_vendor_accrual_bills(db::Connection& c, std::string_view from,
                                                                      std::string_view to);
// Both bases: entries with an expense line whose source qualifies ("vendor_credit"
// on the accrual basis only; the cash basis also needs a cash, bank or card line).
Result<std::vector<VendorExpenseEntryRow>> select_vendor_expense_entries(db::Connection& c, std::string_view from,
                                                                         std::string_view to, bool cash);

}  // namespace qv::repo
