// The state and local lines of a period of the tax liability summary: what
// each state and each local tax authority is owed for the paychecks of the
// period, and what the payments naming it took off.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/payroll/tax_liability.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Fills `p.state_lines`, `p.local_lines` and `p.local_tax` for the processed
// runs paid between the two days (inclusive, as text), joining the caller's
// transaction.
// State lines: one per paycheck state, withholding + the county tax paid with
// it + SUTA, less the payments of "state_withholding" and "suta" naming that
// state; payments naming no state count for `home_state` (the company's, upper-
// cased; "" when not set), which gets a line of its own when it has no pay.
// Local lines: the local tax summary's taxes of the same days, the one paid
// with the state's withholding (`state_collected_tax`) left out, each less the
// "local_tax" payments naming it; a tax with neither tax nor payment above
// half a cent is left out. Figures rounded to cents; a failed read fails.
Status fill_liability_lines(db::Database& db, std::string_view first_day, std::string_view last_day,
                            std::string_view home_state, std::string_view state_collected_tax,
                            models::TaxLiabilityPeriod& p);

}  // namespace qv::payroll
