// Trips: the filtered list, one trip, the changes with their audit rows
// (table "mileage_entries", values {"distance":…,"purpose":…}, "" for a prior
// trip that could not be read), approval, and the mileage screen's totals and
// groups.
//
// A trip paid through a reimbursement (it holds the payment's journal entry)
// is locked: update, delete and approval refuse it until the payment is
// undone. The lock check, the read of the trip before the change, the change
// and its audit row run in one transaction, so a payment cannot slip in
// between; the stored trip is read back after it. A status of "reimbursed"
// sent by an update records no payment and locks nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/mileage/mileage_entry.hpp"
#include "models/mileage/mileage_summary.hpp"
#include "repositories/mileage/mileage_entry_rows.hpp"

namespace qv::db {
class Database;
}

namespace qv::mileage {

// Paged by the filter's page and per_page (every match when neither).
Result<std::vector<models::MileageEntry>> list_mileage_entries(db::Database& db,
                                                               const models::MileageEntryFilter& filter);
// NotFound "Mileage entry {id} not found".
Result<models::MileageEntry> load_mileage_entry(db::Database& db, std::int64_t id);

// The trip date must be a real "YYYY-MM-DD" day ("Validation error: Enter the
// trip date as YYYY-MM-DD."); the distance above 0 ("Enter a distance of
// more than 0 miles.") and the rate not below 0 ("Rate per mile can't be
// negative"), both and their product within the amount limit; the vehicle,
// customer, project and expense account it names must exist (NotFound
// "{Label} {id} not found"). The rate is stored as sent; the amount is
// always distance x rate rounded to cents, never the sent total_amount.
std::expected<models::MileageEntry, std::string> create_mileage_entry(db::Database& db, const models::MileageEntry& e);
// The bare "Mileage entry ID required" first; "Not found: Mileage entry {id}
// not found" when the id has no trip (nothing written, no audit row); then
// the lock and the checks of create.
std::expected<models::MileageEntry, std::string> update_mileage_entry(db::Database& db, const models::MileageEntry& e);
// "Not found: Mileage entry {id} not found" for an id no trip has (nothing
// written); the lock, then delete and "DELETE" audit row.
std::expected<void, std::string> delete_mileage_entry(db::Database& db, std::int64_t id);
// The lock, then "approved" whatever the status was (no audit row); the
// stored trip, else NotFound "Mileage entry {id} not found".
Result<models::MileageEntry> approve_mileage_entry(db::Database& db, std::int64_t id);

// Totals of every status over vehicle and dates only.
Result<models::MileageSummary> summarize_mileage(db::Database& db, const models::MileageEntryFilter& filter);
// One line per group over dates, vehicle, customer and project.
Result<std::vector<models::MileageGroupSummary>> mileage_group_summaries(db::Database& db,
                                                                         repo::MileageGrouping grouping,
                                                                         const models::MileageEntryFilter& filter);

}  // namespace qv::mileage
