// Debit and credit totals by calendar month and account category over a run
// of whole months, for month-by-month figures (the dashboard chart). The
// same sums as account_totals over each month's first to last day, every
// entry whatever its posting flags, in one statement. Runs on the caller's
// connection with the connection lock held by the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

struct CategoryMonthTotals {
    std::string month;     // "%Y-%m"
    std::string category;  // the account type's category ("revenue", "expense", ...)
    double debit_total = 0.0;
    double credit_total = 0.0;
};

// Months from `first_month` through `last_month` ("%Y-%m", both included),
// by month then category; a month or category without lines has no row.
// Reads the derived month totals (db/ledger_totals.hpp) when the file has
// them, else the journal lines; lines of accounts without a type row are
// left out.
Result<std::vector<CategoryMonthTotals>> category_month_totals(db::Connection& conn, std::string_view first_month,
                                                               std::string_view last_month);

}  // namespace qv::repo
