// Expected columns of the company schema, table by table, in their final
// order. Format: see schema_census_data.hpp.
#include "db/schema_census_data.hpp"

namespace qv::test {

namespace {

// Lists the expected columns of the supplier side and of banking: vendors, products and services,
// purchase orders with their receipts, bills and the payments and credits that settle them, then
// bank accounts with their transactions, rules and reconciliations. census_tables_c() passes the
// array on as a span. References run both within the group, as from bills to purchase_orders, and
// out of it, as from bank_reconciliation_items to journal_entry_lines, so the entries have to be
// read together with the other groups.
constexpr CensusTable kTablesC[] = {
    // Vendor, item and purchase order tables
    {"vendors", R"(
        id INTEGER PK AI
        vendor_number TEXT UQ
        company_name TEXT NN
        contact_name TEXT
        email TEXT
        phone TEXT
        website TEXT
        address_line1 TEXT
        address_line2 TEXT
        city TEXT
        state TEXT
        postal_code TEXT
        country TEXT = 'US'
        tax_id TEXT
        default_expense_account_id INTEGER -> accounts
        payment_terms INTEGER = 30
        notes TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        is_1099_eligible INTEGER = 0
        tax_id_type TEXT = 'ein'
        default_currency_code TEXT = 'USD'
        w9_received INTEGER NN = 0
        w9_received_date TEXT
        discount_percent REAL
        discount_days INTEGER
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"product_categories", R"(
        id INTEGER PK AI
        name TEXT NN
        parent_id INTEGER -> product_categories
        description TEXT
        created_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"products", R"(
        id INTEGER PK AI
        sku TEXT UQ
        name TEXT NN
        description TEXT
        category_id INTEGER -> product_categories
        unit_price REAL NN = 0
        cost_price REAL = 0
        track_inventory INTEGER = 1
        quantity_on_hand REAL = 0
        reorder_point REAL = 0
        reorder_quantity REAL = 0
        unit_of_measure TEXT = 'each'
        income_account_id INTEGER -> accounts
        expense_account_id INTEGER -> accounts
        asset_account_id INTEGER -> accounts
        tax_rate_id INTEGER -> tax_rates
        is_taxable INTEGER = 1
        is_service INTEGER = 0
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        vendor_id INTEGER -> vendors
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"stock_adjustments", R"(
        id INTEGER PK AI
        product_id INTEGER NN -> products
        adjustment_type TEXT NN
        quantity_change REAL NN
        quantity_before REAL NN
        quantity_after REAL NN
        unit_cost REAL
        reference_type TEXT
        reference_id INTEGER
        notes TEXT
        adjusted_by TEXT
        adjusted_at TEXT = datetime('now')
    )"},
    {"services", R"(
        id INTEGER PK AI
        code TEXT UQ
        name TEXT NN
        description TEXT
        default_price REAL NN = 0
        income_account_id INTEGER -> accounts
        tax_rate_id INTEGER -> tax_rates
        is_taxable INTEGER = 1
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"purchase_orders", R"(
        id INTEGER PK AI
        po_number TEXT NN UQ
        vendor_id INTEGER NN -> vendors
        order_date TEXT NN
        expected_date TEXT
        status TEXT = 'draft'
        subtotal REAL = 0
        tax_amount REAL = 0
        total REAL = 0
        shipping_address TEXT
        shipping_method TEXT
        terms TEXT
        notes TEXT
        approved_by TEXT
        approved_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        external_ref TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        project_id INTEGER -> projects
    )"},
    {"purchase_order_line_items", R"(
        id INTEGER PK AI
        purchase_order_id INTEGER NN -> purchase_orders CASCADE
        product_id INTEGER -> products
        description TEXT NN
        quantity REAL NN = 1
        unit_price REAL NN = 0
        received_quantity REAL = 0
        line_total REAL = 0
        line_order INTEGER = 0
        created_at TEXT = datetime('now')
        vendor_item_number TEXT
        attributes TEXT
        billed_quantity REAL = 0
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        class_id INTEGER -> classes
        location_id INTEGER -> locations
    )"},
    {"purchase_order_receipts", R"(
        id INTEGER PK AI
        purchase_order_id INTEGER NN -> purchase_orders CASCADE
        receipt_date TEXT NN
        received_by TEXT
        notes TEXT
        bill_id INTEGER -> bills
        created_at TEXT = datetime('now')
    )"},
    {"purchase_order_receipt_items", R"(
        id INTEGER PK AI
        receipt_id INTEGER NN -> purchase_order_receipts CASCADE
        line_item_id INTEGER NN -> purchase_order_line_items
        quantity_received REAL NN
        description TEXT
        created_at TEXT = datetime('now')
    )"},
    // Bill, vendor payment and vendor credit tables
    {"bills", R"(
        id INTEGER PK AI
        bill_number TEXT NN UQ
        vendor_id INTEGER NN -> vendors
        bill_date TEXT NN
        due_date TEXT NN
        status TEXT = 'unpaid'
        subtotal REAL = 0
        tax_amount REAL = 0
        total REAL = 0
        amount_paid REAL = 0
        balance_due REAL = 0
        reference_number TEXT
        notes TEXT
        attachment_path TEXT
        journal_entry_id INTEGER -> journal_entries
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        currency_code TEXT = 'USD'
        exchange_rate REAL = 1.0
        related_invoice_id INTEGER -> invoices
        project_id INTEGER -> projects
        purchase_order_id INTEGER -> purchase_orders
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        recurring_bill_id INTEGER -> recurring_bills
        external_ref TEXT
    )"},
    {"bill_line_items", R"(
        id INTEGER PK AI
        bill_id INTEGER NN -> bills CASCADE
        account_id INTEGER NN -> accounts
        description TEXT NN
        quantity REAL NN = 1
        unit_price REAL NN = 0
        line_total REAL = 0
        line_order INTEGER = 0
        created_at TEXT = datetime('now')
        class_id INTEGER -> classes
        location_id INTEGER -> locations
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        product_id INTEGER -> products
    )"},
    {"bill_payments", R"(
        id INTEGER PK AI
        bill_id INTEGER NN -> bills
        payment_date TEXT NN
        amount REAL NN
        payment_method TEXT
        reference_number TEXT
        bank_account_id INTEGER -> bank_accounts
        notes TEXT
        journal_entry_id INTEGER -> journal_entries
        created_at TEXT = datetime('now')
        discount_amount REAL NN = 0
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        vendor_payment_id INTEGER -> vendor_payments
        voids_payment_id INTEGER -> bill_payments
    )"},
    {"vendor_payments", R"(
        id INTEGER PK AI
        payment_number TEXT NN UQ
        vendor_id INTEGER NN -> vendors
        payment_date TEXT NN
        amount REAL NN
        discount_total REAL NN = 0
        payment_method TEXT
        check_number TEXT
        bank_account_id INTEGER -> bank_accounts
        journal_entry_id INTEGER -> journal_entries
        memo TEXT
        printed_at TEXT
        created_at TEXT NN = datetime('now')
        voided_at TEXT
    )"},
    {"vendor_credits", R"(
        id INTEGER PK AI
        credit_number TEXT NN UQ
        vendor_id INTEGER NN -> vendors
        credit_date TEXT NN
        amount REAL NN = 0
        applied_amount REAL NN = 0
        expense_account_id INTEGER -> accounts
        status TEXT NN = 'open'
        notes TEXT
        journal_entry_id INTEGER -> journal_entries
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        refunded_amount REAL NN = 0
        refund_account_id INTEGER -> bank_accounts
        refund_date TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        external_ref TEXT
        is_prepayment INTEGER NN = 0
        paid_from_bank_account_id INTEGER -> bank_accounts
        payment_method TEXT
        reference_number TEXT
        voided_at TEXT
    )"},
    {"vendor_credit_lines", R"(
        id INTEGER PK AI
        credit_id INTEGER NN -> vendor_credits CASCADE
        product_id INTEGER -> products
        description TEXT NN
        quantity REAL NN
        unit_cost REAL NN
        account_id INTEGER NN -> accounts
        amount REAL NN
    )"},
    {"vendor_credit_applications", R"(
        id INTEGER PK AI
        credit_id INTEGER NN -> vendor_credits CASCADE
        bill_id INTEGER NN -> bills
        amount REAL NN
        applied_date TEXT NN
        created_at TEXT = datetime('now')
    )"},
    {"recurring_bills", R"(
        id INTEGER PK AI
        name TEXT NN
        vendor_id INTEGER NN -> vendors
        frequency TEXT NN = 'monthly'
        interval_count INTEGER NN = 1
        next_run_date TEXT NN
        end_date TEXT
        last_run_date TEXT
        due_days INTEGER
        reference_number TEXT
        notes TEXT
        tax_amount REAL NN = 0
        template_data TEXT NN
        is_active INTEGER NN = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        created_by TEXT
        updated_by TEXT
        row_version INTEGER NN = 0
    )"},
    // Banking tables
    {"bank_accounts", R"(
        id INTEGER PK AI
        name TEXT NN
        institution_name TEXT
        account_type TEXT = 'checking'
        account_number_last4 TEXT
        ledger_account_id INTEGER NN -> accounts
        current_balance REAL = 0
        last_synced_at TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
    )"},
    {"bank_transactions", R"(
        id INTEGER PK AI
        bank_account_id INTEGER NN -> bank_accounts CASCADE
        transaction_id TEXT
        transaction_date TEXT NN
        post_date TEXT
        description TEXT NN
        original_description TEXT
        amount REAL NN
        transaction_type TEXT
        category TEXT
        check_number TEXT
        memo TEXT
        payee TEXT
        reconciliation_status TEXT = 'unreconciled'
        matched_journal_entry_id INTEGER -> journal_entries
        reconciled_at TEXT
        reconciled_by TEXT
        import_batch_id TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        bank_rule_id INTEGER -> bank_rules
    )"},
    {"bank_rules", R"(
        id INTEGER PK AI
        name TEXT NN
        priority INTEGER NN = 100
        bank_account_id INTEGER -> bank_accounts
        direction TEXT NN = 'any'
        match_type TEXT NN = 'contains'
        match_text TEXT NN
        amount_min REAL
        amount_max REAL
        category_account_id INTEGER NN -> accounts
        vendor_id INTEGER -> vendors
        customer_id INTEGER -> customers
        payee TEXT
        class_id INTEGER -> classes
        memo TEXT
        auto_post INTEGER NN = 0
        is_active INTEGER NN = 1
        times_applied INTEGER NN = 0
        created_at TEXT NN = datetime('now')
        updated_at TEXT
    )"},
    {"bank_reconciliations", R"(
        id INTEGER PK AI
        bank_account_id INTEGER NN -> bank_accounts CASCADE
        statement_date TEXT NN
        statement_ending_balance REAL NN
        beginning_balance REAL NN = 0
        status TEXT NN = 'draft'
        notes TEXT
        finalized_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"bank_reconciliation_items", R"(
        id INTEGER PK AI
        reconciliation_id INTEGER NN -> bank_reconciliations CASCADE
        journal_entry_line_id INTEGER NN -> journal_entry_lines CASCADE
    )"},
    {"bank_register_details", R"(
        journal_entry_id INTEGER PK -> journal_entries CASCADE
        bank_account_id INTEGER NN -> bank_accounts
        entry_type TEXT NN
        payee TEXT
        payee_address TEXT
        check_number TEXT
        memo TEXT
        to_print INTEGER NN = 0
        printed_at TEXT
    )"},
    {"simplefin_connection", R"(
        id INTEGER PK CK
        access_url TEXT NN
        is_active INTEGER = 1
        last_synced_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
    {"simplefin_account_mappings", R"(
        id INTEGER PK AI
        simplefin_account_id TEXT NN UQ
        bank_account_id INTEGER NN -> bank_accounts CASCADE
        simplefin_account_name TEXT
        simplefin_org_name TEXT
        simplefin_currency TEXT = 'USD'
        is_active INTEGER = 1
        last_synced_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
    )"},
};

}  // namespace

// Gives callers the array as a span of constant elements, with the size taken from the array type
// at compile time. The span covers only this group, so a comparison against a complete database
// has to combine it with the spans of the other groups before it treats a table as unexpected. No
// ownership passes to the caller and there is nothing to release.
std::span<const CensusTable> census_tables_c() { return kTablesC; }

}  // namespace qv::test
