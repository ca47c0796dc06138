// Commands on trips, their approval and reimbursement, and the mileage
// summaries: one service call each (services/mileage/mileage_entries.hpp,
// services/mileage/mileage_service.hpp). A missing filter means every trip.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/mileage/register.hpp"
#include "lib/command_binding.hpp"
#include "models/mileage/mileage_entry.hpp"
#include "models/mileage/mileage_summary.hpp"
#include "services/mileage/mileage_entries.hpp"
#include "services/mileage/mileage_service.hpp"

namespace qv::commands {

namespace {

using MileageFilterArg = lib::Arg<"filter", std::optional<models::MileageEntryFilter>>;

// Turns an absent filter into a default-constructed one, so the services below take a plain filter
// and need no case for none. The list and all four summaries go through it, which makes the same
// filter argument reach each of them in the same form. It returns a copy and leaves the argument
// unchanged.
models::MileageEntryFilter mileage_filter_or_all(const MileageFilterArg& filter) {
    return filter->value_or(models::MileageEntryFilter{});
}

Result<std::vector<models::MileageEntry>> get_mileage_entries(db::Database& db, MileageFilterArg filter) {
    return mileage::list_mileage_entries(db, mileage_filter_or_all(filter));
}

Result<models::MileageEntry> get_mileage_entry(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::load_mileage_entry(db, *id);
}

// Create, update and delete carry their error as plain text in std::expected, unlike the commands
// here that answer a Result.
std::expected<models::MileageEntry, std::string> create_mileage_entry(
    db::Database& db, lib::Arg<"entry", models::MileageEntry> entry) {
    // The mileage:: qualifier matters: the service function has the same name as this command, and
    // the qualifier is what selects it.
    return mileage::create_mileage_entry(db, *entry);
}

std::expected<models::MileageEntry, std::string> update_mileage_entry(
    db::Database& db, lib::Arg<"entry", models::MileageEntry> entry) {
    return mileage::update_mileage_entry(db, *entry);
}

// Success carries no value, so the front end learns only that the deletion went through or the
// error text.
std::expected<void, std::string> delete_mileage_entry(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::delete_mileage_entry(db, *id);
}

Result<models::MileageEntry> approve_mileage_entry(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::approve_mileage_entry(db, *id);
}

// The whole request goes to the service in a single call and one reimbursement record comes back,
// not one per trip.
Result<models::MileageReimbursement> reimburse_mileage_entries(
    db::Database& db, lib::Arg<"request", models::ReimburseMileageRequest> request) {
    return mileage::reimburse_mileage_trips(db, *request);
}

// Answers an unsigned number from the service rather than a trip or a reimbursement record.
Result<std::uint64_t> undo_mileage_reimbursement(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::undo_trip_reimbursement(db, *id);
}

// Gives one summary over the filtered trips; the three commands below give a list with one element
// type for every grouping.
Result<models::MileageSummary> get_mileage_summary(db::Database& db, MileageFilterArg filter) {
    return mileage::summarize_mileage(db, mileage_filter_or_all(filter));
}

// This and the next two commands differ only in the MileageGrouping value they pass. A further
// grouping needs its own enumerator, a function like this one and a line in the registration
// below.
Result<std::vector<models::MileageGroupSummary>> get_mileage_summary_by_vehicle(db::Database& db,
                                                                                MileageFilterArg filter) {
    return mileage::mileage_group_summaries(db, repo::MileageGrouping::Vehicle, mileage_filter_or_all(filter));
}

Result<std::vector<models::MileageGroupSummary>> get_mileage_summary_by_project(db::Database& db,
                                                                                MileageFilterArg filter) {
    return mileage::mileage_group_summaries(db, repo::MileageGrouping::Project, mileage_filter_or_all(filter));
}

Result<std::vector<models::MileageGroupSummary>> get_mileage_summary_by_customer(db::Database& db,
                                                                                 MileageFilterArg filter) {
    return mileage::mileage_group_summaries(db, repo::MileageGrouping::Customer, mileage_filter_or_all(filter));
}

}  // namespace

// Defined by its qualified name outside the unnamed namespace, so it must match the declaration in
// mileage_detail; a changed signature fails to compile here instead of creating a second function.
void mileage_detail::register_mileage_entry_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_mileage_entries", &get_mileage_entries);
    lib::add_command(r, "get_mileage_entry", &get_mileage_entry);
    lib::add_command(r, "create_mileage_entry", &create_mileage_entry);
    lib::add_command(r, "update_mileage_entry", &update_mileage_entry);
    lib::add_command(r, "delete_mileage_entry", &delete_mileage_entry);
    lib::add_command(r, "approve_mileage_entry", &approve_mileage_entry);
    lib::add_command(r, "reimburse_mileage_entries", &reimburse_mileage_entries);
    lib::add_command(r, "undo_mileage_reimbursement", &undo_mileage_reimbursement);
    lib::add_command(r, "get_mileage_summary", &get_mileage_summary);
    lib::add_command(r, "get_mileage_summary_by_vehicle", &get_mileage_summary_by_vehicle);
    lib::add_command(r, "get_mileage_summary_by_project", &get_mileage_summary_by_project);
    lib::add_command(r, "get_mileage_summary_by_customer", &get_mileage_summary_by_customer);
}

}  // namespace qv::commands
