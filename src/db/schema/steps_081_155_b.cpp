/*
 * Holds SQLite schema steps 100 to 119 as raw string literals with a numbered table over them,
 * returned as a span that join_parts() places right after steps 81 to 99. The steps build on each
 * other and on the earlier part: 100 creates deposits and stores a system_role, a column that step
 * 82 added, 104 extends deposits with fees, and 119 alters the received_payments table that 117
 * creates. Tables made here come after the bulk change of step 94, so those that count edits, such
 * as deposits and recurring_bills, bring their own row_version column and trigger.
 */
#include "db/schema/steps_081_155_parts.hpp"

namespace qv::db {

namespace {

// Deposits, their items, sales receipts; payments held in Undeposited Funds and its account.
constexpr std::string_view kStep100 = R"sql(
CREATE TABLE IF NOT EXISTS deposits (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    deposit_number TEXT NOT NULL UNIQUE,
    bank_account_id INTEGER NOT NULL REFERENCES bank_accounts(id),
    deposit_date TEXT NOT NULL,
    memo TEXT,
    total REAL NOT NULL,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    row_version INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS deposit_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    deposit_id INTEGER NOT NULL REFERENCES deposits(id) ON DELETE CASCADE,
    source_type TEXT NOT NULL,
    source_id INTEGER NOT NULL,
    amount REAL NOT NULL,
    payer TEXT,
    reference TEXT
);
CREATE TABLE IF NOT EXISTS sales_receipts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    receipt_number TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    receipt_date TEXT NOT NULL,
    amount REAL NOT NULL,
    income_account_id INTEGER NOT NULL REFERENCES accounts(id),
    class_id INTEGER REFERENCES classes(id),
    payment_method TEXT,
    reference_number TEXT,
    memo TEXT,
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    deposit_id INTEGER REFERENCES deposits(id),
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    voided_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    row_version INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE payments ADD COLUMN to_undeposited_funds INTEGER NOT NULL DEFAULT 0;
ALTER TABLE payments ADD COLUMN deposit_id INTEGER REFERENCES deposits(id);
CREATE INDEX IF NOT EXISTS idx_deposit_items_deposit ON deposit_items(deposit_id);
CREATE INDEX IF NOT EXISTS idx_sales_receipts_customer ON sales_receipts(customer_id);
CREATE INDEX IF NOT EXISTS idx_sales_receipts_date ON sales_receipts(receipt_date);
CREATE TRIGGER trg_deposits_row_version AFTER UPDATE ON deposits FOR EACH ROW BEGIN UPDATE deposits SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
CREATE TRIGGER trg_sales_receipts_row_version AFTER UPDATE ON sales_receipts FOR EACH ROW BEGIN UPDATE sales_receipts SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, system_role)
SELECT COALESCE((SELECT num FROM (SELECT '1050' AS num, 1 AS pos
                                   UNION ALL SELECT '1055' AS num, 2 AS pos
                                   UNION ALL SELECT '1059' AS num, 3 AS pos)
                 WHERE num NOT IN (SELECT account_number FROM accounts) ORDER BY pos LIMIT 1),
                '1050-UF'),
       'Undeposited Funds', 1, 1, 'undeposited_funds'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'undeposited_funds');
)sql";

// The giving statement e-mail.
constexpr std::string_view kStep101 = R"sql(
INSERT OR IGNORE INTO email_templates (template_type, subject, body_html, body_text) VALUES (
    'giving_statement',
    'Your giving statement from {{company_name}}',
    '<p>Dear {{customer_name}},</p>
<p>Thank you for your support. Attached is a statement of the contributions we received from you between {{period_start}} and {{period_end}}, totaling {{total}}.</p>
<p>{{company_name}}</p>',
    'Dear {{customer_name}},

Thank you for your support. Attached is a statement of the contributions we received from you between {{period_start}} and {{period_end}}, totaling {{total}}.

{{company_name}}');
)sql";

