/*
 * Holds SQLite schema steps 81 to 99 as raw string literals, pairs them with their numbers in one
 * table, and hands that table out as a span that steps_081_155() joins with three others. Later
 * steps lean on earlier ones: 82 adds accounts.system_role, 83 makes it unique where set, 84 and
 * 85 fill it, and 86 marks the holders as built-in. ADD COLUMN and the plain CREATE TRIGGER
 * statements fail when the column or trigger already exists, so a step that went through cannot
 * simply be run again. The SQL text is constant data; nothing here opens a database or executes
 * it.
 */
#include "db/schema/steps_081_155_parts.hpp"

namespace qv::db {

namespace {

// Vendors without a taxpayer id kind get "ein".
constexpr std::string_view kStep081 = R"sql(
UPDATE vendors SET tax_id_type = 'ein' WHERE tax_id_type IS NULL OR TRIM(tax_id_type) = '';
)sql";

// The role that postings resolve an account by.
constexpr std::string_view kStep082 = R"sql(
ALTER TABLE accounts ADD COLUMN system_role TEXT;
)sql";

// At most one account per role.
constexpr std::string_view kStep083 = R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS idx_accounts_system_role ON accounts(system_role) WHERE system_role IS NOT NULL;
)sql";

// The built-in accounts take their roles by number (an account that already has a role, or a role
// already held, is left alone).
constexpr std::string_view kStep084 = R"sql(
UPDATE accounts SET system_role = 'cash' WHERE account_number = '1000' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'cash');
UPDATE accounts SET system_role = 'checking' WHERE account_number = '1010' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'checking');
UPDATE accounts SET system_role = 'accounts_receivable' WHERE account_number = '1100' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'accounts_receivable');
UPDATE accounts SET system_role = 'inventory_asset' WHERE account_number = '1200' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'inventory_asset');
UPDATE accounts SET system_role = 'accounts_payable' WHERE account_number = '2000' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'accounts_payable');
UPDATE accounts SET system_role = 'sales_tax_payable' WHERE account_number = '2200' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'sales_tax_payable');
UPDATE accounts SET system_role = 'payroll_liabilities' WHERE account_number = '2300' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'payroll_liabilities');
UPDATE accounts SET system_role = 'owner_capital' WHERE account_number = '3000' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'owner_capital');
UPDATE accounts SET system_role = 'retained_earnings' WHERE account_number = '3200' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'retained_earnings');
UPDATE accounts SET system_role = 'sales_revenue' WHERE account_number = '4000' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'sales_revenue');
UPDATE accounts SET system_role = 'service_revenue' WHERE account_number = '4100' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'service_revenue');
UPDATE accounts SET system_role = 'other_income' WHERE account_number = '4200' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'other_income');
UPDATE accounts SET system_role = 'freight_income' WHERE account_number = '4300' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'freight_income');
UPDATE accounts SET system_role = 'fx_gain_loss' WHERE account_number = '4900' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'fx_gain_loss');
UPDATE accounts SET system_role = 'cost_of_goods_sold' WHERE account_number = '5000' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'cost_of_goods_sold');
UPDATE accounts SET system_role = 'purchase_discounts' WHERE account_number = '5100' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'purchase_discounts');
UPDATE accounts SET system_role = 'wages' WHERE account_number = '6000' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'wages');
UPDATE accounts SET system_role = 'payroll_taxes' WHERE account_number = '6100' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'payroll_taxes');
)sql";

// The foreign exchange gain or loss account, when no account has its number.
constexpr std::string_view kStep085 = R"sql(
INSERT INTO accounts (account_number, name, account_type_id, description, is_system_account, system_role)
SELECT '4900', 'Foreign Exchange Gain (Loss)', 13,
       'Difference arising when a foreign-currency invoice or bill is settled at a rate other than the one it was raised at.',
       1, 'fx_gain_loss'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE account_number = '4900')
  AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'fx_gain_loss');
)sql";

// Accounts with a role are built-in.
constexpr std::string_view kStep086 = R"sql(
UPDATE accounts SET is_system_account = 1 WHERE system_role IS NOT NULL AND is_system_account IS NOT 1;
)sql";

