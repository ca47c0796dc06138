// Banking, payroll tax and payroll tables that steps 5 to 50 create.
#include "db/schema/steps_001_080_sql.hpp"

namespace qv::db::schema {

// Step 5: bank accounts tied to ledger accounts, and imported statement lines.
extern const std::string_view kBankTables = R"sql(
CREATE TABLE IF NOT EXISTS bank_accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    institution_name TEXT,
    account_type TEXT DEFAULT 'checking',
    account_number_last4 TEXT,
    ledger_account_id INTEGER NOT NULL REFERENCES accounts(id),
    current_balance REAL DEFAULT 0,
    last_synced_at TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bank_accounts_ledger ON bank_accounts(ledger_account_id);
CREATE TABLE IF NOT EXISTS bank_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bank_account_id INTEGER NOT NULL REFERENCES bank_accounts(id) ON DELETE CASCADE,
    transaction_id TEXT,
    transaction_date TEXT NOT NULL,
    post_date TEXT,
    description TEXT NOT NULL,
    original_description TEXT,
    amount REAL NOT NULL,
    transaction_type TEXT,
    category TEXT,
    check_number TEXT,
    memo TEXT,
    payee TEXT,
    reconciliation_status TEXT DEFAULT 'unreconciled',
    matched_journal_entry_id INTEGER REFERENCES journal_entries(id),
    reconciled_at TEXT,
    reconciled_by TEXT,
    import_batch_id TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bank_txn_account ON bank_transactions(bank_account_id);
CREATE INDEX IF NOT EXISTS idx_bank_txn_date ON bank_transactions(transaction_date);
CREATE INDEX IF NOT EXISTS idx_bank_txn_status ON bank_transactions(reconciliation_status);
CREATE INDEX IF NOT EXISTS idx_bank_txn_txnid ON bank_transactions(transaction_id);
CREATE INDEX IF NOT EXISTS idx_bank_txn_batch ON bank_transactions(import_batch_id);
)sql";

// Step 6: state withholding tables with their brackets, and state unemployment
// tables; one row per state and year.
extern const std::string_view kStateTaxTables = R"sql(
CREATE TABLE IF NOT EXISTS state_tax_tables (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    state_code TEXT NOT NULL,
    tax_year INTEGER NOT NULL,
    tax_type TEXT NOT NULL DEFAULT 'flat_rate',
    flat_rate REAL,
    standard_deduction_single REAL DEFAULT 0,
    standard_deduction_married REAL DEFAULT 0,
    standard_deduction_head_of_household REAL DEFAULT 0,
    allowance_value REAL DEFAULT 0,
    additional_exemption REAL DEFAULT 0,
    minimum_withholding_threshold REAL DEFAULT 0,
    supplemental_rate REAL,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    UNIQUE (state_code, tax_year)
);
CREATE INDEX IF NOT EXISTS idx_state_tax_tables_state ON state_tax_tables(state_code);
CREATE INDEX IF NOT EXISTS idx_state_tax_tables_year ON state_tax_tables(tax_year);
CREATE INDEX IF NOT EXISTS idx_state_tax_tables_active ON state_tax_tables(is_active);
CREATE TABLE IF NOT EXISTS state_tax_brackets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    state_tax_table_id INTEGER NOT NULL REFERENCES state_tax_tables(id) ON DELETE CASCADE,
    filing_status TEXT NOT NULL,
    threshold REAL NOT NULL,
    rate REAL NOT NULL,
    base_tax REAL DEFAULT 0,
    bracket_order INTEGER NOT NULL,
    UNIQUE (state_tax_table_id, filing_status, bracket_order)
);
CREATE INDEX IF NOT EXISTS idx_state_tax_brackets_table ON state_tax_brackets(state_tax_table_id);
CREATE INDEX IF NOT EXISTS idx_state_tax_brackets_status ON state_tax_brackets(filing_status);
CREATE TABLE IF NOT EXISTS state_suta_tables (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    state_code TEXT NOT NULL,
    tax_year INTEGER NOT NULL,
    wage_base REAL NOT NULL DEFAULT 7000,
    min_rate REAL NOT NULL DEFAULT 0.001,
    max_rate REAL NOT NULL DEFAULT 0.10,
    new_employer_rate REAL NOT NULL DEFAULT 0.027,
    schedule TEXT,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    UNIQUE (state_code, tax_year)
);
CREATE INDEX IF NOT EXISTS idx_state_suta_tables_state ON state_suta_tables(state_code);
CREATE INDEX IF NOT EXISTS idx_state_suta_tables_year ON state_suta_tables(tax_year);
)sql";

