// The fiscal year that holds a date, and net income over the journal lines a
// totals query selects: used by the balance sheet, the trial balances and
// the general ledger.
#pragma once

#include <string>
#include <string_view>

#include "app_error.hpp"
#include "repositories/ledger/account_totals_rows.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::reports {

// "YYYY-MM-01": the first day of the fiscal year that starts in
// `start_month` (1..12) and holds `date`. Year: the first four characters as
// a signed number (else 1970); month: characters 6-7 (else 1); a month before
// the start month belongs to the year before. Pure; never fails.
std::string fiscal_year_start_date(std::string_view date, int start_month);

// The same with the company's start month (see
// repo::read_fiscal_year_start_month), read under the connection lock.
std::string fiscal_year_start(db::Database& db, std::string_view date);
inline std::string fiscal_year_start_for(db::Database& db, std::string_view date) {
    return fiscal_year_start(db, date);
}

// Revenue minus expenses (profit positive) over the lines `q` selects, each
// account's amount rounded to cents, in dollars; 0 when there are none. Runs
// under the lock the caller holds.
Result<double> net_income_where(db::Connection& conn, const repo::AccountTotalsQuery& q);

}  // namespace qv::reports
