/*
 * Ties a time entry, with its display names and the values worked out on read, and the totals of a
 * set of entries to their JSON keys.
 */
#include "models/projects/time_entry.hpp"

#include "json/record.hpp"

namespace qv::models {

// duration_minutes is required while start_time and end_time may be absent, so an entry of 90
// minutes needs no clock times. hourly_rate is the entry's own rate and may be none even when
// billing_rate, found on read, has a value.
QV_JSON_RECORD(TimeEntry, field("id", &Self::id), field("project_id", &Self::project_id),
               field("customer_id", &Self::customer_id), field("employee_id", &Self::employee_id),
               field("entry_date", &Self::entry_date), field("start_time", &Self::start_time),
               field("end_time", &Self::end_time), field("duration_minutes", &Self::duration_minutes),
               field("description", &Self::description), field("is_billable", &Self::is_billable, defaulted),
               field("is_billed", &Self::is_billed, defaulted), field("hourly_rate", &Self::hourly_rate),
               field("invoice_id", &Self::invoice_id), field("invoice_line_item_id", &Self::invoice_line_item_id),
               field("project_name", &Self::project_name), field("customer_name", &Self::customer_name),
               field("employee_name", &Self::employee_name), field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at), field("billing_rate", &Self::billing_rate),
               field("row_version", &Self::row_version, defaulted),
               field("billing_service_id", &Self::billing_service_id, defaulted));

// The value counts hours, not minutes: 90 minutes at a billing rate of 50 add 90 to total_minutes
// and 75 to total_amount.
QV_JSON_RECORD(TimeEntryTotals, field("count", &Self::count), field("total_minutes", &Self::total_minutes),
               field("total_amount", &Self::total_amount, money));

}  // namespace qv::models
