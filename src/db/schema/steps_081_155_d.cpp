/*
 * Holds the SQL text of steps 139 to 155 and hands it out as a numbered table through one
 * function. SQL needed by two steps sits in macros, which the compiler joins with the neighbouring
 * raw strings into one literal; they are undefined again once the scripts are built. Step 140
 * drops the sales tax view of step 139 and builds it anew from the same macro plus customer
 * credits with negated amounts, so summing the view gives net tax: 80 collected and 15 credited
 * come to 65. Step 146 also carries a function, because its new table is filled for existing
 * entries by code.
 */
#include "db/schema/steps_081_155_parts.hpp"

namespace qv::db {

namespace {

// Declared by two steps each: the first form of the sales tax activity view
// (invoices and sales receipts; the credit step adds credits), and the
// reclassification table that steps 143 and 144 both declare.
#define QV_SALES_TAX_OF_INVOICES_AND_RECEIPTS \
    "\n" \
    "SELECT invoice_id, NULL AS sales_receipt_id, jurisdiction_id, taxable_amount, tax_amount, invoice_date AS sale_date\n" \
    "    FROM sales_tax_collected\n" \
    "UNION ALL\n" \
    "SELECT NULL, receipt_id, jurisdiction_id, taxable_amount, tax_amount, receipt_date\n" \
    "    FROM sales_receipt_tax"
// Has to be a macro of plain string literals, since adjacent literals are joined at compile time
// and a string_view constant could not be. The text ends with its own semicolon, so a script can
// go on directly after it, whereas the view macro above ends without one to let step 140 append
// another UNION ALL. IF NOT EXISTS makes the second declaration harmless where step 143 has
// already created the table; an edit here changes both steps, but not a table that already exists.
// The 'upgrade' value of source is what the updates in step 143 select on.
#define QV_WITHHOLDING_RECLASSIFICATIONS_TABLE \
    "\n" \
    "CREATE TABLE IF NOT EXISTS withholding_reclassifications (\n" \
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n" \
    "    payroll_item_id INTEGER NOT NULL REFERENCES payroll_items(id) ON DELETE CASCADE,\n" \
    "    pay_run_id INTEGER NOT NULL,\n" \
    "    employee_id INTEGER NOT NULL,\n" \
    "    state TEXT,\n" \
    "    federal_amount REAL NOT NULL DEFAULT 0,\n" \
    "    state_amount REAL NOT NULL DEFAULT 0,\n" \
    "    source TEXT NOT NULL DEFAULT 'upgrade',\n" \
    "    created_at TEXT DEFAULT (datetime('now'))\n" \
    ");"

// Sales receipt lines and tax; the sales tax activity view.
constexpr std::string_view kStep139 = R"sql(
CREATE TABLE IF NOT EXISTS sales_receipt_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    receipt_id INTEGER NOT NULL REFERENCES sales_receipts(id) ON DELETE CASCADE,
    line_order INTEGER NOT NULL DEFAULT 0,
    product_id INTEGER REFERENCES products(id),
    service_id INTEGER REFERENCES services(id),
    description TEXT NOT NULL DEFAULT '',
    quantity REAL NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    amount REAL NOT NULL DEFAULT 0,
    income_account_id INTEGER REFERENCES accounts(id),
    class_id INTEGER REFERENCES classes(id),
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    tax_amount REAL NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sales_receipt_tax (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    receipt_id INTEGER NOT NULL REFERENCES sales_receipts(id) ON DELETE CASCADE,
    jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
    taxable_amount REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    receipt_date TEXT NOT NULL
);
ALTER TABLE sales_receipts ADD COLUMN tax_amount REAL NOT NULL DEFAULT 0;
CREATE VIEW IF NOT EXISTS sales_tax_activity AS)sql" QV_SALES_TAX_OF_INVOICES_AND_RECEIPTS R"sql(;
CREATE INDEX IF NOT EXISTS idx_sales_receipt_lines_receipt ON sales_receipt_lines(receipt_id);
CREATE INDEX IF NOT EXISTS idx_sales_receipt_tax_receipt ON sales_receipt_tax(receipt_id);
CREATE INDEX IF NOT EXISTS idx_sales_receipt_tax_jurisdiction ON sales_receipt_tax(jurisdiction_id);
)sql";

