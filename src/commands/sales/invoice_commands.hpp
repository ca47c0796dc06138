// The front end's invoice and invoice payment commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_invoices, get_invoice, create_invoice, update_invoice,
// delete_invoice, void_invoice, record_payment, get_invoice_payments and
// get_customer_payments.
void register_invoice_commands(lib::CommandRegistry& registry);

// Registers the nine recurring invoice commands (get_recurring_invoices,
// get_due_recurring_invoices, get/create/update/delete_recurring_invoice,
// preview_recurring_invoice, generate_single_recurring_invoice,
// process_recurring_invoices).
void register_recurring_invoice_commands(lib::CommandRegistry& registry);

// Registers the five late-fee and reminder-list commands
// (process_pending_late_fees, apply_invoice_late_fee,
// get_invoices_needing_late_fees, waive_invoice_late_fees,
// get_invoices_needing_reminders).
void register_late_fee_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
