// The tax summary: a period's revenue and expense activity summed onto the
// lines of one return, with the accounts that have no line on it.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/reports/tax_form.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// The summary of `form` from `start_date` through `end_date` (both included,
// compared as text). `basis` exactly "cash" takes the amounts of the
// cash-basis profit and loss; any other text the journal lines' totals on
// each account's normal side. Accounts within half a cent of zero are left
// out; an account with no line of this return (none stored, or a stored
// code the return does not have) and no proposed line (suggest_tax_line;
// an account without a stored line is summed on its proposal, listed under
// `suggested`) is listed under `unmapped`, so every
// account with activity shows up once. On a line, revenue counts positively
// on an income line and expense on a deduction line; the other way round
// it reduces the line. "none" is shown but kept out of both totals. An
// unknown return fails with "Unknown tax form: {form}" before anything is
// read. All reads see one state of the books.
Result<models::TaxSummary> compute_tax_summary(db::Database& db, std::string_view form, std::string_view start_date,
                                               std::string_view end_date, std::string_view basis);
inline Result<models::TaxSummary> build_tax_summary(db::Database& db, std::string_view form,
                                                    std::string_view start_date, std::string_view end_date,
                                                    std::string_view basis) {
    return compute_tax_summary(db, form, start_date, end_date, basis);
}

}  // namespace qv::ledger
