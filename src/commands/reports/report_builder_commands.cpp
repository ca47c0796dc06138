// The report builder's commands: the schema of the data sources, running a
// query, and the saved reports. Saves write no audit row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/reports/register.hpp"
#include "lib/command_binding.hpp"
#include "models/reports/report_builder.hpp"
#include "models/reports/report_query.hpp"
#include "services/reports/report_catalog.hpp"
#include "services/reports/report_runner.hpp"
#include "services/reports/saved_reports.hpp"

namespace qv::commands {

namespace {

// Lets a user build reports: the catalogue describes the data sources, a query is run against the
// database, and a report can be saved, changed, deleted or put on the dashboard. The catalogue
// needs no database and is returned as a plain list, so it has no error to report. Running and
// saving are independent: a query arrives as a typed record, a saved definition as text.
std::vector<models::ReportBuilderSource> get_report_builder_schema() { return reports::report_data_source_catalog(); }

Result<models::ReportResult> run_custom_report(db::Database& db, lib::Arg<"query", models::ReportQuery> query) {
    return reports::run_report_query(db, *query);
}

Result<std::vector<models::SavedReport>> list_custom_reports(db::Database& db) {
    return reports::list_saved_reports(db);
}

// Answers a number rather than a Status, whereas the update returns only success or failure. The
// definition is passed to the service as text, without being parsed here.
Result<std::int64_t> save_custom_report(db::Database& db, lib::Arg<"name", std::string> name,
                                        lib::Arg<"description", std::optional<std::string>> description,
                                        lib::Arg<"definition", std::string> definition) {
    return reports::insert_saved_report(db, *name, *description, *definition);
}

// Name and definition are plain strings, not optionals, so a caller changing one sends both. An
// absent description goes on as nullopt.
Status update_custom_report(db::Database& db, lib::Arg<"id", std::int64_t> id, lib::Arg<"name", std::string> name,
                            lib::Arg<"description", std::optional<std::string>> description,
                            lib::Arg<"definition", std::string> definition) {
    return reports::update_saved_report(db, *id, *name, *description, *definition);
}

Status delete_custom_report(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return reports::delete_saved_report(db, *id);
}

// Takes the wanted state instead of flipping the current one, so sending true twice asks for the
// same result both times.
Status set_report_dashboard(db::Database& db, lib::Arg<"id", std::int64_t> id,
                            lib::Arg<"onDashboard", bool> on_dashboard) {
    return reports::set_saved_report_dashboard(db, *id, *on_dashboard);
}

}  // namespace

// The "custom_report" command names map to services that speak of saved reports; the pairing is
// made in the handlers above.
void register_report_builder_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_report_builder_schema", &get_report_builder_schema);
    lib::add_command(r, "run_custom_report", &run_custom_report);
    lib::add_command(r, "list_custom_reports", &list_custom_reports);
    lib::add_command(r, "save_custom_report", &save_custom_report);
    lib::add_command(r, "update_custom_report", &update_custom_report);
    lib::add_command(r, "delete_custom_report", &delete_custom_report);
    lib::add_command(r, "set_report_dashboard", &set_report_dashboard);
}

}  // namespace qv::commands
