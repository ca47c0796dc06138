// The statements of an employee's leaving and returning: the period a final
// paycheck starts after, the tracked minutes in it, the standing updates of
// termination, rehire and the contractor move, and the new-hire report with
// its marks. Each function takes the connection lock for its own statement
// (joining a caller's transaction) and opens none of its own.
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

namespace qv::repo {

// The latest pay_period_end, as stored, of the processed regular runs (a run
// without a type counts as regular) that hold a paycheck of the employee;
// none when there is no such run.
Result<std::optional<std::string>> latest_paid_regular_period_end(db::Database& db, std::int64_t employee_id);

// Minutes the employee tracked per day between the two dates (both included,
// compared as text), one row per entry_date as stored.
struct TrackedDayMinutes {
    std::string entry_date;
    double minutes = 0.0;
};
Result<std::vector<TrackedDayMinutes>> tracked_minutes_by_day(db::Database& db, std::int64_t employee_id,
                                                              std::string_view first_day, std::string_view last_day);

// Termination date as given, inactive, updated now.
Status mark_employee_terminated(db::Database& db, std::int64_t employee_id, std::string_view termination_date);
// Termination date cleared, active, the new hire date, updated now. Rows changed.
Result<std::int64_t> mark_employee_rehired(db::Database& db, std::int64_t employee_id, std::string_view hire_date);
// Inactive, updated now; nothing else changes.
Status mark_employee_inactive(db::Database& db, std::int64_t employee_id);

// The employees hired between the two dates (compared as text, hire date set),
// by hire date then last name, with their new-hire mark. `overdue` is left
// false: it depends on the caller's today.
Result<std::vector<models::NewHireReportRow>> query_new_hire_report(db::Database& db, std::string_view start_date,
                                                                    std::string_view end_date);
// Sets (or replaces) the employee's reported-on date.
Status upsert_new_hire_mark(db::Database& db, std::int64_t employee_id, std::string_view reported_on);
// Removes the employee's mark; an unmarked employee is no error.
Status delete_new_hire_mark(db::Database& db, std::int64_t employee_id);

}  // namespace qv::repo
