// The first step's item, customer, sales document, sales tax and purchase order tables.
#include "db/schema/steps_001_080_sql.hpp"

namespace qv::db::schema {

// Tax rates, customers, product categories, products with their stock adjustments,
// services, estimates and invoices with their lines, and payments against invoices.
extern const std::string_view kItemAndSalesTables = R"sql(
CREATE TABLE IF NOT EXISTS tax_rates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    rate REAL NOT NULL,
    description TEXT,
    is_default INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_number TEXT UNIQUE,
    company_name TEXT,
    first_name TEXT,
    last_name TEXT,
    email TEXT,
    phone TEXT,
    mobile TEXT,
    billing_address_line1 TEXT,
    billing_address_line2 TEXT,
    billing_city TEXT,
    billing_state TEXT,
    billing_postal_code TEXT,
    billing_country TEXT DEFAULT 'US',
    shipping_address_line1 TEXT,
    shipping_address_line2 TEXT,
    shipping_city TEXT,
    shipping_state TEXT,
    shipping_postal_code TEXT,
    shipping_country TEXT DEFAULT 'US',
    shipping_same_as_billing INTEGER DEFAULT 1,
    payment_terms INTEGER DEFAULT 30,
    credit_limit REAL,
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    tax_exempt INTEGER DEFAULT 0,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_customers_email ON customers(email);
CREATE INDEX IF NOT EXISTS idx_customers_company ON customers(company_name);
CREATE INDEX IF NOT EXISTS idx_customers_active ON customers(is_active);
CREATE TABLE IF NOT EXISTS product_categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    parent_id INTEGER REFERENCES product_categories(id),
    description TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sku TEXT UNIQUE,
    name TEXT NOT NULL,
    description TEXT,
    category_id INTEGER REFERENCES product_categories(id),
    unit_price REAL NOT NULL DEFAULT 0,
    cost_price REAL DEFAULT 0,
    track_inventory INTEGER DEFAULT 1,
    quantity_on_hand REAL DEFAULT 0,
    reorder_point REAL DEFAULT 0,
    reorder_quantity REAL DEFAULT 0,
    unit_of_measure TEXT DEFAULT 'each',
    income_account_id INTEGER REFERENCES accounts(id),
    expense_account_id INTEGER REFERENCES accounts(id),
    asset_account_id INTEGER REFERENCES accounts(id),
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    is_taxable INTEGER DEFAULT 1,
    is_service INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_products_sku ON products(sku);
CREATE INDEX IF NOT EXISTS idx_products_category ON products(category_id);
CREATE INDEX IF NOT EXISTS idx_products_active ON products(is_active);
CREATE TABLE IF NOT EXISTS stock_adjustments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id),
    adjustment_type TEXT NOT NULL,
    quantity_change REAL NOT NULL,
    quantity_before REAL NOT NULL,
    quantity_after REAL NOT NULL,
    unit_cost REAL,
    reference_type TEXT,
    reference_id INTEGER,
    notes TEXT,
    adjusted_by TEXT,
    adjusted_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_stock_adjustments_product ON stock_adjustments(product_id);
CREATE TABLE IF NOT EXISTS services (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT UNIQUE,
    name TEXT NOT NULL,
    description TEXT,
    default_price REAL NOT NULL DEFAULT 0,
    income_account_id INTEGER REFERENCES accounts(id),
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    is_taxable INTEGER DEFAULT 1,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_services_code ON services(code);
CREATE INDEX IF NOT EXISTS idx_services_active ON services(is_active);
CREATE TABLE IF NOT EXISTS estimates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    estimate_number TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    estimate_date TEXT NOT NULL,
    expiry_date TEXT,
    status TEXT DEFAULT 'draft',
    subtotal REAL DEFAULT 0,
    tax_amount REAL DEFAULT 0,
    discount_amount REAL DEFAULT 0,
    discount_percent REAL DEFAULT 0,
    total REAL DEFAULT 0,
    notes TEXT,
    terms TEXT,
    footer TEXT,
    converted_to_invoice_id INTEGER REFERENCES invoices(id),
    converted_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_estimates_customer ON estimates(customer_id);
CREATE INDEX IF NOT EXISTS idx_estimates_status ON estimates(status);
CREATE TABLE IF NOT EXISTS estimate_line_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    estimate_id INTEGER NOT NULL REFERENCES estimates(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id),
    line_order INTEGER DEFAULT 0,
    description TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    discount_percent REAL DEFAULT 0,
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    tax_amount REAL DEFAULT 0,
    line_total REAL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_estimate_items_estimate ON estimate_line_items(estimate_id);
CREATE TABLE IF NOT EXISTS invoices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_number TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    estimate_id INTEGER REFERENCES estimates(id),
    invoice_date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    status TEXT DEFAULT 'draft',
    subtotal REAL DEFAULT 0,
    tax_amount REAL DEFAULT 0,
    discount_amount REAL DEFAULT 0,
    discount_percent REAL DEFAULT 0,
    total REAL DEFAULT 0,
    amount_paid REAL DEFAULT 0,
    balance_due REAL DEFAULT 0,
    notes TEXT,
    terms TEXT,
    footer TEXT,
    sent_at TEXT,
    viewed_at TEXT,
    paid_at TEXT,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_invoices_customer ON invoices(customer_id);
CREATE INDEX IF NOT EXISTS idx_invoices_status ON invoices(status);
CREATE TABLE IF NOT EXISTS invoice_line_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id),
    line_order INTEGER DEFAULT 0,
    description TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    discount_percent REAL DEFAULT 0,
    tax_rate_id INTEGER REFERENCES tax_rates(id),
    tax_amount REAL DEFAULT 0,
    line_total REAL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_invoice_items_invoice ON invoice_line_items(invoice_id);
