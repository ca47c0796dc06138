// Storage of trips (table `mileage_entries`), their totals and the grouped
// summaries. Same rules as vehicle_rows.hpp: the caller holds the connection
// lock, nothing here opens a transaction, failures go through
// AppError::from_sqlite unless noted. The storage neither derives nor rounds
// `rate_per_mile` and `total_amount`, and never writes the payment link
// (`reimbursement_entry_id`, `reimbursed_on`); the reimbursement service does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/mileage/mileage_entry.hpp"
#include "models/mileage/mileage_summary.hpp"
#include "repositories/rows/built_query.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// Conditions in the order vehicle, customer, project, status (stored text),
// billable (1 or 0), date from, date to, each with the next number; newest
// date first and the trip entered last first within a day; then paging.
Result<std::vector<models::MileageEntry>> list_mileage_entries(db::Connection& conn,
                                                               const models::MileageEntryFilter& filter);
// Any failure is NotFound "Mileage entry {id} not found".
Result<models::MileageEntry> load_mileage_entry(db::Connection& conn, std::int64_t id);
// The fourteen stored columns, the status as the caller gives it; the new id.
Result<std::int64_t> insert_mileage_entry(db::Connection& conn, const models::MileageEntry& e);
// Validation "Mileage entry ID required" without an id; the same fourteen
// columns and updated_at; an id no row has changes nothing.
Status update_mileage_entry_row(db::Connection& conn, const models::MileageEntry& e);
Status delete_mileage_entry_row(db::Connection& conn, std::int64_t id);
// Makes the trip "approved" whatever it was; the payment link stays. An id
// no row has changes nothing.
Status set_mileage_entry_status(db::Connection& conn, std::int64_t id);
// The trip's payment link: none when unpaid or when no such trip exists.
Result<std::optional<std::int64_t>> load_trip_reimbursement_entry(db::Connection& conn, std::int64_t id);

// Totals over every status: only vehicle, date from and date to apply.
Result<models::MileageSummary> summarize_mileage(db::Connection& conn, const models::MileageEntryFilter& filter);

// The conditions of the grouped summaries over `mileage_entries me`, in the
// order date from, date to, vehicle, customer, project: each value is added
// to `params` and its condition takes the list's new length as its number,
// so parameters already in the list keep theirs.
void append_mileage_summary_filter(std::string& sql, std::vector<rows::BuiltQuery::Value>& params,
                                   const models::MileageEntryFilter& filter);

enum class MileageGrouping { Vehicle, Project, Customer };
// One line per vehicle, project or customer (0 and "No Vehicle", "No
// Project", "No Customer" for trips without one), most miles first.
Result<std::vector<models::MileageGroupSummary>> list_mileage_group_summaries(
    db::Connection& conn, MileageGrouping grouping, const models::MileageEntryFilter& filter);

}  // namespace qv::repo
