// The 555 remote commands: name, access kind and area, in 17 tables in list
// order. Data only; the lookup and the handler binding live in
// command_table.cpp. Within a table, rows are grouped by area and kind.
#include "boundary/remote_command_table.hpp"

#include <array>

namespace qv::boundary {

namespace {

// For a LAN user the row's area must be readable, and the maintenance gate never holds the command
// back. Give this kind only to a command that may run while somebody else has the books closed. A
// form's choice list is the exception to the area check: when choice_reading_areas names areas for
// the actor, run_remote_command skips the check and cuts the answer down to what those areas'
// forms need. So a refusal by area is not certain for such a row, and its handler must not take
// the area as proven.
constexpr AccessKind R = AccessKind::Read;
// The area must be open to change, and the maintenance gate always applies, to a local actor as
// well. Access is checked first, so a LAN user who may only read Sales and calls create_invoice
// gets the refusal of the area even during maintenance. The kind cannot be told from the verb in a
// name: render_check_pdf is a read of Purchasing, while render_vendor_checks_pdf is a write there,
// so a reader may call the first but not the second. Changing W to R in a row both widens who may
// call it and opens it during maintenance.
constexpr AccessKind W = AccessKind::Write;
// Only is_admin counts here; neither the row's area nor the user's area grants are looked at. The
// maintenance gate holds these commands back even when they merely read, such as list_users or
// get_audit_log. The one exception is leave_maintenance, which maintenance_gate_applies recognises
// by its text: if the row were renamed without that comparison, an administrator who is not the
// holder could no longer reach the command while the books are closed. enter_maintenance has no
// such exception, so a second administrator is refused with the name of the present holder.
constexpr AccessKind ADMIN = AccessKind::Administrator;
// check_command_access passes every signed-in user, so any narrower rule has to be kept by the
// handler, as the report builder does for the areas its rows come from. The maintenance gate is
// also off unless the name is acquire_lease, renew_lease or one that changes_saved_report accepts.
// A new row of this kind that changes records therefore runs during maintenance until
// maintenance_gate_applies learns its name. release_lease is not among those names, so a client
// can still give a lease back while the books are closed.
constexpr AccessKind ANY = AccessKind::AnySignedIn;

// AccessKind and Area are different types, so a row with its two letters swapped, such as
// {"get_invoice", S, R}, does not compile. A wrong letter of the right type does compile, and only
// moves the command to other users. S has the same value as NONE: in an administrator or any-user
// row the two would behave alike, because the area is not consulted there. Turning such a row into
// R or W without also replacing NONE would quietly tie it to Sales.
constexpr Area S = Area::Sales;
// The area is set row by row and does not follow from the table a row stands in.
// get_expense_by_vendor is listed under Books and reports but carries P, so a user who reads Books
// and not Purchasing is refused it, while one who reads only Purchasing may run it. The same holds
// for the receipts among the imports and for render_check_pdf among the printed documents. To
// learn who may call a command, read its own letters and not the group's title.
constexpr Area P = Area::Purchasing;
// A row has room for one area, so a command that touches two must be filed under the one that is
// to guard it. Mileage shows the effect: approve_mileage_entry is a write of Books, but
// reimburse_mileage_entries and undo_mileage_reimbursement are writes of Banking. A user who may
// change Books but not Banking can approve an entry and is refused the reimbursement. If a command
// needs a second area as well, its handler has to check that itself, since the session checks no
// more than the row says.
constexpr Area B = Area::Banking;
// Payroll is Y because P already stands for Purchasing; mixing the two up compiles and would open
// pay data to the readers of Purchasing. Rows with this letter also stand outside the payroll
// tables: get_payroll_summary among the reports and email_pay_stub among the e-mail commands. A
// user who reads Books sees the other reports of that area but is refused get_payroll_summary, and
// one who may change Sales can send customer statements but no pay stub.
constexpr Area Y = Area::Payroll;
// Books is K, as B is Banking. Several kinds of record are changed under this area but read by
// everybody signed in: create_class and create_tax_rate are writes of Books, while get_classes and
// get_tax_rates are open to any user. A user with Sales alone can therefore fill the class and tax
// fields of a form but not edit the lists behind them. Keep the two sides apart when adding such a
// record: giving the lookup K would refuse it to users of the other areas.
constexpr Area K = Area::Books;
// The area of administrator and any-user rows.
constexpr Area NONE = Area::Sales;

// Sales (67).
constexpr std::array<RemoteCommandSpec, 67> kTable1 = {{
    // sales read
    {"list_customers", R, S},
    {"get_customer", R, S},
    {"search_customers", R, S},
    {"list_customer_contacts", R, S},
    {"list_estimates", R, S},
    {"get_estimate", R, S},
    {"render_estimate_pdf", R, S},
    {"list_sales_orders", R, S},
    {"get_sales_order", R, S},
    {"list_sales_order_invoice_refs", R, S},
    {"render_sales_order_pdf", R, S},
    {"list_invoices", R, S},
    {"count_invoices", R, S},
    {"get_invoice", R, S},
    {"list_invoice_payments", R, S},
    {"list_customer_payments", R, S},
    {"freight_tax_rate", R, S},
    {"sales_line_tax_rate", R, S},
    {"render_invoice_pdf", R, S},
    {"get_open_invoices_for_payment", R, S},
    {"get_received_payments", R, S},
    {"get_received_payment", R, S},
    {"get_customer_statement", R, S},
    {"get_statement_customers", R, S},
    {"list_customer_credits", R, S},
    {"get_invoice_credits", R, S},
    {"list_recurring_invoices", R, S},
    {"get_recurring_invoice", R, S},
    {"preview_recurring_invoice", R, S},
    // sales write
    {"create_customer", W, S},
    {"update_customer", W, S},
    {"delete_customer", W, S},
    {"create_customer_contact", W, S},
    {"update_customer_contact", W, S},
    {"delete_customer_contact", W, S},
    {"create_estimate", W, S},
    {"update_estimate", W, S},
    {"delete_estimate", W, S},
    {"convert_estimate_to_invoice", W, S},
    {"create_sales_order", W, S},
    {"draft_sales_order_from_estimate", W, S},
    {"update_sales_order", W, S},
    {"cancel_sales_order", W, S},
    {"delete_sales_order", W, S},
    {"close_sales_order_short", W, S},
    {"create_invoice_from_sales_order", W, S},
    {"create_invoice", W, S},
    {"update_invoice", W, S},
    {"delete_invoice", W, S},
    {"void_invoice", W, S},
    {"record_payment", W, S},
    {"delete_payment", W, S},
    {"receive_customer_payment", W, S},
    {"delete_received_payment", W, S},
    {"record_returned_check", W, S},
    {"undo_returned_check", W, S},
    {"refund_customer_credit", W, S},
    {"issue_customer_credit", W, S},
    {"apply_customer_credit", W, S},
    {"write_off_invoice", W, S},
    {"reverse_write_off", W, S},
    {"apply_customer_credits", W, S},
    {"create_recurring_invoice", W, S},
    {"update_recurring_invoice", W, S},
    {"delete_recurring_invoice", W, S},
    {"generate_recurring_invoice", W, S},
    {"process_recurring_invoices", W, S},
}};

// Purchasing (47).
constexpr std::array<RemoteCommandSpec, 47> kTable2 = {{
    // purchasing read
    {"list_vendors", R, P},
    {"get_vendor", R, P},
    {"search_vendors", R, P},
    {"list_purchase_orders", R, P},
    {"get_purchase_order", R, P},
    {"next_po_number", R, P},
    {"list_purchase_order_receipts", R, P},
    {"list_open_purchase_orders", R, P},
    {"render_purchase_order_pdf", R, P},
    {"list_bills", R, P},
    {"count_bills", R, P},
    {"get_bill_totals", R, P},
    {"get_bill", R, P},
    {"next_bill_number", R, P},
    {"list_bill_payments", R, P},
    {"bill_discount_offer", R, P},
    {"get_bills_to_pay", R, P},
    {"get_vendor_payments", R, P},
    {"get_vendor_payment", R, P},
    {"list_vendor_credits", R, P},
    {"list_recurring_bills", R, P},
    // purchasing write
    {"create_vendor", W, P},
    {"update_vendor", W, P},
    {"delete_vendor", W, P},
    {"create_purchase_order", W, P},
    {"update_purchase_order", W, P},
    {"delete_purchase_order", W, P},
    {"receive_purchase_order_items", W, P},
    {"convert_purchase_order_to_bill", W, P},
    {"bill_purchase_order", W, P},
    {"update_purchase_order_status", W, P},
    {"create_bill", W, P},
    {"update_bill", W, P},
    {"delete_bill", W, P},
    {"void_bill", W, P},
    {"record_bill_payment", W, P},
    {"delete_bill_payment", W, P},
    {"pay_bills", W, P},
    {"delete_vendor_payment", W, P},
    {"issue_vendor_credit", W, P},
    {"apply_vendor_credit", W, P},
    {"refund_vendor_credit", W, P},
    {"create_recurring_bill", W, P},
    {"update_recurring_bill", W, P},
    {"delete_recurring_bill", W, P},
    {"generate_due_recurring_bills", W, P},
    {"generate_next_recurring_bill", W, P},
}};

// Banking (38).
constexpr std::array<RemoteCommandSpec, 38> kTable3 = {{
    // banking read
    {"list_bank_accounts", R, B},
    {"get_bank_account", R, B},
    {"list_bank_transactions", R, B},
    {"get_bank_transaction", R, B},
    {"parse_bank_file", R, B},
    {"find_transaction_matches", R, B},
    {"suggest_bank_category", R, B},
    {"get_reconciliation_worksheet", R, B},
    {"list_bank_reconciliations", R, B},
    {"get_reconciliation_report", R, B},
    {"get_bank_register", R, B},
    {"get_bank_register_totals", R, B},
    {"get_bank_register_entry", R, B},
    {"get_last_register_entry_for_payee", R, B},
    {"get_register_payees", R, B},
    {"get_register_checks_to_print", R, B},
    {"get_bank_rules", R, B},
    // banking write
    {"create_bank_account", W, B},
    {"update_bank_account", W, B},
    {"delete_bank_account", W, B},
    {"import_bank_transactions", W, B},
    {"match_bank_transaction", W, B},
    {"unmatch_bank_transaction", W, B},
    {"exclude_bank_transaction", W, B},
    {"categorize_bank_transaction", W, B},
    {"categorize_bank_transfer", W, B},
    {"start_bank_reconciliation", W, B},
    {"set_reconciliation_line_cleared", W, B},
    {"finalize_bank_reconciliation", W, B},
    {"delete_bank_reconciliation", W, B},
    {"reopen_bank_reconciliation", W, B},
    {"set_reconciliation_notes", W, B},
    {"create_bank_register_entry", W, B},
    {"update_bank_register_entry", W, B},
    {"void_check", W, B},
    {"save_bank_rule", W, B},
    {"delete_bank_rule", W, B},
    {"apply_bank_rules", W, B},
}};

// Payroll (45).
constexpr std::array<RemoteCommandSpec, 45> kTable4 = {{
    // payroll read
    {"list_employees", R, Y},
    {"get_employee", R, Y},
    {"list_prior_payroll", R, Y},
    {"check_prior_payroll", R, Y},
    {"list_pay_runs", R, Y},
    {"get_pay_run", R, Y},
    {"get_payroll_item_splits", R, Y},
    {"get_pay_run_columns", R, Y},
    {"get_tracked_hours", R, Y},
    {"get_pto_ledger", R, Y},
    {"get_voided_paychecks", R, Y},
    {"get_tax_liability_summary", R, Y},
    {"list_tax_payments", R, Y},
    {"get_withholdings_owed", R, Y},
    {"get_workers_comp_classes", R, Y},
    {"get_employee_workers_comp_class", R, Y},
    {"get_workers_comp_report", R, Y},
    {"get_new_hire_report", R, Y},
    {"plan_final_pay", R, Y},
    {"get_state_certificate", R, Y},
    // payroll write
    {"create_employee", W, Y},
    {"update_employee", W, Y},
    {"delete_employee", W, Y},
    {"set_prior_payroll", W, Y},
    {"delete_prior_payroll", W, Y},
    {"create_pay_run", W, Y},
    {"approve_pay_run", W, Y},
    {"process_pay_run", W, Y},
    {"delete_pay_run", W, Y},
    {"update_payroll_item", W, Y},
    {"remove_payroll_item", W, Y},
    {"save_payroll_item_splits", W, Y},
    {"save_pay_run_columns", W, Y},
    {"void_pay_run", W, Y},
    {"void_paycheck", W, Y},
    {"adjust_pto_balance", W, Y},
    {"save_workers_comp_class", W, Y},
    {"delete_workers_comp_class", W, Y},
    {"set_employee_workers_comp_class", W, Y},
    {"mark_new_hire_reported", W, Y},
    {"terminate_employee", W, Y},
    {"rehire_employee", W, Y},
    {"move_contractor_to_vendors", W, Y},
    {"create_tax_payment", W, Y},
    {"delete_tax_payment", W, Y},
}};

// Books and reports (83).
constexpr std::array<RemoteCommandSpec, 83> kTable5 = {{
    // books read
    {"list_accounts", R, K},
    {"list_accounts_including_inactive", R, K},
    {"get_account", R, K},
    {"list_account_types", R, K},
    {"get_journal_entry", R, K},
    {"list_journal_entries", R, K},
    {"period_closed_through", R, K},
    {"get_opening_balances", R, K},
    {"list_recurring_journal_entries", R, K},
    {"get_comparative_profit_loss", R, K},
    {"get_comparative_balance_sheet", R, K},
    {"get_tax_form", R, K},
    {"get_tax_line_mappings", R, K},
    {"get_tax_summary", R, K},
    {"list_fixed_assets", R, K},
    {"get_depreciation_schedule", R, K},
    {"list_products", R, K},
    {"get_product", R, K},
    {"get_inventory_valuation", R, K},
    {"get_stock_history", R, K},
    {"list_services", R, K},
    {"get_service", R, K},
    {"get_service_by_code", R, K},
    {"get_profit_loss", R, K},
    {"get_profit_loss_by_location", R, K},
    {"get_balance_sheet", R, K},
    {"get_cash_flow", R, K},
    {"get_trial_balance_report", R, K},
    {"get_adjusted_trial_balance", R, K},
    {"get_fiscal_year_balances", R, K},
    {"get_general_ledger", R, K},
    {"get_custom_transaction_report", R, K},
    {"get_profit_margin_report", R, K},
    {"get_project_profitability", R, K},
    // any signed-in user: the report builder checks the areas of the rows it
    // shows itself (boundary/report_areas.hpp)
    {"get_report_builder_schema", ANY, NONE},
    {"run_custom_report", ANY, NONE},
    {"list_custom_reports", ANY, NONE},
    // ... and a saved report's changes by the areas its query reads.
    {"save_custom_report", ANY, NONE},
    {"update_custom_report", ANY, NONE},
    {"delete_custom_report", ANY, NONE},
    {"set_report_dashboard", ANY, NONE},
    // books write
    {"create_account", W, K},
    {"update_account", W, K},
    {"delete_account", W, K},
    {"create_journal_entry", W, K},
    {"update_journal_entry", W, K},
    {"reverse_journal_entry", W, K},
    {"close_period_through", W, K},
    {"set_opening_balance", W, K},
    {"add_opening_invoice", W, K},
    {"add_opening_bill", W, K},
    {"close_opening_balance_equity", W, K},
    {"save_recurring_journal_entry", W, K},
    {"delete_recurring_journal_entry", W, K},
    {"generate_due_recurring_journal_entries", W, K},
    {"generate_next_recurring_journal_entry", W, K},
    {"set_account_tax_line", W, K},
    {"accept_tax_line_suggestions", W, K},
    {"save_fixed_asset", W, K},
    {"delete_fixed_asset", W, K},
    {"post_depreciation", W, K},
    {"undo_last_depreciation", W, K},
    {"dispose_fixed_asset", W, K},
    {"undo_asset_disposal", W, K},
    {"reopen_period", W, K},
    {"create_product", W, K},
    {"update_product", W, K},
    {"delete_product", W, K},
    {"adjust_stock", W, K},
    {"post_inventory_valuation", W, K},
    {"create_service", W, K},
    {"update_service", W, K},
    {"delete_service", W, K},
    // sales read
    {"get_accounts_receivable_aging", R, S},
    {"get_income_by_customer", R, S},
    // purchasing read
    {"get_accounts_payable_aging", R, P},
    {"get_expense_by_vendor", R, P},
    {"get_vendor_expense_transactions", R, P},
    {"get_1099_report", R, P},
    {"get_1099_accounts", R, P},
    {"get_1099_eligible_vendors", R, P},
    // purchasing write
    {"save_1099_settings", W, P},
    // payroll read
    {"get_payroll_summary", R, Y},
}};

// Printed documents (15).
constexpr std::array<RemoteCommandSpec, 15> kTable6 = {{
    // sales read
    {"render_customer_statement_pdf", R, S},
    {"render_customer_statements_pdf", R, S},
    {"render_credit_memo_pdf", R, S},
    {"render_giving_statement_pdf", R, S},
    {"render_giving_batch_pdf", R, S},
    {"render_gift_receipt_pdf", R, S},
    // banking read
    {"render_deposit_slip_pdf", R, B},
    {"render_check_alignment_test_pdf", R, B},
    {"get_next_check_number", R, B},
    {"get_check_alignment", R, B},
    // purchasing read
    {"render_check_pdf", R, P},
    {"render_1099nec_pdf", R, P},
    // purchasing write
    {"render_vendor_checks_pdf", W, P},
    // banking write
    {"render_register_checks_pdf", W, B},
    {"save_check_alignment", W, B},
}};

// Office (38).
constexpr std::array<RemoteCommandSpec, 38> kTable7 = {{
    // banking read
    {"get_undeposited_items", R, B},
    {"get_deposits", R, B},
    {"get_reconciliation_summary", R, B},
    // banking write
    {"create_deposit", W, B},
    {"delete_deposit", W, B},
    {"reconcile_bank_transaction", W, B},
    // sales read
    {"get_sales_receipts", R, S},
    {"get_giving_donors", R, S},
    {"preview_customer_merge", R, S},
    // sales write
    {"create_sales_receipt", W, S},
    {"void_sales_receipt", W, S},
    {"set_customer_payment_terms", W, S},
    {"void_customer_credit", W, S},
    {"merge_customers", W, S},
    {"waive_invoice_late_fees", W, S},
    // any signed-in user (each part of the dashboard by its own area's grant)
    {"get_dashboard_data", ANY, NONE},
    {"get_dashboard_chart_data", ANY, NONE},
    {"get_giving_labels", ANY, NONE},
    {"get_invoice_labels", ANY, NONE},
    {"get_efile_mandate_status", ANY, NONE},
    {"get_class", ANY, NONE},
    {"get_location", ANY, NONE},
    // administrator
    {"update_giving_labels", ADMIN, NONE},
    {"reset_giving_labels", ADMIN, NONE},
    {"update_company_settings", ADMIN, NONE},
    {"update_invoice_labels", ADMIN, NONE},
    {"reset_invoice_labels", ADMIN, NONE},
    {"apply_nonprofit_chart", ADMIN, NONE},
    {"get_audit_log", ADMIN, NONE},
    // purchasing write
    {"record_vendor_prepayment", W, P},
    {"void_vendor_prepayment", W, P},
    // purchasing read
    {"get_subcontractor_summary", R, P},
    // books write
    {"create_class", W, K},
    {"update_class", W, K},
    {"delete_class", W, K},
    {"create_location", W, K},
    {"update_location", W, K},
    {"delete_location", W, K},
}};

// Projects, time and mileage (41).
constexpr std::array<RemoteCommandSpec, 41> kTable8 = {{
    // books read
    {"get_projects", R, K},
    {"get_project", R, K},
    {"get_employee_projects", R, K},
    {"get_project_employees", R, K},
    {"get_time_entries", R, K},
    {"get_time_entry_totals", R, K},
    {"get_active_timers", R, K},
    {"get_vehicles", R, K},
    {"get_vehicle", R, K},
    {"get_mileage_rates", R, K},
    {"get_mileage_rate", R, K},
    {"get_current_mileage_rate", R, K},
    {"get_mileage_entries", R, K},
    {"get_mileage_entry", R, K},
    {"get_mileage_summary", R, K},
    // books write
    {"create_project", W, K},
    {"update_project", W, K},
    {"delete_project", W, K},
    {"assign_employee_to_project", W, K},
    {"unassign_employee_from_project", W, K},
    {"create_time_entry", W, K},
    {"update_time_entry", W, K},
    {"delete_time_entry", W, K},
    {"start_timer", W, K},
    {"stop_timer", W, K},
    {"pause_timer", W, K},
    {"resume_timer", W, K},
    {"update_timer", W, K},
    {"discard_timer", W, K},
    {"create_vehicle", W, K},
    {"update_vehicle", W, K},
    {"delete_vehicle", W, K},
    {"create_mileage_rate", W, K},
    {"update_mileage_rate", W, K},
    {"delete_mileage_rate", W, K},
    {"create_mileage_entry", W, K},
    {"update_mileage_entry", W, K},
    {"delete_mileage_entry", W, K},
    {"approve_mileage_entry", W, K},
    // banking write
    {"reimburse_mileage_entries", W, B},
    {"undo_mileage_reimbursement", W, B},
}};

// Budgets, currencies and sales tax (50).
constexpr std::array<RemoteCommandSpec, 50> kTable9 = {{
    // books read
    {"get_budgets", R, K},
    {"get_budget", R, K},
    {"get_budget_with_items", R, K},
    {"get_budget_items", R, K},
    {"get_budget_fiscal_years", R, K},
    {"get_budget_vs_actual", R, K},
    {"refresh_budget_actuals", R, K},
    {"get_budget_alerts", R, K},
    {"get_triggered_alerts", R, K},
    {"get_sales_tax_report", R, K},
    {"get_unreported_tax_rates", R, K},
    {"get_sales_tax_collected_by_period", R, K},
    {"get_sales_tax_filings", R, K},
    {"get_sales_tax_filing", R, K},
    {"get_upcoming_sales_tax_filings", R, K},
    {"generate_sales_tax_filing_report", R, K},
    // books write
    {"create_budget", W, K},
    {"update_budget", W, K},
    {"delete_budget", W, K},
    {"create_budget_item", W, K},
    {"update_budget_item", W, K},
    {"delete_budget_item", W, K},
    {"create_budget_alert", W, K},
    {"update_budget_alert", W, K},
    {"delete_budget_alert", W, K},
    {"create_currency", W, K},
    {"update_currency", W, K},
    {"delete_currency", W, K},
    {"create_exchange_rate", W, K},
    {"update_exchange_rate", W, K},
    {"delete_exchange_rate", W, K},
    {"create_tax_jurisdiction", W, K},
    {"update_tax_jurisdiction", W, K},
    {"delete_tax_jurisdiction", W, K},
    {"create_tax_rate", W, K},
    {"update_tax_rate", W, K},
    {"record_sales_tax_collected", W, K},
    {"create_sales_tax_filing", W, K},
    {"update_sales_tax_filing", W, K},
    {"delete_sales_tax_filing", W, K},
    {"mark_sales_tax_filing_filed", W, K},
    {"mark_sales_tax_filing_paid", W, K},
    // any signed-in user
    {"get_currencies", ANY, NONE},
    {"get_currency", ANY, NONE},
    {"get_currency_by_code", ANY, NONE},
    {"get_exchange_rates", ANY, NONE},
    {"get_exchange_rate", ANY, NONE},
    {"get_exchange_rate_for_date", ANY, NONE},
    {"convert_currency", ANY, NONE},
    {"get_tax_jurisdiction", ANY, NONE},
}};

// Payroll set-up and filings (44).
constexpr std::array<RemoteCommandSpec, 44> kTable10 = {{
    // payroll read
    {"get_withholding_reclass_notice", R, Y},
    {"get_local_tax_definitions", R, Y},
    {"get_local_tax_brackets", R, Y},
    {"get_employee_local_taxes", R, Y},
    {"get_payroll_item_local_taxes", R, Y},
    {"get_garnishments", R, Y},
    {"get_employer_suta_rates", R, Y},
    {"get_states_missing_suta_rate", R, Y},
    {"get_state_tax_tables", R, Y},
    {"get_state_tax_brackets", R, Y},
    {"get_tax_table_template", R, Y},
    {"get_paycheck_reissues", R, Y},
    {"get_prevailing_wage_report", R, Y},
    {"get_filings", R, Y},
    {"get_form_941", R, Y},
    {"get_form_940", R, Y},
    {"get_form_94x", R, Y},
    {"render_pay_stub_pdf", R, Y},
    {"render_paycheck_pdf", R, Y},
    {"render_form_941_pdf", R, Y},
    {"render_form_940_pdf", R, Y},
    {"render_form_94x_pdf", R, Y},
    // payroll write
    {"acknowledge_withholding_reclass", W, Y},
    {"resolve_withholding_reclass", W, Y},
    {"create_local_tax_definition", W, Y},
    {"update_local_tax_definition", W, Y},
    {"delete_local_tax_definition", W, Y},
    {"save_local_tax_brackets", W, Y},
    {"assign_local_tax_to_employee", W, Y},
    {"remove_local_tax_from_employee", W, Y},
    {"create_garnishment", W, Y},
    {"update_garnishment", W, Y},
    {"delete_garnishment", W, Y},
    {"save_employer_suta_rate", W, Y},
    {"delete_employer_suta_rate", W, Y},
    {"create_state_tax_table", W, Y},
    {"update_state_tax_table", W, Y},
    {"delete_state_tax_table", W, Y},
    {"import_default_state_tables", W, Y},
    {"import_state_tax_table", W, Y},
    {"reissue_paycheck", W, Y},
    {"mark_filing_submitted", W, Y},
    {"set_941_adjustments", W, Y},
    {"render_paychecks_pdf", W, Y},
}};

// Imports, receipts and attachments (24).
constexpr std::array<RemoteCommandSpec, 24> kTable11 = {{
    // administrator
    {"execute_import", ADMIN, NONE},
    {"get_import_profiles", ADMIN, NONE},
    {"check_import_profile_columns", ADMIN, NONE},
    {"save_import_profile", ADMIN, NONE},
    {"delete_import_profile", ADMIN, NONE},
    {"preview_grouped_import", ADMIN, NONE},
    {"run_grouped_import", ADMIN, NONE},
    {"preview_iif_import", ADMIN, NONE},
    {"run_iif_import", ADMIN, NONE},
    // purchasing read
    {"get_receipts", R, P},
    {"get_receipt", R, P},
    {"get_receipt_image", R, P},
    {"get_pending_receipts_count", R, P},
    {"check_ocr_available", R, P},
    {"scan_receipt", R, P},
    // purchasing write
    {"upload_receipt", W, P},
    {"update_receipt", W, P},
    {"delete_receipt", W, P},
    {"discard_receipt", W, P},
    {"mark_receipt_processed", W, P},
    // any signed-in user
    {"get_attachments", ANY, NONE},
    {"upload_attachment", ANY, NONE},
    {"download_attachment", ANY, NONE},
    {"delete_attachment", ANY, NONE},
}};

// E-mail (14).
constexpr std::array<RemoteCommandSpec, 14> kTable12 = {{
    // any signed-in user
    {"get_email_settings", ANY, NONE},
    // administrator
    {"update_email_settings", ADMIN, NONE},
    {"test_email_settings", ADMIN, NONE},
    {"get_email_templates", ADMIN, NONE},
    {"update_email_template", ADMIN, NONE},
    {"process_pending_reminders", ADMIN, NONE},
    {"process_pending_late_fees", ADMIN, NONE},
    // sales write
    {"send_entity_email", W, S},
    {"email_customer_statement", W, S},
    {"email_customer_statements", W, S},
    {"email_gift_receipt", W, S},
    {"email_giving_statement", W, S},
    {"email_giving_statements", W, S},
    // payroll write
    {"email_pay_stub", W, Y},
}};

// Connections and payments (19).
constexpr std::array<RemoteCommandSpec, 19> kTable13 = {{
    // banking read
    {"get_simplefin_connection", R, B},
    {"get_simplefin_mappings", R, B},
    {"simplefin_get_accounts", R, B},
    // banking write
    {"create_simplefin_mapping", W, B},
    {"update_simplefin_mapping", W, B},
    {"delete_simplefin_mapping", W, B},
    {"simplefin_claim_token", W, B},
    {"simplefin_disconnect", W, B},
    {"simplefin_sync", W, B},
    {"simplefin_sync_account", W, B},
    // administrator
    {"list_qbwc_connections", ADMIN, NONE},
    {"add_qbwc_connection", ADMIN, NONE},
    {"update_qbwc_connection", ADMIN, NONE},
    {"delete_qbwc_connection", ADMIN, NONE},
    {"update_payment_settings", ADMIN, NONE},
    // any signed-in user
    {"get_payment_settings", ANY, NONE},
    // sales read
    {"get_active_payment_link", R, S},
    // sales write
    {"create_stripe_payment_link", W, S},
    {"reconcile_invoice_payment", W, S},
}};

// Payroll identifiers (12).
constexpr std::array<RemoteCommandSpec, 12> kTable14 = {{
    // payroll read
    {"get_w2_report", R, Y},
    {"get_direct_deposit_settings", R, Y},
    {"get_direct_deposit_employees", R, Y},
    {"get_direct_deposit_preview", R, Y},
    {"get_prenote_files", R, Y},
    // Printing the W-2 copies is reading (a reader's show the numbers' last four).
    {"render_w2_pdf", R, Y},
    // payroll write
    {"render_efw2_file", W, Y},
    {"save_direct_deposit_settings", W, Y},
    {"render_direct_deposit_file", W, Y},
    {"render_prenote_file", W, Y},
    {"delete_direct_deposit_file", W, Y},
    {"clear_employee_bank_details", W, Y},
}};

// Shared lookups (6).
constexpr std::array<RemoteCommandSpec, 6> kTable15 = {{
    // any signed-in user
    {"get_company_settings", ANY, NONE},
    {"get_company_settings_version", ANY, NONE},
    {"get_tax_rates", ANY, NONE},
    {"get_tax_jurisdictions", ANY, NONE},
    {"get_classes", ANY, NONE},
    {"get_locations", ANY, NONE},
}};

// Administration (7).
constexpr std::array<RemoteCommandSpec, 7> kTable16 = {{
    // administrator
    {"create_user", ADMIN, NONE},
    {"list_users", ADMIN, NONE},
    {"set_user_grants", ADMIN, NONE},
    {"set_user_active", ADMIN, NONE},
    {"change_user_password", ADMIN, NONE},
    {"enter_maintenance", ADMIN, NONE},
    {"leave_maintenance", ADMIN, NONE},
}};

// Session services (5).
constexpr std::array<RemoteCommandSpec, 5> kTable17 = {{
    // any signed-in user
    {"acquire_lease", ANY, NONE},
    {"renew_lease", ANY, NONE},
    {"release_lease", ANY, NONE},
    {"catch_up", ANY, NONE},
    {"describe", ANY, NONE},
}};

// The order here is the order of the registry: the Sales rows take positions 0 to 66, Purchasing
// 67 to 113, and Banking starts at 114. Lookup goes by name, so moving a group changes no answer.
// Each name must stand in one table only, because both bind and the lookup stop at the first equal
// name; a second row would keep a null handler, and its kind and area would never be used. A new
// table needs its entry here, a higher kRemoteTableCount and its term in the sum below.
constexpr std::array<RemoteCommandGroup, kRemoteTableCount> kGroups = {{
    {"Sales", kTable1},
    {"Purchasing", kTable2},
    {"Banking", kTable3},
    {"Payroll", kTable4},
    {"Books and reports", kTable5},
    {"Printed documents", kTable6},
    {"Office", kTable7},
    {"Projects, time and mileage", kTable8},
    {"Budgets, currencies and sales tax", kTable9},
    {"Payroll set-up and filings", kTable10},
    {"Imports, receipts and attachments", kTable11},
    {"E-mail", kTable12},
    {"Connections and payments", kTable13},
    {"Payroll identifiers", kTable14},
    {"Shared lookups", kTable15},
    {"Administration", kTable16},
    {"Session services", kTable17},
}};

// Ties the tables to the count the registry reserves for: 67 + 47 + 38 and so on to the last 5
// gives 555. The sum takes the declared array sizes, not the rows written out. Adding a row beyond
// its array's size fails to compile on its own; after removing one, lower that size too, since an
// array with fewer initialisers than its size fills the rest with value-initialised rows, here an
// empty name with kind Read and area Sales. Then change kRemoteCommandCount to match, or the build
// stops here.
static_assert(kTable1.size()+kTable2.size()+kTable3.size()+kTable4.size()+kTable5.size()+kTable6.size()+kTable7.size()+kTable8.size()+kTable9.size()+kTable10.size()+kTable11.size()+kTable12.size()+kTable13.size()+kTable14.size()+kTable15.size()+kTable16.size()+kTable17.size() == kRemoteCommandCount);

}  // namespace

// The span, the tables it leads to and the name literals all have static storage, so a view taken
// from here stays valid for the whole run; the registry relies on this, as it copies only the
// string_view of each name. Titles are not copied, so a command found by name no longer knows its
// group. The names themselves reach further than the lookup: versioned reads and saves, the audit
// of record changes, choice lists and the maintenance exceptions are all chosen by the same text.
// Renaming a row means following the old name through each of them and through the binding.
std::span<const RemoteCommandGroup> remote_command_groups() { return kGroups; }

}  // namespace qv::boundary
