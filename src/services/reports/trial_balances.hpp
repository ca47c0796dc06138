// The trial balance with earlier fiscal years closed into retained
// earnings, the adjusted trial balance, and each revenue and expense
// account's fiscal-year-to-date figure. (The ledger's plain trial balance,
// ledger::compute_trial_balance, is a different report.)
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/reports/financial_statements.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// Each account's debits minus credits rounded to cents, on the side where it
// falls: asset, liability and equity accounts over every line dated on or
// before `as_of_date`, revenue and expense accounts only from the start of
// its fiscal year. Earlier years' net income is closed into the
// retained-earnings row (role "retained_earnings", else "3200", else a new
// row "3200" "Retained Earnings" of type "Retained Earnings"). Rows that
// round to 0.00 on both sides are left out; by account number; totals are
// the column sums. Reads under one hold of the connection lock.
Result<models::TrialBalanceReport> compute_trial_balance(db::Database& db, std::string_view as_of_date);
inline Result<models::TrialBalanceReport> compute_trial_balance_report(db::Database& db,
                                                                       std::string_view as_of_date) {
    return compute_trial_balance(db, as_of_date);
}

// The trial balance as the adjusted columns; the adjustment columns are the
// lines of posted adjusting entries dated from the fiscal year's start
// through `as_of_date`; unadjusted = adjusted minus adjustment. Rows whose
// six amounts are all 0.00 are left out. The trial balance, the adjustments
// and their count are read under one hold of the connection lock.
Result<models::AdjustedTrialBalanceReport> compute_adjusted_trial_balance(db::Database& db,
                                                                          std::string_view as_of_date);

// Debits minus credits (rounded to cents) of each revenue and expense
// account with lines dated from the fiscal year's start through
// `as_of_date`, by account number.
Result<models::FiscalYearBalances> compute_fiscal_year_balances(db::Database& db, std::string_view as_of_date);

}  // namespace qv::reports
