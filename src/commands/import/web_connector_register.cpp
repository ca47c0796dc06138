// Registration of the Web Connector commands (web_connector_commands.cpp).
#include "commands/import/web_connector_commands.hpp"
#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"

namespace qv::commands {

// Command names and function names differ here: run_due_qbwc_connections, for instance, is
// answered by qbwc_cmd_run_due. This list is the place to get from one to the other. The quoted
// names are what callers send, so a rename has to reach them too.
void register_web_connector_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "list_qbwc_connections", &web_connector::qbwc_cmd_list);
    lib::add_command(registry, "read_qwc_file", &web_connector::qbwc_cmd_read_file);
    lib::add_command(registry, "add_qbwc_connection", &web_connector::qbwc_cmd_add);
    lib::add_command(registry, "update_qbwc_connection", &web_connector::qbwc_cmd_update);
    lib::add_command(registry, "delete_qbwc_connection", &web_connector::qbwc_cmd_delete);
    lib::add_command(registry, "run_qbwc_connection", &web_connector::qbwc_cmd_run);
    lib::add_command(registry, "run_due_qbwc_connections", &web_connector::qbwc_cmd_run_due);
}

}  // namespace qv::commands
