// The profit and loss statement of a period on the accrual basis, and the
// basis choice shared by every caller of the statement. (The cash basis is
// in cash_basis_profit_loss.hpp.)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/reports/financial_statements.hpp"
#include "repositories/ledger/account_totals_rows.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// True only for exactly "cash" (lower case): every other text, and none,
// selects the accrual basis.
bool is_cash_basis(const std::optional<std::string>& basis);

// Every revenue and expense account (retired ones too) with lines on entries
// dated from start through end (text comparison; every entry whatever its
// flags), its amount on its normal side rounded to cents; an account whose
// amount rounds to 0.00 is left out. Sections by account number; totals are
// the sums of the listed lines and net_income their difference; basis
// "accrual", undated_settlement_count 0. A start after the end gives an
// empty statement. Reads under one hold of the connection lock.
Result<models::ProfitLossReport> compute_accrual_profit_loss(db::Database& db, std::string_view start_date,
                                                             std::string_view end_date);
inline Result<models::ProfitLossReport> compute_profit_loss_accrual(db::Database& db, std::string_view start_date,
                                                                    std::string_view end_date) {
    return compute_accrual_profit_loss(db, start_date, end_date);
}

// The statement's sections, totals and net income from account totals of a
// period (accounts of other categories are skipped); dates and basis are the
// caller's.
void fill_profit_loss_sections(models::ProfitLossReport& report, const std::vector<repo::AccountTotals>& totals);

}  // namespace qv::reports
