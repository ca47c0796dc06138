// Every versioned save of the desktop, through the dispatch as the window
// calls it: a form's save made on a read that another change has overtaken is
// refused in words and changes nothing; a save at the current version goes
// through. Every command of the gate's table has its row here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "lib/edit_version_gate.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using test::RemoteHarness;

// Holds the connection lock only while the query runs, so a dispatch made afterwards can take it.
// A NULL column reads as "(null)" and a query that yields no value as "(failed)", so comparing
// with an expected text such as "1" or "First" fails visibly instead of throwing.
std::string saved_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    return g->query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0).value_or("(null)"); })
        .value_or("(failed)");
}

// `text` with every `mark` replaced by `value`.
std::string with_value(std::string text, std::string_view mark, const std::string& value) {
    // The search resumes behind the text just put in, so a value that itself contains the mark is
    // not replaced again. The mark must not be empty: it would be found at each position and the
    // loop would not end. A mark that is missing leaves the text as it was.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

// One row drives one pass of the test below. `args`, `stored`, `get_args` and `create_args` are
// templates that with_value fills by plain text replacement. Each change is a JSON member with its
// trailing comma, and "@change" stands directly before another member, so an empty change still
// leaves valid JSON. The last three fields default to null, which lets a row end after `stored`; a
// row that needs only `fixture` has to write nullptr for `get_args` first.
struct SavedKind {
    // Also the key for lib::edit_version_table, which names the table whose version and audit rows
    // the test looks up.
    const char* update;
    // Either a read of one record or a list read; version_in accepts both and picks the record out
    // of a list by its id.
    const char* get;
    // The command that makes the record from `args` with the first value; null
    // for a record the fixture inserts (as id 1).
    const char* create;
    // The create and update arguments: "@id", "@change", "@version", the
    // ledger's cash, sales and supplies account ids "@cash", "@sales" and
    // "@supplies" are filled in.
    const char* args;
    // Goes only into the create arguments, so rows whose `create` is null leave it empty.
    const char* first;   // the field as created
    // Has to differ from `first` and `stale`, since the stored field is what shows which of the
    // saves took effect.
    const char* other;   // the field as the other change saves it
    // Sent twice: first at the old version, where it must be refused, then at the version of a
    // fresh read, where it must be stored. The value it stores is then searched for in the audit
    // trail.
    const char* stale;   // the field as the form, on its old read, tries to save it
    // Must select a single value. That value is later pasted between single quotes into the audit
    // query, so the changes have to avoid quotes in their values.
    const char* stored;  // the field as stored ("@id" filled in)
    // The read's arguments ("@id" filled in); null reads {"id":@id}.
    const char* get_args = nullptr;
    // SQL run on the fixture first; null for none.
    const char* fixture = nullptr;
    // The create arguments ("@change" and the account ids filled in) when
    // they are not `args` without its id and version; null for those.
    const char* create_args = nullptr;
};

// As an example, the purchase order status row has the arguments
// {"id":@id,@change"expectedRowVersion":@version}. With id 1, the `other` change and version 3
// they become {"id":1,"status":"sent","expectedRowVersion":3}. A row with a `create` and no
// `create_args` must spell "id":@id, and ,"expectedRowVersion":@version exactly so, because the
// test cuts those two pieces out. The bank register row names its id journalEntryId, which that
// cut does not match, and therefore brings its own create arguments. Fixtures that insert id 1
// into mileage_rates or email_templates delete first, so that the insert cannot collide with a row
// already there.
const SavedKind kSavedKinds[] = {
    {"update_customer", "get_customer", nullptr,
     R"({"customer":{"id":@id,"company_name":"Acme",@change"shipping_same_as_billing":true,"tax_exempt":false,)"
     R"("is_active":true},"expectedRowVersion":@version})",
     "", R"("email":"other@example.com",)", R"("email":"stale@example.com",)", "SELECT email FROM customers WHERE id = @id"},
    {"update_vendor", "get_vendor", nullptr,
     R"({"vendor":{"id":@id,"company_name":"Paper Co",@change"is_active":true},"expectedRowVersion":@version})", "",
     R"("email":"other@example.com",)", R"("email":"stale@example.com",)", "SELECT email FROM vendors WHERE id = @id"},
    {"update_invoice", "get_invoice", "create_invoice",
     R"({"invoice":{"id":@id,"customer_id":1,"invoice_date":"2026-03-02","due_date":"2026-04-01","status":"draft",)"
     R"("invoice_number":"INV-1000",@change"line_items":[{"description":"W","quantity":1,"unit_price":80}]},)"
     R"("expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM invoices WHERE id = @id"},
    {"update_estimate", "get_estimate", "create_estimate",
     R"({"estimate":{"id":@id,"estimate_number":"EST-1","customer_id":1,"estimate_date":"2026-03-02",@change)"
     R"("line_items":[{"description":"W","quantity":1,"unit_price":80}]},"expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM estimates WHERE id = @id"},
    {"update_sales_order", "get_sales_order", "create_sales_order",
     R"({"order":{"id":@id,"order_number":"SO-1","customer_id":1,"order_date":"2026-03-02",@change)"
     R"("line_items":[{"description":"W","quantity":4,"unit_price":5}]},"expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM sales_orders WHERE id = @id"},
    {"update_purchase_order", "get_purchase_order", "create_purchase_order",
     R"({"order":{"id":@id,"po_number":"PO-0001","vendor_id":1,"order_date":"2026-03-01","status":"draft",)"
     R"("subtotal":50,"tax_amount":0,"total":50,@change"line_items":[{"description":"Reams","quantity":10,)"
     R"("unit_price":5,"received_quantity":0,"line_total":50,"line_order":0}]},"expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM purchase_orders WHERE id = @id"},
    {"update_bill", "get_bill", "create_bill",
     R"({"bill":{"id":@id,"bill_number":"B-1",@change"vendor_id":1,"bill_date":"2026-03-02","due_date":"2026-04-01","status":"unpaid",)"
     R"("subtotal":50,"tax_amount":0,"total":50,"amount_paid":0,"balance_due":50,"line_items":[{"account_id":@supplies,)"
     R"("description":"Paper","quantity":1,"unit_price":50,"line_total":50,"line_order":0}]},"expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM bills WHERE id = @id"},
    {"update_recurring_invoice", "get_recurring_invoice", "create_recurring_invoice",
     R"({"recurring":{"id":@id,"customer_id":1,"start_date":"2026-01-01",@change"template_data":)"
     R"("{\"line_items\":[{\"description\":\"Hosting\",\"quantity\":1,\"unit_price\":25}],\"discount_percent\":0}"},)"
     R"("expectedRowVersion":@version})",
     R"("next_run_date":"2026-02-01",)", R"("next_run_date":"2026-03-01",)", R"("next_run_date":"2026-04-01",)",
     "SELECT next_run_date FROM recurring_invoices WHERE id = @id"},
    {"update_journal_entry", "get_journal_entry", "create_journal_entry",
     R"({"entry":{"id":@id,"entry_number":"R-1","entry_date":"2026-03-02",@change"lines":[{"account_id":@cash,)"
     R"("debit_amount":12.5,"line_order":1},{"account_id":@sales,"credit_amount":12.5,"line_order":2}]},)"
     R"("expectedRowVersion":@version})",
     R"("description":"first",)", R"("description":"other",)", R"("description":"stale",)",
     "SELECT description FROM journal_entries WHERE id = @id"},
    {"update_product", "get_product", "create_product",
     R"({"product":{"id":@id,"name":"Widget",@change"track_inventory":false},"expectedRowVersion":@version})",
     R"("description":"first",)", R"("description":"other",)", R"("description":"stale",)",
     "SELECT description FROM products WHERE id = @id"},
    {"update_service", "get_service", "create_service",
     R"({"service":{"id":@id,"name":"Setup",@change"default_price":10},"expectedRowVersion":@version})",
     R"("description":"first",)", R"("description":"other",)", R"("description":"stale",)",
     "SELECT description FROM services WHERE id = @id"},
    {"update_bank_account", "get_bank_account", "create_bank_account",
     R"({"account":{"id":@id,"name":"Main",@change"account_type":"checking","ledger_account_id":@cash,)"
     R"("current_balance":0},"expectedRowVersion":@version})",
     R"("institution_name":"First Bank",)", R"("institution_name":"Other Bank",)", R"("institution_name":"Stale Bank",)",
     "SELECT institution_name FROM bank_accounts WHERE id = @id"},
    {"update_employee", "get_employee", "create_employee",
     R"({"employee":{"id":@id,"first_name":"Cy",@change"pay_rate":52000,"hire_date":"2026-01-05"},)"
     R"("expectedRowVersion":@version})",
     R"("last_name":"Nash",)", R"("last_name":"Other",)", R"("last_name":"Stale",)", "SELECT last_name FROM employees WHERE id = @id"},
    {"update_class", "get_class", "create_class",
     R"({"class":{"id":@id,@change"is_active":true},"expectedRowVersion":@version})",
     R"("name":"East",)", R"("name":"East Other",)", R"("name":"East Stale",)", "SELECT name FROM classes WHERE id = @id"},
    {"update_location", "get_location", "create_location",
     R"({"location":{"id":@id,@change"is_active":true},"expectedRowVersion":@version})",
     R"("name":"Dock",)", R"("name":"Dock Other",)", R"("name":"Dock Stale",)", "SELECT name FROM locations WHERE id = @id"},
    {"update_project", "get_project", "create_project",
     R"({"project":{"id":@id,@change"is_billable":true},"expectedRowVersion":@version})",
     R"("name":"Roof",)", R"("name":"Roof Other",)", R"("name":"Roof Stale",)", "SELECT name FROM projects WHERE id = @id"},
    {"update_time_entry", "get_time_entry", "create_time_entry",
     R"({"entry":{"id":@id,"entry_date":"2026-03-02","duration_minutes":60,@change"is_billable":true},)"
     R"("expectedRowVersion":@version})",
     R"("description":"first",)", R"("description":"other",)", R"("description":"stale",)",
     "SELECT description FROM time_entries WHERE id = @id"},
    {"update_vehicle", "get_vehicle", "create_vehicle",
     R"({"vehicle":{"id":@id,@change"is_active":true},"expectedRowVersion":@version})",
     R"("name":"Van",)", R"("name":"Van Other",)", R"("name":"Van Stale",)", "SELECT name FROM vehicles WHERE id = @id"},
    // The tax rates tab edits a rate as the list read it.
    {"update_tax_rate", "get_tax_rates", "create_tax_rate",
     R"({"rate":{"id":@id,@change"rate":5,"is_active":true,"jurisdiction_id":1},"expectedRowVersion":@version})",
     R"("name":"County",)", R"("name":"County Other",)", R"("name":"County Stale",)",
     "SELECT name FROM tax_rates WHERE id = @id"},
    // The contacts card edits a contact as the customer's contact list read it.
    {"update_customer_contact", "get_customer_contacts", "create_customer_contact",
     R"({"contact":{"id":@id,"customer_id":1,@change"is_primary":false},"expectedRowVersion":@version})",
     R"("name":"Ann",)", R"("name":"Ann Other",)", R"("name":"Ann Stale",)",
     "SELECT name FROM customer_contacts WHERE id = @id", R"({"customerId":1})"},
    {"update_recurring_bill", "list_recurring_bills", "create_recurring_bill",
     R"({"recurring":{"id":@id,"name":"Rent","vendor_id":1,"frequency":"monthly","next_run_date":"2026-04-01",@change)"
     R"("lines":[{"account_id":@supplies,"description":"Rent","quantity":1,"unit_price":50,"line_total":50,"line_order":0}]},)"
     R"("expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM recurring_bills WHERE id = @id",
     "{}"},
    {"update_tax_jurisdiction", "get_tax_jurisdiction", "create_tax_jurisdiction",
     R"({"jurisdiction":{"id":@id,"jurisdiction_type":"county","tax_rate":2,"is_active":true,"filing_frequency":"monthly",)"
     R"(@change"freight_taxable":false},"expectedRowVersion":@version})",
     R"("name":"Metro",)", R"("name":"Metro Other",)", R"("name":"Metro Stale",)",
     "SELECT name FROM tax_jurisdictions WHERE id = @id"},
    {"update_exchange_rate", "get_exchange_rate", "create_exchange_rate",
     R"({"rate":{"id":@id,"from_currency_code":"EUR","to_currency_code":"USD","effective_date":"2026-03-01",@change)"
     R"("source":"manual"},"expectedRowVersion":@version})",
     R"("rate":1.125,)", R"("rate":1.25,)", R"("rate":1.375,)", "SELECT rate FROM exchange_rates WHERE id = @id"},
    {"update_mileage_entry", "get_mileage_entry", "create_mileage_entry",
     R"({"entry":{"id":@id,"entry_date":"2026-03-02","starting_location":"Depot","ending_location":"Site","distance":10,)"
     R"("rate_per_mile":0.7,"total_amount":7,@change"is_billable":false},"expectedRowVersion":@version})",
     R"("purpose":"first",)", R"("purpose":"other",)", R"("purpose":"stale",)",
     "SELECT purpose FROM mileage_entries WHERE id = @id"},
    // The report builder saves the report its saved-report list read.
    {"update_custom_report", "list_custom_reports", nullptr,
     R"({"id":@id,@change"description":null,"definition":"{\"data_source\":\"invoices\",\"columns\":[\"invoice_number\"]}",)"
     R"("expectedRowVersion":@version})",
     "", R"("name":"Sales Other",)", R"("name":"Sales Stale",)", "SELECT name FROM saved_reports WHERE id = @id", "{}",
     "INSERT INTO saved_reports (id, name, definition) VALUES (1, 'Sales', '{}')"},
    // "Mark as sent" on the order the detail page read.
    {"update_purchase_order_status", "get_purchase_order", nullptr, R"({"id":@id,@change"expectedRowVersion":@version})", "",
     R"("status":"sent",)", R"("status":"cancelled",)", "SELECT status FROM purchase_orders WHERE id = @id", nullptr,
     "INSERT INTO purchase_orders (id, po_number, vendor_id, order_date, status, subtotal, tax_amount, total) "
     "VALUES (1, 'PO-0001', 1, '2026-03-01', 'draft', 0, 0, 0)"},
    // Records kept without an edit version column: their version is their contents'.
    {"update_mileage_rate", "get_mileage_rate", nullptr,
     R"({"rate":{"id":@id,"effective_date":"2030-01-01","rate_per_mile":0.7,@change"rate_type":"standard"},)"
     R"("expectedRowVersion":@version})",
     "", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM mileage_rates WHERE id = @id", nullptr,
     "DELETE FROM mileage_rates; INSERT INTO mileage_rates (id, effective_date, rate_per_mile) VALUES (1, '2030-01-01', 0.7)"},
    {"update_garnishment", "get_garnishments", nullptr,
     R"({"garnishment":{"id":@id,"employee_id":1,"garnishment_type":"child_support","method":"fixed","amount":50,)"
     R"("percent":0,"max_percent":25,"priority":100,@change"is_active":true},"expectedRowVersion":@version})",
     "", R"("description":"other",)", R"("description":"stale",)", "SELECT description FROM garnishments WHERE id = @id",
     R"({"employeeId":1})",
     "INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Ann', 'Lee', 20); "
     "INSERT INTO garnishments (id, employee_id, garnishment_type, amount) VALUES (1, 1, 'child_support', 50)"},
    {"update_sales_tax_filing", "get_sales_tax_filing", nullptr,
     R"({"filing":{"id":@id,"jurisdiction_id":1,"period_start":"2026-01-01","period_end":"2026-01-31","gross_sales":0,)"
     R"("taxable_sales":0,"exempt_sales":0,"tax_collected":0,"tax_due":0,"adjustments":0,@change"status":"draft"},)"
     R"("expectedRowVersion":@version})",
     "", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM sales_tax_filings WHERE id = @id", nullptr,
     "INSERT INTO sales_tax_filings (id, jurisdiction_id, period_start, period_end) VALUES (1, 1, '2026-01-01', '2026-01-31')"},
    {"update_email_template", "get_email_templates", nullptr,
     R"({"template":{"id":@id,"template_type":"invoice","body_html":"B",@change"is_active":true},"expectedRowVersion":@version})",
     "", R"("subject":"Other",)", R"("subject":"Stale",)", "SELECT subject FROM email_templates WHERE id = @id", "{}",
     "DELETE FROM email_templates WHERE id = 1 OR template_type = 'invoice'; "
     "INSERT INTO email_templates (id, template_type, subject, body_html) VALUES (1, 'invoice', 'Invoice', 'B')"},
    {"update_local_tax_definition", "get_local_tax_definition", nullptr,
     R"({"definition":{"id":@id,"name":"City","tax_type":"flat","default_rate":0.01,"is_employer_paid":false,)"
     R"("is_active":true,@change"display_order":1},"expectedRowVersion":@version})",
     "", R"("description":"other",)", R"("description":"stale",)",
     "SELECT description FROM local_tax_definitions WHERE id = @id", nullptr,
     "INSERT INTO local_tax_definitions (id, name, default_rate) VALUES (1, 'City', 0.01)"},
    {"update_receipt", "get_receipt", nullptr,
     R"({"receipt":{"id":@id,"file_name":"r.png","original_name":"r.png","file_path":"/nowhere/r.png","file_size":10,)"
     R"("mime_type":"image/png",@change"status":"pending"},"expectedRowVersion":@version})",
     "", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM receipts WHERE id = @id", nullptr,
     "INSERT INTO receipts (id, file_name, original_name, file_path, file_size, mime_type) "
     "VALUES (1, 'r.png', 'r.png', '/nowhere/r.png', 10, 'image/png')"},
    // Versioned by the fields their forms edit: a posting moving a balance or
    // a budget's totals leaves the version as it was.
    {"update_account", "get_account", "create_account",
     R"({"account":{"id":@id,"account_number":"6990","name":"Misc",@change"account_type_id":15,"is_active":true},)"
     R"("expectedRowVersion":@version})",
     R"("description":"first",)", R"("description":"other",)", R"("description":"stale",)",
     "SELECT description FROM accounts WHERE id = @id"},
    {"update_budget", "get_budget", "create_budget",
     R"({"budget":{"id":@id,"name":"Plan","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
     R"("budget_type":"annual","status":"draft",@change"total_budgeted":0,"total_spent":0},"expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM budgets WHERE id = @id"},
    {"update_budget_item", "get_budget_items", "create_budget_item",
     R"({"item":{"id":@id,"budget_id":1,"account_id":@supplies,"period_start":"2026-01-01","period_end":"2026-12-31",)"
     R"("budgeted_amount":100,@change"actual_amount":0,"variance":0},"expectedRowVersion":@version})",
     R"("notes":"first",)", R"("notes":"other",)", R"("notes":"stale",)", "SELECT notes FROM budget_items WHERE id = @id",
     R"({"budgetId":1})",
     "INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Plan', 2026, '2026-01-01', '2026-12-31')"},
    // The register's check page saves the entry it read; the version is its journal entry's.
    {"update_bank_register_entry", "get_bank_register_entry", "create_bank_register_entry",
     R"({"journalEntryId":@id,"entry":{"bank_account_id":1,"entry_type":"withdrawal","date":"2026-03-02","amount":40,)"
     R"("category_account_id":@supplies,@change"payee":"Paper Co"},"expectedRowVersion":@version})",
     R"("memo":"first",)", R"("memo":"other",)", R"("memo":"stale",)", "SELECT description FROM journal_entries WHERE id = @id",
     R"({"journalEntryId":@id})",
     "INSERT INTO bank_accounts (id, name, account_type, ledger_account_id, current_balance) "
     "VALUES (1, 'Main', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'), 0)",
     R"({"entry":{"bank_account_id":1,"entry_type":"withdrawal","date":"2026-03-02","amount":40,)"
     R"("category_account_id":@supplies,@change"payee":"Paper Co"}})"},
};

// The edit version of record `id` in a read: the record itself, or its entry
// in a list read.
std::string version_in(const lib::CommandReply& read, const std::string& id) {
    // The word "absent" stands for each way of having no version: a reply that is not JSON, a
    // record not found in a list, or a row_version that is missing or not a number. Callers test
    // for it before they build a save.
    auto body = json::parse(read.body);
    if (!body) return "absent";
    // Points into `body`, so it is usable only while `body` lives; the function returns a written
    // copy of the number and not a reference. For a reply that is a single record the id is not
    // compared.
    const json::Value* record = &*body;
    // The pointer is cleared first, so a list without the wanted record ends as "absent" rather
    // than reading a version off the array itself.
    if (body->is_array()) {
        record = nullptr;
        for (const json::Value& entry : *body->array_if()) {
            const json::Value* entry_id = entry.find("id");
            // Ids are compared as written JSON, the form in which the caller holds them: the
            // number 1 equals "1" but not "10". Should two entries share an id, the later one is
            // taken.
            if (entry_id != nullptr && json::write(*entry_id) == id) record = &entry;
        }
    }
    const json::Value* v = record ? record->find("row_version") : nullptr;
    // The number is returned as its JSON text because the caller pastes it straight into the
    // arguments of the next save.
    return v && v->is_number() ? json::write(*v) : "absent";
}

// Each row is taken through the same course: make the record, read it, save another change at the
// version read, try the form's save at that same version, then read again and repeat it. The
// refused and the accepted save differ only in their version, so the version alone explains the
// different outcomes. An ASSERT that fails leaves the whole test, so the rows after it and the
// completeness check at the end do not run.
TEST(EditVersionSaves, EveryVersionedSaveRefusesAStaleReadAndTakesTheCurrentOne) {
    // Gathers the commands that had a row, for the comparison with the gate's own list after the
    // loop.
    std::set<std::string> tested;
    for (const SavedKind& k : kSavedKinds) {
        // Adds the command to each failure message of this pass; the assertions are shared by all
        // rows and would not tell which one failed.
        SCOPED_TRACE(k.update);
        tested.insert(k.update);
        // A new harness for each row keeps the ids predictable and the audit trail free of other
        // rows' saves. The count of exactly one audit row at the end depends on that.
        RemoteHarness h;
        // The customer and the vendor are inserted without an id and take id 1 as the first rows
        // of their tables, which is the id the templates use in customer_id and vendor_id. They
        // are also the very records that the update_customer and update_vendor rows edit, as those
        // rows have neither a `create` nor a fixture.
        h.exec("INSERT INTO customers (company_name, email) VALUES ('Acme', 'old@example.com')");
        h.exec("INSERT INTO vendors (company_name, email, is_active) VALUES ('Paper Co', 'old@example.com', 1)");
        // The tax rate and the sales tax filing rows refer to this jurisdiction as id 1.
        h.exec("INSERT INTO tax_jurisdictions (id, name, tax_rate) VALUES (1, 'State', 5)");
        // Runs after the common records because fixtures refer to them, such as the purchase order
        // with vendor 1 or the filing with jurisdiction 1. It runs before the create command for
        // the same reason: a budget line needs its budget to be there.
        if (k.fixture != nullptr) h.exec(k.fixture);
        lib::AppState state;
        // The dispatch and the direct SQL of this test work on the same database, so saved_text
        // sees what a command has stored.
        state.database = h.shared();
        // Account ids are looked up by account number, so the templates do not depend on the order
        // in which the chart of accounts was filled.
        const auto account = [&](const char* number) {
            return saved_text(h, std::string("SELECT id FROM accounts WHERE account_number = '") + number + "'");
        };
        // Serves both `args` and `create_args`. No account mark is part of another, so the order
        // of the three replacements does not matter.
        const auto with_accounts = [&](const char* text) {
            return with_value(with_value(with_value(text, "@cash", account("1010")), "@sales", account("4000")), "@supplies",
                              account("6400"));
        };
        // Only the account ids are filled in here. "@id", "@change" and "@version" stay in the
        // text, since they differ between the create and the three saves.
        const std::string args = with_accounts(k.args);
        // The id of a record that a fixture or the common inserts made; a create command replaces
        // it below.
        std::string id = "1";
        if (k.create != nullptr) {
            // Without `create_args` the create is cut from the update. For the service row,
            // {"service":{"id":@id,"name":"Setup",@change"default_price":10},"expectedRowVersion":@version}
            // becomes {"service":{"name":"Setup","description":"first","default_price":10}}. The
            // id goes together with the comma after it and the version together with the comma
            // before it; leaving either comma behind would make the JSON invalid.
            const std::string create_args =
                k.create_args != nullptr
                    ? with_value(with_accounts(k.create_args), "@change", k.first)
                    : with_value(with_value(with_value(args, "\"id\":@id,", ""), "@change", k.first),
                                 ",\"expectedRowVersion\":@version", "");
            const auto made = test::dispatch_and_wait(state, k.create, create_args);
            ASSERT_TRUE(made.ok) << made.body;
            auto v = json::parse(made.body);
            ASSERT_TRUE(v) << made.body;
            // Create commands may answer with the record or with the bare id. A reply without an
            // "id" member is taken as the id itself, so both {"id":5} and 5 give "5".
            id = json::write(v->find("id") != nullptr ? *v->find("id") : *v);
        }
        // The other change, the refused save and the repeated save all go through here, so they
        // send the same arguments apart from the changed field and the version. The version goes
        // in as bare text and must be a number for the arguments to be JSON.
        const auto save = [&](const char* change, const std::string& version) {
            return test::dispatch_and_wait(state, k.update,
                                           with_value(with_value(with_value(args, "@id", id), "@change", change), "@version", version));
        };
        // Used unchanged for the first and the second read, so both give the same record.
        const std::string get = k.get_args != nullptr ? with_value(k.get_args, "@id", id) : R"({"id":)" + id + "}";
        const std::string stored_sql = with_value(k.stored, "@id", id);

        // The form reads the record with its version; another change is saved meanwhile.
        const auto read = test::dispatch_and_wait(state, k.get, get);
        ASSERT_TRUE(read.ok) << read.body;
        // Both the other person's save and the form's save start from this version. The first of
        // them uses it up.
        const std::string form_version = version_in(read, id);
        // Has to stop the row here: "absent" pasted in as the version would make the arguments
        // invalid JSON, and the saves that follow would no longer test a version check.
        ASSERT_NE(form_version, "absent") << read.body;
        const auto other = save(k.other, form_version);
        // A save at the version just read must go through; otherwise nothing has overtaken the
        // form and the refusal below would prove nothing.
        ASSERT_TRUE(other.ok) << other.body;
        // Taken after the other save and not before it, because the refused save has to leave that
        // person's value in place.
        const std::string other_stored = saved_text(h, stored_sql);
        // The row_version column itself is compared, beside the edited field, so that a refused
        // save which still touched the row would show. For a table without such a column,
        // saved_text gives the same "(failed)" before and after, and the stored field alone
        // decides.
        const std::string version_after = saved_text(h, "SELECT row_version FROM " +
                                                            std::string(lib::edit_version_table(k.update)) + " WHERE id = " + id);

        // The form's save on its old read is refused in words and changes nothing.
        const auto stale = save(k.stale, form_version);
        EXPECT_FALSE(stale.ok);
        // The whole reply is compared, so the sentence must arrive with nothing before or after
        // it. The three escaped bytes are the UTF-8 form of the dash.
        EXPECT_EQ(stale.body,
                  "This record changed while you were editing \xE2\x80\x94 someone else saved it first. Reload to see "
                  "the latest before saving again.");
        // Guards against a save that reports a refusal but has already written its value.
        EXPECT_EQ(saved_text(h, stored_sql), other_stored);
        EXPECT_EQ(saved_text(h, "SELECT row_version FROM " + std::string(lib::edit_version_table(k.update)) +
                                    " WHERE id = " + id),
                  version_after);

        // Read again, the same save goes through.
        const auto again = test::dispatch_and_wait(state, k.get, get);
        ASSERT_TRUE(again.ok) << again.body;
        // Sends the same change that was refused, now with the version of the second read. Success
        // here shows that the earlier refusal came from the version and not from the contents of
        // the arguments.
        const auto current = save(k.stale, version_in(again, id));
        EXPECT_TRUE(current.ok) << current.body;
        // An accepted reply is not enough: the stored field must have moved away from the other
        // person's value.
        EXPECT_NE(saved_text(h, stored_sql), other_stored);

        // The change is in the audit trail with its value.
        const std::string table(lib::edit_version_table(k.update));
        // Read back from the row because `k.stale` is a piece of JSON and not the bare value. For
        // the exchange rate the change is "rate":1.375, and the text searched for is 1.375.
        const std::string value = saved_text(h, stored_sql);
        // Exactly one row is expected. The refused save carried the same value, so an audit row
        // left behind by it would raise the count to 2. The other person's save is logged too, but
        // its new values hold a different text and are not counted.
        EXPECT_EQ(saved_text(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = '" + table + "' AND record_id = " + id +
                                    " AND action = 'UPDATE' AND instr(new_values, '" + value + "') > 0"),
                  "1")
            << "no audit row of " << table << " holds " << value;
    }
    // Makes a new versioned command fail this test until it has a row in kSavedKinds. Entries
    // whose form does not send a version are passed over, as there would be no stale read to
    // refuse.
    for (const auto& s : lib::versioned_saves())
        if (s.form_sends_version) {
            EXPECT_TRUE(tested.count(std::string(s.command))) << s.command;
        }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A form's save of a kind saved unchecked: the fixture's record (id 1), the
// save's arguments, and the value the change leaves in the audit trail.
struct AuditedSave {
    // Also passed to lib::edit_version_table to find the table name under which the change is
    // logged.
    const char* update;
    // Runs after customer 1 and vendor 1 are inserted, so it may refer to both.
    const char* fixture;
    // Complete JSON without marks to fill in. It holds no expectedRowVersion, which is what makes
    // the save run without a version check.
    const char* args;
    // Should be a text the fixture does not contain, as with "County Tax" over the stored
    // "County", so that finding it shows the new value was logged. It is pasted into SQL between
    // single quotes and must not contain one.
    const char* logged;  // found among the UPDATE row's new values
};

// Some of these commands also have a row in kSavedKinds. There they are saved with a version; here
// the same commands are sent without one, and their change must reach the audit trail all the
// same.
const AuditedSave kAuditedSaves[] = {
    {"update_customer_contact",
     "INSERT INTO customer_contacts (id, customer_id, name, email) VALUES (1, 1, 'Ann Lee', 'ann@example.com')",
     R"({"contact":{"id":1,"customer_id":1,"name":"Ann Lee","email":"ann.lee@example.com","is_primary":false}})",
     "ann.lee@example.com"},
    {"update_tax_rate", "INSERT INTO tax_rates (id, name, rate, is_active) VALUES (1, 'County', 0.05, 1)",
     R"({"rate":{"id":1,"name":"County Tax","rate":0.05,"is_active":true}})", "County Tax"},
    {"update_vehicle", "INSERT INTO vehicles (id, name, is_active) VALUES (1, 'Van', 1)",
     R"({"vehicle":{"id":1,"name":"Blue Van","is_active":true}})", "Blue Van"},
    {"update_custom_report",
     "INSERT INTO saved_reports (id, name, definition) VALUES (1, 'Sales', '{}')",
     R"({"id":1,"name":"Sales by month","description":null,"definition":"{\"data_source\":\"invoices\",\"columns\":[\"invoice_number\"]}"})",
     "Sales by month"},
    {"update_mileage_rate", "DELETE FROM mileage_rates; INSERT INTO mileage_rates (id, effective_date, rate_per_mile) VALUES (1, '2030-01-01', 0.7)",
     R"({"rate":{"id":1,"effective_date":"2030-01-01","rate_per_mile":0.725,"notes":"Mid-year rate"}})", "Mid-year rate"},
    {"update_purchase_order_status",
     "INSERT INTO purchase_orders (id, po_number, vendor_id, order_date, status, subtotal, tax_amount, total) "
     "VALUES (1, 'PO-0001', 1, '2026-03-01', 'draft', 0, 0, 0)",
     R"({"id":1,"status":"sent"})", "sent"},
};

// The "(null)" and "(failed)" texts pass through unchanged, so an audit query that cannot run is
// not mistaken for a count.
std::string logged_text(RemoteHarness& h, const std::string& sql) { return saved_text(h, sql); }

// The "row_version" of a record in a reply ("absent" when none).
std::string version_of(const json::Value* record) {
    // A null record is accepted, so the result of find can be handed over directly: a reply
    // without a "budget" member gives "absent" instead of a crash.
    const json::Value* v = record != nullptr ? record->find("row_version") : nullptr;
    return v != nullptr && v->is_number() ? json::write(*v) : "absent";
}

// An account's balance and a budget's totals move with postings; the forms
// that read them before a posting still save, and a save over a person's
// edit made meanwhile is still refused.
TEST(EditVersionSaves, APostingBetweenReadAndSaveLeavesAccountAndBudgetFormsCurrent) {
    // The course is read, post, save. All three versions are read before the posting and used only
    // after it, and the assertions between check that the posting really moved the figures. At the
    // end one of the saves is sent again at its old version, to show that these records do refuse
    // a save once a person has edited them.
    RemoteHarness h;
    // The journal entry credits this account, so its balance is the one that must move.
    const std::string cash = saved_text(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    // The budget line is set on this account and the journal entry debits it, which is how the
    // posting reaches the budget.
    const std::string supplies = saved_text(h, "SELECT id FROM accounts WHERE account_number = '6400'");
    // The period covers the whole of 2026, so the entry dated 2026-03-02 falls inside the budget
    // and its line.
    h.exec("INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Plan', 2026, '2026-01-01', "
           "'2026-12-31')");
    h.exec("INSERT INTO budget_items (id, budget_id, account_id, period_start, period_end, budgeted_amount) VALUES "
           "(1, 1, " + supplies + ", '2026-01-01', '2026-12-31', 100)");
    lib::AppState state;
    state.database = h.shared();

    const auto account_read = test::dispatch_and_wait(state, "get_account", R"({"id":)" + cash + "}");
    ASSERT_TRUE(account_read.ok) << account_read.body;
    const auto account = json::parse(account_read.body);
    ASSERT_TRUE(account);
    // Kept as text and placed unchanged into the account's save, and later into the repeated one.
    const std::string account_version = version_of(&*account);
    ASSERT_NE(account_version, "absent");
    // One read supplies two versions: the budget's own under "budget", and that of its single line
    // under "items".
    const auto budget_read = test::dispatch_and_wait(state, "get_budget_with_items", R"({"id":1})");
    ASSERT_TRUE(budget_read.ok) << budget_read.body;
    const auto budget = json::parse(budget_read.body);
    ASSERT_TRUE(budget);
    const std::string budget_version = version_of(budget->find("budget"));
    const json::Value* items = budget->find("items");
    // The size is checked before the first element is used below; an empty list would otherwise be
    // indexed out of range.
    ASSERT_TRUE(items != nullptr && items->array_if() != nullptr && items->array_if()->size() == 1) << budget_read.body;
    const std::string item_version = version_of(&(*items->array_if())[0]);
    ASSERT_NE(budget_version, "absent");
    ASSERT_NE(item_version, "absent");

    // A posting moves the balance, the line's actual and the budget's totals.
    const std::string balance_before = saved_text(h, "SELECT current_balance FROM accounts WHERE id = " + cash);
    // This is the stored column, not the version the form was given. The two are kept apart
    // because the column is expected to move with the posting while the form's version is expected
    // to stay good.
    const std::string column_before = saved_text(h, "SELECT row_version FROM accounts WHERE id = " + cash);
    // Debits 40 to supplies and credits 40 to cash. The entry is sent as posted, since the test
    // needs the balances to move.
    const auto posted = test::dispatch_and_wait(
        state, "create_journal_entry",
        R"({"entry":{"entry_number":"R-1","entry_date":"2026-03-02","is_posted":true,"lines":[{"account_id":)" + supplies +
            R"(,"debit_amount":40,"line_order":1},{"account_id":)" + cash + R"(,"credit_amount":40,"line_order":2}]}})");
    ASSERT_TRUE(posted.ok) << posted.body;
    // Brings the line's actual and the budget's total up to date with the posting; the two checks
    // of 40.00 below come after it for that reason.
    ASSERT_TRUE(test::dispatch_and_wait(state, "refresh_budget_actuals", R"({"budgetId":1})").ok);
    // These are ASSERTs because the rest of the test means something only if the figures moved.
    // With an unchanged balance, an accepted save would say nothing about postings.
    ASSERT_NE(saved_text(h, "SELECT current_balance FROM accounts WHERE id = " + cash), balance_before);
    // The account's row_version column has moved, yet the save below is accepted at the version
    // read before. So the version checked for an account cannot simply be this column.
    ASSERT_NE(saved_text(h, "SELECT row_version FROM accounts WHERE id = " + cash), column_before);
    // The 40 debited to supplies is the only amount in the period, so the line's actual and the
    // budget's total are both 40. The printf fixes two decimals, so the comparison does not depend
    // on how the number is turned into text.
    ASSERT_EQ(saved_text(h, "SELECT printf('%.2f', actual_amount) FROM budget_items WHERE id = 1"), "40.00");
    ASSERT_EQ(saved_text(h, "SELECT printf('%.2f', total_spent) FROM budgets WHERE id = 1"), "40.00");

    // The forms read before it save.
    const std::string account_save =
        R"({"account":{"id":)" + cash + R"(,"account_number":"1010","name":"Checking Account","account_type_id":1,)"
        R"("description":"Main checking","is_active":true},"expectedRowVersion":)" + account_version + "}";
    // This save uses up the account version: it edits the name and the description, so the same
    // arguments must be refused when they are sent again at the end.
    const auto saved_account = test::dispatch_and_wait(state, "update_account", account_save);
    EXPECT_TRUE(saved_account.ok) << saved_account.body;
    EXPECT_EQ(saved_text(h, "SELECT description FROM accounts WHERE id = " + cash), "Main checking");
    // The totals are sent as 0, as the form read them before the posting. The old figures in the
    // arguments must not make the save count as overtaken.
    const auto saved_budget = test::dispatch_and_wait(
        state, "update_budget",
        R"({"budget":{"id":1,"name":"Plan","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
        R"("budget_type":"annual","status":"active","notes":"Approved","total_budgeted":0,"total_spent":0},)"
        R"("expectedRowVersion":)" + budget_version + "}");
    EXPECT_TRUE(saved_budget.ok) << saved_budget.body;
    EXPECT_EQ(saved_text(h, "SELECT status FROM budgets WHERE id = 1"), "active");
    const std::string item_save =
        R"({"item":{"id":1,"budget_id":1,"account_id":)" + supplies +
        R"(,"period_start":"2026-01-01","period_end":"2026-12-31","budgeted_amount":120,"actual_amount":0,)"
        R"("variance":0,"notes":"More paper"},"expectedRowVersion":)" + item_version + "}";
    // Changes the amount from 100 to 120 and still sends the actual as 0, its value before the
    // refresh.
    const auto saved_item = test::dispatch_and_wait(state, "update_budget_item", item_save);
    EXPECT_TRUE(saved_item.ok) << saved_item.body;
    EXPECT_EQ(saved_text(h, "SELECT printf('%.2f', budgeted_amount) FROM budget_items WHERE id = 1"), "120.00");
    // The form's old 0 must not overwrite the 40.00 that the refresh stored: the save takes the
    // budgeted amount and leaves the actual alone.
    EXPECT_EQ(saved_text(h, "SELECT printf('%.2f', actual_amount) FROM budget_items WHERE id = 1"), "40.00");

    // The same read once more, after those edits: refused, nothing changed.
    const auto again = test::dispatch_and_wait(
        state, "update_account",
        with_value(account_save, "Main checking", "Other words"));
    // Only the description differs from the save accepted above. That save changed what the
    // version stands for, so the same version number is now out of date.
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(saved_text(h, "SELECT description FROM accounts WHERE id = " + cash), "Main checking");
}

// No version is sent here, so what is tested is the logging alone: one UPDATE row for record 1
// that holds the new value.
TEST(EditVersionSaves, EachKindOfFormSaveIsInTheAuditTrailWithItsValues) {
    for (const AuditedSave& k : kAuditedSaves) {
        SCOPED_TRACE(k.update);
        RemoteHarness h;
        // The ids are given outright because the fixtures and arguments name customer 1 and vendor
        // 1.
        h.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
        h.exec("INSERT INTO vendors (id, company_name, is_active) VALUES (1, 'Paper Co', 1)");
        h.exec(k.fixture);
        lib::AppState state;
        state.database = h.shared();
        const auto saved = test::dispatch_and_wait(state, k.update, k.args);
        ASSERT_TRUE(saved.ok) << saved.body;
        const std::string table(lib::edit_version_table(k.update));
        // The action and the record id are part of the query, so a row logged for another kind of
        // change or another record does not count. Only new_values is searched, not the old ones.
        EXPECT_EQ(logged_text(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = '" + table +
                                     "' AND record_id = 1 AND action = 'UPDATE' AND instr(new_values, '" + k.logged +
                                     "') > 0"),
                  "1");
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A settings form's save: the field its test changes and where it is stored.
struct SettingsSave {
    // Called with empty arguments; these reads name no record.
    const char* read;
    // Also compared with lib::settings_records() after the loop, so it must be spelled as it is
    // there.
    const char* save;
    // Must take any text, as the test stores "Start", "First" and "Second" in it in turn.
    const char* field;   // a text field of the record as read
    // Has no WHERE and so relies on the table holding one settings row.
    const char* stored;  // the field as stored
    // The fields the record is first stored with beside the read's, as a JSON
    // object; null for none.
    const char* start = nullptr;
};

// Each save listed by lib::settings_records() needs a row here, or the check at the end of the
// test fails. Only the direct deposit row gives extra starting fields; they go into the first
// save, and the later saves carry them along because they are built from a fresh read.
const SettingsSave kSettingsSaves[] = {
    {"get_company_settings", "update_company_settings", "company_name", "SELECT company_name FROM company_settings"},
    {"get_payment_settings", "update_payment_settings", "payment_instructions",
     "SELECT payment_instructions FROM payment_settings"},
    {"get_email_settings", "update_email_settings", "from_name", "SELECT from_name FROM email_settings"},
    {"get_direct_deposit_settings", "save_direct_deposit_settings", "odfi_name",
     "SELECT odfi_name FROM direct_deposit_settings", R"({"odfi_routing":"011000015"})"},
};

// The record of a settings read, its edit version taken out ("absent" when
// it has none).
std::pair<json::Value, std::string> settings_read(const lib::CommandReply& read) {
    auto body = json::parse(read.body);
    // A reply that is not a JSON object gives an empty record and "absent", so the caller can
    // treat a failed read like one without a version.
    if (!body || !body->is_object()) return {json::Value::object(), "absent"};
    const json::Value* v = body->find("row_version");
    // The version is written out to its own string before the record is moved away on the next
    // line, since `v` points into that record. The member is copied and not erased, so the
    // returned record still contains its row_version.
    std::string version = v && v->is_number() ? json::write(*v) : "absent";
    return {std::move(*body), version};
}

// Takes the record by value, so the reader's copy stays as it was read and can be used for a
// further save.
std::string settings_save_args(json::Value record, const char* field, const char* value, const std::string& version) {
    record.set(field, json::Value(std::string(value)));
    json::Value args = json::Value::object();
    args.set("settings", std::move(record));
    std::string text = json::write(args);
    // Puts the version in just before the closing brace: {"settings":{...}} with version 3 becomes
    // {"settings":{...},"expectedRowVersion":3}. With "absent" the member is left out altogether,
    // which makes the save an unchecked one.
    if (version != "absent") text.insert(text.size() - 1, ",\"expectedRowVersion\":" + version);
    return text;
}

// Two readers hold the same settings at the same version. The first save is accepted and moves the
// version on, the second is refused, and after a new read the second reader's value is accepted. A
// new harness for each row keeps one kind of settings from affecting the next.
TEST(EditVersionSaves, ASettingsFormSavingOverAnotherReadersSaveIsRefusedAndChangesNothing) {
    std::set<std::string> tested;
    for (const SettingsSave& k : kSettingsSaves) {
        SCOPED_TRACE(k.save);
        tested.insert(k.save);
        RemoteHarness h;
        lib::AppState state;
        state.database = h.shared();
        // Uses EXPECT because a fatal ASSERT can only stand in a function that returns void, and
        // this lambda returns the record. A failed read therefore goes on as "absent" and is
        // stopped by the ASSERT on the first version below.
        const auto read = [&] {
            const auto r = test::dispatch_and_wait(state, k.read, "{}");
            EXPECT_TRUE(r.ok) << r.body;
            return settings_read(r);
        };
        // The record is stored once, so that both readers read a stored row.
        json::Value start = read().first;
        if (k.start != nullptr) {
            const auto fields = json::parse(k.start);
            ASSERT_TRUE(fields && fields->is_object()) << k.start;
            // A starting field replaces one of the same name in the record as read; the other
            // fields stay as they were.
            for (const auto& m : *fields->object_if()) start.set(m.key, m.value);
        }
        // Sent with "absent", hence without an expected version: there may be no stored row yet
        // whose version could be named.
        const auto made = test::dispatch_and_wait(state, k.save, settings_save_args(start, k.field, "Start", "absent"));
        ASSERT_TRUE(made.ok) << made.body;

        // No save comes between this read and the next, so both readers must be given the same
        // version. A version that changed by reading alone would refuse honest saves.
        const auto [first_record, first_version] = read();
        const auto [second_record, second_version] = read();
        // With "absent" the saves below would go out unchecked, and the second one would not be
        // refused.
        ASSERT_NE(first_version, "absent");
        EXPECT_EQ(first_version, second_version);

        const auto first = test::dispatch_and_wait(state, k.save, settings_save_args(first_record, k.field, "First", first_version));
        ASSERT_TRUE(first.ok) << first.body;
        // The save's reply gives the version a fresh read gives, so the form can save again.
        EXPECT_EQ(settings_read(first).second, read().second);
        // The version has to move with the save; if it stayed the same, the second reader's save
        // would look current and would overwrite the first.
        EXPECT_NE(settings_read(first).second, first_version);

        // Built from the second reader's own record, which still holds "Start" in the other's
        // field, and from the version that the first save has just used up.
        const auto second =
            test::dispatch_and_wait(state, k.save, settings_save_args(second_record, k.field, "Second", second_version));
        EXPECT_FALSE(second.ok);
        EXPECT_EQ(second.body,
                  "This record changed while you were editing \xE2\x80\x94 someone else saved it first. Reload to see "
                  "the latest before saving again.");
        // Shows both halves at once: the first reader's value was stored, and the refused save did
        // not replace it.
        EXPECT_EQ(saved_text(h, k.stored), "First");

        // Read again, the second reader's save goes through.
        const auto [again_record, again_version] = read();
        // Starts from the record as read again, so the first reader's changes to other fields
        // would be carried along; only the tested field becomes "Second".
        const auto retried =
            test::dispatch_and_wait(state, k.save, settings_save_args(again_record, k.field, "Second", again_version));
        EXPECT_TRUE(retried.ok) << retried.body;
        EXPECT_EQ(saved_text(h, k.stored), "Second");
    }
    // Works from the library's list towards the table, so a settings record added there without a
    // row here is reported by the name of its save command.
    for (const auto& s : lib::settings_records()) EXPECT_TRUE(tested.count(std::string(s.save))) << s.save;
}

}  // namespace
}  // namespace qv
