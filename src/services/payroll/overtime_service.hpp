// Tracked hours turned into regular, overtime and double-time hours by an
// employee's overtime rule. Weeks run Sunday to Saturday.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/pay_run.hpp"
#include "util/dates.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Hours worked on one day (several entries may share a day).
struct DatedHours {
    dates::CivilDate date;
    double hours = 0.0;
};

// Rules, compared exactly: "none" (all regular), "weekly_40", "daily_8",
// "daily_8_12", "california" (daily 8/12 and the seventh day of a week with
// hours on all seven days); any other text is "weekly_40". Entries of 0,
// negative or NaN hours are ignored. Results to cents. Pure; never fails.
models::HoursSplit split_overtime(std::string_view rule, const std::vector<DatedHours>& entries);

// The employee's time entries dated `period_start` to `period_end` (both
// "%Y-%m-%d", inclusive) split by their overtime rule as get_tracked_hours
// does; absent when they tracked no time in the period. A failed read: its
// error.
Result<std::optional<models::TrackedHours>> tracked_hours_in_period(db::Database& db, const models::Employee& e,
                                                                    std::string_view period_start,
                                                                    std::string_view period_end);

// For each paycheck of the run (run order) whose employee tracked time within
// the pay period: the rule ("weekly_40" for a blank one), the days, the
// total hours (cents; every day counted) and the split. A day whose date
// does not parse is dropped. Unknown run or employee: their not-found.
Result<std::vector<models::TrackedHours>> get_tracked_hours(db::Database& db, std::int64_t pay_run_id);
inline Result<std::vector<models::TrackedHours>> compute_tracked_hours(db::Database& db, std::int64_t pay_run_id) {
    return get_tracked_hours(db, pay_run_id);
}

}  // namespace qv::payroll