// Identifiers of documents imported from outside systems, unique where set.
constexpr std::string_view kStep087 = R"sql(
ALTER TABLE invoices ADD COLUMN external_ref TEXT;
ALTER TABLE sales_orders ADD COLUMN external_ref TEXT;
ALTER TABLE purchase_orders ADD COLUMN external_ref TEXT;
CREATE UNIQUE INDEX IF NOT EXISTS idx_invoices_external_ref ON invoices(external_ref) WHERE external_ref IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS idx_sales_orders_external_ref ON sales_orders(external_ref) WHERE external_ref IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS idx_purchase_orders_external_ref ON purchase_orders(external_ref) WHERE external_ref IS NOT NULL;
)sql";

// Employee reimbursements resolve to 6900; accounts with a role are built-in.
constexpr std::string_view kStep088 = R"sql(
UPDATE accounts SET system_role = 'employee_reimbursements' WHERE account_number = '6900' AND system_role IS NULL
    AND NOT EXISTS (SELECT 1 FROM accounts WHERE system_role = 'employee_reimbursements');
UPDATE accounts SET is_system_account = 1 WHERE system_role IS NOT NULL AND is_system_account IS NOT 1;
)sql";

// Customer PO number and expected date on invoices.
constexpr std::string_view kStep089 = R"sql(
ALTER TABLE invoices ADD COLUMN customer_po_number TEXT;
ALTER TABLE invoices ADD COLUMN expected_date TEXT;
)sql";

// Voided payments keep their row.
constexpr std::string_view kStep090 = R"sql(
ALTER TABLE payments ADD COLUMN voided_at TEXT;
)sql";

// Quantities carried onto bills; the purchase order a bill bills.
constexpr std::string_view kStep091 = R"sql(
ALTER TABLE purchase_order_line_items ADD COLUMN billed_quantity REAL DEFAULT 0;
ALTER TABLE bills ADD COLUMN purchase_order_id INTEGER REFERENCES purchase_orders(id);
)sql";

// Address blocks as entered on sales orders and invoices.
constexpr std::string_view kStep092 = R"sql(
ALTER TABLE sales_orders ADD COLUMN bill_to TEXT;
ALTER TABLE sales_orders ADD COLUMN ship_to TEXT;
ALTER TABLE invoices ADD COLUMN bill_to TEXT;
ALTER TABLE invoices ADD COLUMN ship_to TEXT;
)sql";

// The customer a journal entry concerns.
constexpr std::string_view kStep093 = R"sql(
ALTER TABLE journal_entries ADD COLUMN customer_id INTEGER REFERENCES customers(id);
CREATE INDEX IF NOT EXISTS idx_journal_entries_customer ON journal_entries(customer_id);
)sql";

