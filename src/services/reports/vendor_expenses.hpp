// Expense by vendor and the single transactions behind a vendor's line, from
// one collection of vendor expense rows: on the accrual basis the bills of the
// period; on the cash basis the expense share of what was paid on bills,
// bills marked paid beyond their payments, and vendor refunds; on both the
// posted entries carrying expense tied to a vendor. Read only. Each row is a
// document's home amount to the cent (a foreign bill at its total rounded
// once, as posted), split into paid, outstanding and refunded (a vendor
// credit's cash refund) that add up to it; a vendor's figures are the sums of
// its rows in cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"
#include "models/reports/party_reports.hpp"
#include "services/purchases/bill_payment_expenses.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::reports {

// A transaction with the vendor it belongs to.
struct VendorExpenseCollected {
    std::int64_t vendor_id = 0;
    std::string vendor_name;
    models::VendorExpenseTransaction tx;
};

// Each bill's expense amounts by account and location (the whole bill, ratio
// 1), read once per report run.
using BillExpenseCache = std::unordered_map<std::int64_t, purchases::AccountLocationTotals>;

// The part of `amount` paid on the bill that lands on expense accounts:
// amount ÷ bill total × the bill's expense amounts, summed; 0 for a total of
// 0.005 or less. The caller holds the connection lock.
Result<double> bill_expense_share(db::Connection& conn, std::int64_t bill_id, double amount, double bill_total,
                                  BillExpenseCache& cache);

// The rows of the period on the basis, in collection order; with a vendor
// filter only that vendor's rows are kept. Under one hold of the lock.
Result<std::vector<VendorExpenseCollected>> collect_vendor_expense_rows(db::Database& db,
                                                                       std::string_view start_date,
                                                                       std::string_view end_date, bool cash,
                                                                       std::optional<std::int64_t> vendor);

// One line per vendor, largest total first (the cash basis leaves out
// vendors within half a cent of zero).
models::ExpenseByVendorReport summarize_vendor_expenses(const std::vector<VendorExpenseCollected>& rows,
                                                        std::string_view start_date, std::string_view end_date,
                                                        bool cash);

Result<models::ExpenseByVendorReport> expense_by_vendor_report(db::Database& db, std::string_view start_date,
                                                               std::string_view end_date, bool cash);

// One vendor's rows by date, then kind in byte order; [] for an unknown vendor.
Result<std::vector<models::VendorExpenseTransaction>> list_vendor_expense_transactions(
    db::Database& db, std::int64_t vendor_id, std::string_view start_date, std::string_view end_date, bool cash);

}  // namespace qv::reports
