// The prevailing-wage (certified payroll) report: for a range of pay dates,
// each employee's hours on every wage allocation of processed paychecks with
// the base pay and the fringe benefits per kind, split into paid to a plan
// and paid as cash. No figure is rounded.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/payroll/prevailing_wage.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Processed runs paid between the two dates (inclusive, compared as text; the
// texts are echoed, not checked). One line per allocation, never merged;
// employees by name, then id; any unreadable row fails the whole report.
Result<models::PrevailingWageReport> build_prevailing_wage_report(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date);

}  // namespace qv::payroll
