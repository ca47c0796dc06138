// The front end's vehicle, mileage-rate, trip, reimbursement and mileage
// summary commands (all asynchronous in the command table).
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_vehicles, get_vehicle, create_vehicle, update_vehicle,
// delete_vehicle; get_mileage_rates, get_mileage_rate,
// get_current_mileage_rate, create_mileage_rate, update_mileage_rate,
// delete_mileage_rate; get_mileage_entries, get_mileage_entry,
// create_mileage_entry, update_mileage_entry, delete_mileage_entry;
// approve_mileage_entry, reimburse_mileage_entries,
// undo_mileage_reimbursement; get_mileage_summary and its three groupings.
void register_mileage_commands(lib::CommandRegistry& registry);

namespace mileage_detail {
void register_vehicle_commands(lib::CommandRegistry& registry);
void register_mileage_entry_commands(lib::CommandRegistry& registry);
}  // namespace mileage_detail

}  // namespace qv::commands
