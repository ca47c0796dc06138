// The payroll reports of the reports area: new hires with the date each is
// due at the state's registry (and the mark that it was reported), and the
// prevailing-wage (certified payroll) report of allocated hours. A range's
// dates must be real "YYYY-MM-DD" days, as they are compared as text; a range
// starting after its end lists nothing.
#include <optional>
#include <string>
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/employment_lifecycle.hpp"
#include "models/payroll/prevailing_wage.hpp"
#include "services/payroll/new_hire_reports.hpp"
#include "services/payroll/prevailing_wage.hpp"
#include "util/dates.hpp"

namespace qv::commands::payroll_detail {

namespace {

// Overdue against today's local date.
Result<std::vector<models::NewHireReportRow>> get_new_hire_report(db::Database& db,
                                                                  lib::DateArg<"startDate"> start_date,
                                                                  lib::DateArg<"endDate"> end_date) {
    return payroll::get_new_hire_report(db, *start_date, *end_date, dates::local_today());
}

// A date marks the hire reported on it (checked under "Reported on"); null
// clears the mark.
Status mark_new_hire_reported(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id,
                              lib::Arg<"reportedOn", std::optional<std::string>> reported_on) {
    return payroll::mark_new_hire_reported(db, *employee_id, *reported_on);
}

// Processed runs paid in the range; nothing is rounded.
Result<models::PrevailingWageReport> get_prevailing_wage_report(db::Database& db,
                                                                lib::DateArg<"startDate"> start_date,
                                                                lib::DateArg<"endDate"> end_date) {
    return payroll::build_prevailing_wage_report(db, *start_date, *end_date);
}

}  // namespace

void register_payroll_report_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_new_hire_report", &get_new_hire_report);
    lib::add_command(r, "mark_new_hire_reported", &mark_new_hire_reported);
    lib::add_command(r, "get_prevailing_wage_report", &get_prevailing_wage_report);
}

}  // namespace qv::commands::payroll_detail