// Customer credit lines and tax; the view with credits netted out; the credit memo e-mail.
constexpr std::string_view kStep140 = R"sql(
CREATE TABLE IF NOT EXISTS customer_credit_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_id INTEGER NOT NULL REFERENCES customer_credits(id) ON DELETE CASCADE,
    line_order INTEGER NOT NULL DEFAULT 0,
    product_id INTEGER REFERENCES products(id),
    service_id INTEGER REFERENCES services(id),
    description TEXT NOT NULL DEFAULT '',
    quantity REAL NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    amount REAL NOT NULL DEFAULT 0,
    income_account_id INTEGER REFERENCES accounts(id),
    class_id INTEGER REFERENCES classes(id),
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    tax_amount REAL NOT NULL DEFAULT 0,
    restock INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS customer_credit_tax (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_id INTEGER NOT NULL REFERENCES customer_credits(id) ON DELETE CASCADE,
    jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
    taxable_amount REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    credit_date TEXT NOT NULL
);
ALTER TABLE customer_credits ADD COLUMN tax_amount REAL NOT NULL DEFAULT 0;
ALTER TABLE customer_credits ADD COLUMN voided_at TEXT;
DROP VIEW IF EXISTS sales_tax_activity;
CREATE VIEW sales_tax_activity AS)sql" QV_SALES_TAX_OF_INVOICES_AND_RECEIPTS R"sql(
UNION ALL
SELECT NULL, NULL, jurisdiction_id, -taxable_amount, -tax_amount, credit_date
    FROM customer_credit_tax;
CREATE INDEX IF NOT EXISTS idx_customer_credit_lines_credit ON customer_credit_lines(credit_id);
CREATE INDEX IF NOT EXISTS idx_customer_credit_tax_credit ON customer_credit_tax(credit_id);
INSERT OR IGNORE INTO email_templates (template_type, subject, body_html, body_text) VALUES (
    'credit_memo',
    'Credit Memo {{credit_number}} from {{company_name}}',
    '<h2>Credit Memo {{credit_number}}</h2>
<p>Dear {{customer_name}},</p>
<p>Please find attached credit memo {{credit_number}} for {{total_amount}}, dated {{credit_date}}.</p>
<p>{{#if remaining}}{{remaining}} of it is still available against your next invoice.{{/if}}</p>
<p>Thank you,</p>
<p>{{company_name}}</p>',
    'Credit Memo {{credit_number}}

Dear {{customer_name}},

Please find attached credit memo {{credit_number}} for {{total_amount}}, dated {{credit_date}}.

{{#if remaining}}{{remaining}} of it is still available against your next invoice.

{{/if}}Thank you,

{{company_name}}');
)sql";

// Vendor prepayments.
constexpr std::string_view kStep141 = R"sql(
ALTER TABLE vendor_credits ADD COLUMN is_prepayment INTEGER NOT NULL DEFAULT 0;
ALTER TABLE vendor_credits ADD COLUMN paid_from_bank_account_id INTEGER REFERENCES bank_accounts(id);
ALTER TABLE vendor_credits ADD COLUMN payment_method TEXT;
ALTER TABLE vendor_credits ADD COLUMN reference_number TEXT;
ALTER TABLE vendor_credits ADD COLUMN voided_at TEXT;
)sql";

// Corrected 2026 GA and CT tables.
constexpr std::string_view kStep142 = R"sql(
UPDATE state_tax_tables SET additional_allowance_value = 5000
WHERE state_code = 'GA' AND tax_year = 2026 AND (additional_allowance_value = 0 OR additional_allowance_value IS NULL);
UPDATE state_tax_tables SET notes = 'CT-W4 codes A-F through the TPG-211 employer tables (exemption, 2-6.99% rates, add-back, recapture, personal tax credit)'
WHERE state_code = 'CT' AND tax_year = 2026 AND notes = '3-6.99% graduated rates';
)sql";

// Extra withholding that older paychecks kept among other deductions moves into income tax.
constexpr std::string_view kStep143 = QV_WITHHOLDING_RECLASSIFICATIONS_TABLE R"sql(

ALTER TABLE employees ADD COLUMN state_reduced_withholding REAL NOT NULL DEFAULT 0;
-- The recorded state: the paycheck's work state, else the employee's work
-- state (each when not blank), else the employee's home state.
-- Rule 1: no additional federal withholding, so the whole amount was state tax.
INSERT INTO withholding_reclassifications
    (payroll_item_id, pay_run_id, employee_id, state, federal_amount, state_amount, source)
SELECT pi.id, pi.pay_run_id, pi.employee_id,
       COALESCE(NULLIF(TRIM(pi.work_state), ''), NULLIF(TRIM(e.work_state), ''), e.state),
       0, ROUND(pi.other_deductions, 2), 'upgrade'
FROM payroll_items pi JOIN employees e ON e.id = pi.employee_id
WHERE pi.other_deductions > 0.005 AND COALESCE(e.additional_withholding, 0) <= 0.005;
-- Rule 2: the amount is exactly the federal extra plus the state extra.
INSERT INTO withholding_reclassifications
    (payroll_item_id, pay_run_id, employee_id, state, federal_amount, state_amount, source)
SELECT pi.id, pi.pay_run_id, pi.employee_id,
       COALESCE(NULLIF(TRIM(pi.work_state), ''), NULLIF(TRIM(e.work_state), ''), e.state),
       ROUND(e.additional_withholding, 2), ROUND(pi.other_deductions - e.additional_withholding, 2), 'upgrade'
FROM payroll_items pi JOIN employees e ON e.id = pi.employee_id
WHERE pi.other_deductions > 0.005 AND e.additional_withholding > 0.005
  AND ABS(pi.other_deductions - e.additional_withholding -
          CASE WHEN e.state_withholding_exempt <> 0 THEN 0 ELSE COALESCE(e.state_extra_withholding, 0) END) <= 0.005;
UPDATE payroll_items
SET state_tax = ROUND(COALESCE(state_tax, 0) + other_deductions, 2), other_deductions = 0
WHERE id IN (SELECT payroll_item_id FROM withholding_reclassifications WHERE source = 'upgrade' AND federal_amount = 0)
  AND other_deductions > 0.005
  AND employee_id IN (SELECT id FROM employees WHERE COALESCE(additional_withholding, 0) <= 0.005);
UPDATE payroll_items
SET federal_tax = ROUND(COALESCE(federal_tax, 0) +
                        (SELECT e.additional_withholding FROM employees e WHERE e.id = payroll_items.employee_id), 2),
    state_tax = ROUND(COALESCE(state_tax, 0) + other_deductions -
                      (SELECT e.additional_withholding FROM employees e WHERE e.id = payroll_items.employee_id), 2),
    other_deductions = 0
WHERE id IN (SELECT payroll_item_id FROM withholding_reclassifications WHERE source = 'upgrade' AND federal_amount > 0)
  AND other_deductions > 0.005;
)sql";

// Acknowledged notices (and the reclassification table again, for files that skipped it).
constexpr std::string_view kStep144 = QV_WITHHOLDING_RECLASSIFICATIONS_TABLE R"sql(

CREATE TABLE IF NOT EXISTS app_notices (
    key TEXT PRIMARY KEY,
    acknowledged_at TEXT NOT NULL
);
)sql";

// Locations on sales receipts and customer credits.
constexpr std::string_view kStep145 = R"sql(
ALTER TABLE sales_receipts ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE sales_receipt_lines ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE customer_credits ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE customer_credit_lines ADD COLUMN location_id INTEGER REFERENCES locations(id);
)sql";

