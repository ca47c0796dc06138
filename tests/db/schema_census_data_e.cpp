// Expected columns of the company schema, table by table, in their final
// order. Format: see schema_census_data.hpp.
#include "db/schema_census_data.hpp"

namespace qv::test {

namespace {

// Holds the expected tables for payroll tax, filings, projects, time, mileage, users, files and
// mail in the same row form: a name, then one column per line. Rows are not sorted by dependency:
// employer_tax_ids refers to local_tax_definitions, which comes later. A key over several columns
// is numbered by position, so form_941_adjustments has year as PK1 and quarter as PK2, while a
// UNIQUE line names its columns after the column list. Settings tables such as email_settings mark
// id with PK CK instead of PK AI. In accountant_entries_imported, journal_entry_id pairs SETNULL
// with no NN, since a NOT NULL column could not be set to null.
constexpr CensusTable kTablesE[] = {
    // Payroll tax and filing tables
    {"state_tax_tables", R"(
        id INTEGER PK AI
        state_code TEXT NN
        tax_year INTEGER NN
        tax_type TEXT NN = 'flat_rate'
        flat_rate REAL
        standard_deduction_single REAL = 0
        standard_deduction_married REAL = 0
        standard_deduction_head_of_household REAL = 0
        allowance_value REAL = 0
        additional_exemption REAL = 0
        minimum_withholding_threshold REAL = 0
        supplemental_rate REAL
        notes TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        standard_deduction_married_separately REAL = 0
        additional_allowance_value REAL NN = 0
        exempt_income_threshold REAL NN = 0
        UNIQUE state_code,tax_year
    )"},
    {"employer_tax_ids", R"(
        id INTEGER PK AI
        state_code TEXT
        local_tax_id INTEGER -> local_tax_definitions CASCADE
        employer_id TEXT NN
        updated_at TEXT = datetime('now')
    )"},
    {"state_tax_brackets", R"(
        id INTEGER PK AI
        state_tax_table_id INTEGER NN -> state_tax_tables CASCADE
        filing_status TEXT NN
        threshold REAL NN
        rate REAL NN
        base_tax REAL = 0
        bracket_order INTEGER NN
        UNIQUE state_tax_table_id,filing_status,bracket_order
    )"},
    {"state_suta_tables", R"(
        id INTEGER PK AI
        state_code TEXT NN
        tax_year INTEGER NN
        wage_base REAL NN = 7000
        min_rate REAL NN = 0.001
        max_rate REAL NN = 0.10
        new_employer_rate REAL NN = 0.027
        schedule TEXT
        notes TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        UNIQUE state_code,tax_year
    )"},
    {"employer_suta_rates", R"(
        id INTEGER PK AI
        state_code TEXT NN
        tax_year INTEGER NN
        rate REAL NN
        wage_base REAL NN
        updated_at TEXT = datetime('now')
        UNIQUE state_code,tax_year
    )"},
    {"local_tax_definitions", R"(
        id INTEGER PK AI
        name TEXT NN
        description TEXT
        jurisdiction TEXT
        tax_type TEXT NN = 'flat'
        default_rate REAL NN = 0
        wage_base_limit REAL
        is_employer_paid INTEGER NN = 0
        is_active INTEGER NN = 1
        display_order INTEGER NN = 0
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"local_tax_brackets", R"(
        id INTEGER PK AI
        local_tax_id INTEGER NN -> local_tax_definitions CASCADE
        min_income REAL NN = 0
        max_income REAL
        rate REAL NN = 0
        flat_amount REAL NN = 0
        display_order INTEGER NN = 0
    )"},
    {"employee_local_taxes", R"(
        id INTEGER PK AI
        employee_id INTEGER NN -> employees CASCADE
        local_tax_id INTEGER NN -> local_tax_definitions CASCADE
        rate_override REAL
        is_active INTEGER NN = 1
        effective_date TEXT
        end_date TEXT
        created_at TEXT = datetime('now')
        UNIQUE employee_id,local_tax_id
    )"},
    {"payroll_local_taxes", R"(
        id INTEGER PK AI
        payroll_item_id INTEGER NN -> payroll_items CASCADE
        local_tax_id INTEGER NN -> local_tax_definitions CASCADE
        taxable_wages REAL NN = 0
        tax_amount REAL NN = 0
        is_employer_paid INTEGER NN = 0
    )"},
    {"tax_payments", R"(
        id INTEGER PK AI
        tax_type TEXT NN
        payment_date TEXT NN
        amount REAL NN
        period_start TEXT NN
        period_end TEXT NN
        reference_number TEXT
        notes TEXT
        created_at TEXT = datetime('now')
        bank_account_id INTEGER -> bank_accounts
        journal_entry_id INTEGER
    )"},
    {"filings", R"(
        id INTEGER PK AI
        form_type TEXT NN
        tax_year INTEGER NN
        channel TEXT NN
        status TEXT NN = 'generated'
        file_name TEXT
        file_sha256 TEXT
        record_count INTEGER
        total_wages REAL
        corrects_filing_id INTEGER -> filings
        generated_at TEXT = datetime('now')
        marked_submitted_at TEXT
    )"},
    {"direct_deposit_settings", R"(
        id INTEGER PK CK
        bank_account_id INTEGER -> bank_accounts
        odfi_routing TEXT
        odfi_name TEXT
        company_name TEXT
        company_identification TEXT
        immediate_origin TEXT
        immediate_origin_name TEXT
        entry_description TEXT NN = 'PAYROLL'
        balanced INTEGER NN = 0
        offset_routing TEXT
        offset_account TEXT
        offset_account_last_four TEXT
        offset_account_type TEXT NN = 'checking'
        updated_at TEXT
    )"},
    {"direct_deposit_files", R"(
        id INTEGER PK AI
        pay_run_id INTEGER -> pay_runs
        kind TEXT NN
        file_name TEXT
        file_sha256 TEXT
        effective_date TEXT NN
        entry_count INTEGER NN
        total_amount REAL NN
        bank_account_id INTEGER -> bank_accounts
        net_pay_account_id INTEGER -> accounts
        created_at TEXT NN = datetime('now')
    )"},
    {"direct_deposit_entries", R"(
        id INTEGER PK AI
        file_id INTEGER NN -> direct_deposit_files
        employee_id INTEGER NN -> employees
        payroll_item_id INTEGER -> payroll_items
        amount REAL NN
        account_last_four TEXT
        account_type TEXT
        trace_number TEXT NN
    )"},
    {"form_941_adjustments", R"(
        year INTEGER PK1 NN
        quarter INTEGER PK2 NN
        sick_pay REAL NN = 0
        tips_gtl REAL NN = 0
        note TEXT
    )"},
    {"withholding_reclassifications", R"(
        id INTEGER PK AI
        payroll_item_id INTEGER NN -> payroll_items CASCADE
        pay_run_id INTEGER NN
        employee_id INTEGER NN
        state TEXT
        federal_amount REAL NN = 0
        state_amount REAL NN = 0
        source TEXT NN = 'upgrade'
        created_at TEXT = datetime('now')
    )"},
    {"form_1099_settings", R"(
        id INTEGER PK CK
        counts TEXT NN = 'all'
        updated_at TEXT
    )"},
    {"form_1099_accounts", R"(
        account_id INTEGER PK -> accounts CASCADE
        box TEXT NN = 'nec_1'
    )"},
    // Project, time and mileage tables
    {"projects", R"(
        id INTEGER PK AI
        customer_id INTEGER -> customers
        name TEXT NN
        description TEXT
        status TEXT = 'active'
        budget_hours REAL
        budget_amount REAL
        hourly_rate REAL
        start_date TEXT
        end_date TEXT
        is_billable INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        service_id INTEGER -> services
    )"},
    {"project_employees", R"(
        id INTEGER PK AI
        project_id INTEGER NN -> projects CASCADE
        employee_id INTEGER NN -> employees CASCADE
        hourly_rate REAL
        is_active INTEGER = 1
        assigned_at TEXT = datetime('now')
        UNIQUE project_id,employee_id
    )"},
    {"time_entries", R"(
        id INTEGER PK AI
        project_id INTEGER -> projects
        customer_id INTEGER -> customers
        employee_id INTEGER -> employees
        entry_date TEXT NN
        start_time TEXT
        end_time TEXT
        duration_minutes INTEGER NN
        description TEXT
        is_billable INTEGER = 1
        is_billed INTEGER = 0
        hourly_rate REAL
        invoice_id INTEGER -> invoices
        invoice_line_item_id INTEGER -> invoice_line_items
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        class_id INTEGER -> classes
        location_id INTEGER -> locations
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"active_timers", R"(
        id INTEGER PK AI
        project_id INTEGER -> projects
        employee_id INTEGER -> employees
        description TEXT
        status TEXT = 'running'
        started_at TEXT NN
        paused_at TEXT
        total_paused_seconds INTEGER = 0
        is_billable INTEGER = 1
        created_at TEXT = datetime('now')
    )"},
    {"vehicles", R"(
        id INTEGER PK AI
        name TEXT NN
        description TEXT
        year INTEGER
        make TEXT
        model TEXT
        license_plate TEXT
        odometer_start REAL = 0
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"mileage_rates", R"(
        id INTEGER PK AI
        effective_date TEXT NN
        rate_per_mile REAL NN
        rate_type TEXT = 'standard'
        notes TEXT
        created_at TEXT = datetime('now')
    )"},
    {"mileage_entries", R"(
        id INTEGER PK AI
        entry_date TEXT NN
        starting_location TEXT NN
        ending_location TEXT NN
        distance REAL NN
        purpose TEXT
        vehicle_id INTEGER -> vehicles
        is_billable INTEGER = 0
        customer_id INTEGER -> customers
        project_id INTEGER -> projects
        expense_account_id INTEGER -> accounts
        rate_per_mile REAL NN
        total_amount REAL NN
        status TEXT = 'pending'
        notes TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        reimbursement_entry_id INTEGER -> journal_entries
        reimbursed_on TEXT
    )"},
    // Sharing, file, mail and connection tables
    {"users", R"(
        id INTEGER PK AI
        login TEXT NN UQ
        display_name TEXT NN
        password_hash TEXT NN
        is_admin INTEGER NN = 0
        is_active INTEGER NN = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"user_grants", R"(
        user_id INTEGER PK1 NN -> users CASCADE
        area TEXT PK2 NN
        can_read INTEGER NN = 0
        can_write INTEGER NN = 0
    )"},
    {"paired_devices", R"(
        id INTEGER PK AI
        device_name TEXT NN
        token_hash TEXT NN UQ
        revoked INTEGER NN = 0
        created_at TEXT = datetime('now')
        last_seen_at TEXT
    )"},
    {"access_log", R"(
        id INTEGER PK AI
        at TEXT NN = datetime('now')
        event TEXT NN
        login TEXT
        display_name TEXT
        device_name TEXT
        address TEXT
        detail TEXT
    )"},
    {"attachments", R"(
        id INTEGER PK AI
        entity_type TEXT NN
        entity_id INTEGER NN
        file_name TEXT NN
        original_name TEXT NN
        file_path TEXT NN
        file_size INTEGER NN
        mime_type TEXT
        description TEXT
        is_encrypted INTEGER = 0
        uploaded_by TEXT
        created_at TEXT = datetime('now')
    )"},
    {"receipts", R"(
        id INTEGER PK AI
        file_name TEXT NN
        original_name TEXT NN
        file_path TEXT NN
        file_size INTEGER NN
        mime_type TEXT
        status TEXT NN = 'pending'
        vendor_name TEXT
        amount REAL
        receipt_date TEXT
        category TEXT
        notes TEXT
        bill_id INTEGER -> bills
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"import_profiles", R"(
        id INTEGER PK AI
        name TEXT NN UQ
        spec TEXT NN
        last_used_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"qbwc_connections", R"(
        id INTEGER PK AI
        app_name TEXT NN
        app_url TEXT NN
        app_id TEXT
        app_description TEXT
        username TEXT NN
        password TEXT
        owner_id TEXT
        file_id TEXT
        run_every_minutes INTEGER
        is_active INTEGER NN = 1
        last_run_at TEXT
        last_status TEXT
        last_message TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"payment_settings", R"(
        id INTEGER PK CK
        stripe_enabled INTEGER = 0
        stripe_publishable_key TEXT
        stripe_secret_key TEXT
        stripe_webhook_secret TEXT
        payment_instructions TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        stripe_payout_account_id INTEGER -> bank_accounts
    )"},
    {"email_settings", R"(
        id INTEGER PK CK
        smtp_host TEXT
        smtp_port INTEGER = 587
        smtp_username TEXT
        smtp_password TEXT
        smtp_encryption TEXT = 'tls'
        from_email TEXT
        from_name TEXT
        reply_to_email TEXT
        is_configured INTEGER = 0
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"email_templates", R"(
        id INTEGER PK AI
        template_type TEXT NN UQ
        subject TEXT NN
        body_html TEXT NN
        body_text TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"email_log", R"(
        id INTEGER PK AI
        entity_type TEXT NN
        entity_id INTEGER NN
        recipient_email TEXT NN
        recipient_name TEXT
        subject TEXT NN
        template_type TEXT
        status TEXT = 'sent'
        error_message TEXT
        sent_at TEXT = datetime('now')
    )"},
    {"accountant_copy", R"(
        id INTEGER PK CK
        company_name TEXT NN
        exported_at TEXT NN
        app_version TEXT NN
        copy_id TEXT
    )"},
    {"accountant_copies_sent", R"(
        copy_id TEXT PK
        exported_at TEXT NN
    )"},
    {"accountant_entries_imported", R"(
        copy_id TEXT PK1 NN
        entry_number TEXT PK2 NN
        journal_entry_id INTEGER -> journal_entries SETNULL
        imported_at TEXT NN
    )"},
};

}  // namespace

// Gives other source files a read-only view of the array above, which they cannot name because it
// sits in an unnamed namespace. The conversion to a span picks up the array bound, 40 rows at
// present, so a table added to or removed from the initializer changes what callers see without an
// edit here. The view owns nothing and needs no release: the rows are constant data with static
// storage, and repeated calls return spans over the same elements in the same order.
std::span<const CensusTable> census_tables_e() { return kTablesE; }

}  // namespace qv::test