CREATE TABLE IF NOT EXISTS payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    payment_date TEXT NOT NULL,
    amount REAL NOT NULL,
    payment_method TEXT,
    reference_number TEXT,
    notes TEXT,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_payments_invoice ON payments(invoice_id);
)sql";

// Tax jurisdictions, the tax collected per invoice and jurisdiction, and filings.
// Also declared again by step 21.
extern const std::string_view kSalesTaxTables = R"sql(
CREATE TABLE IF NOT EXISTS tax_jurisdictions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    jurisdiction_type TEXT DEFAULT 'state',
    state_code TEXT,
    tax_rate REAL NOT NULL DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    filing_frequency TEXT DEFAULT 'monthly',
    next_filing_date TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_tax_jurisdictions_type ON tax_jurisdictions(jurisdiction_type);
CREATE INDEX IF NOT EXISTS idx_tax_jurisdictions_state ON tax_jurisdictions(state_code);
CREATE INDEX IF NOT EXISTS idx_tax_jurisdictions_active ON tax_jurisdictions(is_active);
CREATE TABLE IF NOT EXISTS sales_tax_collected (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
    taxable_amount REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    invoice_date TEXT NOT NULL,
    collected_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_sales_tax_collected_invoice ON sales_tax_collected(invoice_id);
CREATE INDEX IF NOT EXISTS idx_sales_tax_collected_jurisdiction ON sales_tax_collected(jurisdiction_id);
CREATE INDEX IF NOT EXISTS idx_sales_tax_collected_date ON sales_tax_collected(invoice_date);
CREATE TABLE IF NOT EXISTS sales_tax_filings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
    period_start TEXT NOT NULL,
    period_end TEXT NOT NULL,
    gross_sales REAL DEFAULT 0,
    taxable_sales REAL DEFAULT 0,
    exempt_sales REAL DEFAULT 0,
    tax_collected REAL DEFAULT 0,
    tax_due REAL DEFAULT 0,
    adjustments REAL DEFAULT 0,
    status TEXT DEFAULT 'draft',
    filed_at TEXT,
    paid_at TEXT,
    confirmation_number TEXT,
    notes TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_sales_tax_filings_jurisdiction ON sales_tax_filings(jurisdiction_id);
CREATE INDEX IF NOT EXISTS idx_sales_tax_filings_period ON sales_tax_filings(period_start, period_end);
)sql";

// Declared by the first step only.
extern const std::string_view kSalesTaxFilingStatusIndex = R"sql(
CREATE INDEX IF NOT EXISTS idx_sales_tax_filings_status ON sales_tax_filings(status);
)sql";

// Declared by step 21 only.
extern const std::string_view kSalesTaxNextFilingIndex = R"sql(
CREATE INDEX IF NOT EXISTS idx_tax_jurisdictions_next_filing ON tax_jurisdictions(next_filing_date);
)sql";

// Purchase orders with their lines, and the receipts of ordered goods with their
// items. Also declared again by step 22.
extern const std::string_view kPurchaseOrderTables = R"sql(
CREATE TABLE IF NOT EXISTS purchase_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    po_number TEXT NOT NULL UNIQUE,
    vendor_id INTEGER NOT NULL REFERENCES vendors(id),
    order_date TEXT NOT NULL,
    expected_date TEXT,
    status TEXT DEFAULT 'draft',
    subtotal REAL DEFAULT 0,
    tax_amount REAL DEFAULT 0,
    total REAL DEFAULT 0,
    shipping_address TEXT,
    shipping_method TEXT,
    terms TEXT,
    notes TEXT,
    approved_by TEXT,
    approved_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_vendor ON purchase_orders(vendor_id);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_status ON purchase_orders(status);
CREATE TABLE IF NOT EXISTS purchase_order_line_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    purchase_order_id INTEGER NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id),
    description TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    received_quantity REAL DEFAULT 0,
    line_total REAL DEFAULT 0,
    line_order INTEGER DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS purchase_order_receipts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    purchase_order_id INTEGER NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
    receipt_date TEXT NOT NULL,
    received_by TEXT,
    notes TEXT,
    bill_id INTEGER REFERENCES bills(id),
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_po_receipts_po ON purchase_order_receipts(purchase_order_id);
CREATE INDEX IF NOT EXISTS idx_po_receipts_bill ON purchase_order_receipts(bill_id);
CREATE TABLE IF NOT EXISTS purchase_order_receipt_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    receipt_id INTEGER NOT NULL REFERENCES purchase_order_receipts(id) ON DELETE CASCADE,
    line_item_id INTEGER NOT NULL REFERENCES purchase_order_line_items(id),
    quantity_received REAL NOT NULL,
    description TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_po_receipt_items_receipt ON purchase_order_receipt_items(receipt_id);
CREATE INDEX IF NOT EXISTS idx_po_receipt_items_line ON purchase_order_receipt_items(line_item_id);
)sql";

// The purchase order indexes of the first step; step 22 declares the same columns
// again under the names below, and a file keeps both.
extern const std::string_view kPurchaseOrderFirstIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_purchase_orders_date ON purchase_orders(order_date);
CREATE INDEX IF NOT EXISTS idx_po_line_items_po ON purchase_order_line_items(purchase_order_id);
CREATE INDEX IF NOT EXISTS idx_po_line_items_product ON purchase_order_line_items(product_id);
)sql";

// Declared by step 22 only.
extern const std::string_view kPurchaseOrderLaterIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_purchase_orders_order_date ON purchase_orders(order_date);
CREATE INDEX IF NOT EXISTS idx_po_items_po ON purchase_order_line_items(purchase_order_id);
CREATE INDEX IF NOT EXISTS idx_po_items_product ON purchase_order_line_items(product_id);
)sql";

}  // namespace qv::db::schema
