// Row readers of the mileage queries, by column position: each depends on the
// exact SELECT list of its query (vehicle_rows.cpp, mileage_entry_rows.cpp).
// A NULL or a value of the wrong kind in a required column fails the row; a
// flag is true only for a stored 1; an unknown status or rate-type word reads
// as pending or standard (the words are compared byte for byte).
#pragma once

#include <string_view>

#include "db/db_error.hpp"
#include "models/mileage/mileage_entry.hpp"
#include "models/mileage/mileage_records.hpp"
#include "models/mileage/mileage_summary.hpp"
#include "models/mileage/vehicle.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// "approved", "reimbursed" as themselves; any other text is pending.
models::MileageStatus parse_mileage_status(std::string_view text);
// "custom" as custom; any other text is standard.
models::MileageRateType parse_mileage_rate_type(std::string_view text);
// The stored words of the two value sets.
std::string_view mileage_status_text(models::MileageStatus s);
std::string_view mileage_rate_type_text(models::MileageRateType t);

// id, name, description, year, make, model, license_plate, odometer_start,
// is_active, created_at.
DbResult<models::Vehicle> read_vehicle_row(const db::Stmt& st);
// id, effective_date, rate_per_mile, rate_type, notes, created_at; the rate
// type is read first.
DbResult<models::MileageRate> read_mileage_rate_row(const db::Stmt& st);
// The 17 columns of the trip (id .. updated_at) and vehicle_name,
// customer_name, project_name, expense_account_name; the status is read first.
DbResult<models::MileageEntry> read_mileage_entry_row(const db::Stmt& st);
// group_id, group_name, total_entries, total_miles, total_amount.
DbResult<models::MileageGroupSummary> read_mileage_summary_row(const db::Stmt& st);

}  // namespace qv::repo
