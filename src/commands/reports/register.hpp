// The front end's report builder commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_report_builder_schema, run_custom_report,
// list_custom_reports, save_custom_report, update_custom_report,
// delete_custom_report and set_report_dashboard.
void register_report_builder_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
