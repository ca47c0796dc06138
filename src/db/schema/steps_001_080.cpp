// Schema steps 1 to 80 in order. Each step's SQL is joined from its pieces once,
// on first use; the texts live as long as the program.
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/schema/step_list.hpp"
#include "db/schema/steps_001_080_sql.hpp"

namespace qv::db {
namespace {

using namespace schema;

// Turns the numbered calls made in fill() into Step records whose SQL views point into strings
// that the builder itself owns. Construction runs the whole fill, each add() appends one text and
// one step, and steps() then hands out the finished vector. A Step holds no text of its own, so
// the builder has to outlive every copy of its steps; steps_001_080() ensures that by keeping its
// one instance in a function-local static. A copied builder would carry views into the source's
// strings, not its own.
class StepBuilder {
public:
    // The parameter hides the free function of the same name. Both members are already constructed
    // when the body runs, so the callback may call add() on this half-built object.
    explicit StepBuilder(void (*fill)(StepBuilder&)) { fill(*this); }

    // Joins the pieces in the order given with nothing between them, so each piece must end its
    // last statement with a semicolon. Calls must come in ascending number order: the number is
    // stored as given, neither sorted nor checked here.
    void add(int number, std::initializer_list<std::string_view> pieces, CodeStep code = nullptr) {
        // The text gets its final place in the deque before it is filled; a later emplace_back
        // leaves this reference and the earlier strings where they are.
        std::string& sql = texts_.emplace_back();
        for (std::string_view p : pieces) sql += p;
        // The view is taken only after the last append, because growing the string can move its
        // characters and would leave an earlier view dangling.
        steps_.push_back(Step{number, sql, code});
    }
    // Adding a step can reallocate this vector, so a span over it is good only once filling has
    // finished.
    const std::vector<Step>& steps() const { return steps_; }

private:
    // A vector of strings would not do here: a short string keeps its characters inside the string
    // object, so moving the object on growth would break the view.
    std::deque<std::string> texts_;  // a deque never moves its elements, so the views stay valid
    std::vector<Step> steps_;
};

// Later steps build on tables and columns of earlier ones, so the order is part of the meaning.
// SQLite's ADD COLUMN has no IF NOT EXISTS: a column added below must not also be put into the
// table text of an earlier step, or the ALTER fails with a duplicate column. Added columns marked
// NOT NULL carry a non-null default, which SQLite demands, and those with REFERENCES carry none,
// so existing rows get NULL there.
void fill(StepBuilder& b) {
    // The core schema: 41 tables with 79 indexes, and the rows every company starts with.
    b.add(1, {kCompanySettingsTable, kLedgerTables, kItemAndSalesTables, kProjectTables, kProjectStaffTables,
              kEmployeePayTables, kClassLocationTables, kCurrencyTables, kMileageTables, kMileageStatusIndex,
              kPurchaseOrderTables, kPurchaseOrderFirstIndexes, kSalesTaxTables, kSalesTaxFilingStatusIndex,
              kBudgetTables, kCoreSeedRows});
    // Existing lines keep a null service_id; nothing here tries to match them to a service.
    b.add(2, {R"sql(
ALTER TABLE estimate_line_items ADD COLUMN service_id INTEGER REFERENCES services(id);
ALTER TABLE invoice_line_items ADD COLUMN service_id INTEGER REFERENCES services(id);
)sql"});
    // The same text already ran in step 1, so on a new database it runs twice and has to tolerate
    // tables that exist. The same holds for the class, currency, mileage, sales tax and purchase
    // order tables, which come again in steps 17, 18, 20, 21 and 22. An edit to one of these
    // shared texts changes both steps.
    b.add(3, {kProjectStaffTables});
    b.add(4, {R"sql(
ALTER TABLE employees ADD COLUMN filing_status TEXT DEFAULT 'single';
ALTER TABLE employees ADD COLUMN multiple_jobs INTEGER DEFAULT 0;
ALTER TABLE employees ADD COLUMN dependent_credit REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN other_income REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN deductions REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN extra_withholding REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN state_filing_status TEXT;
ALTER TABLE employees ADD COLUMN state_extra_withholding REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN bank_account_type TEXT;
ALTER TABLE employees ADD COLUMN ssn_last_four TEXT;
)sql"});
    b.add(5, {kBankTables});
    b.add(6, {kStateTaxTables});
    b.add(7, {kPurchaseTables});
    // The settings live in a single row with id 1. OR IGNORE leaves a row that is already there
    // untouched, so a stored setting is not reset; steps 9, 23 and 30 add their row the same way.
    b.add(8, {kAttachmentAndEncryptionTables, R"sql(
INSERT OR IGNORE INTO encryption_settings (id, encryption_enabled) VALUES (1, 0);
)sql"});
    b.add(9, {kAppSettingsTable, R"sql(
INSERT OR IGNORE INTO app_settings (id) VALUES (1);
)sql"});
    // The rows go into tables made by the piece before them, so the two pieces cannot change
    // places.
    b.add(10, {kMailAndPaymentTables, kMailAndPaymentRows});
    // The enabling switches for late fees, reminders and automatic sending start at 0, so the
    // upgrade alone turns none of them on. The index on next_reminder_date has to follow the ALTER
    // that adds that column. reminder_days_after_due holds a list as text, three day counts by
    // default.
    b.add(11, {R"sql(
ALTER TABLE invoices ADD COLUMN last_reminder_sent_at TEXT;
ALTER TABLE invoices ADD COLUMN reminder_count INTEGER DEFAULT 0;
ALTER TABLE invoices ADD COLUMN next_reminder_date TEXT;
ALTER TABLE invoices ADD COLUMN late_fee_amount REAL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN late_fee_applied_at TEXT;
ALTER TABLE company_settings ADD COLUMN late_fee_enabled INTEGER DEFAULT 0;
ALTER TABLE company_settings ADD COLUMN late_fee_type TEXT DEFAULT 'percent';
ALTER TABLE company_settings ADD COLUMN late_fee_value REAL DEFAULT 0;
ALTER TABLE company_settings ADD COLUMN late_fee_grace_days INTEGER DEFAULT 0;
ALTER TABLE company_settings ADD COLUMN reminder_enabled INTEGER DEFAULT 0;
ALTER TABLE company_settings ADD COLUMN reminder_days_before_due INTEGER DEFAULT 3;
ALTER TABLE company_settings ADD COLUMN reminder_days_after_due TEXT DEFAULT '1,7,14';
ALTER TABLE company_settings ADD COLUMN reminder_auto_send INTEGER DEFAULT 0;
CREATE INDEX IF NOT EXISTS idx_invoices_due_date ON invoices(due_date);
CREATE INDEX IF NOT EXISTS idx_invoices_next_reminder ON invoices(next_reminder_date);
CREATE INDEX IF NOT EXISTS idx_invoices_status_balance ON invoices(status, balance_due);
)sql"});
    b.add(12, {R"sql(
ALTER TABLE vendors ADD COLUMN is_1099_eligible INTEGER DEFAULT 0;
ALTER TABLE vendors ADD COLUMN tax_id_type TEXT DEFAULT 'ein';
CREATE INDEX IF NOT EXISTS idx_vendors_1099 ON vendors(is_1099_eligible);
)sql"});
    b.add(13, {kReceiptTable});
    b.add(14, {kTaxPaymentTable});
    b.add(15, {kLocalTaxTables});
    b.add(16, {R"sql(
ALTER TABLE state_tax_tables ADD COLUMN standard_deduction_married_separately REAL DEFAULT 0;
)sql"});
    // The eight new columns stay null on existing lines and time entries, which therefore belong
    // to no class or location.
    b.add(17, {kClassLocationTables, R"sql(
ALTER TABLE invoice_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE invoice_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE bill_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE bill_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE journal_entry_lines ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE journal_entry_lines ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE time_entries ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE time_entries ADD COLUMN location_id INTEGER REFERENCES locations(id);
)sql"});
    b.add(18, {kCurrencyTables, kCurrencySeedRows});
    // Existing documents become USD at a rate of 1.0, so multiplying or dividing by the rate
    // leaves their amounts as they were.
    b.add(19, {R"sql(
ALTER TABLE invoices ADD COLUMN currency_code TEXT DEFAULT 'USD';
ALTER TABLE invoices ADD COLUMN exchange_rate REAL DEFAULT 1.0;
ALTER TABLE bills ADD COLUMN currency_code TEXT DEFAULT 'USD';
ALTER TABLE bills ADD COLUMN exchange_rate REAL DEFAULT 1.0;
ALTER TABLE customers ADD COLUMN default_currency_code TEXT DEFAULT 'USD';
ALTER TABLE vendors ADD COLUMN default_currency_code TEXT DEFAULT 'USD';
)sql"});
    b.add(20, {kMileageTables, kMileageRate2026});
    // Step 1 ran the mileage tables without this rate piece; a new database gets it here.
    b.add(21, {kSalesTaxTables, kSalesTaxNextFilingIndex});
    // Step 1 pairs the same tables with a different index piece, so it takes both steps to give a
    // new database the two of them. Step 22 does likewise for purchase orders.
    b.add(22, {kPurchaseOrderTables, kPurchaseOrderLaterIndexes});
    b.add(23, {kBankFeedTables, R"sql(
INSERT OR IGNORE INTO simplefin_connection (id, access_url, is_active) VALUES (1, '', 0);
)sql"});
    // backfill_taxable_wages reads entity_type at step 45, so this must come earlier. In an
    // upgrade that passes through both steps in one go, the company still has the default here,
    // and the backfill then takes off no shareholder premium.
    b.add(24, {R"sql(
ALTER TABLE company_settings ADD COLUMN entity_type TEXT NOT NULL DEFAULT 'sole_proprietorship';
)sql"});
    // Both columns feed the shareholder part of the step 45 backfill; with the defaults that part
    // is 0.
    b.add(25, {R"sql(
ALTER TABLE employees ADD COLUMN is_shareholder_owner INTEGER NOT NULL DEFAULT 0;
ALTER TABLE employees ADD COLUMN shareholder_health_insurance REAL NOT NULL DEFAULT 0;
)sql"});
    // health_insurance_pretax starts at 1, so the step 45 backfill counts an existing employee's
    // health, dental and vision amounts as pre-tax unless the flag was cleared.
    b.add(26, {R"sql(
ALTER TABLE employees ADD COLUMN retirement_plan_type TEXT DEFAULT 'none';
ALTER TABLE employees ADD COLUMN retirement_contribution_type TEXT DEFAULT 'percent';
ALTER TABLE employees ADD COLUMN retirement_contribution_value REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN employer_match_percent REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN employer_match_limit REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN health_insurance_premium REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN health_insurance_pretax INTEGER DEFAULT 1;
ALTER TABLE employees ADD COLUMN dental_insurance_premium REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN vision_insurance_premium REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN hsa_contribution REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN overtime_multiplier REAL DEFAULT 1.5;
ALTER TABLE employees ADD COLUMN double_time_multiplier REAL DEFAULT 2.0;
ALTER TABLE employees ADD COLUMN overtime_rule TEXT DEFAULT 'weekly_40';
ALTER TABLE employees ADD COLUMN pto_accrual_rate REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN pto_accrual_period TEXT DEFAULT 'per_pay_period';
ALTER TABLE employees ADD COLUMN pto_balance REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN pto_max_accrual REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN sick_balance REAL DEFAULT 0;
ALTER TABLE employees ADD COLUMN work_state TEXT;
ALTER TABLE employees ADD COLUMN is_international INTEGER DEFAULT 0;
ALTER TABLE employees ADD COLUMN work_country TEXT DEFAULT 'US';
)sql"});
    // The step 45 backfill selects the insurance and HSA columns by name, so they must exist
    // before it runs. Paychecks already stored get 0 in them, which makes their pre-tax amount 0.
    b.add(27, {R"sql(
ALTER TABLE payroll_items ADD COLUMN retirement_employee REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN retirement_employer REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN health_insurance REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN dental_insurance REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN vision_insurance REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN hsa_contribution REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN double_time_hours REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN double_time_pay REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN vacation_hours REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN vacation_pay REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN sick_hours REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN sick_pay REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN work_state TEXT;
ALTER TABLE payroll_items ADD COLUMN bonus_pay REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN commission_pay REAL DEFAULT 0;
)sql"});
    b.add(28, {kWageAllocationTable});
    // Extends the table of step 28, so these columns must stay out of kWageAllocationTable.
    b.add(29, {R"sql(
ALTER TABLE payroll_wage_allocations ADD COLUMN work_state TEXT;
ALTER TABLE payroll_wage_allocations ADD COLUMN base_rate REAL NOT NULL DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN health_welfare_rate REAL DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN health_welfare_as_cash INTEGER DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN pension_rate REAL DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN pension_as_cash INTEGER DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN training_rate REAL DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN training_as_cash INTEGER DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN other_fringe_rate REAL DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN other_fringe_as_cash INTEGER DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN taxable_amount REAL DEFAULT 0;
ALTER TABLE payroll_wage_allocations ADD COLUMN employer_fringe_amount REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN employer_fringe_cost REAL DEFAULT 0;
)sql"});
    b.add(30, {kAuthSettingsTable, R"sql(
INSERT OR IGNORE INTO auth_settings (id, is_enabled) VALUES (1, 0);
)sql"});
    b.add(31, {R"sql(
ALTER TABLE products ADD COLUMN vendor_id INTEGER REFERENCES vendors(id);
)sql"});
    b.add(32, {R"sql(
ALTER TABLE estimates ADD COLUMN sent_at TEXT;
)sql"});
    b.add(33, {R"sql(
ALTER TABLE vendors ADD COLUMN w9_received INTEGER NOT NULL DEFAULT 0;
ALTER TABLE vendors ADD COLUMN w9_received_date TEXT;
ALTER TABLE bills ADD COLUMN related_invoice_id INTEGER REFERENCES invoices(id);
ALTER TABLE bills ADD COLUMN project_id INTEGER REFERENCES projects(id);
)sql"});
    // Rows already present keep a null updated_at; SQLite does not accept CURRENT_TIMESTAMP as the
    // default of an added column.
    b.add(34, {R"sql(
ALTER TABLE bank_transactions ADD COLUMN updated_at TEXT;
)sql"});
    b.add(35, {R"sql(
ALTER TABLE tax_rates ADD COLUMN jurisdiction_id INTEGER REFERENCES tax_jurisdictions(id);
)sql"});
    b.add(36, {R"sql(
ALTER TABLE tax_jurisdictions ADD COLUMN rate_updated_at TEXT;
)sql"});
    b.add(37, {R"sql(
ALTER TABLE company_settings ADD COLUMN auto_send_recurring_invoices INTEGER DEFAULT 0;
)sql"});
    b.add(38, {R"sql(
ALTER TABLE company_settings ADD COLUMN default_reporting_basis TEXT DEFAULT 'accrual';
)sql"});
    b.add(39, {R"sql(
ALTER TABLE invoices ADD COLUMN project_id INTEGER REFERENCES projects(id);
)sql"});
    b.add(40, {kSavedReportTable});
    b.add(41, {R"sql(
ALTER TABLE saved_reports ADD COLUMN on_dashboard INTEGER DEFAULT 0;
)sql"});
    b.add(42, {kCreditTables});
    b.add(43, {R"sql(
ALTER TABLE payroll_items ADD COLUMN tips REAL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN cash_tips REAL DEFAULT 0;
)sql"});
    b.add(44, {kReconciliationTables});
    // The SQL runs first, since the function selects and updates the new columns. Their default of
    // 0 is also its marker: it picks paychecks with gross pay above 0 and Medicare wages of 0.
    // Example for 2024: with 166000 already counted and a gross of 5000 without deductions, 168600
    // - 166000 leaves 2600, so Social Security wages become 2600 and Medicare wages 5000.
    b.add(45, {R"sql(
ALTER TABLE payroll_items ADD COLUMN ss_taxable_wages REAL NOT NULL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN medicare_taxable_wages REAL NOT NULL DEFAULT 0;
)sql"}, backfill_taxable_wages);
    b.add(46, {kFilingTable});
    b.add(47, {R"sql(
ALTER TABLE employees ADD COLUMN ssn_encrypted TEXT;
)sql"});
    b.add(48, {kPriorPayrollTable, R"sql(
ALTER TABLE company_settings ADD COLUMN federal_depositor_status TEXT;
)sql"});
    // The exemption flags start at 0, so no existing employee becomes exempt through the upgrade.
    b.add(49, {R"sql(
ALTER TABLE employees ADD COLUMN fica_exempt INTEGER NOT NULL DEFAULT 0;
ALTER TABLE employees ADD COLUMN futa_exempt INTEGER NOT NULL DEFAULT 0;
ALTER TABLE employees ADD COLUMN suta_exempt INTEGER NOT NULL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN reimbursements REAL NOT NULL DEFAULT 0;
)sql"});
    b.add(50, {kGarnishmentTable, R"sql(
ALTER TABLE payroll_items ADD COLUMN advance_amount REAL NOT NULL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN advance_repayment REAL NOT NULL DEFAULT 0;
ALTER TABLE payroll_items ADD COLUMN garnishment_amount REAL NOT NULL DEFAULT 0;
)sql"});
    // The index names the new column, so it can only be created after the ALTER.
    b.add(51, {R"sql(
ALTER TABLE journal_entries ADD COLUMN vendor_id INTEGER REFERENCES vendors(id);
CREATE INDEX IF NOT EXISTS idx_journal_entries_vendor ON journal_entries(vendor_id);
)sql"});
    b.add(52, {R"sql(
ALTER TABLE company_settings ADD COLUMN period_closed_through TEXT;
)sql"});
    b.add(53, {R"sql(
ALTER TABLE customers ADD COLUMN shipping_contact_name TEXT;
)sql"});
    b.add(54, {R"sql(
ALTER TABLE purchase_order_line_items ADD COLUMN vendor_item_number TEXT;
)sql"});
    b.add(55, {R"sql(
ALTER TABLE invoice_line_items ADD COLUMN attributes TEXT;
ALTER TABLE estimate_line_items ADD COLUMN attributes TEXT;
)sql"});
    b.add(56, {kCustomerContactTable});
    // The order tables come first, then the invoice's link to them; step 60 adds the matching link
    // between the line items.
    b.add(57, {kSalesOrderTables, R"sql(
ALTER TABLE invoices ADD COLUMN sales_order_id INTEGER REFERENCES sales_orders(id);
)sql"});
    // A stored number 123456789 gives 6789. Values starting with ENC: stay null, because their
    // last four characters are not the account's digits. Numbers under four characters stay null
    // too; substr(x, -4) would return such a number whole.
    b.add(58, {R"sql(
ALTER TABLE employees ADD COLUMN bank_account_last_four TEXT;
UPDATE employees SET bank_account_last_four = substr(bank_account_number, -4)
WHERE bank_account_number IS NOT NULL AND length(bank_account_number) >= 4
  AND substr(bank_account_number, 1, 4) <> 'ENC:';
)sql"});
    b.add(59, {R"sql(
ALTER TABLE payments ADD COLUMN bank_account_id INTEGER REFERENCES bank_accounts(id);
)sql"});
    b.add(60, {R"sql(
ALTER TABLE invoice_line_items ADD COLUMN sales_order_line_item_id INTEGER REFERENCES sales_order_line_items(id);
)sql"});
    b.add(61, {R"sql(
ALTER TABLE invoices ADD COLUMN tax_rate_id INTEGER REFERENCES tax_rates(id);
)sql"});
    b.add(62, {R"sql(
ALTER TABLE purchase_order_line_items ADD COLUMN attributes TEXT;
)sql"});
    // Clears quantities on products that do not track inventory; the old figures are not kept
    // anywhere. A null flag or a null quantity makes the condition null, so those rows are left
    // alone.
    b.add(63, {R"sql(
UPDATE products SET quantity_on_hand = 0 WHERE track_inventory = 0 AND quantity_on_hand <> 0;
)sql"});
    b.add(64, {R"sql(
ALTER TABLE employees ADD COLUMN class_id INTEGER REFERENCES classes(id);
)sql"});
    b.add(65, {kImportProfileTable});
    b.add(66, {R"sql(
ALTER TABLE payment_settings ADD COLUMN stripe_payout_account_id INTEGER REFERENCES bank_accounts(id);
)sql"});
    b.add(67, {R"sql(
ALTER TABLE sales_orders ADD COLUMN ship_via TEXT;
)sql"});
    b.add(68, {R"sql(
ALTER TABLE invoices ADD COLUMN ship_via TEXT;
)sql"});
    b.add(69, {R"sql(
ALTER TABLE vendor_credits ADD COLUMN refunded_amount REAL NOT NULL DEFAULT 0;
)sql"});
    b.add(70, {R"sql(
ALTER TABLE vendor_credits ADD COLUMN refund_account_id INTEGER REFERENCES bank_accounts(id);
)sql"});
    b.add(71, {R"sql(
ALTER TABLE vendor_credits ADD COLUMN refund_date TEXT;
)sql"});
    b.add(72, {R"sql(
ALTER TABLE invoices ADD COLUMN freight_amount REAL NOT NULL DEFAULT 0;
)sql"});
    b.add(73, {R"sql(
ALTER TABLE sales_orders ADD COLUMN freight_amount REAL NOT NULL DEFAULT 0;
)sql"});
    b.add(74, {R"sql(
ALTER TABLE tax_jurisdictions ADD COLUMN freight_taxable INTEGER NOT NULL DEFAULT 0;
)sql"});
    // The SELECT without a FROM yields one row, or none when number 4300 is taken. A company that
    // already uses 4300 for something else keeps that account under its own name and gets no
    // Freight Income account. The type id 12 is a literal, so it depends on the account type rows
    // keeping their ids.
    b.add(75, {R"sql(
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, description)
SELECT '4300', 'Freight Income', 12, 1, 'Delivery and shipping charges billed to customers.'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE account_number = '4300');
)sql"});
    // Without a default, existing vendors hold null, which stays distinct from a discount of 0;
    // discount_days in the next step is the same.
    b.add(76, {R"sql(
ALTER TABLE vendors ADD COLUMN discount_percent REAL;
)sql"});
    b.add(77, {R"sql(
ALTER TABLE vendors ADD COLUMN discount_days INTEGER;
)sql"});
    b.add(78, {R"sql(
ALTER TABLE bill_payments ADD COLUMN discount_amount REAL NOT NULL DEFAULT 0;
)sql"});
    // Guarded by account number like step 75: an account already numbered 5100 is kept as it is,
    // and no second one is added.
    b.add(79, {R"sql(
INSERT INTO accounts (account_number, name, account_type_id, is_system_account, description)
SELECT '5100', 'Purchase Discounts', 14, 1,
       'Early-payment discounts taken on vendor bills. A credit balance here reduces cost of goods sold.'
WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE account_number = '5100');
)sql"});
    // The last number of this range. The next list starts at 81, so a step appended here would
    // collide with it.
    b.add(80, {R"sql(
ALTER TABLE sales_order_line_items ADD COLUMN service_id INTEGER REFERENCES services(id);
)sql"});
}

}  // namespace

// The returned span stays valid until static objects are destroyed at program exit, so callers may
// keep it and the views in its steps without copying.
std::span<const Step> steps_001_080() {
    // C++ runs this initialisation once even when several threads call at the same time; the
    // others wait until the list is complete. If filling throws, the next call tries again from an
    // empty builder.
    static const StepBuilder list(fill);
    return list.steps();
}

}  // namespace qv::db
