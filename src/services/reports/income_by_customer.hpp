// Income by customer for a period: on the accrual basis the invoices dated in
// it (count, invoiced, paid, outstanding) and each customer's income as the
// profit and loss has it (the income accounts' lines its documents posted in
// the period: no sales tax, credit memos lessening it); on the cash basis the
// income part of what was received in it (goods, freight and late fees, not
// sales tax), less refunds; sales receipts on both. Read only. Each row's
// income is rounded to cents once and the report's total_income is their sum.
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

// Under one hold of the connection lock. `cash` true for the cash basis.
Result<models::IncomeByCustomerReport> income_by_customer_report(db::Database& db, std::string_view start_date,
                                                                 std::string_view end_date, bool cash);

// Adds the period's sales receipts not voided into `lines`: a listed customer
// gains count, invoiced and paid; another is appended. The caller holds the lock.
Status add_sales_receipt_income(db::Connection& conn, std::string_view start_date, std::string_view end_date,
                                std::vector<models::CustomerIncomeSummary>& lines);

}  // namespace qv::reports
