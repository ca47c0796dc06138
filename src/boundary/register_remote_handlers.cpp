// The one place that knows every family of remote handlers. Adding a family
// is one declaration and one call below; the family's file binds its
// handlers by name with RemoteHandlerBinder::bind. Listed names no family has
// bound yet are answered `unknown_command`.
#include "boundary/remote_command_table.hpp"

namespace qv::boundary {

// Each family's binding function.
void register_lookup_handlers(RemoteHandlerBinder& binder);
// These functions have no shared header, so each family must define its own in this namespace with
// exactly this signature. A definition with another parameter type would be a different overload,
// and the mismatch would show only when the program is linked, not when either file is compiled.
void register_session_handlers(RemoteHandlerBinder& binder);
void register_admin_handlers(RemoteHandlerBinder& binder);
void register_books_handlers(RemoteHandlerBinder& binder);
void register_books_register_handlers(RemoteHandlerBinder& binder);
void register_opening_document_handlers(RemoteHandlerBinder& binder);
void register_receivables_handlers(RemoteHandlerBinder& binder);
void register_deposit_handlers(RemoteHandlerBinder& binder);
void register_sales_document_handlers(RemoteHandlerBinder& binder);
void register_collection_handlers(RemoteHandlerBinder& binder);
void register_tax_handlers(RemoteHandlerBinder& binder);
void register_form_1099_handlers(RemoteHandlerBinder& binder);
void register_budget_handlers(RemoteHandlerBinder& binder);
void register_dashboard_handlers(RemoteHandlerBinder& binder);
void register_reconciliation_handlers(RemoteHandlerBinder& binder);
void register_vehicle_handlers(RemoteHandlerBinder& binder);
void register_mileage_entry_handlers(RemoteHandlerBinder& binder);
void register_project_handlers(RemoteHandlerBinder& binder);
void register_time_entry_handlers(RemoteHandlerBinder& binder);
void register_currency_handlers(RemoteHandlerBinder& binder);
void register_sales_tax_handlers(RemoteHandlerBinder& binder);
void register_class_handlers(RemoteHandlerBinder& binder);
void register_sales_office_handlers(RemoteHandlerBinder& binder);
void register_vendor_office_handlers(RemoteHandlerBinder& binder);
void register_label_handlers(RemoteHandlerBinder& binder);
void register_product_handlers(RemoteHandlerBinder& binder);
void register_service_handlers(RemoteHandlerBinder& binder);
void register_statement_report_handlers(RemoteHandlerBinder& binder);
void register_party_report_handlers(RemoteHandlerBinder& binder);
void register_report_builder_handlers(RemoteHandlerBinder& binder);
void register_office_handlers(RemoteHandlerBinder& binder);
void register_document_output_handlers(RemoteHandlerBinder& binder);
void register_check_output_handlers(RemoteHandlerBinder& binder);
void register_customer_handlers(RemoteHandlerBinder& binder);
void register_invoice_handlers(RemoteHandlerBinder& binder);
void register_recurring_invoice_handlers(RemoteHandlerBinder& binder);
void register_vendor_bill_handlers(RemoteHandlerBinder& binder);
void register_payables_money_handlers(RemoteHandlerBinder& binder);
void register_purchase_order_handlers(RemoteHandlerBinder& binder);
// A declaration alone binds nothing. If its call below is left out, the program still builds, but
// the family's rows keep a null handler and run_remote_command answers their names with
// unknown_command.
void register_recurring_bill_handlers(RemoteHandlerBinder& binder);

// Runs once, from build_remote_registry, while the registry's static is still being initialised. A
// family may therefore only bind here: looking a command up through find_remote_command would
// enter that same initialisation again, which the language leaves undefined. The binder is a local
// of the builder, so a family must not keep a reference to it after returning.
void register_all_remote_handlers(RemoteHandlerBinder& binder) {
    // The order of the calls does not change the result, since bind finds its row by name and a
    // second handler for the same name aborts whichever family comes first. Families need not
    // follow the tables either: a command's kind and area come from its row, so moving a handler
    // to another family leaves its access unchanged.
    register_lookup_handlers(binder);
    register_session_handlers(binder);
    register_admin_handlers(binder);
    register_books_handlers(binder);
    register_books_register_handlers(binder);
    register_opening_document_handlers(binder);
    register_receivables_handlers(binder);
    register_deposit_handlers(binder);
    register_sales_document_handlers(binder);
    register_collection_handlers(binder);
    register_tax_handlers(binder);
    register_form_1099_handlers(binder);
    register_budget_handlers(binder);
    register_dashboard_handlers(binder);
    register_reconciliation_handlers(binder);
    register_vehicle_handlers(binder);
    register_mileage_entry_handlers(binder);
    register_project_handlers(binder);
    register_time_entry_handlers(binder);
    register_currency_handlers(binder);
    register_sales_tax_handlers(binder);
    register_class_handlers(binder);
    register_sales_office_handlers(binder);
    register_vendor_office_handlers(binder);
    register_label_handlers(binder);
    register_product_handlers(binder);
    register_service_handlers(binder);
    register_statement_report_handlers(binder);
    register_party_report_handlers(binder);
    register_report_builder_handlers(binder);
    register_office_handlers(binder);
    register_document_output_handlers(binder);
    register_check_output_handlers(binder);
    register_customer_handlers(binder);
    register_invoice_handlers(binder);
    register_recurring_invoice_handlers(binder);
    register_vendor_bill_handlers(binder);
    register_payables_money_handlers(binder);
    register_purchase_order_handlers(binder);
    // Once the last family returns, the handlers are final: the registry is handed out as const,
    // and the binder that could fill a row is gone.
    register_recurring_bill_handlers(binder);
}

}  // namespace qv::boundary
