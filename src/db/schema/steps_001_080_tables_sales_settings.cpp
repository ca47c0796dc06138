// Purchase, credit, sales order, settings and mail tables that steps 7 to 65 create.
#include "db/schema/steps_001_080_sql.hpp"

namespace qv::db::schema {

// Step 7: vendors, bills with their lines and payments, and recurring invoice
// schedules.
extern const std::string_view kPurchaseTables = R"sql(
CREATE TABLE IF NOT EXISTS vendors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    vendor_number TEXT UNIQUE,
    company_name TEXT NOT NULL,
    contact_name TEXT,
    email TEXT,
    phone TEXT,
    website TEXT,
    address_line1 TEXT,
    address_line2 TEXT,
    city TEXT,
    state TEXT,
    postal_code TEXT,
    country TEXT DEFAULT 'US',
    tax_id TEXT,
    default_expense_account_id INTEGER REFERENCES accounts(id),
    payment_terms INTEGER DEFAULT 30,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_vendors_name ON vendors(company_name);
CREATE INDEX IF NOT EXISTS idx_vendors_active ON vendors(is_active);
CREATE TABLE IF NOT EXISTS bills (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bill_number TEXT NOT NULL UNIQUE,
    vendor_id INTEGER NOT NULL REFERENCES vendors(id),
    bill_date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    status TEXT DEFAULT 'unpaid',
    subtotal REAL DEFAULT 0,
    tax_amount REAL DEFAULT 0,
    total REAL DEFAULT 0,
    amount_paid REAL DEFAULT 0,
    balance_due REAL DEFAULT 0,
    reference_number TEXT,
    notes TEXT,
    attachment_path TEXT,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bills_vendor ON bills(vendor_id);
CREATE INDEX IF NOT EXISTS idx_bills_status ON bills(status);
CREATE INDEX IF NOT EXISTS idx_bills_due_date ON bills(due_date);
CREATE TABLE IF NOT EXISTS bill_line_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    description TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    line_total REAL DEFAULT 0,
    line_order INTEGER DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bill_items_bill ON bill_line_items(bill_id);
CREATE TABLE IF NOT EXISTS bill_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bill_id INTEGER NOT NULL REFERENCES bills(id),
    payment_date TEXT NOT NULL,
    amount REAL NOT NULL,
    payment_method TEXT,
    reference_number TEXT,
    bank_account_id INTEGER REFERENCES bank_accounts(id),
    notes TEXT,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bill_payments_bill ON bill_payments(bill_id);
CREATE TABLE IF NOT EXISTS recurring_invoices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    frequency TEXT NOT NULL DEFAULT 'monthly',
    interval_count INTEGER DEFAULT 1,
    start_date TEXT NOT NULL,
    end_date TEXT,
    next_run_date TEXT NOT NULL,
    last_run_date TEXT,
    template_data TEXT NOT NULL,
    auto_send INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_recurring_invoices_customer ON recurring_invoices(customer_id);
CREATE INDEX IF NOT EXISTS idx_recurring_invoices_next_run ON recurring_invoices(next_run_date);
CREATE INDEX IF NOT EXISTS idx_recurring_invoices_active ON recurring_invoices(is_active);
)sql";

// Step 8: attached files and the single encryption settings row.
extern const std::string_view kAttachmentAndEncryptionTables = R"sql(
CREATE TABLE IF NOT EXISTS attachments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entity_type TEXT NOT NULL,
    entity_id INTEGER NOT NULL,
    file_name TEXT NOT NULL,
    original_name TEXT NOT NULL,
    file_path TEXT NOT NULL,
    file_size INTEGER NOT NULL,
    mime_type TEXT,
    description TEXT,
    is_encrypted INTEGER DEFAULT 0,
    uploaded_by TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_attachments_entity ON attachments(entity_type, entity_id);
CREATE INDEX IF NOT EXISTS idx_attachments_created ON attachments(created_at);
CREATE TABLE IF NOT EXISTS encryption_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    encryption_enabled INTEGER DEFAULT 0,
    key_salt TEXT,
    key_hash TEXT,
    algorithm TEXT DEFAULT 'aes-256-gcm',
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
)sql";

// Step 9: the single row of display preferences.
extern const std::string_view kAppSettingsTable = R"sql(
CREATE TABLE IF NOT EXISTS app_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    theme_mode TEXT DEFAULT 'system',
    accent_color TEXT DEFAULT '#3b82f6',
    sidebar_collapsed INTEGER DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
)sql";

// Step 10: mail settings, e-mail templates, card-payment settings, payment links
// of invoices and the send log.
extern const std::string_view kMailAndPaymentTables = R"sql(
CREATE TABLE IF NOT EXISTS email_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    smtp_host TEXT,
    smtp_port INTEGER DEFAULT 587,
    smtp_username TEXT,
    smtp_password TEXT,
    smtp_encryption TEXT DEFAULT 'tls',
    from_email TEXT,
    from_name TEXT,
    reply_to_email TEXT,
    is_configured INTEGER DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS email_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    template_type TEXT NOT NULL UNIQUE,
    subject TEXT NOT NULL,
    body_html TEXT NOT NULL,
    body_text TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS payment_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    stripe_enabled INTEGER DEFAULT 0,
    stripe_publishable_key TEXT,
    stripe_secret_key TEXT,
    stripe_webhook_secret TEXT,
    payment_instructions TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS invoice_payment_links (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    stripe_payment_link_id TEXT,
    stripe_payment_intent_id TEXT,
    link_url TEXT NOT NULL,
    amount REAL NOT NULL,
    currency TEXT DEFAULT 'usd',
    status TEXT DEFAULT 'active',
    expires_at TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_payment_links_invoice ON invoice_payment_links(invoice_id);
CREATE INDEX IF NOT EXISTS idx_payment_links_status ON invoice_payment_links(status);
CREATE TABLE IF NOT EXISTS email_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entity_type TEXT NOT NULL,
    entity_id INTEGER NOT NULL,
    recipient_email TEXT NOT NULL,
    recipient_name TEXT,
    subject TEXT NOT NULL,
    template_type TEXT,
    status TEXT DEFAULT 'sent',
    error_message TEXT,
    sent_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_email_log_entity ON email_log(entity_type, entity_id);
CREATE INDEX IF NOT EXISTS idx_email_log_status ON email_log(status);
)sql";

