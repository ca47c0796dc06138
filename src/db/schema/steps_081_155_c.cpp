/*
 * Holds the SQL text of steps 120 to 138 and hands it out as a numbered table through one
 * function. The scripts create tables, add columns and repair rows already stored; nothing here
 * executes them. Inserts of system accounts first check system_role, so a database that has the
 * role gets no second account. A new account takes the first free number of three: with 6750 in
 * use and 6760 free, Bad Debts gets 6760, and with the three taken it gets 6750-BD. Tax-table
 * updates test the old values in their WHERE clause, so rows holding other figures stay as they
 * are.
 */
#include "db/schema/steps_081_155_parts.hpp"

namespace qv::db {

namespace {

// Bad-debt write-offs and their account.
constexpr std::string_view kStep120 = R"sql(
ALTER TABLE customer_credits ADD COLUMN is_write_off INTEGER NOT NULL DEFAULT 0;
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, system_role)
SELECT COALESCE((SELECT num FROM (SELECT '6750' AS num, 1 AS pos
                                   UNION ALL SELECT '6760' AS num, 2 AS pos
                                   UNION ALL SELECT '6770' AS num, 3 AS pos)
                 WHERE num NOT IN (SELECT account_number FROM accounts) ORDER BY pos LIMIT 1),
                '6750-BD'),
       'Bad Debts', 15, 1, 'bad_debts'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'bad_debts');
)sql";

// The entry a reversal reverses, found for existing reversals.
constexpr std::string_view kStep121 = R"sql(
ALTER TABLE journal_entries ADD COLUMN reverses_entry_id INTEGER REFERENCES journal_entries(id);
-- First pass: reversals numbered "REV-..." name the reversed entry in source_id.
UPDATE journal_entries SET reverses_entry_id = source_id
WHERE source_type = 'reversal' AND UPPER(SUBSTR(entry_number, 1, 4)) = 'REV-'
  AND source_id IN (SELECT id FROM journal_entries);
-- Second pass: the latest earlier entry with the same source that the reversal
-- mirrors line for line (same account, debit and credit swapped, within 0.005).
UPDATE journal_entries SET reverses_entry_id = (
    SELECT c.id FROM journal_entries c
    WHERE c.id < journal_entries.id
      AND c.source_id IS journal_entries.source_id
      AND c.source_type IS NOT 'reversal'
      AND (SELECT COUNT(*) FROM journal_entry_lines WHERE journal_entry_id = c.id) =
          (SELECT COUNT(*) FROM journal_entry_lines WHERE journal_entry_id = journal_entries.id)
      AND NOT EXISTS (
          SELECT 1 FROM journal_entry_lines rl
          WHERE rl.journal_entry_id = journal_entries.id
            AND NOT EXISTS (
                SELECT 1 FROM journal_entry_lines cl
                WHERE cl.journal_entry_id = c.id AND cl.account_id = rl.account_id
                  AND ABS(COALESCE(cl.debit_amount, 0) - COALESCE(rl.credit_amount, 0)) <= 0.005
                  AND ABS(COALESCE(cl.credit_amount, 0) - COALESCE(rl.debit_amount, 0)) <= 0.005))
    ORDER BY c.id DESC LIMIT 1)
WHERE source_type = 'reversal' AND reverses_entry_id IS NULL;
)sql";

// Voided bill and vendor payments.
constexpr std::string_view kStep122 = R"sql(
ALTER TABLE bill_payments ADD COLUMN voids_payment_id INTEGER REFERENCES bill_payments(id);
ALTER TABLE vendor_payments ADD COLUMN voided_at TEXT;
)sql";

// Bank rules.
constexpr std::string_view kStep123 = R"sql(
CREATE TABLE IF NOT EXISTS bank_rules (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    priority INTEGER NOT NULL DEFAULT 100,
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    direction TEXT NOT NULL DEFAULT 'any',
    match_type TEXT NOT NULL DEFAULT 'contains',
    match_text TEXT NOT NULL,
    amount_min REAL,
    amount_max REAL,
    category_account_id INTEGER NOT NULL REFERENCES accounts(id),
    vendor_id INTEGER REFERENCES vendors(id),
    customer_id INTEGER REFERENCES customers(id),
    payee TEXT,
    class_id INTEGER REFERENCES classes(id),
    memo TEXT,
    auto_post INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    times_applied INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT
);
ALTER TABLE bank_transactions ADD COLUMN bank_rule_id INTEGER REFERENCES bank_rules(id);
)sql";