// Edit versions for the shared host: every update raises row_version by one.
constexpr std::string_view kStep094 = R"sql(
ALTER TABLE accounts ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_accounts_row_version AFTER UPDATE ON accounts FOR EACH ROW BEGIN UPDATE accounts SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE bank_accounts ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_bank_accounts_row_version AFTER UPDATE ON bank_accounts FOR EACH ROW BEGIN UPDATE bank_accounts SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE bank_transactions ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_bank_transactions_row_version AFTER UPDATE ON bank_transactions FOR EACH ROW BEGIN UPDATE bank_transactions SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE bills ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_bills_row_version AFTER UPDATE ON bills FOR EACH ROW BEGIN UPDATE bills SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE bill_line_items ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_bill_line_items_row_version AFTER UPDATE ON bill_line_items FOR EACH ROW BEGIN UPDATE bill_line_items SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE bill_payments ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_bill_payments_row_version AFTER UPDATE ON bill_payments FOR EACH ROW BEGIN UPDATE bill_payments SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE budgets ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_budgets_row_version AFTER UPDATE ON budgets FOR EACH ROW BEGIN UPDATE budgets SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE budget_items ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_budget_items_row_version AFTER UPDATE ON budget_items FOR EACH ROW BEGIN UPDATE budget_items SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE classes ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_classes_row_version AFTER UPDATE ON classes FOR EACH ROW BEGIN UPDATE classes SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE locations ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_locations_row_version AFTER UPDATE ON locations FOR EACH ROW BEGIN UPDATE locations SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE customers ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_customers_row_version AFTER UPDATE ON customers FOR EACH ROW BEGIN UPDATE customers SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE customer_contacts ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_customer_contacts_row_version AFTER UPDATE ON customer_contacts FOR EACH ROW BEGIN UPDATE customer_contacts SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE customer_credits ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_customer_credits_row_version AFTER UPDATE ON customer_credits FOR EACH ROW BEGIN UPDATE customer_credits SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE employees ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_employees_row_version AFTER UPDATE ON employees FOR EACH ROW BEGIN UPDATE employees SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE estimates ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_estimates_row_version AFTER UPDATE ON estimates FOR EACH ROW BEGIN UPDATE estimates SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE estimate_line_items ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_estimate_line_items_row_version AFTER UPDATE ON estimate_line_items FOR EACH ROW BEGIN UPDATE estimate_line_items SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE exchange_rates ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_exchange_rates_row_version AFTER UPDATE ON exchange_rates FOR EACH ROW BEGIN UPDATE exchange_rates SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE invoices ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_invoices_row_version AFTER UPDATE ON invoices FOR EACH ROW BEGIN UPDATE invoices SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE invoice_line_items ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_invoice_line_items_row_version AFTER UPDATE ON invoice_line_items FOR EACH ROW BEGIN UPDATE invoice_line_items SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE payments ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_payments_row_version AFTER UPDATE ON payments FOR EACH ROW BEGIN UPDATE payments SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE journal_entries ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_journal_entries_row_version AFTER UPDATE ON journal_entries FOR EACH ROW BEGIN UPDATE journal_entries SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE journal_entry_lines ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_journal_entry_lines_row_version AFTER UPDATE ON journal_entry_lines FOR EACH ROW BEGIN UPDATE journal_entry_lines SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE mileage_entries ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_mileage_entries_row_version AFTER UPDATE ON mileage_entries FOR EACH ROW BEGIN UPDATE mileage_entries SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE pay_runs ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_pay_runs_row_version AFTER UPDATE ON pay_runs FOR EACH ROW BEGIN UPDATE pay_runs SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE payroll_items ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_payroll_items_row_version AFTER UPDATE ON payroll_items FOR EACH ROW BEGIN UPDATE payroll_items SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE products ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_products_row_version AFTER UPDATE ON products FOR EACH ROW BEGIN UPDATE products SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE product_categories ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_product_categories_row_version AFTER UPDATE ON product_categories FOR EACH ROW BEGIN UPDATE product_categories SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE projects ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_projects_row_version AFTER UPDATE ON projects FOR EACH ROW BEGIN UPDATE projects SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE purchase_orders ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_purchase_orders_row_version AFTER UPDATE ON purchase_orders FOR EACH ROW BEGIN UPDATE purchase_orders SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE purchase_order_line_items ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_purchase_order_line_items_row_version AFTER UPDATE ON purchase_order_line_items FOR EACH ROW BEGIN UPDATE purchase_order_line_items SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE recurring_invoices ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_recurring_invoices_row_version AFTER UPDATE ON recurring_invoices FOR EACH ROW BEGIN UPDATE recurring_invoices SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE sales_orders ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_sales_orders_row_version AFTER UPDATE ON sales_orders FOR EACH ROW BEGIN UPDATE sales_orders SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE sales_order_line_items ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_sales_order_line_items_row_version AFTER UPDATE ON sales_order_line_items FOR EACH ROW BEGIN UPDATE sales_order_line_items SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE saved_reports ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_saved_reports_row_version AFTER UPDATE ON saved_reports FOR EACH ROW BEGIN UPDATE saved_reports SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE services ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_services_row_version AFTER UPDATE ON services FOR EACH ROW BEGIN UPDATE services SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE tax_jurisdictions ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_tax_jurisdictions_row_version AFTER UPDATE ON tax_jurisdictions FOR EACH ROW BEGIN UPDATE tax_jurisdictions SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE tax_rates ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_tax_rates_row_version AFTER UPDATE ON tax_rates FOR EACH ROW BEGIN UPDATE tax_rates SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE time_entries ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_time_entries_row_version AFTER UPDATE ON time_entries FOR EACH ROW BEGIN UPDATE time_entries SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE vehicles ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_vehicles_row_version AFTER UPDATE ON vehicles FOR EACH ROW BEGIN UPDATE vehicles SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE vendors ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_vendors_row_version AFTER UPDATE ON vendors FOR EACH ROW BEGIN UPDATE vendors SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
ALTER TABLE vendor_credits ADD COLUMN row_version INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER trg_vendor_credits_row_version AFTER UPDATE ON vendor_credits FOR EACH ROW BEGIN UPDATE vendor_credits SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
)sql";

