// The first step's settings, ledger, tracking, currency and budget tables.
#include "db/schema/steps_001_080_sql.hpp"

namespace qv::db::schema {

// The single row of company settings (row 1 only).
extern const std::string_view kCompanySettingsTable = R"sql(
CREATE TABLE IF NOT EXISTS company_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    company_name TEXT NOT NULL DEFAULT 'My Company',
    address_line1 TEXT,
    address_line2 TEXT,
    city TEXT,
    state TEXT,
    postal_code TEXT,
    country TEXT DEFAULT 'US',
    phone TEXT,
    email TEXT,
    website TEXT,
    tax_id TEXT,
    logo_path TEXT,
    currency_code TEXT DEFAULT 'USD',
    fiscal_year_start_month INTEGER DEFAULT 1,
    invoice_prefix TEXT DEFAULT 'INV-',
    estimate_prefix TEXT DEFAULT 'EST-',
    next_invoice_number INTEGER DEFAULT 1000,
    next_estimate_number INTEGER DEFAULT 1000,
    default_payment_terms INTEGER DEFAULT 30,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
)sql";

// Account types with fixed ids, the chart of accounts, journal entries with their lines, and the audit log.
extern const std::string_view kLedgerTables = R"sql(
CREATE TABLE IF NOT EXISTS account_types (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    category TEXT NOT NULL,
    normal_balance TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_number TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    account_type_id INTEGER NOT NULL REFERENCES account_types(id),
    parent_account_id INTEGER REFERENCES accounts(id),
    description TEXT,
    is_system_account INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    current_balance REAL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_accounts_number ON accounts(account_number);
CREATE INDEX IF NOT EXISTS idx_accounts_type ON accounts(account_type_id);
CREATE TABLE IF NOT EXISTS journal_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entry_number TEXT NOT NULL UNIQUE,
    entry_date TEXT NOT NULL,
    description TEXT,
    source_type TEXT,
    source_id INTEGER,
    is_posted INTEGER DEFAULT 0,
    is_adjusting INTEGER DEFAULT 0,
    is_closing INTEGER DEFAULT 0,
    posted_at TEXT,
    posted_by TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_journal_entries_date ON journal_entries(entry_date);
CREATE INDEX IF NOT EXISTS idx_journal_entries_source ON journal_entries(source_type, source_id);
CREATE TABLE IF NOT EXISTS journal_entry_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    journal_entry_id INTEGER NOT NULL REFERENCES journal_entries(id) ON DELETE CASCADE,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    description TEXT,
    debit_amount REAL DEFAULT 0,
    credit_amount REAL DEFAULT 0,
    line_order INTEGER DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_journal_lines_entry ON journal_entry_lines(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_journal_lines_account ON journal_entry_lines(account_id);
CREATE TABLE IF NOT EXISTS audit_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_name TEXT NOT NULL,
    record_id INTEGER NOT NULL,
    action TEXT NOT NULL,
    old_values TEXT,
    new_values TEXT,
    user_id TEXT,
    timestamp TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_audit_log_table ON audit_log(table_name, record_id);
CREATE INDEX IF NOT EXISTS idx_audit_log_timestamp ON audit_log(timestamp);
)sql";

// Classes and locations that tag lines for reporting.
// Also declared again by step 17.
extern const std::string_view kClassLocationTables = R"sql(
CREATE TABLE IF NOT EXISTS classes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    parent_id INTEGER REFERENCES classes(id),
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_classes_parent ON classes(parent_id);
CREATE INDEX IF NOT EXISTS idx_classes_active ON classes(is_active);
CREATE TABLE IF NOT EXISTS locations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    address TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_locations_active ON locations(is_active);
)sql";

// Currencies and exchange rates (one rate per pair and date). Also declared again
// by step 18.
extern const std::string_view kCurrencyTables = R"sql(
CREATE TABLE IF NOT EXISTS currencies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    symbol TEXT NOT NULL,
    decimal_places INTEGER DEFAULT 2,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_currencies_code ON currencies(code);
CREATE INDEX IF NOT EXISTS idx_currencies_active ON currencies(is_active);
CREATE TABLE IF NOT EXISTS exchange_rates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    from_currency_code TEXT NOT NULL,
    to_currency_code TEXT NOT NULL,
    rate REAL NOT NULL,
    effective_date TEXT NOT NULL,
    source TEXT DEFAULT 'manual',
    created_at TEXT DEFAULT (datetime('now')),
    UNIQUE (from_currency_code, to_currency_code, effective_date)
);
CREATE INDEX IF NOT EXISTS idx_exchange_rates_from ON exchange_rates(from_currency_code);
CREATE INDEX IF NOT EXISTS idx_exchange_rates_to ON exchange_rates(to_currency_code);
CREATE INDEX IF NOT EXISTS idx_exchange_rates_date ON exchange_rates(effective_date);
)sql";

// Budgets with their items and alerts; items and alerts go with their budget.
extern const std::string_view kBudgetTables = R"sql(
CREATE TABLE IF NOT EXISTS budgets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    fiscal_year INTEGER NOT NULL,
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    budget_type TEXT NOT NULL DEFAULT 'annual',
    status TEXT NOT NULL DEFAULT 'draft',
    total_budgeted REAL DEFAULT 0,
    total_spent REAL DEFAULT 0,
    notes TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_budgets_fiscal_year ON budgets(fiscal_year);
CREATE INDEX IF NOT EXISTS idx_budgets_status ON budgets(status);
CREATE INDEX IF NOT EXISTS idx_budgets_type ON budgets(budget_type);
CREATE TABLE IF NOT EXISTS budget_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    budget_id INTEGER NOT NULL REFERENCES budgets(id) ON DELETE CASCADE,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    class_id INTEGER REFERENCES classes(id),
    location_id INTEGER REFERENCES locations(id),
    period_start TEXT NOT NULL,
    period_end TEXT NOT NULL,
    budgeted_amount REAL NOT NULL DEFAULT 0,
    actual_amount REAL DEFAULT 0,
    variance REAL DEFAULT 0,
    notes TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_budget_items_budget ON budget_items(budget_id);
CREATE INDEX IF NOT EXISTS idx_budget_items_account ON budget_items(account_id);
CREATE INDEX IF NOT EXISTS idx_budget_items_period ON budget_items(period_start, period_end);
CREATE TABLE IF NOT EXISTS budget_alerts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    budget_id INTEGER NOT NULL REFERENCES budgets(id) ON DELETE CASCADE,
    budget_item_id INTEGER REFERENCES budget_items(id) ON DELETE CASCADE,
    alert_type TEXT NOT NULL DEFAULT 'threshold',
    threshold_percent REAL NOT NULL DEFAULT 80,
    is_enabled INTEGER DEFAULT 1,
    last_triggered_at TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_budget_alerts_budget ON budget_alerts(budget_id);
CREATE INDEX IF NOT EXISTS idx_budget_alerts_item ON budget_alerts(budget_item_id);
)sql";

}  // namespace qv::db::schema
