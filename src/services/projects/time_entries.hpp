// Time entries: the filtered list and totals, one entry, and the changes with
// their audit rows. A change, the read of the entry before it and its audit
// row (table "time_entries", values {"duration_minutes":…,"project_id":…},
// "" for a prior entry that could not be read) run in one transaction; a
// failed audit insert is reported on standard error and the change stands.
// The stored entry is read back after the transaction.
//
// Billed entries are not protected here: invoicing owns the billed flag and
// the invoice link, and an update writes `is_billed` as sent.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/projects/project_records.hpp"
#include "models/projects/time_entry.hpp"

namespace qv::db {
class Database;
}

namespace qv::projects {

// The filter's dates are checked first (a validation error).
Result<std::vector<models::TimeEntry>> list_time_entries(db::Database& db, const models::TimeEntryFilter& filter);
Result<models::TimeEntryTotals> time_entry_totals(db::Database& db, const models::TimeEntryFilter& filter);
// NotFound "Time entry {id} not found" for any failure.
Result<models::TimeEntry> load_time_entry(db::Database& db, std::int64_t id);

// Checks, insert, "INSERT" audit row; the stored entry. Rejections are ready
// texts (see validate_time_entry).
std::expected<models::TimeEntry, std::string> create_time_entry(db::Database& db, const models::TimeEntry& e);
// Checks, the bare "Time entry ID required", update, "UPDATE" audit row (also
// for an id no entry has); the stored entry, else "Not found: Time entry {id}
// not found".
std::expected<models::TimeEntry, std::string> update_time_entry(db::Database& db, const models::TimeEntry& e);
// Delete and "DELETE" audit row; an id no entry has is "Not found: Time entry
// {id} not found" (nothing written).
std::expected<void, std::string> delete_time_entry(db::Database& db, std::int64_t id);

}  // namespace qv::projects