// Step 14: payments of payroll taxes and liabilities.
extern const std::string_view kTaxPaymentTable = R"sql(
CREATE TABLE IF NOT EXISTS tax_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    tax_type TEXT NOT NULL,
    payment_date TEXT NOT NULL,
    amount REAL NOT NULL,
    period_start TEXT NOT NULL,
    period_end TEXT NOT NULL,
    reference_number TEXT,
    notes TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_tax_payments_type ON tax_payments(tax_type);
CREATE INDEX IF NOT EXISTS idx_tax_payments_date ON tax_payments(payment_date);
CREATE INDEX IF NOT EXISTS idx_tax_payments_period ON tax_payments(period_start, period_end);
)sql";

// Step 15: local taxes with brackets, their assignment to employees and the
// amount per paycheck.
extern const std::string_view kLocalTaxTables = R"sql(
CREATE TABLE IF NOT EXISTS local_tax_definitions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    jurisdiction TEXT,
    tax_type TEXT NOT NULL DEFAULT 'flat',
    default_rate REAL NOT NULL DEFAULT 0,
    wage_base_limit REAL,
    is_employer_paid INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    display_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS local_tax_brackets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    local_tax_id INTEGER NOT NULL REFERENCES local_tax_definitions(id) ON DELETE CASCADE,
    min_income REAL NOT NULL DEFAULT 0,
    max_income REAL,
    rate REAL NOT NULL DEFAULT 0,
    flat_amount REAL NOT NULL DEFAULT 0,
    display_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_local_tax_brackets_tax ON local_tax_brackets(local_tax_id);
CREATE TABLE IF NOT EXISTS employee_local_taxes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    local_tax_id INTEGER NOT NULL REFERENCES local_tax_definitions(id) ON DELETE CASCADE,
    rate_override REAL,
    is_active INTEGER NOT NULL DEFAULT 1,
    effective_date TEXT,
    end_date TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    UNIQUE (employee_id, local_tax_id)
);
CREATE INDEX IF NOT EXISTS idx_employee_local_taxes_employee ON employee_local_taxes(employee_id);
CREATE INDEX IF NOT EXISTS idx_employee_local_taxes_tax ON employee_local_taxes(local_tax_id);
CREATE TABLE IF NOT EXISTS payroll_local_taxes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payroll_item_id INTEGER NOT NULL REFERENCES payroll_items(id) ON DELETE CASCADE,
    local_tax_id INTEGER NOT NULL REFERENCES local_tax_definitions(id) ON DELETE CASCADE,
    taxable_wages REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    is_employer_paid INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_payroll_local_taxes_item ON payroll_local_taxes(payroll_item_id);
CREATE INDEX IF NOT EXISTS idx_payroll_local_taxes_tax ON payroll_local_taxes(local_tax_id);
)sql";

// Step 23: the single bank-feed connection and its account mappings.
extern const std::string_view kBankFeedTables = R"sql(
CREATE TABLE IF NOT EXISTS simplefin_connection (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    access_url TEXT NOT NULL,
    is_active INTEGER DEFAULT 1,
    last_synced_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS simplefin_account_mappings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    simplefin_account_id TEXT NOT NULL UNIQUE,
    bank_account_id INTEGER NOT NULL REFERENCES bank_accounts(id) ON DELETE CASCADE,
    simplefin_account_name TEXT,
    simplefin_org_name TEXT,
    simplefin_currency TEXT DEFAULT 'USD',
    is_active INTEGER DEFAULT 1,
    last_synced_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_sfin_mapping_bank ON simplefin_account_mappings(bank_account_id);
CREATE INDEX IF NOT EXISTS idx_sfin_mapping_sfin ON simplefin_account_mappings(simplefin_account_id);
)sql";

