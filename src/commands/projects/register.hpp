// The front end's project, time-entry and timer commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_projects, get_project, create_project, update_project,
// delete_project, get_project_employees, get_employee_projects,
// assign_employee_to_project, unassign_employee_from_project;
// get_time_entries, get_time_entry, get_time_entry_totals, create_time_entry,
// update_time_entry, delete_time_entry; get_active_timers, start_timer,
// pause_timer, resume_timer, update_timer, discard_timer and stop_timer.
void register_time_tracking_commands(lib::CommandRegistry& registry);

namespace projects_detail {
void register_project_commands(lib::CommandRegistry& registry);
void register_time_entry_commands(lib::CommandRegistry& registry);
void register_timer_commands(lib::CommandRegistry& registry);
}  // namespace projects_detail

}  // namespace qv::commands