// The opening balance equity account.
constexpr std::string_view kStep124 = R"sql(
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, system_role)
SELECT COALESCE((SELECT num FROM (SELECT '3900' AS num, 1 AS pos
                                   UNION ALL SELECT '3910' AS num, 2 AS pos
                                   UNION ALL SELECT '3920' AS num, 3 AS pos)
                 WHERE num NOT IN (SELECT account_number FROM accounts) ORDER BY pos LIMIT 1),
                '3900-OB'),
       'Opening Balance Equity', 10, 1, 'opening_balance_equity'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'opening_balance_equity');
)sql";

// Recurring journal entries.
constexpr std::string_view kStep125 = R"sql(
CREATE TABLE IF NOT EXISTS recurring_journal_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    frequency TEXT NOT NULL DEFAULT 'monthly',
    interval_count INTEGER NOT NULL DEFAULT 1,
    next_run_date TEXT NOT NULL,
    end_date TEXT,
    last_run_date TEXT,
    memo TEXT,
    is_adjusting INTEGER NOT NULL DEFAULT 0,
    template_data TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
ALTER TABLE journal_entries ADD COLUMN recurring_entry_id INTEGER REFERENCES recurring_journal_entries(id);
)sql";

// Fixed assets, their depreciation and the disposal gain or loss account.
constexpr std::string_view kStep126 = R"sql(
CREATE TABLE IF NOT EXISTS fixed_assets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    asset_account_id INTEGER NOT NULL REFERENCES accounts(id),
    accumulated_account_id INTEGER NOT NULL REFERENCES accounts(id),
    expense_account_id INTEGER NOT NULL REFERENCES accounts(id),
    acquired_date TEXT NOT NULL,
    in_service_date TEXT NOT NULL,
    cost REAL NOT NULL,
    salvage_value REAL NOT NULL DEFAULT 0,
    useful_life_months INTEGER NOT NULL,
    method TEXT NOT NULL DEFAULT 'straight_line',
    prior_depreciation REAL NOT NULL DEFAULT 0,
    depreciation_start TEXT,
    status TEXT NOT NULL DEFAULT 'active',
    disposed_date TEXT,
    disposal_proceeds REAL,
    disposal_journal_entry_id INTEGER REFERENCES journal_entries(id),
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT
);
CREATE TABLE IF NOT EXISTS fixed_asset_depreciation (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    asset_id INTEGER NOT NULL REFERENCES fixed_assets(id),
    period_end TEXT NOT NULL,
    amount REAL NOT NULL,
    journal_entry_id INTEGER NOT NULL REFERENCES journal_entries(id),
    UNIQUE (asset_id, period_end)
);
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, system_role)
SELECT COALESCE((SELECT num FROM (SELECT '4950' AS num, 1 AS pos
                                   UNION ALL SELECT '4960' AS num, 2 AS pos
                                   UNION ALL SELECT '4970' AS num, 3 AS pos)
                 WHERE num NOT IN (SELECT account_number FROM accounts) ORDER BY pos LIMIT 1),
                '4950-GL'),
       'Gain (Loss) on Sale of Assets', 13, 1, 'asset_disposal_gain_loss'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'asset_disposal_gain_loss');
)sql";

// Tax-form lines of accounts.
constexpr std::string_view kStep127 = R"sql(
CREATE TABLE IF NOT EXISTS account_tax_lines (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    form TEXT NOT NULL,
    line TEXT NOT NULL,
    PRIMARY KEY (account_id, form)
);
)sql";