// The product a bill line buys.
constexpr std::string_view kStep102 = R"sql(
ALTER TABLE bill_line_items ADD COLUMN product_id INTEGER REFERENCES products(id);
)sql";

// Refunds of customer credits.
constexpr std::string_view kStep103 = R"sql(
ALTER TABLE customer_credits ADD COLUMN refunded_amount REAL NOT NULL DEFAULT 0;
ALTER TABLE customer_credits ADD COLUMN refund_account_id INTEGER REFERENCES bank_accounts(id);
ALTER TABLE customer_credits ADD COLUMN refund_date TEXT;
ALTER TABLE customer_credits ADD COLUMN refund_method TEXT;
ALTER TABLE customer_credits ADD COLUMN refund_reference TEXT;
)sql";

// Fees taken out of deposits.
constexpr std::string_view kStep104 = R"sql(
CREATE TABLE IF NOT EXISTS deposit_fees (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    deposit_id INTEGER NOT NULL REFERENCES deposits(id) ON DELETE CASCADE,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    amount REAL NOT NULL,
    memo TEXT
);
ALTER TABLE deposits ADD COLUMN fee_total REAL NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS idx_deposit_fees_deposit ON deposit_fees(deposit_id);
)sql";

// Lines of vendor credits.
constexpr std::string_view kStep105 = R"sql(
CREATE TABLE IF NOT EXISTS vendor_credit_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_id INTEGER NOT NULL REFERENCES vendor_credits(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id),
    description TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_cost REAL NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    amount REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_vendor_credit_lines_credit ON vendor_credit_lines(credit_id);
)sql";

// Recurring bills.
constexpr std::string_view kStep106 = R"sql(
CREATE TABLE IF NOT EXISTS recurring_bills (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    vendor_id INTEGER NOT NULL REFERENCES vendors(id),
    frequency TEXT NOT NULL DEFAULT 'monthly',
    interval_count INTEGER NOT NULL DEFAULT 1,
    next_run_date TEXT NOT NULL,
    end_date TEXT,
    last_run_date TEXT,
    due_days INTEGER,
    reference_number TEXT,
    notes TEXT,
    tax_amount REAL NOT NULL DEFAULT 0,
    template_data TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    created_by TEXT,
    updated_by TEXT,
    row_version INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE bills ADD COLUMN recurring_bill_id INTEGER REFERENCES recurring_bills(id);
CREATE TRIGGER trg_recurring_bills_row_version AFTER UPDATE ON recurring_bills FOR EACH ROW BEGIN UPDATE recurring_bills SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
)sql";

// Identifiers of bills, entries and credits imported from outside systems.
constexpr std::string_view kStep107 = R"sql(
ALTER TABLE bills ADD COLUMN external_ref TEXT;
ALTER TABLE journal_entries ADD COLUMN external_ref TEXT;
ALTER TABLE customer_credits ADD COLUMN external_ref TEXT;
ALTER TABLE vendor_credits ADD COLUMN external_ref TEXT;
CREATE UNIQUE INDEX IF NOT EXISTS idx_bills_external_ref ON bills(external_ref) WHERE external_ref IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS idx_journal_entries_external_ref ON journal_entries(external_ref) WHERE external_ref IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS idx_customer_credits_external_ref ON customer_credits(external_ref) WHERE external_ref IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS idx_vendor_credits_external_ref ON vendor_credits(external_ref) WHERE external_ref IS NOT NULL;
)sql";

// Web Connector connections; imported payments.
constexpr std::string_view kStep108 = R"sql(
CREATE TABLE IF NOT EXISTS qbwc_connections (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    app_name TEXT NOT NULL,
    app_url TEXT NOT NULL,
    app_id TEXT,
    app_description TEXT,
    username TEXT NOT NULL,
    password TEXT,
    owner_id TEXT,
    file_id TEXT,
    run_every_minutes INTEGER,
    is_active INTEGER NOT NULL DEFAULT 1,
    last_run_at TEXT,
    last_status TEXT,
    last_message TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
ALTER TABLE payments ADD COLUMN external_ref TEXT;
CREATE UNIQUE INDEX IF NOT EXISTS idx_payments_external_ref ON payments(external_ref) WHERE external_ref IS NOT NULL;
)sql";