// Register details of bank-register entries (filled for existing entries by the code step).
constexpr std::string_view kStep146 = R"sql(
CREATE TABLE IF NOT EXISTS bank_register_details (
    journal_entry_id INTEGER PRIMARY KEY REFERENCES journal_entries(id) ON DELETE CASCADE,
    bank_account_id INTEGER NOT NULL REFERENCES bank_accounts(id),
    entry_type TEXT NOT NULL,
    payee TEXT,
    payee_address TEXT,
    check_number TEXT,
    memo TEXT,
    to_print INTEGER NOT NULL DEFAULT 0,
    printed_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_bank_register_details_account ON bank_register_details(bank_account_id);
CREATE INDEX IF NOT EXISTS idx_bank_register_details_payee ON bank_register_details(payee COLLATE NOCASE);
)sql";

// Form 1099 settings and accounts.
constexpr std::string_view kStep147 = R"sql(
CREATE TABLE IF NOT EXISTS form_1099_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    counts TEXT NOT NULL DEFAULT 'all',
    updated_at TEXT
);
CREATE TABLE IF NOT EXISTS form_1099_accounts (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    box TEXT NOT NULL DEFAULT 'nec_1'
);
)sql";

// Budget variances and totals recomputed.
constexpr std::string_view kStep148 = R"sql(
UPDATE budget_items SET variance = COALESCE(actual_amount, 0) - budgeted_amount
WHERE account_id IN (SELECT a.id FROM accounts a JOIN account_types t ON t.id = a.account_type_id
                     WHERE t.category = 'revenue');
