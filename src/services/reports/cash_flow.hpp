// The statement of cash flows of a period, worked out from net income.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/reports/financial_statements.hpp"
#include "repositories/ledger/account_totals_rows.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::reports {

// Operating: "Net Income" (always), "Depreciation" (credits to the
// accumulated-depreciation accounts), "Gain/Loss on Disposal of Fixed
// Assets" (minus the disposal account's credits − debits), then the changes
// of account types 2, 3, 5, 6, 7, 8 (minus their debits − credits).
// Investing: "Purchase/Sale of Fixed Assets" = gain − type 4's debits −
// credits − depreciation. Financing: "Change in Long-Term Liabilities"
// (type 9) and "Owner Contributions / Draws" (types 10 and 11). An entry that
// moves no cash and touches only fixed-asset and financing accounts (land
// bought for a note) is no cash flow: its lines are left out of the investing
// and financing sums, and it is listed in noncash_activities (its
// description, else "Noncash exchange {entry number}", and the value
// exchanged, its debits), by date. Every amount
// is rounded to cents and a line that rounds to 0.00 is left out; totals are
// the sums of the listed lines, so ending_cash (beginning_cash, the type 1
// accounts before the start, plus the net change) is the cash-and-bank
// balance at the end date to the cent. Reads under one hold of the
// connection lock.
Result<models::CashFlowReport> compute_cash_flow(db::Database& db, std::string_view start_date,
                                                 std::string_view end_date);

// Debits minus credits over `totals` of the accounts of the given type ids,
// each account rounded to cents, in cents.
std::int64_t sum_by_account_types(const std::vector<repo::AccountTotals>& totals,
                                  std::initializer_list<std::int64_t> type_ids);

// Debits minus credits of the type 1 (cash and bank) accounts over the lines
// dated before `start_date`, in cents. Runs under the caller's lock.
Result<std::int64_t> cash_before(db::Connection& conn, std::string_view start_date);

}  // namespace qv::reports
