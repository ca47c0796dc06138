/*
 * Gathers the sales area's command groups behind one call that passes the same registry to each
 * group in turn. Invoice, recurring invoice, late-fee and sales receipt commands have entry points
 * of their own and are not called here.
 */
#include "commands/sales/register.hpp"

namespace qv::commands {

void register_sales_commands(lib::CommandRegistry& registry) {
    sales_detail::register_customer_commands(registry);
    sales_detail::register_contact_commands(registry);
    sales_detail::register_received_payment_commands(registry);
    sales_detail::register_customer_credit_commands(registry);
    sales_detail::register_estimate_commands(registry);
    sales_detail::register_sales_order_commands(registry);
    sales_detail::register_sales_order_pdf_commands(registry);
    sales_detail::register_customer_merge_commands(registry);
    sales_detail::register_statement_commands(registry);
    sales_detail::register_payment_link_commands(registry);
}

}  // namespace qv::commands