// Step 13: captured receipts.
extern const std::string_view kReceiptTable = R"sql(
CREATE TABLE IF NOT EXISTS receipts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    file_name TEXT NOT NULL,
    original_name TEXT NOT NULL,
    file_path TEXT NOT NULL,
    file_size INTEGER NOT NULL,
    mime_type TEXT,
    status TEXT NOT NULL DEFAULT 'pending',
    vendor_name TEXT,
    amount REAL,
    receipt_date TEXT,
    category TEXT,
    notes TEXT,
    bill_id INTEGER REFERENCES bills(id),
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_receipts_status ON receipts(status);
CREATE INDEX IF NOT EXISTS idx_receipts_bill ON receipts(bill_id);
)sql";

// Step 30: the single app-password row.
extern const std::string_view kAuthSettingsTable = R"sql(
CREATE TABLE IF NOT EXISTS auth_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    password_hash TEXT,
    is_enabled INTEGER NOT NULL DEFAULT 0,
    hint TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
)sql";

// Step 40: custom reports of the report builder.
extern const std::string_view kSavedReportTable = R"sql(
CREATE TABLE IF NOT EXISTS saved_reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    definition TEXT NOT NULL,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
)sql";

// Step 42: customer and vendor credits with their applications.
extern const std::string_view kCreditTables = R"sql(
CREATE TABLE IF NOT EXISTS customer_credits (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_number TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    credit_date TEXT NOT NULL,
    amount REAL NOT NULL DEFAULT 0,
    applied_amount REAL NOT NULL DEFAULT 0,
    income_account_id INTEGER REFERENCES accounts(id),
    status TEXT NOT NULL DEFAULT 'open',
    notes TEXT,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS customer_credit_applications (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_id INTEGER NOT NULL REFERENCES customer_credits(id) ON DELETE CASCADE,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    amount REAL NOT NULL,
    applied_date TEXT NOT NULL,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS vendor_credits (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_number TEXT NOT NULL UNIQUE,
    vendor_id INTEGER NOT NULL REFERENCES vendors(id),
    credit_date TEXT NOT NULL,
    amount REAL NOT NULL DEFAULT 0,
    applied_amount REAL NOT NULL DEFAULT 0,
    expense_account_id INTEGER REFERENCES accounts(id),
    status TEXT NOT NULL DEFAULT 'open',
    notes TEXT,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS vendor_credit_applications (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    credit_id INTEGER NOT NULL REFERENCES vendor_credits(id) ON DELETE CASCADE,
    bill_id INTEGER NOT NULL REFERENCES bills(id),
    amount REAL NOT NULL,
    applied_date TEXT NOT NULL,
    created_at TEXT DEFAULT (datetime('now'))
);
)sql";

// Step 56: further contacts of a customer.
extern const std::string_view kCustomerContactTable = R"sql(
CREATE TABLE IF NOT EXISTS customer_contacts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    title TEXT,
    email TEXT,
    phone TEXT,
    notes TEXT,
    is_primary INTEGER NOT NULL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_customer_contacts_customer ON customer_contacts(customer_id);
)sql";

// Step 57: sales orders with their lines.
extern const std::string_view kSalesOrderTables = R"sql(
CREATE TABLE IF NOT EXISTS sales_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_number TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    estimate_id INTEGER REFERENCES estimates(id),
    project_id INTEGER REFERENCES projects(id),
    order_date TEXT NOT NULL,
    expected_date TEXT,
    status TEXT NOT NULL DEFAULT 'open',
    customer_po_number TEXT,
    subtotal REAL DEFAULT 0,
    tax_amount REAL DEFAULT 0,
    discount_percent REAL DEFAULT 0,
    discount_amount REAL DEFAULT 0,
    total REAL DEFAULT 0,
    notes TEXT,
    terms TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_sales_orders_customer ON sales_orders(customer_id);
CREATE INDEX IF NOT EXISTS idx_sales_orders_status ON sales_orders(status);
CREATE TABLE IF NOT EXISTS sales_order_line_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sales_order_id INTEGER NOT NULL REFERENCES sales_orders(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id),
    line_order INTEGER DEFAULT 0,
    description TEXT NOT NULL,
    attributes TEXT,
    quantity REAL NOT NULL DEFAULT 1,
    quantity_invoiced REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    discount_percent REAL DEFAULT 0,
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    tax_amount REAL DEFAULT 0,
    line_total REAL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_so_lines_order ON sales_order_line_items(sales_order_id);
)sql";

// Step 65: saved profiles of the grouped file import.
extern const std::string_view kImportProfileTable = R"sql(
CREATE TABLE IF NOT EXISTS import_profiles (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    spec TEXT NOT NULL,
    last_used_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
)sql";

}  // namespace qv::db::schema
