// Rows that steps 1 to 20 seed. Every insert meets existing rows safely: keyed
// rows use "INSERT OR IGNORE", the mileage rate is added only when missing.
#include "db/schema/steps_001_080_sql.hpp"

namespace qv::db::schema {

// Step 1: company settings row 1, the 16 account types with fixed ids, the
// default chart of accounts (roles are given by later steps; the accounts that
// will hold one are built-in), the home currency and the 2026 mileage rate.
extern const std::string_view kCoreSeedRows = R"sql(
INSERT OR IGNORE INTO company_settings (id, company_name) VALUES (1, 'My Company');
INSERT OR IGNORE INTO account_types (id, name, category, normal_balance) VALUES
    (1, 'Cash and Bank', 'asset', 'debit'),
    (2, 'Accounts Receivable', 'asset', 'debit'),
    (3, 'Inventory', 'asset', 'debit'),
    (4, 'Fixed Assets', 'asset', 'debit'),
    (5, 'Other Current Assets', 'asset', 'debit'),
    (6, 'Accounts Payable', 'liability', 'credit'),
    (7, 'Credit Card', 'liability', 'credit'),
    (8, 'Current Liabilities', 'liability', 'credit'),
    (9, 'Long Term Liabilities', 'liability', 'credit'),
    (10, 'Owner Equity', 'equity', 'credit'),
    (11, 'Retained Earnings', 'equity', 'credit'),
    (12, 'Sales Revenue', 'revenue', 'credit'),
    (13, 'Other Revenue', 'revenue', 'credit'),
    (14, 'Cost of Goods Sold', 'expense', 'debit'),
    (15, 'Operating Expenses', 'expense', 'debit'),
    (16, 'Payroll Expenses', 'expense', 'debit');
INSERT OR IGNORE INTO accounts (account_number, name, account_type_id, is_system_account) VALUES
    ('1000', 'Cash', 1, 1),
    ('1010', 'Checking Account', 1, 1),
    ('1020', 'Savings Account', 1, 0),
    ('1100', 'Accounts Receivable', 2, 1),
    ('1200', 'Inventory Asset', 3, 1),
    ('1300', 'Prepaid Expenses', 5, 0),
    ('1500', 'Equipment', 4, 0),
    ('1510', 'Accumulated Depreciation', 4, 0),
    ('2000', 'Accounts Payable', 6, 1),
    ('2100', 'Credit Card', 7, 0),
    ('2200', 'Sales Tax Payable', 8, 1),
    ('2300', 'Payroll Liabilities', 8, 1),
    ('2500', 'Long Term Loan', 9, 0),
    ('3000', 'Owner Capital', 10, 1),
    ('3100', 'Owner Draws', 10, 0),
    ('3200', 'Retained Earnings', 11, 1),
    ('4000', 'Sales Revenue', 12, 1),
    ('4100', 'Service Revenue', 12, 1),
    ('4200', 'Other Income', 13, 1),
    ('4300', 'Freight Income', 12, 1),
    ('4900', 'Foreign Exchange Gain (Loss)', 13, 1),
    ('5000', 'Cost of Goods Sold', 14, 1),
    ('5100', 'Purchase Discounts', 14, 1),
    ('6000', 'Salaries & Wages', 16, 1),
    ('6100', 'Payroll Taxes', 16, 1),
    ('6200', 'Rent Expense', 15, 0),
    ('6300', 'Utilities Expense', 15, 0),
    ('6400', 'Office Supplies', 15, 0),
    ('6500', 'Insurance Expense', 15, 0),
    ('6600', 'Depreciation Expense', 15, 0),
    ('6700', 'Bank Fees', 15, 0),
    ('6800', 'Professional Services', 15, 0),
    ('6900', 'Employee Reimbursements', 15, 1);
INSERT OR IGNORE INTO currencies (code, name, symbol, decimal_places) VALUES ('USD', 'US Dollar', '$', 2);
INSERT INTO mileage_rates (effective_date, rate_per_mile, rate_type, notes)
SELECT '2026-01-01', 0.70, 'standard', 'IRS standard mileage rate for 2026'
WHERE NOT EXISTS (SELECT 1 FROM mileage_rates WHERE rate_type = 'standard' AND effective_date = '2026-01-01');
)sql";

