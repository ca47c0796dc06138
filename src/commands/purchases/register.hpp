// The front end's vendor and bill commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_vendors, get_vendor, create_vendor, update_vendor,
// delete_vendor, get_subcontractor_summary, get_bills, get_bill_totals, get_bill,
// get_next_bill_number, create_bill, update_bill, delete_bill, void_bill, the
// purchase order commands (with receiving, billing and the order document), the recurring bill
// commands, the single bill payment commands (record_bill_payment, get_bill_discount_offer,
// get_bill_payments, delete_bill_payment), the pay-bills commands
// (get_bills_to_pay, pay_bills, get_vendor_payments, get_vendor_payment,
// delete_vendor_payment) and the vendor credit and prepayment commands.
void register_purchases_commands(lib::CommandRegistry& registry);

namespace purchases_detail {
void register_vendor_commands(lib::CommandRegistry& registry);
void register_bill_commands(lib::CommandRegistry& registry);
void register_purchase_order_commands(lib::CommandRegistry& registry);
void register_purchase_order_pdf_commands(lib::CommandRegistry& registry);
void register_recurring_bill_commands(lib::CommandRegistry& registry);
void register_bill_payment_commands(lib::CommandRegistry& registry);
void register_vendor_payment_commands(lib::CommandRegistry& registry);
void register_vendor_credit_commands(lib::CommandRegistry& registry);
}  // namespace purchases_detail

}  // namespace qv::commands