-- A budget's totals leave its revenue lines out when it also has cost lines.
UPDATE budgets SET
    total_budgeted = COALESCE(CASE
        WHEN EXISTS (SELECT 1 FROM budget_items bi JOIN accounts a ON a.id = bi.account_id
                     JOIN account_types t ON t.id = a.account_type_id
                     WHERE bi.budget_id = budgets.id AND t.category <> 'revenue')
        THEN (SELECT SUM(bi.budgeted_amount) FROM budget_items bi JOIN accounts a ON a.id = bi.account_id
              JOIN account_types t ON t.id = a.account_type_id
              WHERE bi.budget_id = budgets.id AND t.category <> 'revenue')
        ELSE (SELECT SUM(bi.budgeted_amount) FROM budget_items bi WHERE bi.budget_id = budgets.id) END, 0),
    total_spent = COALESCE(CASE
        WHEN EXISTS (SELECT 1 FROM budget_items bi JOIN accounts a ON a.id = bi.account_id
                     JOIN account_types t ON t.id = a.account_type_id
                     WHERE bi.budget_id = budgets.id AND t.category <> 'revenue')
        THEN (SELECT SUM(bi.actual_amount) FROM budget_items bi JOIN accounts a ON a.id = bi.account_id
              JOIN account_types t ON t.id = a.account_type_id
              WHERE bi.budget_id = budgets.id AND t.category <> 'revenue')
        ELSE (SELECT SUM(bi.actual_amount) FROM budget_items bi WHERE bi.budget_id = budgets.id) END, 0);
)sql";

// Reversals and the closing of opening balances are never adjusting entries.
constexpr std::string_view kStep149 = R"sql(
UPDATE journal_entries SET is_adjusting = 0
WHERE is_adjusting = 1 AND source_type IN ('reversal', 'opening_balance_close');
)sql";

// The backup schedule.
constexpr std::string_view kStep150 = R"sql(
CREATE TABLE IF NOT EXISTS backup_schedule (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    enabled INTEGER NOT NULL DEFAULT 0,
    folder TEXT,
    frequency TEXT NOT NULL DEFAULT 'daily',
    keep_count INTEGER NOT NULL DEFAULT 14,
    last_backup_at TEXT,
    last_backup_path TEXT,
    last_error TEXT,
    updated_at TEXT
);
)sql";

