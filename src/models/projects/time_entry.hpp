// A time entry: minutes an employee worked on a day, maybe for a project and
// a customer, and the totals of a filtered set of entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One row of `time_entries` with the display names of the rows it refers to
// (19 fields). Required: `entry_date`, `duration_minutes`; read without
// `is_billable` an entry is billable, without `is_billed` not billed. The
// invoice links are set by invoicing only; the names are filled on read.
struct TimeEntry {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> customer_id;
    std::optional<std::int64_t> employee_id;
    std::string entry_date;                 // "%Y-%m-%d", the day worked
    std::optional<std::string> start_time;  // "%H:%M:%S" when a timer wrote it
    std::optional<std::string> end_time;
    std::int32_t duration_minutes = 0;
    std::optional<std::string> description;
    bool is_billable = true;
    bool is_billed = false;
    std::optional<double> hourly_rate;  // dollars per hour, the entry's own
    std::optional<std::int64_t> invoice_id;
    std::optional<std::int64_t> invoice_line_item_id;
    std::optional<std::string> project_name;
    std::optional<std::string> customer_name;
    std::optional<std::string> employee_name;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // As read: the rate it bills at (repo::kTimeEntryRateSql: its own, else
    // its employee's on the project, else the project's, else 0). Never stored.
    std::optional<double> billing_rate;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
    // As read: the service it is billed as (repo::kTimeEntryServiceSql: its
    // project's, else its employee's); none without one. Never stored.
    std::optional<std::int64_t> billing_service_id;
};
QV_JSON_RECORD_DECLARE(TimeEntry);

// get_time_entry_totals: the matching entries, their minutes and their value
// (hours times each entry's billing rate; dollars, unrounded).
struct TimeEntryTotals {
    std::int64_t count = 0;
    std::int64_t total_minutes = 0;
    double total_amount = 0.0;
};
QV_JSON_RECORD_DECLARE(TimeEntryTotals);

}  // namespace qv::models