// Paper checks of paychecks.
constexpr std::string_view kStep109 = R"sql(
ALTER TABLE payroll_items ADD COLUMN check_number TEXT;
ALTER TABLE payroll_items ADD COLUMN check_bank_account_id INTEGER REFERENCES bank_accounts(id);
ALTER TABLE payroll_items ADD COLUMN check_line_id INTEGER;
ALTER TABLE payroll_items ADD COLUMN check_printed_at TEXT;
)sql";

// Where payroll tax and sales tax payments were paid from.
constexpr std::string_view kStep110 = R"sql(
ALTER TABLE tax_payments ADD COLUMN bank_account_id INTEGER REFERENCES bank_accounts(id);
ALTER TABLE tax_payments ADD COLUMN journal_entry_id INTEGER;
ALTER TABLE sales_tax_filings ADD COLUMN paid_amount REAL;
ALTER TABLE sales_tax_filings ADD COLUMN paid_bank_account_id INTEGER REFERENCES bank_accounts(id);
ALTER TABLE sales_tax_filings ADD COLUMN payment_journal_entry_id INTEGER;
)sql";

// Shareholder health on paychecks; the employee benefits and advances accounts.
constexpr std::string_view kStep111 = R"sql(
ALTER TABLE payroll_items ADD COLUMN shareholder_health REAL NOT NULL DEFAULT 0;
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, system_role)
SELECT COALESCE((SELECT num FROM (SELECT '6150' AS num, 1 AS pos
                                   UNION ALL SELECT '6160' AS num, 2 AS pos
                                   UNION ALL SELECT '6170' AS num, 3 AS pos)
                 WHERE num NOT IN (SELECT account_number FROM accounts) ORDER BY pos LIMIT 1),
                '6150-EB'),
       'Employee Benefits', 16, 1, 'employee_benefits'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'employee_benefits');
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, system_role)
SELECT COALESCE((SELECT num FROM (SELECT '1310' AS num, 1 AS pos
                                   UNION ALL SELECT '1320' AS num, 2 AS pos
                                   UNION ALL SELECT '1330' AS num, 3 AS pos)
                 WHERE num NOT IN (SELECT account_number FROM accounts) ORDER BY pos LIMIT 1),
                '1310-EA'),
       'Employee Advances', 5, 1, 'employee_advances'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'employee_advances');
)sql";

// The employer's own unemployment rates.
constexpr std::string_view kStep112 = R"sql(
CREATE TABLE IF NOT EXISTS employer_suta_rates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    state_code TEXT NOT NULL,
    tax_year INTEGER NOT NULL,
    rate REAL NOT NULL,
    wage_base REAL NOT NULL,
    updated_at TEXT DEFAULT (datetime('now')),
    UNIQUE (state_code, tax_year)
);
)sql";

// Flat supplemental federal withholding.
constexpr std::string_view kStep113 = R"sql(
ALTER TABLE payroll_items ADD COLUMN supplemental_flat INTEGER NOT NULL DEFAULT 0;
)sql";

// Regular and off-cycle pay runs.
constexpr std::string_view kStep114 = R"sql(
ALTER TABLE pay_runs ADD COLUMN run_type TEXT NOT NULL DEFAULT 'regular';
)sql";

