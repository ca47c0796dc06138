// Budgets held against the books: the activity of one account over a period,
// the recomputation of every item's actual amount from it, and the
// budget-versus-actual report. Actuals count the lines of posted entries only
// (a budget compares against what is posted), while the statements count
// every entry.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/ledger/budget.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db
namespace qv::models {
struct Budget;
struct BudgetItem;
struct BudgetRow;
struct BudgetVsActual;
}  // namespace qv::models

namespace qv::ledger {

// The posted lines of the account dated from `start` through `end` (both
// included, compared as text), only those of `class_id` / `location_id` when
// given, signed by the account's normal balance: debits - credits for a
// debit-normal account (also when its type cannot be read), else credits -
// debits. Not rounded. Never fails: a failed read counts as no activity.
// Without a class, and with a first date, it is read from the ledger's
// derived totals of the account's months and days in the period (whole cents
// added exactly, what lies beyond them beside), so its cost follows the
// period, not the history; with a class from the period's posted lines.
double account_activity(db::Database& db, std::int64_t account_id, std::optional<std::int64_t> class_id,
                        std::optional<std::int64_t> location_id, std::string_view start, std::string_view end);

// The figure of calculate_budget_variance: the activity with no class or
// location. Refuses, in this order, a date that is not a real day written
// "YYYY-MM-DD" ("Start date must be a valid date in YYYY-MM-DD format",
// util/read_date; then "End date ..."), a period whose end comes before its
// start ("The period ends before it starts") and an account without a row
// ("Account 9 not found"), which would only ever read as no activity.
Result<double> account_actual_amount(db::Database& db, std::int64_t account_id, std::string_view start,
                                     std::string_view end);

// The figures of budgets as the books give them: each item's actual amount
// (its activity over its period) with its variance, and each budget's
// totals (the sums of its items, budget_totals) with the sum of its items'
// variances. The readers answer these figures, not the stored ones.
struct BudgetItemFigures {
    double actual_amount = 0.0;
    double variance = 0.0;
    std::optional<std::int64_t> shares_spending_of;  // the line that counts this one's spending
    std::vector<models::BudgetLinePart> counted_elsewhere;  // the parts earlier lines count
};
struct BudgetTotalsFigures {
    double total_budgeted = 0.0;
    double total_spent = 0.0;
    double variance = 0.0;  // the sum of the items' variances
    // The budget's headline (budget_headline): the report's net or plain
    // totals, and the percent of its variance the list row shows.
    double headline_budgeted = 0.0;
    double headline_actual = 0.0;
    double variance_percent = 0.0;
    // The sums by kind (budget_headline's), the list's and the budget's
    // income and spending columns.
    double income_budgeted = 0.0;
    double income_actual = 0.0;
    double spending_budgeted = 0.0;
    double spending_actual = 0.0;
};

// A budget's headline figures, the one computation of the Budget vs Actual
// totals and of the budget list's row: over spending lines alone or income
// lines alone, the sums of their budgeted and actual amounts; over both, net
// income (income less spending) budgeted and actual. The variance is the sum
// of the lines' variances (each on its favourable side), and its percent is
// variance / |budgeted| x 100 (0 when |budgeted| is under half a cent).
struct BudgetLineFigures {
    bool is_income = false;
    double budgeted = 0.0;
    double actual = 0.0;
    double variance = 0.0;
};
struct BudgetHeadline {
    double income_budgeted = 0.0;
    double income_actual = 0.0;
    double spending_budgeted = 0.0;
    double spending_actual = 0.0;
    double budgeted = 0.0;
    double actual = 0.0;
    double variance = 0.0;
    double variance_percent = 0.0;
};
BudgetHeadline budget_headline(const std::vector<BudgetLineFigures>& lines);
struct CurrentBudgetFigures {
    std::map<std::int64_t, BudgetItemFigures> items;     // by item id
    std::map<std::int64_t, BudgetTotalsFigures> budgets;  // by budget id
    // Puts the current figures on a record read from the tables; a record
    // the figures do not cover is left as read.
    void apply(models::Budget& budget) const;
    void apply(models::BudgetRow& row) const;
    void apply(models::BudgetItem& item) const;
};

// Brings the stored figures of the budgets current with the books and gives
// them: every item's actual amount is its activity over its period (with its
// variance), and each budget's totals the sums of its items. Lines of one
// budget that overlap (only books an older build saved hold such lines)
// count each posting once, by plan_budget_line_counts (budget_overlaps.hpp):
// a line another wholly holds counts 0 of its own; of two that overlap in
// part the earlier saved counts the overlap. Only figures
// that differ are written, so a current budget is read without a write. One
// transaction (joining the caller's). Books that may not be written (opened
// read-only, or a file the system will not let this program change) are not
// written at all: the figures are still given, worked out the same way, so a
// reader shows the same figures on such books as on writable ones. Any other
// failure changes nothing and is returned, so a reader never shows figures it
// could not bring current. Every reader that shows a budget's figures calls
// this first and answers the figures it gives.
Result<CurrentBudgetFigures> bring_budget_actuals_current(db::Database& db,
                                                          const std::vector<std::int64_t>& budget_ids);
// The same on a connection whose lock (and transaction) the caller holds.
Result<CurrentBudgetFigures> bring_budget_actuals_current(db::Connection& c,
                                                          const std::vector<std::int64_t>& budget_ids);

// The totals of one budget from its items (read with their is_income flag,
// their actual amounts as given): the sums of the budgeted and actual amounts
// over the spending lines (an unknown type counts as spending) when the
// budget has any, else over all (revenue) lines; 0 without items. The
// variance is the sum over every item; the headline is budget_headline's.
BudgetTotalsFigures budget_totals(const std::vector<models::BudgetItem>& items);

// The books' actual amount of one item: the activity of its account, class
// and location over its period.
double item_actual_amount(db::Connection& c, const models::BudgetItem& item);

// The same as bring_budget_actuals_current for one budget (the "Refresh
// Actuals" of the screens). A budget without items (or without a row)
// changes nothing and succeeds; so do books that may not be written.
Status recompute_budget_actuals(db::Database& db, std::int64_t budget_id);

// The report over the amounts brought current, one line per item by account number:
// sums of income and spending lines; a budget with both kinds totals the net
// (income - spending) planned and actual, else the plain sums; the total
// variance is the lines' sum, its percent over |total_budgeted| when that is
// above 0.005, else 0. NotFound "Budget {id} not found".
Result<models::BudgetVsActual> budget_vs_actual(db::Database& db, std::int64_t budget_id);

}  // namespace qv::ledger