// Accountant's copies sent and entries brought back.
constexpr std::string_view kStep151 = R"sql(
CREATE TABLE IF NOT EXISTS accountant_copies_sent (
    copy_id TEXT PRIMARY KEY,
    exported_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS accountant_entries_imported (
    copy_id TEXT NOT NULL,
    entry_number TEXT NOT NULL,
    journal_entry_id INTEGER REFERENCES journal_entries(id) ON DELETE SET NULL,
    imported_at TEXT NOT NULL,
    PRIMARY KEY (copy_id, entry_number)
);
ALTER TABLE accountant_copy ADD COLUMN copy_id TEXT;
)sql";

// Labels printed on blank check stock.
constexpr std::string_view kStep152 = R"sql(
ALTER TABLE check_print_settings ADD COLUMN print_labels INTEGER NOT NULL DEFAULT 0;
)sql";

// Default pay splits of employees and the splits of paychecks.
constexpr std::string_view kStep153 = R"sql(
CREATE TABLE IF NOT EXISTS employee_pay_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    class_id INTEGER REFERENCES classes(id),
    account_id INTEGER REFERENCES accounts(id),
    sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS payroll_item_splits (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payroll_item_id INTEGER NOT NULL REFERENCES payroll_items(id) ON DELETE CASCADE,
    class_id INTEGER REFERENCES classes(id),
    account_id INTEGER REFERENCES accounts(id),
    hours REAL NOT NULL DEFAULT 0,
    sort_order INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE employees ADD COLUMN wage_account_id INTEGER REFERENCES accounts(id);
CREATE INDEX IF NOT EXISTS idx_employee_pay_lines_employee ON employee_pay_lines(employee_id);
CREATE INDEX IF NOT EXISTS idx_payroll_item_splits_item ON payroll_item_splits(payroll_item_id);
)sql";

// Hidden pay-run grid columns.
constexpr std::string_view kStep154 = R"sql(
CREATE TABLE IF NOT EXISTS pay_run_hidden_columns (
    column_key TEXT PRIMARY KEY
);
)sql";

// Stored copies of printed paychecks.
constexpr std::string_view kStep155 = R"sql(
CREATE TABLE IF NOT EXISTS paycheck_copies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payroll_item_id INTEGER NOT NULL REFERENCES payroll_items(id) ON DELETE CASCADE,
    check_number TEXT,
    printed_at TEXT NOT NULL,
    pdf BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_paycheck_copies_item ON paycheck_copies(payroll_item_id);
)sql";

#undef QV_SALES_TAX_OF_INVOICES_AND_RECEIPTS
#undef QV_WITHHOLDING_RECLASSIFICATIONS_TABLE

// Order counts inside step 143: it records the amounts first and then moves them, because the
// updates pick paychecks from the recorded rows and set other_deductions to 0. With 50 in other
// deductions, a federal extra of 30 and a state extra of 20, rule 2 adds 30 to federal_tax and 20
// to state_tax; with 60 the difference of 10 exceeds 0.005 and the paycheck stays unchanged. With
// no federal extra, rule 1 moves the whole amount to state_tax. Step 148 stores revenue variance
// as actual minus budgeted, so 1200 against 1000 gives 200.
constexpr Step kStepsD[] = {
    {139, kStep139},
    {140, kStep140},
    {141, kStep141},
    {142, kStep142},
    {143, kStep143},
    {144, kStep144},
    {145, kStep145},
    {146, kStep146, backfill_register_details},
    {147, kStep147},
    {148, kStep148},
    {149, kStep149},
    {150, kStep150},
    {151, kStep151},
    {152, kStep152},
    {153, kStep153},
    {154, kStep154},
    {155, kStep155},
};

}  // namespace

// Returns a view of a static array, valid for the whole run, with step 139 at index 0. These steps
// build on those from steps_120_138 and must come after them: step 142 writes
// additional_allowance_value and step 143 reads state_withholding_exempt, both columns added by
// step 133, and step 152 alters check_print_settings, created by step 136. Run earlier, they would
// fail on a missing column or table. Within this range, step 140 must follow 139, because its DROP
// VIEW removes the first form of the view, and run the other way round, step 139 would find the
// view present and leave it.
std::span<const Step> steps_139_155() { return kStepsD; }

}  // namespace qv::db
