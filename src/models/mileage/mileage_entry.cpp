/*
 * Describes in JSON a logged trip, the filter that selects trips and the request that pays them
 * back. A trip holds both the ids of the rows it refers to and their display names, and its status
 * takes its text from the enum table for MileageStatus.
 */
#include "models/mileage/mileage_entry.hpp"

#include "json/record.hpp"

namespace qv::models {

// The array form goes by position, so inserting or moving a field shifts the elements after it.
// The total goes through the money option; distance and rate_per_mile are plain numbers.
QV_JSON_RECORD(MileageEntry, field("id", &Self::id), field("entry_date", &Self::entry_date),
               field("starting_location", &Self::starting_location),
               field("ending_location", &Self::ending_location), field("distance", &Self::distance),
               field("purpose", &Self::purpose), field("vehicle_id", &Self::vehicle_id),
               field("is_billable", &Self::is_billable, defaulted), field("customer_id", &Self::customer_id),
               field("project_id", &Self::project_id), field("expense_account_id", &Self::expense_account_id),
               field("rate_per_mile", &Self::rate_per_mile), field("total_amount", &Self::total_amount, money),
               field("status", &Self::status, defaulted), field("notes", &Self::notes),
               field("created_at", &Self::created_at), field("updated_at", &Self::updated_at),
               field("vehicle_name", &Self::vehicle_name), field("customer_name", &Self::customer_name),
               field("project_name", &Self::project_name),
               field("expense_account_name", &Self::expense_account_name),
               field("row_version", &Self::row_version, defaulted));

// Here status is text rather than a MileageStatus, so an unknown status still reads and is left to
// the comparison with the stored rows.
QV_JSON_RECORD(MileageEntryFilter, field("vehicle_id", &Self::vehicle_id), field("customer_id", &Self::customer_id),
               field("project_id", &Self::project_id), field("status", &Self::status),
               field("is_billable", &Self::is_billable), field("date_from", &Self::date_from),
               field("date_to", &Self::date_to), field("page", &Self::page), field("per_page", &Self::per_page));

// The ids are read as sent, repeats included. A request without a reference reads as none.
QV_JSON_RECORD(ReimburseMileageRequest, field("entry_ids", &Self::entry_ids), field("date", &Self::date),
               field("bank_account_id", &Self::bank_account_id), field("reference", &Self::reference, defaulted));

// The remote form is one level deeper, {"request": {...}}, and the key must be present because it
// is not defaulted.
QV_JSON_RECORD(ReimburseArgs, field("request", &Self::request));

}  // namespace qv::models
