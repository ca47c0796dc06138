/*
 * Turns rows of the mileage queries into model objects and translates the two stored word sets to
 * enumerations and back. Each reader pulls its columns by position through one RowReader and ends
 * in finish, which gives back the object or the failure met on the way, so a half-read object does
 * not reach the caller. The numbers are tied to the SELECT lists: a column inserted in the middle
 * of a list shifts the positions after it here.
 */
#include "repositories/mileage/mileage_rows.hpp"

#include <string>
#include <utility>

#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

// "Approved" with a capital reads as pending, just like a word outside the set.
models::MileageStatus parse_mileage_status(std::string_view text) {
    if (text == "approved") return models::MileageStatus::Approved;
    if (text == "reimbursed") return models::MileageStatus::Reimbursed;
    return models::MileageStatus::Pending;
}

models::MileageRateType parse_mileage_rate_type(std::string_view text) {
    return text == "custom" ? models::MileageRateType::Custom : models::MileageRateType::Standard;
}

std::string_view mileage_status_text(models::MileageStatus s) {
    switch (s) {
        case models::MileageStatus::Approved: return "approved";
        case models::MileageStatus::Reimbursed: return "reimbursed";
        // Pending shares the return below, which also gives a value outside the enumeration a
        // valid word.
        case models::MileageStatus::Pending: break;
    }
    return "pending";
}

std::string_view mileage_rate_type_text(models::MileageRateType t) {
    return t == models::MileageRateType::Custom ? "custom" : "standard";
}

DbResult<models::Vehicle> read_vehicle_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::Vehicle v;
    // Positions follow kVehicleRowsSelect, where row_version comes after created_at at position
    // 10.
    v.id = r.integer(0);
    v.name = r.text(1);
    v.description = r.opt_text(2);
    v.year = r.opt_int32(3);
    v.make = r.opt_text(4);
    v.model = r.opt_text(5);
    v.license_plate = r.opt_text(6);
    v.odometer_start = r.real(7);
    v.is_active = r.int32_is_one(8);
    v.created_at = r.opt_text(9);
    v.row_version = r.integer(10);
    return r.finish(std::move(v));
}

DbResult<models::MileageRate> read_mileage_rate_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::MileageRate rate;
    // Position 3 although read before position 0: the numbers, not the order of the reads, must
    // match the SELECT.
    const std::string type = r.text(3);
    rate.id = r.integer(0);
    rate.effective_date = r.text(1);
    rate.rate_per_mile = r.real(2);
    rate.rate_type = parse_mileage_rate_type(type);
    rate.notes = r.opt_text(4);
    rate.created_at = r.opt_text(5);
    return r.finish(std::move(rate));
}

DbResult<models::MileageEntry> read_mileage_entry_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::MileageEntry e;
    const std::string status = r.text(13);
    e.id = r.integer(0);
    e.entry_date = r.text(1);
    e.starting_location = r.text(2);
    e.ending_location = r.text(3);
    e.distance = r.real(4);
    e.purpose = r.opt_text(5);
    e.vehicle_id = r.opt_integer(6);
    e.is_billable = r.int32_is_one(7);
    e.customer_id = r.opt_integer(8);
    e.project_id = r.opt_integer(9);
    e.expense_account_id = r.opt_integer(10);
    e.rate_per_mile = r.real(11);
    e.total_amount = r.real(12);
    e.status = parse_mileage_status(status);
    e.notes = r.opt_text(14);
    e.created_at = r.opt_text(15);
    e.updated_at = r.opt_text(16);
    // Optional because a trip may have no vehicle, customer, project or expense account to take a
    // name from.
    e.vehicle_name = r.opt_text(17);
    e.customer_name = r.opt_text(18);
    e.project_name = r.opt_text(19);
    e.expense_account_name = r.opt_text(20);
    e.row_version = r.integer(21);
    return r.finish(std::move(e));
}

DbResult<models::MileageGroupSummary> read_mileage_summary_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::MileageGroupSummary g;
    // A required read: trips without a group arrive as 0, not as NULL.
    g.group_id = r.integer(0);
    g.group_name = r.text(1);
    g.total_entries = r.integer(2);
    g.total_miles = r.real(3);
    g.total_amount = r.real(4);
    return r.finish(std::move(g));
}

}  // namespace qv::repo
