// Debit and credit totals of each account as of a date or between two dates,
// for every ledger figure (trial balance, balance sheet, profit and loss,
// comparative statements, budget actuals). Each call reads under one hold of
// the connection lock, so its rows come from one consistent view.
#pragma once

#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "repositories/ledger/account_totals_rows.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// Lines on entries dated on or before `through_date` (and lines whose entry
// row is missing): see repo::account_totals.
Result<std::vector<repo::AccountTotals>> account_totals_through(db::Database& db, std::string_view through_date);

// Lines on entries dated from `from_date` through `through_date`, both
// inclusive; nothing when from_date sorts after through_date.
Result<std::vector<repo::AccountTotals>> account_totals_between(db::Database& db, std::string_view from_date,
                                                                std::string_view through_date);

}  // namespace qv::ledger