// The paid-time-off ledger.
constexpr std::string_view kStep128 = R"sql(
CREATE TABLE IF NOT EXISTS pto_ledger (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER NOT NULL REFERENCES employees(id),
    pay_run_id INTEGER REFERENCES pay_runs(id),
    entry_date TEXT NOT NULL,
    leave_type TEXT NOT NULL,
    kind TEXT NOT NULL,
    hours REAL NOT NULL,
    balance_after REAL NOT NULL,
    note TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_pto_ledger_employee ON pto_ledger(employee_id, entry_date);
)sql";

// Direct-deposit settings, files and entries.
constexpr std::string_view kStep129 = R"sql(
CREATE TABLE IF NOT EXISTS direct_deposit_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    odfi_routing TEXT,
    odfi_name TEXT,
    company_name TEXT,
    company_identification TEXT,
    immediate_origin TEXT,
    immediate_origin_name TEXT,
    entry_description TEXT NOT NULL DEFAULT 'PAYROLL',
    balanced INTEGER NOT NULL DEFAULT 0,
    offset_routing TEXT,
    offset_account TEXT,
    offset_account_last_four TEXT,
    offset_account_type TEXT NOT NULL DEFAULT 'checking',
    updated_at TEXT
);
CREATE TABLE IF NOT EXISTS direct_deposit_files (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pay_run_id INTEGER REFERENCES pay_runs(id),
    kind TEXT NOT NULL,
    file_name TEXT,
    file_sha256 TEXT,
    effective_date TEXT NOT NULL,
    entry_count INTEGER NOT NULL,
    total_amount REAL NOT NULL,
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    net_pay_account_id INTEGER REFERENCES accounts(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS direct_deposit_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    file_id INTEGER NOT NULL REFERENCES direct_deposit_files(id),
    employee_id INTEGER NOT NULL REFERENCES employees(id),
    payroll_item_id INTEGER REFERENCES payroll_items(id),
    amount REAL NOT NULL,
    account_last_four TEXT,
    account_type TEXT,
    trace_number TEXT NOT NULL
);
ALTER TABLE payroll_items ADD COLUMN direct_deposit_file_id INTEGER REFERENCES direct_deposit_files(id);
CREATE INDEX IF NOT EXISTS idx_dd_entries_file ON direct_deposit_entries(file_id);
)sql";

// Workers' compensation classes and new-hire reports.
constexpr std::string_view kStep130 = R"sql(
CREATE TABLE IF NOT EXISTS workers_comp_classes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL,
    description TEXT,
    state TEXT,
    rate_per_100 REAL NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS employee_workers_comp (
    employee_id INTEGER PRIMARY KEY REFERENCES employees(id),
    class_id INTEGER NOT NULL REFERENCES workers_comp_classes(id)
);
CREATE TABLE IF NOT EXISTS new_hire_reports (
    employee_id INTEGER PRIMARY KEY REFERENCES employees(id),
    reported_on TEXT NOT NULL,
    note TEXT
);
)sql";

// Hand-entered Form 941 adjustments.
constexpr std::string_view kStep131 = R"sql(
CREATE TABLE IF NOT EXISTS form_941_adjustments (
    year INTEGER NOT NULL,
    quarter INTEGER NOT NULL,
    sick_pay REAL NOT NULL DEFAULT 0,
    tips_gtl REAL NOT NULL DEFAULT 0,
    note TEXT,
    PRIMARY KEY (year, quarter)
);
)sql";

// Reissued paychecks.
constexpr std::string_view kStep132 = R"sql(
CREATE TABLE IF NOT EXISTS paycheck_reissues (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payroll_item_id INTEGER NOT NULL REFERENCES payroll_items(id),
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    old_check_number TEXT NOT NULL,
    new_check_number TEXT NOT NULL,
    reissued_on TEXT NOT NULL,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    reason TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_paycheck_reissues_item ON paycheck_reissues(payroll_item_id);
)sql";

