// The front end's company-file commands: backups on demand and on a schedule,
// restore staging, and the company list. All run on this machine.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers create_database_backup, create_verified_backup, list_backups,
// list_own_backups,
// prune_backups, get_backup_schedule, save_backup_schedule,
// run_scheduled_backup_if_due, run_scheduled_backup_now,
// restore_database_backup, list_companies, create_company, switch_company,
// rename_company and delete_company; the database health checks, index
// repair and rebuild; the spreadsheet, text, CSV and JSON exports.
void register_company_file_commands(lib::CommandRegistry& registry);

namespace company_files_detail {
void register_backup_commands(lib::CommandRegistry& registry);
void register_company_commands(lib::CommandRegistry& registry);
void register_maintenance_commands(lib::CommandRegistry& registry);
void register_export_commands(lib::CommandRegistry& registry);
}  // namespace company_files_detail

}  // namespace qv::commands
