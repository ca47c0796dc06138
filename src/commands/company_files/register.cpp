/*
 * Gathers the four company-file command groups behind one function, so a caller passes its
 * registry once; a new group must be added here.
 */
#include "commands/company_files/register.hpp"

namespace qv::commands {

void register_company_file_commands(lib::CommandRegistry& registry) {
    company_files_detail::register_backup_commands(registry);
    company_files_detail::register_company_commands(registry);
    company_files_detail::register_maintenance_commands(registry);
    company_files_detail::register_export_commands(registry);
}

}  // namespace qv::commands