// Step 28: hours of a paycheck allocated to projects.
extern const std::string_view kWageAllocationTable = R"sql(
CREATE TABLE IF NOT EXISTS payroll_wage_allocations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payroll_item_id INTEGER NOT NULL REFERENCES payroll_items(id) ON DELETE CASCADE,
    project_id INTEGER REFERENCES projects(id),
    description TEXT,
    hours REAL NOT NULL DEFAULT 0,
    rate REAL NOT NULL DEFAULT 0,
    amount REAL NOT NULL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_wage_alloc_item ON payroll_wage_allocations(payroll_item_id);
CREATE INDEX IF NOT EXISTS idx_wage_alloc_project ON payroll_wage_allocations(project_id);
)sql";

// Step 44: bank reconciliations and the journal lines they clear (each line at
// most once).
extern const std::string_view kReconciliationTables = R"sql(
CREATE TABLE IF NOT EXISTS bank_reconciliations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bank_account_id INTEGER NOT NULL REFERENCES bank_accounts(id) ON DELETE CASCADE,
    statement_date TEXT NOT NULL,
    statement_ending_balance REAL NOT NULL,
    beginning_balance REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'draft',
    notes TEXT,
    finalized_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bank_rec_account ON bank_reconciliations(bank_account_id);
CREATE TABLE IF NOT EXISTS bank_reconciliation_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    reconciliation_id INTEGER NOT NULL REFERENCES bank_reconciliations(id) ON DELETE CASCADE,
    journal_entry_line_id INTEGER NOT NULL REFERENCES journal_entry_lines(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_bank_rec_items_rec ON bank_reconciliation_items(reconciliation_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_bank_rec_items_line ON bank_reconciliation_items(journal_entry_line_id);
)sql";

// Step 46: generated tax filing files.
extern const std::string_view kFilingTable = R"sql(
CREATE TABLE IF NOT EXISTS filings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    form_type TEXT NOT NULL,
    tax_year INTEGER NOT NULL,
    channel TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'generated',
    file_name TEXT,
    file_sha256 TEXT,
    record_count INTEGER,
    total_wages REAL,
    corrects_filing_id INTEGER REFERENCES filings(id),
    generated_at TEXT DEFAULT (datetime('now')),
    marked_submitted_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_filings_type_year ON filings(form_type, tax_year);
)sql";

// Step 48: year-to-date payroll totals from before the program, per employee and
// year.
extern const std::string_view kPriorPayrollTable = R"sql(
CREATE TABLE IF NOT EXISTS prior_payroll (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    tax_year INTEGER NOT NULL,
    as_of TEXT NOT NULL,
    gross_wages REAL NOT NULL DEFAULT 0,
    box1_wages REAL NOT NULL DEFAULT 0,
    federal_tax REAL NOT NULL DEFAULT 0,
    state_tax REAL NOT NULL DEFAULT 0,
    state_wages REAL NOT NULL DEFAULT 0,
    ss_taxable_wages REAL NOT NULL DEFAULT 0,
    employee_ss_tax REAL NOT NULL DEFAULT 0,
    medicare_taxable_wages REAL NOT NULL DEFAULT 0,
    employee_medicare_tax REAL NOT NULL DEFAULT 0,
    ss_tips REAL NOT NULL DEFAULT 0,
    employer_ss_tax REAL NOT NULL DEFAULT 0,
    employer_medicare_tax REAL NOT NULL DEFAULT 0,
    employer_futa REAL NOT NULL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    UNIQUE (employee_id, tax_year)
);
CREATE INDEX IF NOT EXISTS idx_prior_payroll_year ON prior_payroll(tax_year);
)sql";

// Step 50: garnishment orders on employees' pay.
extern const std::string_view kGarnishmentTable = R"sql(
CREATE TABLE IF NOT EXISTS garnishments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    garnishment_type TEXT NOT NULL,
    description TEXT,
    method TEXT NOT NULL DEFAULT 'fixed',
    amount REAL NOT NULL DEFAULT 0,
    percent REAL NOT NULL DEFAULT 0,
    max_percent REAL NOT NULL DEFAULT 25,
    priority INTEGER NOT NULL DEFAULT 100,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_garnishments_employee ON garnishments(employee_id);
)sql";

}  // namespace qv::db::schema
