// Income by customer for a period: on the accrual basis the invoices dated in
// it (count, invoiced, paid, outstanding) and each customer's income as the
// profit and loss has it (the income accounts' lines its documents posted in
// the period: no sales tax, credit memos lessening it); on the cash basis the
// income part of what was received in it (goods, freight and late fees, not
// sales tax), less refunds; sales receipts on both. Read only. Each row's
// income is rounded to cents once and the report's total_income is their sum;
// the profit and loss's income of the same basis is given beside it, and
// what of it is on no customer's row (an exchange gain, an entry by hand).
#pragma once

#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/reports/party_reports.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::reports {

// The rows under one hold of the connection lock, the profit and loss before
// it. `cash` true for the cash basis.
Result<models::IncomeByCustomerReport> income_by_customer_report(db::Database& db, std::string_view start_date,
                                                                 std::string_view end_date, bool cash);

// Adds the period's sales receipts not voided into `lines`: a listed customer
// gains count, invoiced and paid; another is appended. The caller holds the lock.
Status add_sales_receipt_income(db::Connection& conn, std::string_view start_date, std::string_view end_date,
                                std::vector<models::CustomerIncomeSummary>& lines);

}  // namespace qv::reports
