// Database health checks, index repair and the rebuild into a new file.
#include <string>

#include "commands/company_files/register.hpp"
#include "lib/command_binding.hpp"
#include "models/company_files/maintenance_records.hpp"
#include "services/company_files/database_health.hpp"
#include "services/company_files/rebuild.hpp"

namespace qv::commands::company_files_detail {

namespace {

namespace cf = company_files;
using models::DatabaseHealthReport;

// There is no error channel, here or in the full check, so whatever goes wrong has to be told
// inside the report.
DatabaseHealthReport quick_database_health(db::Database& db) { return cf::quick_database_health(db); }

DatabaseHealthReport full_database_health(db::Database& db) { return cf::full_database_health(db); }

std::expected<DatabaseHealthReport, std::string> repair_database_indexes(db::Database& db) {
    return cf::repair_database_indexes(db);
}

// Two answers to keep apart: an error means the check could not be completed, while a success
// holding false is a finding. Testing the std::expected itself shows just the first; the bool has
// to be read too.
std::expected<bool, std::string> check_database_integrity(db::Database& db) {
    return cf::check_database_integrity(db);
}

// The database and the target path are separate arguments, as the rebuild goes into a new file.
std::expected<models::RebuildReport, std::string> rebuild_database(db::Database& db,
                                                                   lib::Arg<"outPath", std::string> out_path) {
    return cf::rebuild_database(db, *out_path);
}

}  // namespace

// These five names are the whole maintenance group, reached through
// register_company_file_commands.
void register_maintenance_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "quick_database_health", &quick_database_health);
    lib::add_command(r, "full_database_health", &full_database_health);
    lib::add_command(r, "repair_database_indexes", &repair_database_indexes);
    lib::add_command(r, "check_database_integrity", &check_database_integrity);
    lib::add_command(r, "rebuild_database", &rebuild_database);
}

}  // namespace qv::commands::company_files_detail
