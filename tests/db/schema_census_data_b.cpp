// Expected columns of the company schema, table by table, in their final
// order. Format: see schema_census_data.hpp.
#include "db/schema_census_data.hpp"

namespace qv::test {

namespace {

// Lists the expected columns of the customer side: customers and their contacts, the chain from
// estimate to sales order to invoice, then payments, credits, sales receipts and deposits.
// Document tables are mostly followed by the line or detail tables that hang off them, and those
// point back with a CASCADE reference. census_tables_b() exposes the array as a read-only span.
// Several references reach into other groups, for example to products, services, bank_accounts and
// journal_entries, so the entries do not form a closed set on their own.
constexpr CensusTable kTablesB[] = {
    // Customer and sales document tables
    {"customers", R"(
        id INTEGER PK AI
        customer_number TEXT UQ
        company_name TEXT
        first_name TEXT
        last_name TEXT
        email TEXT
        phone TEXT
        mobile TEXT
        billing_address_line1 TEXT
        billing_address_line2 TEXT
        billing_city TEXT
        billing_state TEXT
        billing_postal_code TEXT
        billing_country TEXT = 'US'
        shipping_address_line1 TEXT
        shipping_address_line2 TEXT
        shipping_city TEXT
        shipping_state TEXT
        shipping_postal_code TEXT
        shipping_country TEXT = 'US'
        shipping_same_as_billing INTEGER = 1
        payment_terms INTEGER = 30
        credit_limit REAL
        tax_rate_id INTEGER -> tax_rates
        tax_exempt INTEGER = 0
        notes TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        default_currency_code TEXT = 'USD'
        shipping_contact_name TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"customer_contacts", R"(
        id INTEGER PK AI
        customer_id INTEGER NN -> customers CASCADE
        name TEXT NN
        title TEXT
        email TEXT
        phone TEXT
        notes TEXT
        is_primary INTEGER NN = 0
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"estimates", R"(
        id INTEGER PK AI
        estimate_number TEXT NN UQ
        customer_id INTEGER NN -> customers
        estimate_date TEXT NN
        expiry_date TEXT
        status TEXT = 'draft'
        subtotal REAL = 0
        tax_amount REAL = 0
        discount_amount REAL = 0
        discount_percent REAL = 0
        total REAL = 0
        notes TEXT
        terms TEXT
        footer TEXT
        converted_to_invoice_id INTEGER -> invoices
        converted_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        sent_at TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"estimate_line_items", R"(
        id INTEGER PK AI
        estimate_id INTEGER NN -> estimates CASCADE
        product_id INTEGER -> products
        line_order INTEGER = 0
        description TEXT NN
        quantity REAL NN = 1
        unit_price REAL NN = 0
        discount_percent REAL = 0
        tax_rate_id INTEGER -> tax_rates
        tax_amount REAL = 0
        line_total REAL = 0
        created_at TEXT = datetime('now')
        service_id INTEGER -> services
        attributes TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        class_id INTEGER -> classes
        location_id INTEGER -> locations
    )"},
    {"sales_orders", R"(
        id INTEGER PK AI
        order_number TEXT NN UQ
        customer_id INTEGER NN -> customers
        estimate_id INTEGER -> estimates
        project_id INTEGER -> projects
        order_date TEXT NN
        expected_date TEXT
        status TEXT NN = 'open'
        customer_po_number TEXT
        subtotal REAL = 0
        tax_amount REAL = 0
        discount_percent REAL = 0
        discount_amount REAL = 0
        total REAL = 0
        notes TEXT
        terms TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        ship_via TEXT
        freight_amount REAL NN = 0
        external_ref TEXT
        bill_to TEXT
        ship_to TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"sales_order_line_items", R"(
        id INTEGER PK AI
        sales_order_id INTEGER NN -> sales_orders CASCADE
        product_id INTEGER -> products
        line_order INTEGER = 0
        description TEXT NN
        attributes TEXT
        quantity REAL NN = 1
        quantity_invoiced REAL NN = 0
        unit_price REAL NN = 0
        discount_percent REAL = 0
        tax_rate_id INTEGER -> tax_rates
        tax_amount REAL = 0
        line_total REAL = 0
        created_at TEXT = datetime('now')
        service_id INTEGER -> services
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        class_id INTEGER -> classes
        location_id INTEGER -> locations
    )"},
    {"invoices", R"(
        id INTEGER PK AI
        invoice_number TEXT NN UQ
        customer_id INTEGER NN -> customers
        estimate_id INTEGER -> estimates
        invoice_date TEXT NN
        due_date TEXT NN
        status TEXT = 'draft'
        subtotal REAL = 0
        tax_amount REAL = 0
        discount_amount REAL = 0
        discount_percent REAL = 0
        total REAL = 0
        amount_paid REAL = 0
        balance_due REAL = 0
        notes TEXT
        terms TEXT
        footer TEXT
        sent_at TEXT
        viewed_at TEXT
        paid_at TEXT
        journal_entry_id INTEGER -> journal_entries
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        last_reminder_sent_at TEXT
        reminder_count INTEGER = 0
        next_reminder_date TEXT
        late_fee_amount REAL = 0
        late_fee_applied_at TEXT
        currency_code TEXT = 'USD'
        exchange_rate REAL = 1.0
        project_id INTEGER -> projects
        sales_order_id INTEGER -> sales_orders
        tax_rate_id INTEGER -> tax_rates
        ship_via TEXT
        freight_amount REAL NN = 0
        external_ref TEXT
        customer_po_number TEXT
        expected_date TEXT
        bill_to TEXT
        ship_to TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        goods_services_value REAL
        standing TEXT
    )"},
    {"invoice_line_items", R"(
        id INTEGER PK AI
        invoice_id INTEGER NN -> invoices CASCADE
        product_id INTEGER -> products
        line_order INTEGER = 0
        description TEXT NN
        quantity REAL NN = 1
        unit_price REAL NN = 0
        discount_percent REAL = 0
        tax_rate_id INTEGER -> tax_rates
        tax_amount REAL = 0
        line_total REAL = 0
        created_at TEXT = datetime('now')
        service_id INTEGER -> services
        class_id INTEGER -> classes
        location_id INTEGER -> locations
        attributes TEXT
        sales_order_line_item_id INTEGER -> sales_order_line_items
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"recurring_invoices", R"(
        id INTEGER PK AI
        customer_id INTEGER NN -> customers
        frequency TEXT NN = 'monthly'
        interval_count INTEGER = 1
        start_date TEXT NN
        end_date TEXT
        next_run_date TEXT NN
        last_run_date TEXT
        template_data TEXT NN
        auto_send INTEGER = 0
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"invoice_payment_links", R"(
        id INTEGER PK AI
        invoice_id INTEGER NN -> invoices CASCADE
        stripe_payment_link_id TEXT
        stripe_payment_intent_id TEXT
        link_url TEXT NN
        amount REAL NN
        currency TEXT = 'usd'
        status TEXT = 'active'
        expires_at TEXT
        created_at TEXT = datetime('now')
    )"},
    // Receivables, credit and deposit tables
    {"payments", R"(
        id INTEGER PK AI
        invoice_id INTEGER NN -> invoices
        payment_date TEXT NN
        amount REAL NN
        payment_method TEXT
        reference_number TEXT
        notes TEXT
        journal_entry_id INTEGER -> journal_entries
        created_at TEXT = datetime('now')
        bank_account_id INTEGER -> bank_accounts
        voided_at TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        to_undeposited_funds INTEGER NN = 0
        deposit_id INTEGER -> deposits
        external_ref TEXT
        received_payment_id INTEGER -> received_payments
        returns_payment_id INTEGER -> payments
    )"},
    {"received_payments", R"(
        id INTEGER PK AI
        receipt_number TEXT NN UQ
        customer_id INTEGER NN -> customers
        payment_date TEXT NN
        amount REAL NN
        payment_method TEXT
        reference_number TEXT
        bank_account_id INTEGER -> bank_accounts
        to_undeposited_funds INTEGER NN = 0
        deposit_id INTEGER -> deposits
        credit_id INTEGER -> customer_credits
        journal_entry_id INTEGER -> journal_entries
        notes TEXT
        created_at TEXT NN = datetime('now')
        bounced_at TEXT
        bounce_journal_entry_id INTEGER -> journal_entries
    )"},
    {"customer_credits", R"(
        id INTEGER PK AI
        credit_number TEXT NN UQ
        customer_id INTEGER NN -> customers
        credit_date TEXT NN
        amount REAL NN = 0
        applied_amount REAL NN = 0
        income_account_id INTEGER -> accounts
        status TEXT NN = 'open'
        notes TEXT
        journal_entry_id INTEGER -> journal_entries
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        refunded_amount REAL NN = 0
        refund_account_id INTEGER -> bank_accounts
        refund_date TEXT
        refund_method TEXT
        refund_reference TEXT
        external_ref TEXT
        is_write_off INTEGER NN = 0
        tax_amount REAL NN = 0
        voided_at TEXT
        location_id INTEGER -> locations
    )"},
    {"customer_credit_lines", R"(
        id INTEGER PK AI
        credit_id INTEGER NN -> customer_credits CASCADE
        line_order INTEGER NN = 0
        product_id INTEGER -> products
        service_id INTEGER -> services
        description TEXT NN = ''
        quantity REAL NN = 1
        unit_price REAL NN = 0
        amount REAL NN = 0
        income_account_id INTEGER -> accounts
        class_id INTEGER -> classes
        tax_rate_id INTEGER -> tax_rates
        tax_amount REAL NN = 0
        restock INTEGER NN = 0
        location_id INTEGER -> locations
    )"},
    {"customer_credit_tax", R"(
        id INTEGER PK AI
        credit_id INTEGER NN -> customer_credits CASCADE
        jurisdiction_id INTEGER NN -> tax_jurisdictions
        taxable_amount REAL NN = 0
        tax_amount REAL NN = 0
        credit_date TEXT NN
    )"},
    {"customer_credit_applications", R"(
        id INTEGER PK AI
        credit_id INTEGER NN -> customer_credits CASCADE
        invoice_id INTEGER NN -> invoices
        amount REAL NN
        applied_date TEXT NN
        created_at TEXT = datetime('now')
    )"},
    {"sales_receipts", R"(
        id INTEGER PK AI
        receipt_number TEXT NN UQ
        customer_id INTEGER NN -> customers
        receipt_date TEXT NN
        amount REAL NN
        income_account_id INTEGER NN -> accounts
        class_id INTEGER -> classes
        payment_method TEXT
        reference_number TEXT
        memo TEXT
        bank_account_id INTEGER -> bank_accounts
        deposit_id INTEGER -> deposits
        journal_entry_id INTEGER -> journal_entries
        voided_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        tax_amount REAL NN = 0
        location_id INTEGER -> locations
        goods_services_value REAL
    )"},
    {"sales_receipt_lines", R"(
        id INTEGER PK AI
        receipt_id INTEGER NN -> sales_receipts CASCADE
        line_order INTEGER NN = 0
        product_id INTEGER -> products
        service_id INTEGER -> services
        description TEXT NN = ''
        quantity REAL NN = 1
        unit_price REAL NN = 0
        amount REAL NN = 0
        income_account_id INTEGER -> accounts
        class_id INTEGER -> classes
        tax_rate_id INTEGER -> tax_rates
        tax_amount REAL NN = 0
        location_id INTEGER -> locations
    )"},
    {"sales_receipt_tax", R"(
        id INTEGER PK AI
        receipt_id INTEGER NN -> sales_receipts CASCADE
        jurisdiction_id INTEGER NN -> tax_jurisdictions
        taxable_amount REAL NN = 0
        tax_amount REAL NN = 0
        receipt_date TEXT NN
    )"},
    {"deposits", R"(
        id INTEGER PK AI
        deposit_number TEXT NN UQ
        bank_account_id INTEGER NN -> bank_accounts
        deposit_date TEXT NN
        memo TEXT
        total REAL NN
        journal_entry_id INTEGER -> journal_entries
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        fee_total REAL NN = 0
    )"},
    {"deposit_items", R"(
        id INTEGER PK AI
        deposit_id INTEGER NN -> deposits CASCADE
        source_type TEXT NN
        source_id INTEGER NN
        amount REAL NN
        payer TEXT
        reference TEXT
    )"},
    {"deposit_fees", R"(
        id INTEGER PK AI
        deposit_id INTEGER NN -> deposits CASCADE
        account_id INTEGER NN -> accounts
        amount REAL NN
        memo TEXT
    )"},
};

}  // namespace

// Returns a view of the array above without copying it. The data is a compile-time constant, so
// the call works even during the start-up of other static objects, and repeated calls give the
// same elements in the same order. The name is declared in the shared header and the array is not,
// so renaming or resizing the array affects only this source file.
std::span<const CensusTable> census_tables_b() { return kTablesB; }

}  // namespace qv::test
