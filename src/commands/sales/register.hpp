// The front end's customer and customer contact commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_customers, get_customer, create_customer, update_customer,
// set_customer_payment_terms, delete_customer, get_customer_contacts,
// create_customer_contact, update_customer_contact and delete_customer_contact;
// the received-payment, returned-check, customer credit and write-off
// commands; the estimate, sales-order, customer-merge, freight-tax and
// payment-removal commands.
void register_sales_commands(lib::CommandRegistry& registry);

namespace sales_detail {
void register_customer_commands(lib::CommandRegistry& registry);
void register_contact_commands(lib::CommandRegistry& registry);
void register_received_payment_commands(lib::CommandRegistry& registry);
void register_customer_credit_commands(lib::CommandRegistry& registry);
void register_estimate_commands(lib::CommandRegistry& registry);
void register_sales_order_commands(lib::CommandRegistry& registry);
// generate_, save_ and preview_sales_order_pdf.
void register_sales_order_pdf_commands(lib::CommandRegistry& registry);
void register_customer_merge_commands(lib::CommandRegistry& registry);
// Customer statements, giving statements and gift receipts (figures and PDFs).
void register_statement_commands(lib::CommandRegistry& registry);
// Stored and Stripe payment links of invoices and the card-payment check.
void register_payment_link_commands(lib::CommandRegistry& registry);
}  // namespace sales_detail

}  // namespace qv::commands
