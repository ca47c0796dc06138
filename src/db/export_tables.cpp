/*
 * Decides which tables may be exported by testing names against one fixed list, and reads the
 * names of the tables present from the schema. The listing for exports takes the schema's names
 * and keeps those the list allows, so a table added to the database stays out of exports until its
 * name is added here. The check of a single name uses the same test, so the two can't disagree.
 */
#include "db/export_tables.hpp"

#include <algorithm>

#include "db/connection.hpp"

namespace qv::db {

// The array's size is fixed in the header: a name too many fails to compile, but one too few
// compiles and leaves an empty entry, which would make the empty name allowed. Change the count
// together with the list.
const std::array<std::string_view, kAllowedExportTableCount> kAllowedExportTables = {
    "account_tax_lines", "account_types", "accountant_copies_sent", "accountant_entries_imported", "accounts",
    "active_timers", "attachments", "audit_log", "bank_accounts", "bank_reconciliation_items",
    "bank_reconciliations", "bank_register_details", "bank_rules", "bank_transactions", "bill_line_items",
    "bill_payments", "bills", "budget_alerts", "budget_items", "budgets", "check_print_settings", "classes",
    "company_settings", "currencies", "customer_contacts", "customer_credit_applications", "customer_credit_lines",
    "customer_credit_tax", "customer_credits", "customers", "deposit_fees", "deposit_items", "deposits",
    "direct_deposit_entries", "direct_deposit_files", "document_labels", "email_log", "email_templates",
    "employee_local_taxes", "employee_pay_lines", "employee_workers_comp", "employees", "employer_suta_rates",
    "estimate_line_items", "estimates", "exchange_rates", "filings", "fixed_asset_depreciation", "fixed_assets",
    "form_1099_accounts", "form_1099_settings", "form_941_adjustments", "garnishments", "import_profiles",
    "invoice_line_items", "invoice_payment_links", "invoices", "journal_entries", "journal_entry_lines",
    "local_tax_brackets", "local_tax_definitions", "locations", "mileage_entries", "mileage_rates",
    "new_hire_reports", "pay_run_hidden_columns", "pay_runs", "paycheck_reissues", "payments", "payroll_items",
    "payroll_item_splits", "payroll_local_taxes", "payroll_wage_allocations", "prior_payroll", "product_categories",
    "products", "project_employees", "projects", "pto_ledger", "purchase_order_line_items",
    "purchase_order_receipt_items", "purchase_order_receipts", "purchase_orders", "receipts", "received_payments",
    "recurring_bills", "recurring_invoices", "recurring_journal_entries", "sales_order_line_items", "sales_orders",
    "sales_receipt_lines", "sales_receipt_tax", "sales_receipts", "sales_tax_collected", "sales_tax_filings",
    "saved_reports", "services", "simplefin_account_mappings", "state_suta_tables", "state_tax_brackets",
    "state_tax_tables", "stock_adjustments", "tax_jurisdictions", "tax_payments", "tax_rates", "time_entries",
    "vehicles", "vendor_credit_applications", "vendor_credit_lines", "vendor_credits", "vendor_payments", "vendors",
    "withholding_reclassifications", "workers_comp_classes"
};

// Searches from end to end because the list isn't in strict byte order: "payroll_items" stands
// before "payroll_item_splits", though '_' sorts below 's', so a binary search could miss names.
bool is_export_allowed(std::string_view table) {
    return std::find(kAllowedExportTables.begin(), kAllowedExportTables.end(), table) != kAllowedExportTables.end();
}

std::expected<std::vector<std::string>, std::string> list_user_tables(Connection& conn) {
    auto st = conn.prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    if (!st) return std::unexpected(st.error().message);
    std::vector<std::string> out;
    for (;;) {
        auto row = st->step();
        // A failure partway discards the names gathered so far, so a caller never takes a partial
        // list for a whole one.
        if (!row) return std::unexpected(row.error().message);
        if (!*row) break;
        if (st->column_type(0) != ColumnType::Text) continue;
        out.push_back(st->get_text(0));
    }
    return out;
}

std::expected<void, std::string> check_export_allowed(std::string_view table) {
    if (is_export_allowed(table)) return {};
    return std::unexpected("Table '" + std::string(table) + "' is not in the allowed export list");
}

std::expected<std::vector<std::string>, std::string> list_exportable_tables(Connection& conn) {
    auto all = list_user_tables(conn);
    if (!all) return all;
    // Erasing in place keeps the query's name order: accounts, users, vendors becomes accounts,
    // vendors.
    std::erase_if(*all, [](const std::string& name) { return !is_export_allowed(name); });
    return all;
}

}  // namespace qv::db
