// Commands on time entries: one service call each
// (services/projects/time_entries.hpp).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/projects/register.hpp"
#include "lib/command_binding.hpp"
#include "models/projects/project_records.hpp"
#include "models/projects/time_entry.hpp"
#include "services/projects/time_entries.hpp"

namespace qv::commands {

namespace {

// Takes the same filter type as get_time_entry_totals, so a caller can send one filter to both for
// a list and its totals.
Result<std::vector<models::TimeEntry>> get_time_entries(db::Database& db,
                                                        lib::Arg<"filter", models::TimeEntryFilter> filter) {
    return projects::list_time_entries(db, *filter);
}

Result<models::TimeEntry> get_time_entry(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return projects::load_time_entry(db, *id);
}

// The totals come from their own service call, not from adding up what get_time_entries answered;
// a change to how the filter is applied has to be considered for both.
Result<models::TimeEntryTotals> get_time_entry_totals(db::Database& db,
                                                      lib::Arg<"filter", models::TimeEntryFilter> filter) {
    return projects::time_entry_totals(db, *filter);
}

// Answers the whole entry, not just its id. The error is already text when it leaves the service,
// so nothing is converted here.
std::expected<models::TimeEntry, std::string> create_time_entry(db::Database& db,
                                                                lib::Arg<"entry", models::TimeEntry> entry) {
    return projects::create_time_entry(db, *entry);
}

// The entry's identity travels inside the record, as no id argument stands beside it.
std::expected<models::TimeEntry, std::string> update_time_entry(db::Database& db,
                                                                lib::Arg<"entry", models::TimeEntry> entry) {
    return projects::update_time_entry(db, *entry);
}

std::expected<void, std::string> delete_time_entry(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return projects::delete_time_entry(db, *id);
}

}  // namespace

// Adds to the registry passed in and keeps no state of its own. The quoted names are what callers
// use, so renaming a function is harmless but renaming its text is not.
void projects_detail::register_time_entry_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_time_entries", &get_time_entries);
    lib::add_command(r, "get_time_entry", &get_time_entry);
    lib::add_command(r, "get_time_entry_totals", &get_time_entry_totals);
    lib::add_command(r, "create_time_entry", &create_time_entry);
    lib::add_command(r, "update_time_entry", &update_time_entry);
    lib::add_command(r, "delete_time_entry", &delete_time_entry);
}

}  // namespace qv::commands
