// The one rule for the rate a time entry bills at, as an SQL expression over
// `time_entries t`: the entry's own rate, else its employee's rate on its
// project, else the project's rate, else 0 (dollars per hour). The timer
// stamps the same rate on the entries it makes; every total, unbilled figure
// and invoice line of time reads it through this.
#pragma once

#include <string_view>

namespace qv::repo {

// A literal, so that fixed queries can be written around it.
#define QV_TIME_ENTRY_RATE_SQL                                                                                   \
    "COALESCE(t.hourly_rate, (SELECT pe.hourly_rate FROM project_employees pe WHERE pe.project_id = t.project_id " \
    "AND pe.employee_id = t.employee_id), (SELECT pr.hourly_rate FROM projects pr WHERE pr.id = t.project_id), 0)"

inline constexpr std::string_view kTimeEntryRateSql = QV_TIME_ENTRY_RATE_SQL;

// The one rule for the item a time entry is billed as, over `time_entries t`:
// its project's service (whose income account takes the revenue), else its
// employee's, else none.
inline constexpr std::string_view kTimeEntryServiceSql =
    "COALESCE((SELECT pr.service_id FROM projects pr WHERE pr.id = t.project_id), "
    "(SELECT em.service_id FROM employees em WHERE em.id = t.employee_id))";

}  // namespace qv::repo
