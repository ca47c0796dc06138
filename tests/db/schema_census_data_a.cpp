// Expected columns of the company schema, table by table, in their final
// order. Format: see schema_census_data.hpp.
#include "db/schema_census_data.hpp"

namespace qv::test {

namespace {

// Holds the expected column lists for the first group of tables, from the single-row settings
// tables through the ledger to budgets and sales tax. Each entry pairs a table name with a raw
// string that has one column per line, and census_tables_a() hands the whole array out as a span.
// The array has internal linkage, so that function is the only way to reach it from another source
// file. Some references lead to tables listed in the other groups, such as journal_entries to
// vendors and customers, so a check that follows references needs more than this one span.
constexpr CensusTable kTablesA[] = {
    // Company settings tables
    {"company_settings", R"(
        id INTEGER PK CK
        company_name TEXT NN = 'My Company'
        address_line1 TEXT
        address_line2 TEXT
        city TEXT
        state TEXT
        postal_code TEXT
        country TEXT = 'US'
        phone TEXT
        email TEXT
        website TEXT
        tax_id TEXT
        logo_path TEXT
        currency_code TEXT = 'USD'
        fiscal_year_start_month INTEGER = 1
        invoice_prefix TEXT = 'INV-'
        estimate_prefix TEXT = 'EST-'
        next_invoice_number INTEGER = 1000
        next_estimate_number INTEGER = 1000
        default_payment_terms INTEGER = 30
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        late_fee_enabled INTEGER = 0
        late_fee_type TEXT = 'percent'
        late_fee_value REAL = 0
        late_fee_grace_days INTEGER = 0
        reminder_enabled INTEGER = 0
        reminder_days_before_due INTEGER = 3
        reminder_days_after_due TEXT = '1,7,14'
        reminder_auto_send INTEGER = 0
        entity_type TEXT NN = 'sole_proprietorship'
        auto_send_recurring_invoices INTEGER = 0
        default_reporting_basis TEXT = 'accrual'
        federal_depositor_status TEXT
        period_closed_through TEXT
        state_employer_id TEXT
        late_fee_repeat_days INTEGER NN = 0
    )"},
    {"app_settings", R"(
        id INTEGER PK CK
        theme_mode TEXT = 'system'
        accent_color TEXT = '#3b82f6'
        sidebar_collapsed INTEGER = 0
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"encryption_settings", R"(
        id INTEGER PK CK
        encryption_enabled INTEGER = 0
        key_salt TEXT
        key_hash TEXT
        algorithm TEXT = 'aes-256-gcm'
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"auth_settings", R"(
        id INTEGER PK CK
        password_hash TEXT
        is_enabled INTEGER NN = 0
        hint TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"check_print_settings", R"(
        id INTEGER PK CK
        offset_right REAL NN = 0
        offset_down REAL NN = 0
        updated_at TEXT
        print_labels INTEGER NN = 0
    )"},
    {"backup_schedule", R"(
        id INTEGER PK CK
        enabled INTEGER NN = 0
        folder TEXT
        frequency TEXT NN = 'daily'
        keep_count INTEGER NN = 14
        last_backup_at TEXT
        last_backup_path TEXT
        last_error TEXT
        updated_at TEXT
    )"},
    {"document_labels", R"(
        document_type TEXT PK
        labels TEXT NN
        updated_at TEXT NN = datetime('now')
    )"},
    {"app_notices", R"(
        key TEXT PK
        acknowledged_at TEXT NN
    )"},
    {"saved_reports", R"(
        id INTEGER PK AI
        name TEXT NN
        description TEXT
        definition TEXT NN
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        on_dashboard INTEGER = 0
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    // Ledger tables
    {"account_types", R"(
        id INTEGER PK
        name TEXT NN
        category TEXT NN
        normal_balance TEXT NN
    )"},
    {"accounts", R"(
        id INTEGER PK AI
        account_number TEXT NN UQ
        name TEXT NN
        account_type_id INTEGER NN -> account_types
        parent_account_id INTEGER -> accounts
        description TEXT
        is_system_account INTEGER = 0
        is_active INTEGER = 1
        current_balance REAL = 0
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        system_role TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"account_tax_lines", R"(
        account_id INTEGER PK1 NN -> accounts CASCADE
        form TEXT PK2 NN
        line TEXT NN
    )"},
    {"journal_entries", R"(
        id INTEGER PK AI
        entry_number TEXT NN UQ
        entry_date TEXT NN
        description TEXT
        source_type TEXT
        source_id INTEGER
        is_posted INTEGER = 0
        is_adjusting INTEGER = 0
        is_closing INTEGER = 0
        posted_at TEXT
        posted_by TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        vendor_id INTEGER -> vendors
        customer_id INTEGER -> customers
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        external_ref TEXT
        reverses_entry_id INTEGER -> journal_entries
        recurring_entry_id INTEGER -> recurring_journal_entries
    )"},
    {"journal_entry_lines", R"(
        id INTEGER PK AI
        journal_entry_id INTEGER NN -> journal_entries CASCADE
        account_id INTEGER NN -> accounts
        description TEXT
        debit_amount REAL = 0
        credit_amount REAL = 0
        line_order INTEGER = 0
        created_at TEXT = datetime('now')
        class_id INTEGER -> classes
        location_id INTEGER -> locations
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"recurring_journal_entries", R"(
        id INTEGER PK AI
        name TEXT NN
        frequency TEXT NN = 'monthly'
        interval_count INTEGER NN = 1
        next_run_date TEXT NN
        end_date TEXT
        last_run_date TEXT
        memo TEXT
        is_adjusting INTEGER NN = 0
        template_data TEXT NN
        is_active INTEGER NN = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"fixed_assets", R"(
        id INTEGER PK AI
        name TEXT NN
        description TEXT
        asset_account_id INTEGER NN -> accounts
        accumulated_account_id INTEGER NN -> accounts
        expense_account_id INTEGER NN -> accounts
        acquired_date TEXT NN
        in_service_date TEXT NN
        cost REAL NN
        salvage_value REAL NN = 0
        useful_life_months INTEGER NN
        method TEXT NN = 'straight_line'
        prior_depreciation REAL NN = 0
        depreciation_start TEXT
        status TEXT NN = 'active'
        disposed_date TEXT
        disposal_proceeds REAL
        disposal_journal_entry_id INTEGER -> journal_entries
        notes TEXT
        created_at TEXT NN = datetime('now')
        updated_at TEXT
    )"},
    {"fixed_asset_depreciation", R"(
        id INTEGER PK AI
        asset_id INTEGER NN -> fixed_assets
        period_end TEXT NN
        amount REAL NN
        journal_entry_id INTEGER NN -> journal_entries
        UNIQUE asset_id,period_end
    )"},
    {"audit_log", R"(
        id INTEGER PK AI
        table_name TEXT NN
        record_id INTEGER NN
        action TEXT NN
        old_values TEXT
        new_values TEXT
        user_id TEXT
        timestamp TEXT = datetime('now')
    )"},
    // Tracking, currency, budget and sales tax tables
    {"classes", R"(
        id INTEGER PK AI
        name TEXT NN
        description TEXT
        parent_id INTEGER -> classes
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"locations", R"(
        id INTEGER PK AI
        name TEXT NN
        description TEXT
        address TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"currencies", R"(
        id INTEGER PK AI
        code TEXT NN UQ
        name TEXT NN
        symbol TEXT NN
        decimal_places INTEGER = 2
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
    )"},
    {"exchange_rates", R"(
        id INTEGER PK AI
        from_currency_code TEXT NN
        to_currency_code TEXT NN
        rate REAL NN
        effective_date TEXT NN
        source TEXT = 'manual'
        created_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        UNIQUE from_currency_code,to_currency_code,effective_date
    )"},
    {"budgets", R"(
        id INTEGER PK AI
        name TEXT NN
        fiscal_year INTEGER NN
        start_date TEXT NN
        end_date TEXT NN
        budget_type TEXT NN = 'annual'
        status TEXT NN = 'draft'
        total_budgeted REAL = 0
        total_spent REAL = 0
        notes TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"budget_items", R"(
        id INTEGER PK AI
        budget_id INTEGER NN -> budgets CASCADE
        account_id INTEGER NN -> accounts
        class_id INTEGER -> classes
        location_id INTEGER -> locations
        period_start TEXT NN
        period_end TEXT NN
        budgeted_amount REAL NN = 0
        actual_amount REAL = 0
        variance REAL = 0
        notes TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"budget_alerts", R"(
        id INTEGER PK AI
        budget_id INTEGER NN -> budgets CASCADE
        budget_item_id INTEGER -> budget_items CASCADE
        alert_type TEXT NN = 'threshold'
        threshold_percent REAL NN = 80
        is_enabled INTEGER = 1
        last_triggered_at TEXT
        created_at TEXT = datetime('now')
    )"},
    {"tax_rates", R"(
        id INTEGER PK AI
        name TEXT NN
        rate REAL NN
        description TEXT
        is_default INTEGER = 0
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        jurisdiction_id INTEGER -> tax_jurisdictions
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"tax_jurisdictions", R"(
        id INTEGER PK AI
        name TEXT NN
        jurisdiction_type TEXT = 'state'
        state_code TEXT
        tax_rate REAL NN = 0
        is_active INTEGER = 1
        filing_frequency TEXT = 'monthly'
        next_filing_date TEXT
        created_at TEXT = datetime('now')
        rate_updated_at TEXT
        freight_taxable INTEGER NN = 0
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"sales_tax_collected", R"(
        id INTEGER PK AI
        invoice_id INTEGER NN -> invoices
        jurisdiction_id INTEGER NN -> tax_jurisdictions
        taxable_amount REAL NN = 0
        tax_amount REAL NN = 0
        invoice_date TEXT NN
        collected_at TEXT = datetime('now')
    )"},
    {"sales_tax_filings", R"(
        id INTEGER PK AI
        jurisdiction_id INTEGER NN -> tax_jurisdictions
        period_start TEXT NN
        period_end TEXT NN
        gross_sales REAL = 0
        taxable_sales REAL = 0
        exempt_sales REAL = 0
        tax_collected REAL = 0
        tax_due REAL = 0
        adjustments REAL = 0
        status TEXT = 'draft'
        filed_at TEXT
        paid_at TEXT
        confirmation_number TEXT
        notes TEXT
        created_at TEXT = datetime('now')
        paid_amount REAL
        paid_bank_account_id INTEGER -> bank_accounts
        payment_journal_entry_id INTEGER
    )"},
};

}  // namespace

// The array converts to a span whose length comes from the initializer, so a new entry is included
// without a count to update. Nothing is copied: the span points at the constant array, and the
// views inside it point at string literals, so both stay valid for the whole run and callers may
// keep them. Entries come out in the order written above, and the const element type keeps callers
// from changing them.
std::span<const CensusTable> census_tables_a() { return kTablesA; }

}  // namespace qv::test