// Pay run voiding and the class of a paycheck.
constexpr std::string_view kStep115 = R"sql(
ALTER TABLE payroll_items ADD COLUMN class_id INTEGER;
ALTER TABLE pay_runs ADD COLUMN posting_version INTEGER;
ALTER TABLE pay_runs ADD COLUMN voided_at TEXT;
ALTER TABLE pay_runs ADD COLUMN void_reason TEXT;
ALTER TABLE pay_runs ADD COLUMN voids_run_id INTEGER REFERENCES pay_runs(id);
ALTER TABLE pay_runs ADD COLUMN void_journal_entry_id INTEGER;
)sql";

// The state employer account number.
constexpr std::string_view kStep116 = R"sql(
ALTER TABLE company_settings ADD COLUMN state_employer_id TEXT;
)sql";

// Received payments that group payments to invoices.
constexpr std::string_view kStep117 = R"sql(
CREATE TABLE IF NOT EXISTS received_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    receipt_number TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    payment_date TEXT NOT NULL,
    amount REAL NOT NULL,
    payment_method TEXT,
    reference_number TEXT,
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    to_undeposited_funds INTEGER NOT NULL DEFAULT 0,
    deposit_id INTEGER REFERENCES deposits(id),
    credit_id INTEGER REFERENCES customer_credits(id),
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
ALTER TABLE payments ADD COLUMN received_payment_id INTEGER REFERENCES received_payments(id);
CREATE INDEX IF NOT EXISTS idx_received_payments_customer ON received_payments(customer_id);
)sql";

// Vendor payments that group bill payments.
constexpr std::string_view kStep118 = R"sql(
CREATE TABLE IF NOT EXISTS vendor_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payment_number TEXT NOT NULL UNIQUE,
    vendor_id INTEGER NOT NULL REFERENCES vendors(id),
    payment_date TEXT NOT NULL,
    amount REAL NOT NULL,
    discount_total REAL NOT NULL DEFAULT 0,
    payment_method TEXT,
    check_number TEXT,
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    memo TEXT,
    printed_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
ALTER TABLE bill_payments ADD COLUMN vendor_payment_id INTEGER REFERENCES vendor_payments(id);
CREATE INDEX IF NOT EXISTS idx_vendor_payments_vendor ON vendor_payments(vendor_id);
)sql";

// Returned checks.
constexpr std::string_view kStep119 = R"sql(
ALTER TABLE payments ADD COLUMN returns_payment_id INTEGER REFERENCES payments(id);
ALTER TABLE received_payments ADD COLUMN bounced_at TEXT;
ALTER TABLE received_payments ADD COLUMN bounce_journal_entry_id INTEGER REFERENCES journal_entries(id);
)sql";

// Twenty entries from 100 to 119, ascending and without gaps, since join_parts() places them by
// position: step 100 lands at index 19 and step 119 at index 38. Steps 100 and 111 insert accounts
// only when no account holds the role, and take the first free number by pos. With 1050 in use and
// 1055 free, Undeposited Funds gets 1055; with 1050, 1055 and 1059 all in use, the inner SELECT
// yields no row and COALESCE falls back to '1050-UF'. Steps 107 and 108 pair external_ref with a
// separate partial unique index because SQLite cannot add a UNIQUE column through ALTER TABLE;
// rows without a reference stay outside the index.
constexpr Step kStepsB[] = {
    {100, kStep100},
    {101, kStep101},
    {102, kStep102},
    {103, kStep103},
    {104, kStep104},
    {105, kStep105},
    {106, kStep106},
    {107, kStep107},
    {108, kStep108},
    {109, kStep109},
    {110, kStep110},
    {111, kStep111},
    {112, kStep112},
    {113, kStep113},
    {114, kStep114},
    {115, kStep115},
    {116, kStep116},
    {117, kStep117},
    {118, kStep118},
    {119, kStep119},
};

}  // namespace

// Returns a view of kStepsB, which has static storage, so the span never dangles and no Step is
// copied until join_parts() does so. This part must stay second in the list there: its SQL alters
// tables and fills columns that the steps before 100 set up, for example accounts.system_role.
std::span<const Step> steps_100_119() { return kStepsB; }

}  // namespace qv::db
