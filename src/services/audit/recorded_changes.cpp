/*
 * Looks a command up in a fixed table of the tables it writes and the arguments that name its
 * record, and turns the matches into audit rows for one run of that command. The constructors of
 * RecordedChangeAudit make one watch per matching entry, begin() fills the watches and the audit
 * mark with readings of the database, and finish() hands those readings to the functions of
 * row_audit, which compare them with what is stored by then. The order is construct, begin,
 * command body, finish: readings taken after the body would hide what it did. The lookup functions
 * hold no state, and CommandRowsBefore in row_audit uses them too.
 */
#include "services/audit/recorded_changes.hpp"

#include <cstdint>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/audit/row_audit.hpp"

namespace qv::ledger {

namespace {

// Creates name no record; the others name theirs by the argument given.
constexpr RecordedChange kRecordedChanges[] = {
    // Customers and sales documents.
    {"create_customer", "customers", "", ""},
    {"delete_customer", "customers", "id", ""},
    {"set_customer_payment_terms", "customers", "customerId", ""},
    {"merge_customers", "customers", "loserId", ""},
    {"create_customer_contact", "customer_contacts", "", ""},
    {"delete_customer_contact", "customer_contacts", "id", ""},
    {"create_estimate", "estimates", "", ""},
    {"delete_estimate", "estimates", "id", ""},
    {"convert_to_invoice", "estimates", "estimateId", ""},
    {"convert_to_invoice", "invoices", "", ""},
    {"create_sales_order", "sales_orders", "", ""},
    {"cancel_sales_order", "sales_orders", "id", ""},
    {"delete_sales_order", "sales_orders", "id", ""},
    {"close_sales_order_short", "sales_orders", "id", ""},
    {"create_invoice_from_sales_order", "invoices", "", ""},
    {"create_invoice_from_sales_order", "sales_orders", "sales_order_id", "request"},
    {"create_invoice", "invoices", "", ""},
    {"delete_invoice", "invoices", "id", ""},
    {"void_invoice", "invoices", "id", ""},
    {"record_payment", "payments", "", ""},
    {"delete_payment", "payments", "paymentId", ""},
    {"create_recurring_invoice", "recurring_invoices", "", ""},
    {"delete_recurring_invoice", "recurring_invoices", "id", ""},
    {"create_sales_receipt", "sales_receipts", "", ""},
    {"void_sales_receipt", "sales_receipts", "id", ""},
    {"delete_received_payment", "received_payments", "id", ""},
    {"issue_customer_credit", "customer_credits", "", ""},
    {"void_customer_credit", "customer_credits", "creditId", ""},
    {"apply_customer_credit", "customer_credits", "creditId", ""},
    {"reverse_write_off", "customer_credits", "creditId", ""},
    {"refund_customer_credit", "customer_credits", "credit_id", "refund"},
    {"create_payment_link", "invoice_payment_links", "", ""},
    {"write_off_invoice", "customer_credits", "", ""},
    {"receive_customer_payment", "received_payments", "", ""},
    // Vendors and purchase documents.
    {"create_vendor", "vendors", "", ""},
    {"delete_vendor", "vendors", "id", ""},
    {"create_purchase_order", "purchase_orders", "", ""},
    {"delete_purchase_order", "purchase_orders", "id", ""},
    {"convert_purchase_order_to_bill", "bills", "", ""},
    {"convert_purchase_order_to_bill", "purchase_orders", "purchase_order_id", "request"},
    {"create_bill", "bills", "", ""},
    {"delete_bill", "bills", "id", ""},
    {"void_bill", "bills", "id", ""},
    {"record_bill_payment", "bill_payments", "", ""},
    {"delete_bill_payment", "bill_payments", "paymentId", ""},
    {"delete_vendor_payment", "vendor_payments", "id", ""},
    {"create_recurring_bill", "recurring_bills", "", ""},
    {"delete_recurring_bill", "recurring_bills", "id", ""},
    {"issue_vendor_credit", "vendor_credits", "", ""},
    {"record_vendor_prepayment", "vendor_credits", "", ""},
    {"void_vendor_prepayment", "vendor_credits", "creditId", ""},
    {"apply_vendor_credit", "vendor_credits", "creditId", ""},
    {"refund_vendor_credit", "vendor_credits", "creditId", ""},
    {"delete_receipt", "receipts", "id", ""},
    {"pay_bills", "vendor_payments", "", ""},
    {"pay_bills", "bill_payments", "", ""},
    {"receive_purchase_order_items", "purchase_order_receipts", "", ""},
    {"receive_purchase_order_items", "purchase_orders", "purchase_order_id", "request"},
    {"bill_purchase_order", "bills", "", ""},
    {"bill_purchase_order", "purchase_orders", "purchase_order_id", "request"},
    {"upload_receipt", "receipts", "", ""},
    {"upload_receipt_from_path", "receipts", "", ""},
    {"discard_receipt", "receipts", "id", ""},
    // Items.
    {"create_product", "products", "", ""},
    {"delete_product", "products", "id", ""},
    {"create_service", "services", "", ""},
    {"delete_service", "services", "id", ""},
    {"adjust_stock", "stock_adjustments", "", ""},
    {"adjust_stock", "products", "productId", ""},
    // The ledger.
    {"create_account", "accounts", "", ""},
    {"delete_account", "accounts", "id", ""},
    {"create_journal_entry", "journal_entries", "", ""},
    {"reverse_journal_entry", "journal_entries", "entryId", ""},
    {"set_opening_balance", "journal_entries", "", ""},
    {"add_opening_invoice", "invoices", "", ""},
    {"add_opening_bill", "bills", "", ""},
    {"close_opening_balance_equity", "journal_entries", "", ""},
    {"save_recurring_journal_entry", "recurring_journal_entries", "id", "recurring"},
    {"delete_recurring_journal_entry", "recurring_journal_entries", "id", ""},
    {"save_fixed_asset", "fixed_assets", "id", "asset"},
    {"delete_fixed_asset", "fixed_assets", "id", ""},
    {"dispose_fixed_asset", "fixed_assets", "asset_id", "request"},
    {"undo_asset_disposal", "fixed_assets", "assetId", ""},
    {"create_class", "classes", "", ""},
    {"delete_class", "classes", "id", ""},
    {"create_location", "locations", "", ""},
    {"delete_location", "locations", "id", ""},
    {"create_budget", "budgets", "", ""},
    {"delete_budget", "budgets", "id", ""},
    {"create_budget_item", "budget_items", "", ""},
    {"delete_budget_item", "budget_items", "id", ""},
    {"create_budget_alert", "budget_alerts", "", ""},
    {"delete_budget_alert", "budget_alerts", "id", ""},
    {"create_currency", "currencies", "", ""},
    {"delete_currency", "currencies", "id", ""},
    {"create_exchange_rate", "exchange_rates", "", ""},
    {"delete_exchange_rate", "exchange_rates", "id", ""},
    // Banking.
    {"create_bank_account", "bank_accounts", "", ""},
    {"delete_bank_account", "bank_accounts", "id", ""},
    {"create_bank_register_entry", "journal_entries", "", ""},
    {"create_deposit", "deposits", "", ""},
    {"delete_deposit", "deposits", "id", ""},
    {"save_bank_rule", "bank_rules", "id", "rule"},
    {"delete_bank_rule", "bank_rules", "id", ""},
    {"delete_bank_reconciliation", "bank_reconciliations", "reconciliationId", ""},
    {"start_bank_reconciliation", "bank_reconciliations", "", ""},
    {"finalize_bank_reconciliation", "bank_reconciliations", "reconciliationId", ""},
    {"reopen_bank_reconciliation", "bank_reconciliations", "reconciliationId", ""},
    {"match_bank_transaction", "bank_transactions", "transactionId", ""},
    {"exclude_bank_transaction", "bank_transactions", "transactionId", ""},
    {"categorize_bank_transaction", "bank_transactions", "bank_transaction_id", "request"},
    {"create_simplefin_mapping", "simplefin_account_mappings", "", ""},
    {"delete_simplefin_mapping", "simplefin_account_mappings", "id", ""},
    // Sales tax.
    {"create_tax_rate", "tax_rates", "", ""},
    {"create_tax_jurisdiction", "tax_jurisdictions", "", ""},
    {"delete_tax_jurisdiction", "tax_jurisdictions", "id", ""},
    {"record_sales_tax_collected", "sales_tax_collected", "", ""},
    {"create_sales_tax_filing", "sales_tax_filings", "", ""},
    {"delete_sales_tax_filing", "sales_tax_filings", "id", ""},
    {"mark_sales_tax_filing_filed", "sales_tax_filings", "id", ""},
    {"mark_sales_tax_filing_paid", "sales_tax_filings", "id", ""},
    // Projects, time and mileage.
    {"create_project", "projects", "", ""},
    {"delete_project", "projects", "id", ""},
    {"create_time_entry", "time_entries", "", ""},
    {"delete_time_entry", "time_entries", "id", ""},
    {"stop_timer", "time_entries", "", ""},
    {"stop_timer", "active_timers", "timerId", ""},
    {"discard_timer", "active_timers", "timerId", ""},
    {"assign_employee_to_project", "project_employees", "", ""},
    {"create_vehicle", "vehicles", "", ""},
    {"delete_vehicle", "vehicles", "id", ""},
    {"create_mileage_rate", "mileage_rates", "", ""},
    {"delete_mileage_rate", "mileage_rates", "id", ""},
    {"create_mileage_entry", "mileage_entries", "", ""},
    {"delete_mileage_entry", "mileage_entries", "id", ""},
    {"approve_mileage_entry", "mileage_entries", "id", ""},
    {"undo_mileage_reimbursement", "mileage_entries", "id", ""},
    // Payroll.
    {"create_employee", "employees", "", ""},
    {"delete_employee", "employees", "id", ""},
    {"terminate_employee", "employees", "employee_id", "request"},
    {"rehire_employee", "employees", "employeeId", ""},
    {"move_contractor_to_vendors", "vendors", "", ""},
    {"move_contractor_to_vendors", "employees", "employeeId", ""},
    {"reissue_paycheck", "paycheck_reissues", "", ""},
    {"adjust_pto_balance", "pto_ledger", "", ""},
    {"create_garnishment", "garnishments", "", ""},
    {"delete_garnishment", "garnishments", "id", ""},
    {"set_prior_payroll", "prior_payroll", "id", "prior"},
    {"delete_prior_payroll", "prior_payroll", "id", ""},
    {"create_pay_run", "pay_runs", "", ""},
    {"approve_pay_run", "pay_runs", "id", ""},
    {"delete_pay_run", "pay_runs", "id", ""},
    {"void_pay_run", "pay_runs", "id", ""},
    {"create_tax_payment", "tax_payments", "", ""},
    {"delete_tax_payment", "tax_payments", "id", ""},
    {"save_workers_comp_class", "workers_comp_classes", "id", "class"},
    {"delete_workers_comp_class", "workers_comp_classes", "id", ""},
    {"create_local_tax_definition", "local_tax_definitions", "", ""},
    {"delete_local_tax_definition", "local_tax_definitions", "id", ""},
    {"assign_local_tax_to_employee", "employee_local_taxes", "", ""},
    {"create_state_tax_table", "state_tax_tables", "", ""},
    {"delete_state_tax_table", "state_tax_tables", "id", ""},
    {"save_state_suta_table", "state_suta_tables", "id", "table"},
    {"save_employer_suta_rate", "employer_suta_rates", "id", "rate"},
    {"delete_employer_suta_rate", "employer_suta_rates", "id", ""},
    // Reports and imports.
    {"save_custom_report", "saved_reports", "", ""},
    {"delete_custom_report", "saved_reports", "id", ""},
    {"set_report_dashboard", "saved_reports", "id", ""},
    {"save_import_profile", "import_profiles", "id", "profile"},
    {"delete_import_profile", "import_profiles", "id", ""},
    {"add_qbwc_connection", "qbwc_connections", "", ""},
    {"delete_qbwc_connection", "qbwc_connections", "id", ""},
    // Attachments and the company's users.
    {"delete_attachment", "attachments", "attachmentId", ""},
    {"upload_attachment", "attachments", "", ""},
    {"create_company_user", "users", "", ""},
    {"set_company_user_active", "users", "userId", ""},
    {"change_company_user_password", "users", "userId", ""},
    {"rename_device", "paired_devices", "id", ""},
    {"revoke_device", "paired_devices", "id", ""},
};

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole run of the
// program and can be read from several threads without a lock.
std::span<const RecordedChange> recorded_changes() { return kRecordedChanges; }

// Collects pointers into the static table, not copies, so a Watch may keep one for as long as it
// likes. The scan runs to the end because a command can have several entries: "convert_to_invoice"
// gives two, the estimate named by "estimateId" and the invoice it creates, which has no id key. A
// command outside the table gives an empty vector, which makes the audit built from it do nothing.
std::vector<const RecordedChange*> recorded_changes_of(std::string_view command) {
    std::vector<const RecordedChange*> out;
    // The address must be that of the array element, so the loop variable is a reference; a copy
    // would leave dangling pointers in the result.
    for (const auto& c : kRecordedChanges)
        if (c.command == command) out.push_back(&c);
    return out;
}

// Walks at most two levels into the arguments. For the entry {"bill_purchase_order",
// "purchase_orders", "purchase_order_id", "request"} the arguments {"request":
// {"purchase_order_id": 7}} give 7, while the same command's "bills" entry has no id key and gives
// none. A missing member, or a value that is not an integer, such as the text "7", also gives none
// rather than an error. The id is only what the arguments say; whether such a record exists is
// found out when its values are read.
std::optional<std::int64_t> named_record_id(const RecordedChange& change, const json::Value& args) {
    if (change.id_key.empty() || !args.is_object()) return std::nullopt;
    // An empty record key means the id sits at the top level, so the arguments themselves are the
    // holder. Otherwise the holder is the nested argument, which may be absent, hence the null
    // test on the next line.
    const json::Value* holder = change.record_key.empty() ? &args : args.find(change.record_key);
    const json::Value* v = holder ? holder->find(change.id_key) : nullptr;
    if (!v) return std::nullopt;
    if (const auto* i = v->signed_if()) return *i;
    // JSON integers can be held as signed or unsigned, so both forms are tried. The bound keeps
    // the cast from wrapping: 9223372036854775807 still passes, one more falls through to no id
    // instead of becoming a negative one.
    if (const auto* u = v->unsigned_if(); u && *u <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(*u);
    return std::nullopt;
}

// Works in two passes so that the text is parsed only when needed: the first makes the watches
// without ids and notes whether an entry has an id key, the second fills in the ids. Nothing is
// read from the database here; that waits for begin().
RecordedChangeAudit::RecordedChangeAudit(db::Database& db, std::string_view command, std::string_view args_json)
    : db_(db) {
    bool names = false;
    for (const auto* c : recorded_changes_of(command)) {
        watches_.push_back(Watch{c, 0, std::nullopt, std::nullopt});
        names = names || !c->id_key.empty();
    }
    // A command such as "upload_receipt", whose only entry is a create, stops here with its watch
    // in place, so its new rows are still audited.
    if (!names) return;
    // Only a command that names its record has its arguments read again (an
    // upload's are large).
    const auto args = json::parse(args_json);
    // Unreadable arguments leave the watches without named ids. The command's added rows are still
    // found by their ids; only the comparison of a named record is dropped.
    if (!args) return;
    // Entries without an id key pass through here as well and keep an empty named_id, since
    // named_record_id answers none for them.
    for (auto& w : watches_) w.named_id = named_record_id(*w.change, *args);
}

// For a caller that already holds parsed arguments. There is no parse to save, so ids are resolved
// in the same pass that makes the watches; the result is the same as from the text form.
RecordedChangeAudit::RecordedChangeAudit(db::Database& db, std::string_view command, const json::Value& args)
    : db_(db) {
    for (const auto* c : recorded_changes_of(command)) watches_.push_back(Watch{c, 0, named_record_id(*c, args), std::nullopt});
}

// Must run before the command's body, because finish() can only tell new from old by these
// readings: with a largest id of 12 read here, rows 13 and 14 count as added later. Read after the
// body, the largest id would already be 14 and neither row would be logged.
void RecordedChangeAudit::begin() {
    // A command outside the table costs no query.
    if (watches_.empty()) return;
    for (auto& w : watches_) {
        // Read for each watch, named record or not, since an entry with an id key may still create
        // a row: "save_bank_rule" without a "rule.id" makes a new rule, which finish() then finds
        // above this id.
        w.largest_id = largest_row_id(db_, w.change->table);
        // The connection lock is held just for this read and released at the end of the block,
        // before the next watch's largest_row_id takes it for itself. If the named record does not
        // exist, before stays empty and audit_named_row later leaves it alone.
        if (w.named_id) {
            auto g = db::lock_connection(db_);
            w.before = read_row_values(g.conn(), w.change->table, *w.named_id);
        }
    }
    // The audit rows with a larger id than this are taken as written during the run, which is how
    // finish() recognises what the services logged themselves.
    mark_ = last_audit_row(db_);
}

// Call it once, after begin() and a body that succeeded, while the transaction is still open.
// Without begin() the largest ids and the mark would still be 0, and old rows of the table would
// be taken as added.
void RecordedChangeAudit::finish() {
    for (const auto& w : watches_) {
        // Covers rows above the largest id seen in begin(). A named record that existed then has
        // an id at or below it, so the two calls never log the same row twice: one takes the new
        // rows, the other the old one.
        audit_rows_added(db_, w.change->table, w.largest_id, mark_);
        // Passes on the values from begin(), the only copy of the record if the body deleted it.
        if (w.named_id) audit_named_row(db_, w.change->table, *w.named_id, mark_, w.before);
    }
}

}  // namespace qv::ledger