// Network users and their area grants; who created and last changed a row.
constexpr std::string_view kStep095 = R"sql(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    login TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    is_admin INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS user_grants (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    area TEXT NOT NULL,
    can_read INTEGER NOT NULL DEFAULT 0,
    can_write INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (user_id, area)
);
ALTER TABLE accounts ADD COLUMN created_by TEXT;
ALTER TABLE accounts ADD COLUMN updated_by TEXT;
ALTER TABLE bank_accounts ADD COLUMN created_by TEXT;
ALTER TABLE bank_accounts ADD COLUMN updated_by TEXT;
ALTER TABLE bank_transactions ADD COLUMN created_by TEXT;
ALTER TABLE bank_transactions ADD COLUMN updated_by TEXT;
ALTER TABLE bills ADD COLUMN created_by TEXT;
ALTER TABLE bills ADD COLUMN updated_by TEXT;
ALTER TABLE bill_line_items ADD COLUMN created_by TEXT;
ALTER TABLE bill_line_items ADD COLUMN updated_by TEXT;
ALTER TABLE bill_payments ADD COLUMN created_by TEXT;
ALTER TABLE bill_payments ADD COLUMN updated_by TEXT;
ALTER TABLE budgets ADD COLUMN created_by TEXT;
ALTER TABLE budgets ADD COLUMN updated_by TEXT;
ALTER TABLE budget_items ADD COLUMN created_by TEXT;
ALTER TABLE budget_items ADD COLUMN updated_by TEXT;
ALTER TABLE classes ADD COLUMN created_by TEXT;
ALTER TABLE classes ADD COLUMN updated_by TEXT;
ALTER TABLE locations ADD COLUMN created_by TEXT;
ALTER TABLE locations ADD COLUMN updated_by TEXT;
ALTER TABLE customers ADD COLUMN created_by TEXT;
ALTER TABLE customers ADD COLUMN updated_by TEXT;
ALTER TABLE customer_contacts ADD COLUMN created_by TEXT;
ALTER TABLE customer_contacts ADD COLUMN updated_by TEXT;
ALTER TABLE customer_credits ADD COLUMN created_by TEXT;
ALTER TABLE customer_credits ADD COLUMN updated_by TEXT;
ALTER TABLE employees ADD COLUMN created_by TEXT;
ALTER TABLE employees ADD COLUMN updated_by TEXT;
ALTER TABLE estimates ADD COLUMN created_by TEXT;
ALTER TABLE estimates ADD COLUMN updated_by TEXT;
ALTER TABLE estimate_line_items ADD COLUMN created_by TEXT;
ALTER TABLE estimate_line_items ADD COLUMN updated_by TEXT;
ALTER TABLE exchange_rates ADD COLUMN created_by TEXT;
ALTER TABLE exchange_rates ADD COLUMN updated_by TEXT;
ALTER TABLE invoices ADD COLUMN created_by TEXT;
ALTER TABLE invoices ADD COLUMN updated_by TEXT;
ALTER TABLE invoice_line_items ADD COLUMN created_by TEXT;
ALTER TABLE invoice_line_items ADD COLUMN updated_by TEXT;
ALTER TABLE payments ADD COLUMN created_by TEXT;
ALTER TABLE payments ADD COLUMN updated_by TEXT;
ALTER TABLE journal_entries ADD COLUMN created_by TEXT;
ALTER TABLE journal_entries ADD COLUMN updated_by TEXT;
ALTER TABLE journal_entry_lines ADD COLUMN created_by TEXT;
ALTER TABLE journal_entry_lines ADD COLUMN updated_by TEXT;
ALTER TABLE mileage_entries ADD COLUMN created_by TEXT;
ALTER TABLE mileage_entries ADD COLUMN updated_by TEXT;
ALTER TABLE pay_runs ADD COLUMN created_by TEXT;
ALTER TABLE pay_runs ADD COLUMN updated_by TEXT;
ALTER TABLE payroll_items ADD COLUMN created_by TEXT;
ALTER TABLE payroll_items ADD COLUMN updated_by TEXT;
ALTER TABLE products ADD COLUMN created_by TEXT;
ALTER TABLE products ADD COLUMN updated_by TEXT;
ALTER TABLE product_categories ADD COLUMN created_by TEXT;
ALTER TABLE product_categories ADD COLUMN updated_by TEXT;
ALTER TABLE projects ADD COLUMN created_by TEXT;
ALTER TABLE projects ADD COLUMN updated_by TEXT;
ALTER TABLE purchase_orders ADD COLUMN created_by TEXT;
ALTER TABLE purchase_orders ADD COLUMN updated_by TEXT;
ALTER TABLE purchase_order_line_items ADD COLUMN created_by TEXT;
ALTER TABLE purchase_order_line_items ADD COLUMN updated_by TEXT;
ALTER TABLE recurring_invoices ADD COLUMN created_by TEXT;
ALTER TABLE recurring_invoices ADD COLUMN updated_by TEXT;
ALTER TABLE sales_orders ADD COLUMN created_by TEXT;
ALTER TABLE sales_orders ADD COLUMN updated_by TEXT;
ALTER TABLE sales_order_line_items ADD COLUMN created_by TEXT;
ALTER TABLE sales_order_line_items ADD COLUMN updated_by TEXT;
ALTER TABLE saved_reports ADD COLUMN created_by TEXT;
ALTER TABLE saved_reports ADD COLUMN updated_by TEXT;
ALTER TABLE services ADD COLUMN created_by TEXT;
ALTER TABLE services ADD COLUMN updated_by TEXT;
ALTER TABLE tax_jurisdictions ADD COLUMN created_by TEXT;
ALTER TABLE tax_jurisdictions ADD COLUMN updated_by TEXT;
ALTER TABLE tax_rates ADD COLUMN created_by TEXT;
ALTER TABLE tax_rates ADD COLUMN updated_by TEXT;
ALTER TABLE time_entries ADD COLUMN created_by TEXT;
ALTER TABLE time_entries ADD COLUMN updated_by TEXT;
ALTER TABLE vehicles ADD COLUMN created_by TEXT;
ALTER TABLE vehicles ADD COLUMN updated_by TEXT;
ALTER TABLE vendors ADD COLUMN created_by TEXT;
ALTER TABLE vendors ADD COLUMN updated_by TEXT;
ALTER TABLE vendor_credits ADD COLUMN created_by TEXT;
ALTER TABLE vendor_credits ADD COLUMN updated_by TEXT;
)sql";

