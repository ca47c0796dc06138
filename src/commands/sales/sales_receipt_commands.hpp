// The front end's sales receipt commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers create_sales_receipt, get_sales_receipts, get_sales_receipt,
// next_sales_receipt_number and void_sales_receipt.
void register_sales_receipt_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
