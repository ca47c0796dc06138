/*
 * Gathers the vendor, bill, purchase order, recurring bill, payment and vendor credit commands
 * into the caller's registry. It holds no state and just passes the same registry to each group's
 * function in turn.
 */
#include "commands/purchases/register.hpp"

namespace qv::commands {

void register_purchases_commands(lib::CommandRegistry& registry) {
    purchases_detail::register_vendor_commands(registry);
    purchases_detail::register_bill_commands(registry);
    purchases_detail::register_purchase_order_commands(registry);
    purchases_detail::register_purchase_order_pdf_commands(registry);
    purchases_detail::register_recurring_bill_commands(registry);
    purchases_detail::register_bill_payment_commands(registry);
    purchases_detail::register_vendor_payment_commands(registry);
    purchases_detail::register_vendor_credit_commands(registry);
}

}  // namespace qv::commands
