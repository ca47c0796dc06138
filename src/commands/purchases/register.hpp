// The front end's vendor and bill commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_vendors, get_vendor, create_vendor, update_vendor,
// delete_vendor, get_subcontractor_summary, get_bills, get_bill,
// get_next_bill_number, create_bill, update_bill, delete_bill, void_bill, the
// purchase order commands (with receiving and billing) and the recurring bill
// commands.
void register_purchases_commands(lib::CommandRegistry& registry);

namespace purchases_detail {
void register_vendor_commands(lib::CommandRegistry& registry);
void register_bill_commands(lib::CommandRegistry& registry);
void register_purchase_order_commands(lib::CommandRegistry& registry);
void register_recurring_bill_commands(lib::CommandRegistry& registry);
}  // namespace purchases_detail

}  // namespace qv::commands
