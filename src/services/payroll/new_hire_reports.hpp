// The new-hire report: employees hired in a date range with what the state's
// new-hire registry asks for, the date each report is due (20 days after the
// hire date) and whether it was made; unreported hires past their due date
// are flagged overdue. Marking records (or clears) the date a hire was
// reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/employment_lifecycle.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Every employee hired between the two dates (texts compared as stored, not
// checked), active or not, by hire date then last name. Overdue: no mark, a
// due date, and that date before `today` as text (due today is not overdue).
Result<std::vector<models::NewHireReportRow>> get_new_hire_report(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date, std::string_view today);

// With a date: checked as a real zero-padded day under the label "Reported
// on", then set or replaced. Without one: the mark is cleared. An employee id
// that names no employee: not found "Employee {id} not found".
Status mark_new_hire_reported(db::Database& db, std::int64_t employee_id,
                              const std::optional<std::string>& reported_on);

}  // namespace qv::payroll