// More state withholding fields; corrected 2026 IL, IN, VA and CA tables.
constexpr std::string_view kStep133 = R"sql(
ALTER TABLE state_tax_tables ADD COLUMN additional_allowance_value REAL NOT NULL DEFAULT 0;
ALTER TABLE employees ADD COLUMN state_additional_allowances INTEGER NOT NULL DEFAULT 0;
ALTER TABLE employees ADD COLUMN state_exemption_amount REAL NOT NULL DEFAULT 0;
ALTER TABLE employees ADD COLUMN state_withholding_rate REAL;
ALTER TABLE employees ADD COLUMN state_withholding_exempt INTEGER NOT NULL DEFAULT 0;
UPDATE state_tax_tables SET allowance_value = 2925, additional_allowance_value = 1000
WHERE state_code = 'IL' AND tax_year = 2026 AND allowance_value = 0 AND additional_exemption = 0;
UPDATE state_tax_tables SET allowance_value = 1000, additional_allowance_value = 1500
WHERE state_code = 'IN' AND tax_year = 2026 AND allowance_value = 0 AND additional_exemption = 0;
UPDATE state_tax_tables SET additional_allowance_value = 800
WHERE state_code = 'VA' AND tax_year = 2026 AND allowance_value = 930;
UPDATE state_tax_tables SET additional_allowance_value = 1000
WHERE state_code = 'CA' AND tax_year = 2026 AND additional_exemption = 168.30;
)sql";

// Corrected 2026 GA and CO tables.
constexpr std::string_view kStep134 = R"sql(
UPDATE state_tax_tables SET standard_deduction_single = 15000, standard_deduction_married = 30000,
    standard_deduction_head_of_household = 15000, standard_deduction_married_separately = 15000,
    allowance_value = 5000
WHERE state_code = 'GA' AND tax_year = 2026 AND standard_deduction_single = 12000 AND standard_deduction_married = 24000 AND allowance_value = 3700;
UPDATE state_tax_tables SET standard_deduction_single = 5500, standard_deduction_married = 11000,
    standard_deduction_head_of_household = 5500, standard_deduction_married_separately = 5500
WHERE state_code = 'CO' AND tax_year = 2026 AND standard_deduction_single = 0 AND standard_deduction_married = 0;
)sql";

// The employee's state rate table; the 2026 New Jersey brackets replaced.
constexpr std::string_view kStep135 = R"sql(
ALTER TABLE employees ADD COLUMN state_rate_table TEXT;
-- Old brackets: "single" bracket 1 at 1.4% and bracket 2 at 1.75%.
DELETE FROM state_tax_brackets
WHERE state_tax_table_id IN (
    SELECT t.id FROM state_tax_tables t
    WHERE t.state_code = 'NJ' AND t.tax_year = 2026
      AND EXISTS (SELECT 1 FROM state_tax_brackets b WHERE b.state_tax_table_id = t.id
                  AND b.filing_status = 'single' AND b.bracket_order = 1 AND b.rate = 0.014)
      AND EXISTS (SELECT 1 FROM state_tax_brackets b WHERE b.state_tax_table_id = t.id
                  AND b.filing_status = 'single' AND b.bracket_order = 2 AND b.rate = 0.0175));
INSERT INTO state_tax_brackets (state_tax_table_id, filing_status, threshold, rate, base_tax, bracket_order)
SELECT t.id, v.column1, v.column2, v.column3, v.column4, v.column5
FROM state_tax_tables t, (VALUES
        ('single', 0, 0.015, 0, 1), ('single', 20000, 0.02, 300, 2), ('single', 35000, 0.039, 600, 3),
        ('single', 40000, 0.061, 795, 4), ('single', 75000, 0.07, 2930, 5), ('single', 500000, 0.099, 32680, 6),
        ('single', 1000000, 0.118, 82180, 7), ('married_filing_jointly', 0, 0.015, 0, 1), ('married_filing_jointly', 20000, 0.02, 300, 2),
        ('married_filing_jointly', 50000, 0.027, 900, 3), ('married_filing_jointly', 70000, 0.039, 1440, 4), ('married_filing_jointly', 80000, 0.061, 1830, 5),
        ('married_filing_jointly', 150000, 0.07, 6100, 6), ('married_filing_jointly', 500000, 0.099, 30600, 7), ('married_filing_jointly', 1000000, 0.118, 80100, 8),
        ('table_c', 0, 0.015, 0, 1), ('table_c', 20000, 0.023, 300, 2), ('table_c', 40000, 0.028, 760, 3),
        ('table_c', 50000, 0.035, 1040, 4), ('table_c', 60000, 0.056, 1390, 5), ('table_c', 150000, 0.066, 6430, 6),
        ('table_c', 500000, 0.099, 29530, 7), ('table_c', 1000000, 0.118, 79030, 8), ('table_d', 0, 0.015, 0, 1),
        ('table_d', 20000, 0.027, 300, 2), ('table_d', 40000, 0.034, 840, 3), ('table_d', 50000, 0.043, 1180, 4),
        ('table_d', 60000, 0.056, 1610, 5), ('table_d', 150000, 0.065, 6650, 6), ('table_d', 500000, 0.099, 29400, 7),
        ('table_d', 1000000, 0.118, 78900, 8), ('table_e', 0, 0.015, 0, 1), ('table_e', 20000, 0.02, 300, 2),
        ('table_e', 35000, 0.058, 600, 3), ('table_e', 100000, 0.065, 4370, 4), ('table_e', 500000, 0.099, 30370, 5),
        ('table_e', 1000000, 0.118, 79870, 6)) v