// Step 10: mail and card-payment settings rows and the first four e-mail
// templates. Template bodies hold placeholders in double braces that the e-mail
// code fills; the plain-text body repeats the HTML texts with blank lines.
extern const std::string_view kMailAndPaymentRows = R"sql(
INSERT OR IGNORE INTO email_settings (id) VALUES (1);
INSERT OR IGNORE INTO payment_settings (id) VALUES (1);
INSERT OR IGNORE INTO email_templates (template_type, subject, body_html, body_text) VALUES
('invoice', 'Invoice {{invoice_number}} from {{company_name}}',
'<h2>Invoice {{invoice_number}}</h2>
<p>Dear {{customer_name}},</p>
<p>Please find attached invoice {{invoice_number}} for {{total_amount}}.</p>
<p>Due date: {{due_date}}</p>
{{#if payment_link}}<p><a href="{{payment_link}}" style="background-color: #2563eb; color: white; padding: 12px 24px; text-decoration: none; border-radius: 6px;">Pay Now</a></p>{{/if}}
<p>Thank you for your business!</p>
<p>{{company_name}}</p>',
'Invoice {{invoice_number}}

Dear {{customer_name}},

Please find attached invoice {{invoice_number}} for {{total_amount}}.

Due date: {{due_date}}

{{#if payment_link}}Pay online: {{payment_link}}

{{/if}}Thank you for your business!

{{company_name}}'),
('estimate', 'Estimate {{estimate_number}} from {{company_name}}',
'<h2>Estimate {{estimate_number}}</h2>
<p>Dear {{customer_name}},</p>
<p>Please find attached estimate {{estimate_number}} for {{total_amount}}.</p>
<p>Valid until: {{expiry_date}}</p>
<p>Thank you for considering our services!</p>
<p>{{company_name}}</p>',
'Estimate {{estimate_number}}

Dear {{customer_name}},

Please find attached estimate {{estimate_number}} for {{total_amount}}.

Valid until: {{expiry_date}}

Thank you for considering our services!

{{company_name}}'),
('payment_receipt', 'Payment Receipt from {{company_name}}',
'<h2>Payment Receipt</h2>
<p>Dear {{customer_name}},</p>
<p>Thank you for your payment of {{payment_amount}} on {{payment_date}}.</p>
<p>Invoice: {{invoice_number}}</p>
<p>Payment method: {{payment_method}}</p>
<p>Remaining balance: {{balance_due}}</p>
<p>Thank you for your business!</p>
<p>{{company_name}}</p>',
'Payment Receipt

Dear {{customer_name}},

Thank you for your payment of {{payment_amount}} on {{payment_date}}.

Invoice: {{invoice_number}}
Payment method: {{payment_method}}
Remaining balance: {{balance_due}}

Thank you for your business!

{{company_name}}'),
('payment_reminder', 'Payment Reminder: Invoice {{invoice_number}}',
'<h2>Payment Reminder</h2>
<p>Dear {{customer_name}},</p>
<p>This is a friendly reminder that invoice {{invoice_number}} for {{total_amount}} is {{#if is_overdue}}overdue{{else}}due on {{due_date}}{{/if}}.</p>
<p>Outstanding balance: {{balance_due}}</p>
{{#if payment_link}}<p><a href="{{payment_link}}" style="background-color: #2563eb; color: white; padding: 12px 24px; text-decoration: none; border-radius: 6px;">Pay Now</a></p>{{/if}}
<p>Please disregard this notice if payment has already been made.</p>
<p>{{company_name}}</p>',
'Payment Reminder

Dear {{customer_name}},

This is a friendly reminder that invoice {{invoice_number}} for {{total_amount}} is {{#if is_overdue}}overdue{{else}}due on {{due_date}}{{/if}}.

Outstanding balance: {{balance_due}}

{{#if payment_link}}Pay online: {{payment_link}}

{{/if}}Please disregard this notice if payment has already been made.

{{company_name}}');
)sql";

// Step 18: the built-in currencies that are missing (USD comes from step 1).
extern const std::string_view kCurrencySeedRows = R"sql(
INSERT OR IGNORE INTO currencies (code, name, symbol, decimal_places) VALUES
    ('USD', 'US Dollar', '$', 2),
    ('EUR', 'Euro', '€', 2),
    ('GBP', 'British Pound', '£', 2),
    ('CAD', 'Canadian Dollar', 'CA$', 2),
    ('AUD', 'Australian Dollar', 'A$', 2),
    ('JPY', 'Japanese Yen', '¥', 0),
    ('CNY', 'Chinese Yuan', '¥', 2),
    ('INR', 'Indian Rupee', '₹', 2),
    ('MXN', 'Mexican Peso', 'MX$', 2),
    ('CHF', 'Swiss Franc', 'CHF', 2),
    ('BRL', 'Brazilian Real', 'R$', 2),
    ('KRW', 'South Korean Won', '₩', 0),
    ('SGD', 'Singapore Dollar', 'S$', 2),
    ('HKD', 'Hong Kong Dollar', 'HK$', 2),
    ('NZD', 'New Zealand Dollar', 'NZ$', 2);
)sql";

// Step 20: the 2026 standard rate, unless one is already there.
extern const std::string_view kMileageRate2026 = R"sql(
INSERT INTO mileage_rates (effective_date, rate_per_mile, rate_type, notes)
SELECT '2026-01-01', 0.70, 'standard', 'IRS 2026 Standard Business Mileage Rate'
WHERE NOT EXISTS (SELECT 1 FROM mileage_rates WHERE rate_type = 'standard' AND effective_date = '2026-01-01');
)sql";

}  // namespace qv::db::schema
