// The one place that knows every area's command registration. Adding an area
// is one declaration and one call below; the area's register.cpp (e.g.
// src/commands/ledger/register.cpp) adds its bodies with
// lib::add_command (lib/command_binding.hpp). A name outside the command
// table, or a body registered twice, aborts the program at its first command
// and fails the registration test.
#include "lib/command_registry.hpp"

namespace qv::commands {
// Each area's registration function, e.g.:
//   void register_ledger_commands(lib::CommandRegistry& registry);
void register_ledger_commands(lib::CommandRegistry& registry);
// Each declaration must match its area's definition in name and parameter. C++ would take a
// different parameter type for another overload, and the call below would then fail when the
// program is linked, not when this is compiled.
void register_recurring_journal_commands(lib::CommandRegistry& registry);
void register_fixed_asset_commands(lib::CommandRegistry& registry);
void register_auth_commands(lib::CommandRegistry& registry);
void register_settings_commands(lib::CommandRegistry& registry);
void register_banking_commands(lib::CommandRegistry& registry);
void register_sales_commands(lib::CommandRegistry& registry);
void register_tracking_commands(lib::CommandRegistry& registry);
void register_currency_commands(lib::CommandRegistry& registry);
void register_sales_tax_commands(lib::CommandRegistry& registry);
void register_company_file_commands(lib::CommandRegistry& registry);
void register_item_commands(lib::CommandRegistry& registry);
void register_payroll_tax_commands(lib::CommandRegistry& registry);
void register_report_builder_commands(lib::CommandRegistry& registry);
void register_statement_commands(lib::CommandRegistry& registry);
void register_management_report_commands(lib::CommandRegistry& registry);
void register_purchases_commands(lib::CommandRegistry& registry);
void register_payroll_commands(lib::CommandRegistry& registry);
void register_document_commands(lib::CommandRegistry& registry);
void register_invoice_commands(lib::CommandRegistry& registry);
// sales, sales_tax and sales_receipt are three areas with similar names. Each has its own
// declaration and its own call below, so adding or removing one does not cover the others.
void register_sales_receipt_commands(lib::CommandRegistry& registry);
void register_hosting_commands(lib::CommandRegistry& registry);
void register_host_lease_commands(lib::CommandRegistry& registry);
void register_client_commands(lib::CommandRegistry& registry);
void register_encryption_commands(lib::CommandRegistry& registry);
void register_attachment_commands(lib::CommandRegistry& registry);
void register_audit_commands(lib::CommandRegistry& registry);
void register_file_commands(lib::CommandRegistry& registry);
void register_accountant_commands(lib::CommandRegistry& registry);
void register_web_connector_commands(lib::CommandRegistry& registry);
void register_time_tracking_commands(lib::CommandRegistry& registry);
void register_import_commands(lib::CommandRegistry& registry);
void register_email_commands(lib::CommandRegistry& registry);
void register_receipt_commands(lib::CommandRegistry& registry);
void register_column_import_commands(lib::CommandRegistry& registry);
// The same holds for import, column_import and iif_import: three functions, three calls.
void register_iif_import_commands(lib::CommandRegistry& registry);
void register_dialog_commands(lib::CommandRegistry& registry);
void register_print_commands(lib::CommandRegistry& registry);
void register_mileage_commands(lib::CommandRegistry& registry);
void register_tax_report_commands(lib::CommandRegistry& registry);
void register_form_1099_commands(lib::CommandRegistry& registry);
// A new declaration belongs inside this namespace; outside it, the same name would declare a
// different function.
void register_form_template_commands(lib::CommandRegistry& registry);
}  // namespace qv::commands

namespace qv::lib {

// Fills the one registry the caller passes in, area by area in the order written. The functions
// return nothing, so there is no result to test between the calls. It is meant to run once for a
// registry, since a second run would register every body twice.
void register_all_commands(CommandRegistry& registry) {
    // One call per area, e.g.:
    //   commands::register_ledger_commands(registry);
    commands::register_ledger_commands(registry);
    // The order of the calls does not choose between bodies: a name registered twice is an error
    // and not an override, so a later area cannot replace a command of an earlier one.
    commands::register_recurring_journal_commands(registry);
    commands::register_fixed_asset_commands(registry);
    commands::register_auth_commands(registry);
    commands::register_settings_commands(registry);
    commands::register_banking_commands(registry);
    commands::register_sales_commands(registry);
    commands::register_tracking_commands(registry);
    commands::register_currency_commands(registry);
    commands::register_sales_tax_commands(registry);
    // A declaration above that has no call here still compiles and links, and the area's commands
    // are simply left out. Both lists run in the same order, so they can be compared line by line;
    // keep them so when adding an area.
    commands::register_company_file_commands(registry);
    commands::register_item_commands(registry);
    commands::register_payroll_tax_commands(registry);
    commands::register_report_builder_commands(registry);
    commands::register_statement_commands(registry);
    commands::register_management_report_commands(registry);
    commands::register_purchases_commands(registry);
    commands::register_payroll_commands(registry);
    commands::register_document_commands(registry);
    commands::register_invoice_commands(registry);
    commands::register_sales_receipt_commands(registry);
    commands::register_hosting_commands(registry);
    commands::register_host_lease_commands(registry);
    // Naming each function in a call also makes the linker bring in the area's code. If the areas
    // registered themselves from static objects, a static library could drop an object file that
    // nothing refers to, and its commands with it.
    commands::register_client_commands(registry);
    commands::register_encryption_commands(registry);
    commands::register_attachment_commands(registry);
    commands::register_audit_commands(registry);
    commands::register_file_commands(registry);
    commands::register_accountant_commands(registry);
    commands::register_web_connector_commands(registry);
    commands::register_time_tracking_commands(registry);
    commands::register_import_commands(registry);
    commands::register_email_commands(registry);
    commands::register_receipt_commands(registry);
    commands::register_column_import_commands(registry);
    commands::register_iif_import_commands(registry);
    commands::register_dialog_commands(registry);
    commands::register_print_commands(registry);
    commands::register_mileage_commands(registry);
    commands::register_tax_report_commands(registry);
    commands::register_form_1099_commands(registry);
    // The call for a further area can follow here, once its declaration stands above.
    commands::register_form_template_commands(registry);
}

}  // namespace qv::lib
