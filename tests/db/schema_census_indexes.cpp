// Expected named indexes of the company schema. Format: see
// schema_census_data.hpp.
#include "db/schema_census_data.hpp"

namespace qv::test {

// Returns one text that lists, a line each, the indexes a new company file must have under their
// own names. The NamedIndexes test cuts the text at newlines, trims each line, sorts the result
// and compares it in both directions with lines it builds from SQLite's own catalogue. An index
// that is missing, extra or differently built therefore shows up as a whole line. The view points
// into a string literal, which lives as long as the program, so callers may keep it and pieces of
// it.
std::string_view census_indexes() {
    // Each line is compared as plain text, so the words keep one order with single spaces between
    // them: index, table, key columns joined by commas without spaces, then UNIQUE, then PARTIAL.
    // The order of the lines is free because the test sorts them, and the blank ends of the
    // literal fall away in the split. PARTIAL promises a condition that the first key column is
    // not null; for idx_bills_external_ref that is "where external_ref is not null". Adding or
    // dropping a line also changes the count of 173 that the test asserts. Two names over the same
    // columns are two entries.
    return R"(
        idx_access_log_at access_log at:DESC
        idx_accounts_number accounts account_number
        idx_accounts_system_role accounts system_role UNIQUE PARTIAL
        idx_accounts_type accounts account_type_id
        idx_active_timers_employee active_timers employee_id
        idx_active_timers_status active_timers status
        idx_attachments_created attachments created_at
        idx_attachments_entity attachments entity_type,entity_id
        idx_audit_log_table audit_log table_name,record_id
        idx_audit_log_timestamp audit_log timestamp
        idx_bank_accounts_ledger bank_accounts ledger_account_id
        idx_bank_rec_items_line bank_reconciliation_items journal_entry_line_id UNIQUE
        idx_bank_rec_items_rec bank_reconciliation_items reconciliation_id
        idx_bank_rec_account bank_reconciliations bank_account_id
        idx_bank_register_details_account bank_register_details bank_account_id
        idx_bank_register_details_payee bank_register_details payee:NOCASE
        idx_bank_txn_account bank_transactions bank_account_id
        idx_bank_txn_batch bank_transactions import_batch_id
        idx_bank_txn_date bank_transactions transaction_date
        idx_bank_txn_status bank_transactions reconciliation_status
        idx_bank_txn_txnid bank_transactions transaction_id
        idx_bill_items_bill bill_line_items bill_id
        idx_bill_payments_bill bill_payments bill_id
        idx_bills_due_date bills due_date
        idx_bills_external_ref bills external_ref UNIQUE PARTIAL
        idx_bills_status bills status
        idx_bills_vendor bills vendor_id
        idx_budget_alerts_budget budget_alerts budget_id
        idx_budget_alerts_item budget_alerts budget_item_id
        idx_budget_items_account budget_items account_id
        idx_budget_items_budget budget_items budget_id
        idx_budget_items_period budget_items period_start,period_end
        idx_budgets_fiscal_year budgets fiscal_year
        idx_budgets_status budgets status
        idx_budgets_type budgets budget_type
        idx_classes_active classes is_active
        idx_classes_parent classes parent_id
        idx_currencies_active currencies is_active
        idx_currencies_code currencies code
        idx_customer_contacts_customer customer_contacts customer_id
        idx_customer_credit_lines_credit customer_credit_lines credit_id
        idx_customer_credit_tax_credit customer_credit_tax credit_id
        idx_customer_credits_external_ref customer_credits external_ref UNIQUE PARTIAL
        idx_customers_active customers is_active
        idx_customers_company customers company_name
        idx_customers_email customers email
        idx_deposit_fees_deposit deposit_fees deposit_id
        idx_deposit_items_deposit deposit_items deposit_id
        idx_dd_entries_file direct_deposit_entries file_id
        idx_email_log_entity email_log entity_type,entity_id
        idx_email_log_status email_log status
        idx_employee_local_taxes_employee employee_local_taxes employee_id
        idx_employer_tax_ids_local employer_tax_ids local_tax_id UNIQUE
        idx_employer_tax_ids_state employer_tax_ids state_code UNIQUE
        idx_employee_local_taxes_tax employee_local_taxes local_tax_id
        idx_employee_pay_lines_employee employee_pay_lines employee_id
        idx_employees_active employees is_active
        idx_estimate_items_estimate estimate_line_items estimate_id
        idx_estimates_customer estimates customer_id
        idx_estimates_status estimates status
        idx_exchange_rates_date exchange_rates effective_date
        idx_exchange_rates_from exchange_rates from_currency_code
        idx_exchange_rates_to exchange_rates to_currency_code
        idx_filings_type_year filings form_type,tax_year
        idx_garnishments_employee garnishments employee_id
        idx_invoice_items_invoice invoice_line_items invoice_id
        idx_payment_links_invoice invoice_payment_links invoice_id
        idx_payment_links_status invoice_payment_links status
        idx_invoices_customer invoices customer_id
        idx_invoices_due_date invoices due_date
        idx_invoices_external_ref invoices external_ref UNIQUE PARTIAL
        idx_invoices_next_reminder invoices next_reminder_date
        idx_invoices_status invoices status
        idx_journal_entries_customer journal_entries customer_id
        idx_journal_entries_date journal_entries entry_date
        idx_journal_entries_external_ref journal_entries external_ref UNIQUE PARTIAL
        idx_journal_entries_source journal_entries source_type,source_id
        idx_journal_entries_vendor journal_entries vendor_id
        idx_journal_lines_account journal_entry_lines account_id
        idx_journal_lines_entry journal_entry_lines journal_entry_id
        idx_local_tax_brackets_tax local_tax_brackets local_tax_id
        idx_locations_active locations is_active
        idx_mileage_entries_customer mileage_entries customer_id
        idx_mileage_entries_date mileage_entries entry_date
        idx_mileage_entries_project mileage_entries project_id
        idx_mileage_entries_status mileage_entries status
        idx_mileage_entries_vehicle mileage_entries vehicle_id
        idx_mileage_rates_date mileage_rates effective_date
        idx_mileage_rates_type mileage_rates rate_type
        idx_pay_runs_status pay_runs status
        idx_paycheck_copies_item paycheck_copies payroll_item_id
        idx_paycheck_reissues_item paycheck_reissues payroll_item_id
        idx_payments_external_ref payments external_ref UNIQUE PARTIAL
        idx_payments_invoice payments invoice_id
        idx_payroll_item_splits_item payroll_item_splits payroll_item_id
        idx_payroll_items_employee payroll_items employee_id
        idx_payroll_items_payrun payroll_items pay_run_id
        idx_payroll_local_taxes_item payroll_local_taxes payroll_item_id
        idx_payroll_local_taxes_tax payroll_local_taxes local_tax_id
        idx_wage_alloc_item payroll_wage_allocations payroll_item_id
        idx_wage_alloc_project payroll_wage_allocations project_id
        idx_prior_payroll_year prior_payroll tax_year
        idx_products_active products is_active
        idx_products_category products category_id
        idx_products_sku products sku
        idx_project_employees_employee project_employees employee_id
        idx_project_employees_project project_employees project_id
        idx_projects_customer projects customer_id
        idx_projects_status projects status
        idx_pto_ledger_employee pto_ledger employee_id,entry_date
        idx_po_items_po purchase_order_line_items purchase_order_id
        idx_po_items_product purchase_order_line_items product_id
        idx_po_line_items_po purchase_order_line_items purchase_order_id
        idx_po_line_items_product purchase_order_line_items product_id
        idx_po_receipt_items_line purchase_order_receipt_items line_item_id
        idx_po_receipt_items_receipt purchase_order_receipt_items receipt_id
        idx_po_receipts_bill purchase_order_receipts bill_id
        idx_po_receipts_po purchase_order_receipts purchase_order_id
        idx_purchase_orders_date purchase_orders order_date
        idx_purchase_orders_external_ref purchase_orders external_ref UNIQUE PARTIAL
        idx_purchase_orders_order_date purchase_orders order_date
        idx_purchase_orders_status purchase_orders status
        idx_purchase_orders_vendor purchase_orders vendor_id
        idx_receipts_bill receipts bill_id
        idx_receipts_status receipts status
        idx_received_payments_customer received_payments customer_id
        idx_recurring_invoices_active recurring_invoices is_active
        idx_recurring_invoices_customer recurring_invoices customer_id
        idx_recurring_invoices_next_run recurring_invoices next_run_date
        idx_so_lines_order sales_order_line_items sales_order_id
        idx_sales_orders_customer sales_orders customer_id
        idx_sales_orders_external_ref sales_orders external_ref UNIQUE PARTIAL
        idx_sales_orders_status sales_orders status
        idx_sales_receipt_lines_receipt sales_receipt_lines receipt_id
        idx_sales_receipt_tax_jurisdiction sales_receipt_tax jurisdiction_id
        idx_sales_receipt_tax_receipt sales_receipt_tax receipt_id
        idx_sales_receipts_customer sales_receipts customer_id
        idx_sales_receipts_date sales_receipts receipt_date
        idx_sales_tax_collected_date sales_tax_collected invoice_date
        idx_sales_tax_collected_invoice sales_tax_collected invoice_id
        idx_sales_tax_collected_jurisdiction sales_tax_collected jurisdiction_id
        idx_sales_tax_filings_jurisdiction sales_tax_filings jurisdiction_id
        idx_sales_tax_filings_period sales_tax_filings period_start,period_end
        idx_sales_tax_filings_status sales_tax_filings status
        idx_services_active services is_active
        idx_services_code services code
        idx_sfin_mapping_bank simplefin_account_mappings bank_account_id
        idx_sfin_mapping_sfin simplefin_account_mappings simplefin_account_id
        idx_state_suta_tables_state state_suta_tables state_code
        idx_state_suta_tables_year state_suta_tables tax_year
        idx_state_tax_brackets_status state_tax_brackets filing_status
        idx_state_tax_brackets_table state_tax_brackets state_tax_table_id
        idx_state_tax_tables_active state_tax_tables is_active
        idx_state_tax_tables_state state_tax_tables state_code
        idx_state_tax_tables_year state_tax_tables tax_year
        idx_stock_adjustments_product stock_adjustments product_id
        idx_tax_jurisdictions_active tax_jurisdictions is_active
        idx_tax_jurisdictions_next_filing tax_jurisdictions next_filing_date
        idx_tax_jurisdictions_state tax_jurisdictions state_code
        idx_tax_jurisdictions_type tax_jurisdictions jurisdiction_type
        idx_tax_payments_date tax_payments payment_date
        idx_tax_payments_period tax_payments period_start,period_end
        idx_tax_payments_type tax_payments tax_type
        idx_time_entries_date time_entries entry_date
        idx_time_entries_employee time_entries employee_id
        idx_time_entries_project time_entries project_id
        idx_vehicles_active vehicles is_active
        idx_vendor_credit_lines_credit vendor_credit_lines credit_id
        idx_vendor_credits_external_ref vendor_credits external_ref UNIQUE PARTIAL
        idx_vendor_payments_vendor vendor_payments vendor_id
        idx_vendors_1099 vendors is_1099_eligible
        idx_vendors_active vendors is_active
        idx_vendors_name vendors company_name
    )";
}

}  // namespace qv::test