// Computers paired with the host.
constexpr std::string_view kStep096 = R"sql(
CREATE TABLE IF NOT EXISTS paired_devices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    device_name TEXT NOT NULL,
    token_hash TEXT NOT NULL UNIQUE,
    revoked INTEGER NOT NULL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    last_seen_at TEXT
);
)sql";

// Sign-in and pairing events.
constexpr std::string_view kStep097 = R"sql(
CREATE TABLE IF NOT EXISTS access_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    event TEXT NOT NULL,
    login TEXT,
    display_name TEXT,
    device_name TEXT,
    address TEXT,
    detail TEXT
);
CREATE INDEX IF NOT EXISTS idx_access_log_at ON access_log(at DESC);
)sql";

// Where an accountant's copy came from.
constexpr std::string_view kStep098 = R"sql(
CREATE TABLE IF NOT EXISTS accountant_copy (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    company_name TEXT NOT NULL,
    exported_at TEXT NOT NULL,
    app_version TEXT NOT NULL
);
)sql";

// Custom labels of printed documents.
constexpr std::string_view kStep099 = R"sql(
CREATE TABLE IF NOT EXISTS document_labels (
    document_type TEXT PRIMARY KEY,
    labels TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

// Pairs numbers with SQL in ascending order without gaps, 19 entries from 81 to 99. join_parts()
// copies by position into 75 slots (155 - 81 + 1), so dropping an entry here moves the later ones
// forward and leaves a default Step at the end, while an extra one pushes the last Step out
// unnoticed. Order carries meaning in the SQL too: the NOT EXISTS guards of step 84 keep a second
// 'cash' account from breaking the unique index of step 83. The triggers of step 94 count from
// OLD.row_version, so a row at 4 goes to 5 even if the UPDATE set that column itself.
constexpr Step kStepsA[] = {
    {81, kStep081},
    {82, kStep082},
    {83, kStep083},
    {84, kStep084},
    {85, kStep085},
    {86, kStep086},
    {87, kStep087},
    {88, kStep088},
    {89, kStep089},
    {90, kStep090},
    {91, kStep091},
    {92, kStep092},
    {93, kStep093},
    {94, kStep094},
    {95, kStep095},
    {96, kStep096},
    {97, kStep097},
    {98, kStep098},
    {99, kStep099},
};

}  // namespace

// Returns a view of kStepsA without copying. The array has static storage, so the span stays valid
// for the whole run and may be read at any time, even while the static in steps_081_155() is being
// initialised. Its length follows from the array, 19 here, so a caller needs no separate count.
// join_parts() lists this part first, which puts step 81 at index 0 and step 99 at index 18 of the
// joined array.
std::span<const Step> steps_081_099() { return kStepsA; }

}  // namespace qv::db