WHERE t.state_code = 'NJ' AND t.tax_year = 2026
  AND NOT EXISTS (SELECT 1 FROM state_tax_brackets b WHERE b.state_tax_table_id = t.id);
UPDATE state_tax_tables
SET notes = 'NJ-WT rate tables A-E, 1.5-11.8%; $1,000 per exemption', supplemental_rate = 0.118
WHERE state_code = 'NJ' AND tax_year = 2026 AND notes = '1.4-10.75% graduated rates';
)sql";

// Check-printing offsets.
constexpr std::string_view kStep136 = R"sql(
CREATE TABLE IF NOT EXISTS check_print_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    offset_right REAL NOT NULL DEFAULT 0,
    offset_down REAL NOT NULL DEFAULT 0,
    updated_at TEXT
);
)sql";

// Repeated late fees.
constexpr std::string_view kStep137 = R"sql(
ALTER TABLE company_settings ADD COLUMN late_fee_repeat_days INTEGER NOT NULL DEFAULT 0;
)sql";

// Mileage reimbursement.
constexpr std::string_view kStep138 = R"sql(
ALTER TABLE mileage_entries ADD COLUMN reimbursement_entry_id INTEGER REFERENCES journal_entries(id);
ALTER TABLE mileage_entries ADD COLUMN reimbursed_on TEXT;
)sql";

// Pairs a step number with its script, in ascending order; a new row needs both the number and the
// matching constant. Statement order inside a script matters too. Step 121 matches by mirrored
// lines just where the first pass left reverses_entry_id null. Step 135 deletes New Jersey
// brackets recognised by their old rates before inserting, and the insert skips a table that still
// has brackets, so edited ones survive. There base_tax is the tax accumulated up to the threshold:
// for single at 35000 it is 300 + 15000 * 0.02 = 600, and at 40000 it is 600 + 5000 * 0.039 = 795.
constexpr Step kStepsC[] = {
    {120, kStep120},
    {121, kStep121},
    {122, kStep122},
    {123, kStep123},
    {124, kStep124},
    {125, kStep125},
    {126, kStep126},
    {127, kStep127},
    {128, kStep128},
    {129, kStep129},
    {130, kStep130},
    {131, kStep131},
    {132, kStep132},
    {133, kStep133},
    {134, kStep134},
    {135, kStep135},
    {136, kStep136},
    {137, kStep137},
    {138, kStep138},
};

}  // namespace

// Returns a view of the constant array, not a copy. The array and the SQL literals have static
// storage, so the span and the text it leads to stay valid for the whole run and the caller frees
// nothing. Index 0 is step 120, so callers should go by the stored number, not the position.
// Scripts with ALTER TABLE ADD COLUMN can't be repeated on the same database: SQLite has no IF NOT
// EXISTS for columns and reports a duplicate column, unlike the CREATE TABLE IF NOT EXISTS
// statements, which do nothing the second time.
std::span<const Step> steps_120_138() { return kStepsC; }

}  // namespace qv::db
