// A save over the LAN names the row version its form read. A first user's
// hold lapses while their machine sleeps; a second user opens the record,
// saves and leaves; the first user's save, made on the old read, is refused
// "stale" in words and the second user's change stays. Every kind of record
// a form edits over the LAN is in the table.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "boundary/leases.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Checks that a save made on an old read is refused as "stale" and leaves the other user's change
// in place. Two tables describe the records: each row gives the commands, a JSON argument template
// and the SQL that reads the changed field back, and one loop per table runs the same story for
// every row. Versions travel as JSON text from a read into the next update. Further tests cover
// postings that must not count as edits, and settings records. Stored values are read under the
// connection lock, with "?" standing for no row.
std::string stored_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    return g->query_row(sql, [](db::Stmt& st) { return st.get_text(0); }).value_or("?");
}

// The version is kept as JSON text, so it can go back into an argument template unchanged whether
// it is a number or a string. "absent" means the field isn't there; a field that is there but null
// gives "null".
std::string version_of(const json::Value& record) {
    const json::Value* v = record.find("row_version");
    return v == nullptr ? "absent" : json::write(*v);
}

// `text` with every `mark` replaced by `value`.
std::string filled(std::string text, std::string_view mark, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the mark is not
    // filled again and the loop ends.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

struct EditedRecord {
    // Serves as the trace name and as the table named in the lease, so it must be the name the
    // lease commands know.
    const char* table;
    const char* get;
    // The update gets the same template as the create, with a real id and version in place of
    // null.
    const char* update;
    // The command that makes the record, with `args` and the first value; null
    // for a record the fixture's SQL inserts (as id 1).
    const char* create;
    // The create and update arguments: "@id", "@change", "@version", and the
    // ledger's cash and sales account ids "@cash" and "@sales", are filled in.
    const char* args;
    // Used only when there is a create command; rows inserted by SQL leave it empty.
    const char* first;  // the field as created
    // A JSON fragment, not a bare value. It brings its own trailing comma where fields follow
    // "@change" and has none where "@change" ends the object, as in the invoice's line item.
    const char* bob;    // the field as the second user saves it
    // For most rows this differs from Bob's change in value or in field. A customer's phone
    // against Bob's email shows that the version guards the whole record, not one field.
    const char* ann;    // the field as the first user, on her old read, tries to save it
    const char* changed_sql;  // the field, as stored ("@id" filled in)
    // What `changed_sql` must return after Bob's save, and again after Ann's refused one. It is
    // compared as text, which is why the invoice price is formatted to "95.00".
    const char* second_value;
};

// The invoice row changes a price inside a line item, so the invoice's own version has to move
// although no field of its header was sent with a new value. Rows without a create command rely on
// the customer and vendor that the test inserts as id 1, and other rows name those two as their
// customer or vendor.
const EditedRecord kRecords[] = {
    {"customers", "get_customer", "update_customer", nullptr,
     R"({"customer":{"id":@id,"company_name":"Acme",@change"shipping_same_as_billing":true,"tax_exempt":false,)"
     R"("is_active":true},"expected_row_version":@version})",
     "", R"("email":"new@example.com",)", R"("phone":"555-0100",)", "SELECT email FROM customers WHERE id = @id",
     "new@example.com"},
    {"invoices", "get_invoice", "update_invoice", "create_invoice",
     R"({"invoice":{"id":@id,"customer_id":1,"invoice_date":"2026-03-02","due_date":"2026-04-01","status":"draft",)"
     R"("invoice_number":"INV-1000","line_items":[{"description":"W","quantity":1,@change}]},)"
     R"("expected_row_version":@version})",
     R"("unit_price":80)", R"("unit_price":95)", R"("unit_price":80)",
     "SELECT printf('%.2f', unit_price) FROM invoice_line_items WHERE invoice_id = @id", "95.00"},
    {"vendors", "get_vendor", "update_vendor", nullptr,
     R"({"vendor":{"id":@id,"company_name":"Paper Co",@change"is_active":true},"expected_row_version":@version})", "",
     R"("email":"new@example.com",)", R"("phone":"555-0100",)", "SELECT email FROM vendors WHERE id = @id",
     "new@example.com"},
    {"estimates", "get_estimate", "update_estimate", "create_estimate",
     R"({"estimate":{"id":@id,"estimate_number":"EST-1","customer_id":1,"estimate_date":"2026-03-02",@change)"
     R"("line_items":[{"description":"W","quantity":1,"unit_price":80}]},"expected_row_version":@version})",
     R"("notes":"first",)", R"("notes":"from Bob",)", R"("notes":"from Ann",)",
     "SELECT notes FROM estimates WHERE id = @id", "from Bob"},
    {"sales_orders", "get_sales_order", "update_sales_order", "create_sales_order",
     R"({"order":{"id":@id,"order_number":"SO-1","customer_id":1,"order_date":"2026-03-02",@change)"
     R"("line_items":[{"description":"W","quantity":4,"unit_price":5}]},"expected_row_version":@version})",
     R"("notes":"first",)", R"("notes":"from Bob",)", R"("notes":"from Ann",)",
     "SELECT notes FROM sales_orders WHERE id = @id", "from Bob"},
    {"purchase_orders", "get_purchase_order", "update_purchase_order", "create_purchase_order",
     R"({"order":{"id":@id,"po_number":"PO-0001","vendor_id":1,"order_date":"2026-03-01","status":"draft",)"
     R"("subtotal":50,"tax_amount":0,"total":50,@change"line_items":[{"description":"Reams","quantity":10,)"
     R"("unit_price":5,"received_quantity":0,"line_total":50,"line_order":0}]},"expected_row_version":@version})",
     R"("notes":"first",)", R"("notes":"from Bob",)", R"("notes":"from Ann",)",
     "SELECT notes FROM purchase_orders WHERE id = @id", "from Bob"},
    {"recurring_invoices", "get_recurring_invoice", "update_recurring_invoice", "create_recurring_invoice",
     R"({"recurring":{"id":@id,"customer_id":1,"start_date":"2026-01-01",@change"template_data":)"
     R"("{\"line_items\":[{\"description\":\"Hosting\",\"quantity\":1,\"unit_price\":25}],\"discount_percent\":0}"},)"
     R"("expected_row_version":@version})",
     R"("next_run_date":"2026-02-01",)", R"("next_run_date":"2026-03-01",)", R"("next_run_date":"2026-04-01",)",
     "SELECT next_run_date FROM recurring_invoices WHERE id = @id", "2026-03-01"},
    {"journal_entries", "get_journal_entry", "update_journal_entry", "create_journal_entry",
     R"({"entry":{"id":@id,"entry_number":"R-1","entry_date":"2026-03-02",@change"lines":[{"account_id":@cash,)"
     R"("debit_amount":12.5,"line_order":1},{"account_id":@sales,"credit_amount":12.5,"line_order":2}]},)"
     R"("expected_row_version":@version})",
     R"("description":"first",)", R"("description":"from Bob",)", R"("description":"from Ann",)",
     "SELECT description FROM journal_entries WHERE id = @id", "from Bob"},
    {"products", "get_product", "update_product", "create_product",
     R"({"product":{"id":@id,"name":"Widget",@change"track_inventory":false},"expected_row_version":@version})",
     R"("description":"first",)", R"("description":"from Bob",)", R"("description":"from Ann",)",
     "SELECT description FROM products WHERE id = @id", "from Bob"},
    {"services", "get_service", "update_service", "create_service",
     R"({"service":{"id":@id,"name":"Setup",@change"default_price":10},"expected_row_version":@version})",
     R"("description":"first",)", R"("description":"from Bob",)", R"("description":"from Ann",)",
     "SELECT description FROM services WHERE id = @id", "from Bob"},
    {"bank_accounts", "get_bank_account", "update_bank_account", "create_bank_account",
     R"({"account":{"id":@id,"name":"Main",@change"account_type":"checking","ledger_account_id":@cash,)"
     R"("current_balance":0},"expected_row_version":@version})",
     R"("institution_name":"First Bank",)", R"("institution_name":"Bob Bank",)", R"("institution_name":"Ann Bank",)",
     "SELECT institution_name FROM bank_accounts WHERE id = @id", "Bob Bank"},
};

TEST(EditVersion, ASaveAfterTheHoldLapsedAndAnotherSaveIsRefusedStale) {
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);
    const auto bob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 7);
    // Counts the updates that answer with a versioned record, so that the check inside the `if`
    // below can't be skipped for all rows unnoticed.
    int answering = 0;
    for (const EditedRecord& r : kRecords) {
        SCOPED_TRACE(r.table);
        RemoteHarness h;
        // Each round has a database of its own, so this customer and the vendor below get id 1,
        // the id the templates name.
        h.exec("INSERT INTO customers (company_name, email) VALUES ('Acme', 'old@example.com')");
        h.exec("INSERT INTO vendors (company_name, email, is_active) VALUES ('Paper Co', 'old@example.com', 1)");
        // Account ids are looked up by number, so the templates don't depend on the order in which
        // the chart of accounts was stored.
        const auto account = [&](const char* number) {
            return stored_text(h, std::string("SELECT id FROM accounts WHERE account_number = '") + number + "'");
        };
        // The account marks don't change during a round and are filled once. A template without
        // them passes through as it is.
        const std::string args = filled(filled(r.args, "@cash", account("1010")), "@sales", account("4000"));
        std::string id = "1";
        if (r.create != nullptr) {
            // A new record has neither id nor version, so both marks become null and one template
            // serves create and update.
            const std::string fields = filled(filled(args, "@id", "null"), "@change", r.first);
            const json::Value made = h.ok(ann, r.create, filled(fields, "@version", "null"));
            // Some create commands answer the record and others a bare id; either way the id is
            // kept as JSON text for the templates.
            id = json::write(made.find("id") != nullptr ? *made.find("id") : made);
        }
        // Builds the update arguments for one user: the same record each time, with that user's
        // change and the version that user read.
        const auto with = [&](const char* change, const std::string& version) {
            return filled(filled(filled(args, "@id", id), "@change", change), "@version", version);
        };
        const std::string lease = std::string(R"({"table":")") + r.table + R"(","id":)" + id + "}";
        const std::string get = R"({"id":)" + id + "}";
        auto now = boundary::LeaseClock::now();
        // The lease clock reads `now` through a reference, so adding to the variable further down
        // ages the holds at once and the test never has to wait.
        boundary::leases(h.db()).set_clock([&now] { return now; });

        // Ann opens the record for editing: the reply gives its version.
        h.ok(ann, "acquire_lease", lease);
        const std::string ann_read = version_of(h.ok(ann, r.get, get));
        // A missing or null version would leave nothing to compare. The save at the end could then
        // go through without the version check being tested, so the round stops here.
        ASSERT_NE(ann_read, "absent");
        ASSERT_NE(ann_read, "null");

        // Her machine sleeps past the hold; Bob opens, saves and leaves.
        now += boundary::kLeaseTtl + std::chrono::seconds(5);
        h.ok(bob, "acquire_lease", lease);
        const std::string bob_read = version_of(h.ok(bob, r.get, get));
        // Taking a lease and letting it lapse must not move the version; only a save may.
        EXPECT_EQ(bob_read, ann_read);
        const std::string answered = version_of(h.ok(bob, r.update, with(r.bob, bob_read)));
        const std::string stored = version_of(h.ok(bob, r.get, get));
        // If Bob's save left the version as it was, Ann's old read would still look current and
        // her save would overwrite his.
        EXPECT_NE(stored, bob_read);
        // A save that answers its record names the version it left, so the
        // form may save again from its answer.
        if (answered != "absent" && answered != "null") {
            // Replies such as null, or a record without a version, are left out of the count and
            // of the two checks below.
            ++answering;
            EXPECT_EQ(answered, stored);
            // Saves once more on the answered version without reading again. The version moves on,
            // but Ann's stays older, so the refusal below is not affected.
            h.ok(bob, r.update, with(r.bob, answered));
        }
        // Without this release Ann would be refused for Bob's lease, as record_busy, and the
        // version check would not be reached.
        h.ok(bob, "release_lease", lease);

        // Ann's save on her old read is refused in words; Bob's change stays.
        const auto refused = h.err(ann, r.update, with(r.ann, ann_read));
        EXPECT_EQ(refused.code, "stale");
        // The escaped bytes are the UTF-8 form of a long dash. The space after the last one ends
        // the escape, which would otherwise take in any hex digits that followed.
        EXPECT_EQ(refused.message,
                  "This record changed while you were editing \xE2\x80\x94 someone else saved it first. Reload to see "
                  "the latest before saving again.");
        // Reads the field from the database, not through a command, so it shows what is stored and
        // not what a reply claims.
        EXPECT_EQ(stored_text(h, filled(r.changed_sql, "@id", id)), r.second_value);
    }
    EXPECT_GE(answering, 6);  // at least the documents and the items answer their record
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A record the host updates at the version its client read, without a hold:
// the read, the update and where the changed field is stored.
struct HostEdited {
    // Also the name in the trace, since these rows carry no table name: no lease is taken in this
    // test.
    const char* update;
    // May read one record or a whole list. version_in finds the record in either, so a kind
    // without a single-record command can be tested too.
    const char* get;
    // A list command has no "@id" to fill in and takes "null" or the parent's id, such as a
    // customer, an employee or a budget.
    const char* get_args;  // "@id" filled in
    // The command that makes the record from `create_args` ("@change" the first
    // value); null for a record `fixture` inserts as id 1.
    const char* create;
    // Null exactly where `create` is null, and then never read. It has no "@id" or "@version"
    // mark, because here the create and update templates are separate.
    const char* create_args;
    // The update arguments: "@id", "@change", "@version", "@supplies" filled in.
    const char* args;
    // The changed field at creation, as a JSON fragment with its trailing comma; empty for rows
    // that a fixture inserts.
    const char* first;
    const char* bob;
    // Must lead to another stored value than Bob's fragment does, because Ann's second try is
    // accepted and the test then expects the stored value to differ from his.
    const char* ann;
    // SQL for the one changed field. No expected text stands beside it: the test notes what Bob's
    // save stored and compares with that.
    const char* stored;  // "@id" filled in
    // SQL run before the create command, or null. It inserts the record itself or a parent the
    // record needs, such as the jurisdiction of a tax rate or the budget of a budget item.
    const char* fixture;
};

// In most rows "@change" fills one text field, with the other fields sent alike by both users. The
// purchase order row sends nothing but a status, and the exchange rate row uses 1.125, 1.25 and
// 1.375, which a binary floating-point number holds exactly. The bank register row has the journal
// entry's id as its key, so its read, its update and its SQL all name journal_entry_id.
const HostEdited kHostEdited[] = {
    {"update_customer_contact", "list_customer_contacts", R"({"customer_id":1})", "create_customer_contact",
     R"({"contact":{"customer_id":1,@change"is_primary":false}})",
     R"({"contact":{"id":@id,"customer_id":1,@change"is_primary":false},"expected_row_version":@version})",
     R"("name":"Ann Lee",)", R"("name":"Ann Bob",)", R"("name":"Ann Ann",)",
     "SELECT name FROM customer_contacts WHERE id = @id", nullptr},
    {"update_recurring_bill", "list_recurring_bills", "null", "create_recurring_bill",
     R"({"recurring":{"name":"Rent","vendor_id":1,"next_run_date":"2026-04-01",@change)"
     R"("lines":[{"account_id":@supplies,"description":"Rent","quantity":1,"unit_price":50,"line_total":50,"line_order":0}]}})",
     R"({"recurring":{"id":@id,"name":"Rent","vendor_id":1,"next_run_date":"2026-04-01",@change)"
     R"("lines":[{"account_id":@supplies,"description":"Rent","quantity":1,"unit_price":50,"line_total":50,"line_order":0}]},)"
     R"("expected_row_version":@version})",
     R"("notes":"first",)", R"("notes":"from Bob",)", R"("notes":"from Ann",)",
     "SELECT notes FROM recurring_bills WHERE id = @id", nullptr},
    {"update_tax_jurisdiction", "get_tax_jurisdiction", R"({"id":@id})", "create_tax_jurisdiction",
     R"({"jurisdiction":{"jurisdiction_type":"county","tax_rate":2,"is_active":true,"filing_frequency":"monthly",@change)"
     R"("freight_taxable":false}})",
     R"({"jurisdiction":{"id":@id,"jurisdiction_type":"county","tax_rate":2,"is_active":true,"filing_frequency":"monthly",)"
     R"(@change"freight_taxable":false},"expected_row_version":@version})",
     R"("name":"Metro",)", R"("name":"Metro Bob",)", R"("name":"Metro Ann",)",
     "SELECT name FROM tax_jurisdictions WHERE id = @id", nullptr},
    {"update_tax_rate", "get_tax_rates", "null", "create_tax_rate",
     R"({"rate":{@change"rate":5,"is_active":true,"jurisdiction_id":1}})",
     R"({"rate":{"id":@id,@change"rate":5,"is_active":true,"jurisdiction_id":1},"expected_row_version":@version})",
     R"("name":"County",)", R"("name":"County Bob",)", R"("name":"County Ann",)",
     "SELECT name FROM tax_rates WHERE id = @id", "INSERT INTO tax_jurisdictions (id, name, tax_rate) VALUES (1, 'State', 5)"},
    {"update_exchange_rate", "get_exchange_rate", R"({"id":@id})", "create_exchange_rate",
     R"({"rate":{"from_currency_code":"EUR","to_currency_code":"USD","effective_date":"2026-03-01",@change"source":"manual"}})",
     R"({"rate":{"id":@id,"from_currency_code":"EUR","to_currency_code":"USD","effective_date":"2026-03-01",@change)"
     R"("source":"manual"},"expected_row_version":@version})",
     R"("rate":1.125,)", R"("rate":1.25,)", R"("rate":1.375,)", "SELECT rate FROM exchange_rates WHERE id = @id", nullptr},
    {"update_mileage_entry", "get_mileage_entry", R"({"id":@id})", "create_mileage_entry",
     R"({"entry":{"entry_date":"2026-03-02","starting_location":"Depot","ending_location":"Site","distance":10,)"
     R"("rate_per_mile":0.7,"total_amount":7,@change"is_billable":false}})",
     R"({"entry":{"id":@id,"entry_date":"2026-03-02","starting_location":"Depot","ending_location":"Site","distance":10,)"
     R"("rate_per_mile":0.7,"total_amount":7,@change"is_billable":false},"expected_row_version":@version})",
     R"("purpose":"first",)", R"("purpose":"from Bob",)", R"("purpose":"from Ann",)",
     "SELECT purpose FROM mileage_entries WHERE id = @id", nullptr},
    {"update_custom_report", "list_custom_reports", "null", nullptr, nullptr,
     R"({"id":@id,@change"description":null,"definition":"{\"data_source\":\"invoices\",\"columns\":[\"invoice_number\"]}",)"
     R"("expected_row_version":@version})",
     "",
     R"("name":"Sales Bob",)", R"("name":"Sales Ann",)", "SELECT name FROM saved_reports WHERE id = @id",
     "INSERT INTO saved_reports (id, name, definition) VALUES (1, 'Sales', '{}')"},
    {"update_purchase_order_status", "get_purchase_order", R"({"id":@id})", nullptr, nullptr,
     R"({"id":@id,@change"expected_row_version":@version})", "", R"("status":"sent",)", R"("status":"cancelled",)",
     "SELECT status FROM purchase_orders WHERE id = @id",
     "INSERT INTO purchase_orders (id, po_number, vendor_id, order_date, status, subtotal, tax_amount, total) "
     "VALUES (1, 'PO-0001', 1, '2026-03-01', 'draft', 0, 0, 0)"},
    {"update_bank_register_entry", "get_bank_register_entry", R"({"journal_entry_id":@id})", "create_bank_register_entry",
     R"({"entry":{"bank_account_id":1,"entry_type":"withdrawal","date":"2026-03-02","amount":40,)"
     R"("category_account_id":@supplies,@change"payee":"Paper Co"}})",
     R"({"journal_entry_id":@id,"entry":{"bank_account_id":1,"entry_type":"withdrawal","date":"2026-03-02","amount":40,)"
     R"("category_account_id":@supplies,@change"payee":"Paper Co"},"expected_row_version":@version})",
     R"("memo":"first",)", R"("memo":"from Bob",)", R"("memo":"from Ann",)",
     "SELECT memo FROM bank_register_details WHERE journal_entry_id = @id",
     "INSERT INTO bank_accounts (id, name, account_type, ledger_account_id, current_balance) "
     "VALUES (1, 'Main', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'), 0)"},
    {"update_class", "get_class", R"({"id":@id})", "create_class", R"({"class":{@change"is_active":true}})",
     R"({"class":{"id":@id,@change"is_active":true},"expected_row_version":@version})",
     R"("name":"East",)", R"("name":"East Bob",)", R"("name":"East Ann",)", "SELECT name FROM classes WHERE id = @id",
     nullptr},
    {"update_location", "get_location", R"({"id":@id})", "create_location", R"({"location":{@change"is_active":true}})",
     R"({"location":{"id":@id,@change"is_active":true},"expected_row_version":@version})",
     R"("name":"Dock",)", R"("name":"Dock Bob",)", R"("name":"Dock Ann",)", "SELECT name FROM locations WHERE id = @id",
     nullptr},
    {"update_project", "get_project", R"({"id":@id})", "create_project", R"({"project":{@change"is_billable":true}})",
     R"({"project":{"id":@id,@change"is_billable":true},"expected_row_version":@version})",
     R"("name":"Roof",)", R"("name":"Roof Bob",)", R"("name":"Roof Ann",)", "SELECT name FROM projects WHERE id = @id",
     nullptr},
    // Records kept without an edit version column: their version is their contents'.
    {"update_mileage_rate", "get_mileage_rate", R"({"id":@id})", nullptr, nullptr,
     R"({"rate":{"id":@id,"effective_date":"2030-01-01","rate_per_mile":0.7,@change"rate_type":"standard"},)"
     R"("expected_row_version":@version})",
     "", R"("notes":"from Bob",)", R"("notes":"from Ann",)", "SELECT notes FROM mileage_rates WHERE id = @id",
     "DELETE FROM mileage_rates; INSERT INTO mileage_rates (id, effective_date, rate_per_mile) VALUES (1, '2030-01-01', 0.7)"},
    {"update_garnishment", "get_garnishments", R"({"employee_id":1})", nullptr, nullptr,
     R"({"garnishment":{"id":@id,"employee_id":1,"garnishment_type":"child_support","method":"fixed","amount":50,)"
     R"("percent":0,"max_percent":25,"priority":100,@change"is_active":true},"expected_row_version":@version})",
     "", R"("description":"from Bob",)", R"("description":"from Ann",)",
     "SELECT description FROM garnishments WHERE id = @id",
     "INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Ann', 'Lee', 20); "
     "INSERT INTO garnishments (id, employee_id, garnishment_type, amount) VALUES (1, 1, 'child_support', 50)"},
    {"update_sales_tax_filing", "get_sales_tax_filing", R"({"id":@id})", nullptr, nullptr,
     R"({"filing":{"id":@id,"jurisdiction_id":1,"period_start":"2026-01-01","period_end":"2026-01-31","gross_sales":0,)"
     R"("taxable_sales":0,"exempt_sales":0,"tax_collected":0,"tax_due":0,"adjustments":0,@change"status":"draft"},)"
     R"("expected_row_version":@version})",
     "", R"("notes":"from Bob",)", R"("notes":"from Ann",)", "SELECT notes FROM sales_tax_filings WHERE id = @id",
     "INSERT INTO tax_jurisdictions (id, name, tax_rate) VALUES (1, 'State', 5); "
     "INSERT INTO sales_tax_filings (id, jurisdiction_id, period_start, period_end) VALUES (1, 1, '2026-01-01', '2026-01-31')"},
    {"update_local_tax_definition", "get_local_tax_definitions", "null", nullptr, nullptr,
     R"({"definition":{"id":@id,"name":"City","tax_type":"flat","default_rate":0.01,"is_employer_paid":false,)"
     R"("is_active":true,@change"display_order":1},"expected_row_version":@version})",
     "", R"("description":"from Bob",)", R"("description":"from Ann",)",
     "SELECT description FROM local_tax_definitions WHERE id = @id",
     "INSERT INTO local_tax_definitions (id, name, default_rate) VALUES (1, 'City', 0.01)"},
    {"update_receipt", "get_receipt", R"({"id":@id})", nullptr, nullptr,
     R"({"receipt":{"id":@id,"file_name":"r.png","original_name":"r.png","file_path":"/nowhere/r.png","file_size":10,)"
     R"("mime_type":"image/png",@change"status":"pending"},"expected_row_version":@version})",
     "", R"("notes":"from Bob",)", R"("notes":"from Ann",)", "SELECT notes FROM receipts WHERE id = @id",
     "INSERT INTO receipts (id, file_name, original_name, file_path, file_size, mime_type) "
     "VALUES (1, 'r.png', 'r.png', '/nowhere/r.png', 10, 'image/png')"},
    // Versioned by the fields their forms edit (balances and totals move without an edit).
    {"update_account", "get_account", R"({"id":@id})", "create_account",
     R"({"account":{"account_number":"6990","name":"Misc",@change"account_type_id":15,"is_active":true}})",
     R"({"account":{"id":@id,"account_number":"6990","name":"Misc",@change"account_type_id":15,"is_active":true},)"
     R"("expected_row_version":@version})",
     R"("description":"first",)", R"("description":"from Bob",)", R"("description":"from Ann",)",
     "SELECT description FROM accounts WHERE id = @id", nullptr},
    {"update_budget", "get_budget", R"({"id":@id})", "create_budget",
     R"({"budget":{"name":"Plan","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
     R"("budget_type":"annual","status":"draft",@change"total_budgeted":0,"total_spent":0}})",
     R"({"budget":{"id":@id,"name":"Plan","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
     R"("budget_type":"annual","status":"draft",@change"total_budgeted":0,"total_spent":0},"expected_row_version":@version})",
     R"("notes":"first",)", R"("notes":"from Bob",)", R"("notes":"from Ann",)", "SELECT notes FROM budgets WHERE id = @id",
     nullptr},
    {"update_budget_item", "get_budget_items", R"({"budget_id":1})", "create_budget_item",
     R"({"item":{"budget_id":1,"account_id":@supplies,"period_start":"2026-01-01","period_end":"2026-12-31",)"
     R"("budgeted_amount":100,@change"actual_amount":0,"variance":0}})",
     R"({"item":{"id":@id,"budget_id":1,"account_id":@supplies,"period_start":"2026-01-01","period_end":"2026-12-31",)"
     R"("budgeted_amount":100,@change"actual_amount":0,"variance":0},"expected_row_version":@version})",
     R"("notes":"first",)", R"("notes":"from Bob",)", R"("notes":"from Ann",)",
     "SELECT notes FROM budget_items WHERE id = @id",
     "INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Plan', 2026, '2026-01-01', '2026-12-31')"},
    {"update_vehicle", "get_vehicle", R"({"id":@id})", "create_vehicle", R"({"vehicle":{@change"is_active":true}})",
     R"({"vehicle":{"id":@id,@change"is_active":true},"expected_row_version":@version})",
     R"("name":"Van",)", R"("name":"Van Bob",)", R"("name":"Van Ann",)", "SELECT name FROM vehicles WHERE id = @id",
     nullptr},
};

// The version of record `id` in a read: the record itself, or its entry in a list.
std::string version_in(const json::Value& read, const std::string& id) {
    // Starts as the reply itself, which is right for a command that reads one record.
    const json::Value* record = &read;
    if (const auto* list = read.array_if()) {
        // For a list the reply is no record, so the pointer is cleared and stays null unless an
        // entry matches. Ids are compared as JSON text: "1" matches the number 1 but not the
        // string "1", whose text has quotes.
        record = nullptr;
        for (const json::Value& entry : *list)
            if (const json::Value* e = entry.find("id"); e != nullptr && json::write(*e) == id) record = &entry;
    }
    // A record missing from the list and a record without a version both give "absent", and the
    // callers' assertions stop on that.
    return record != nullptr ? version_of(*record) : "absent";
}

// Unlike the test with the lapsed hold, this one takes no lease at all, so the version alone has
// to protect Bob's change. Each round ends with Ann reading again and saving, which shows that the
// refusal was for her old read and not for her arguments.
TEST(EditVersion, EveryHostUpdateOfAVersionedRecordRefusesAStaleRead) {
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);
    const auto bob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 7);
    for (const HostEdited& r : kHostEdited) {
        SCOPED_TRACE(r.update);
        RemoteHarness h;
        // The customer and the vendor come before the row's own fixture, because a fixture may
        // refer to them: the purchase order is inserted for vendor 1.
        h.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
        h.exec("INSERT INTO vendors (id, company_name, is_active) VALUES (1, 'Paper Co', 1)");
        if (r.fixture != nullptr) h.exec(r.fixture);
        // The id behind account 6400 fills "@supplies", in the rows whose lines or items need an
        // account.
        const std::string supplies = stored_text(h, "SELECT id FROM accounts WHERE account_number = '6400'");
        std::string id = "1";
        if (r.create != nullptr) {
            const json::Value made = h.ok(ann, r.create, filled(filled(r.create_args, "@supplies", supplies), "@change", r.first));
            // The reply may be the record or only its id, as in the first test; both give the id
            // as JSON text.
            id = json::write(made.find("id") != nullptr ? *made.find("id") : made);
        }
        // Fills the update template for one user. The order of the marks doesn't matter here, as
        // none of the values put in contains another mark.
        const auto with = [&](const char* change, const std::string& version) {
            return filled(filled(filled(filled(r.args, "@supplies", supplies), "@id", id), "@change", change), "@version",
                          version);
        };
        const std::string get = filled(r.get_args, "@id", id);

        // Both read the record; Bob saves first.
        const std::string ann_read = version_in(h.ok(ann, r.get, get), id);
        // "absent" would go into the template as a bare word and make the arguments unreadable, so
        // the round ends here if the read gives no version.
        ASSERT_NE(ann_read, "absent");
        // Bob sends the version from a read of his own, taken before any save, so his update is a
        // current one and has to pass.
        h.ok(bob, r.update, with(r.bob, version_in(h.ok(bob, r.get, get), id)));
        // Taken from the database so that the comparison below needs no knowledge of how the
        // column is written out, for example how a rate becomes text.
        const std::string bob_value = stored_text(h, filled(r.stored, "@id", id));

        // Ann's save on her read is refused in words; Bob's change stays.
        const auto refused = h.err(ann, r.update, with(r.ann, ann_read));
        // The code must be "stale" and not some other refusal, which could come from the arguments
        // and would say nothing about the version.
        EXPECT_EQ(refused.code, "stale");
        EXPECT_EQ(stored_text(h, filled(r.stored, "@id", id)), bob_value);

        // Read again, her save goes through.
        h.ok(ann, r.update, with(r.ann, version_in(h.ok(ann, r.get, get), id)));
        // A reply of ok is not enough: the stored value must have moved away from Bob's.
        EXPECT_NE(stored_text(h, filled(r.stored, "@id", id)), bob_value);
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Over the LAN too, a posting between a form's read and its save leaves the
// account's and the budget's forms current.
TEST(EditVersion, APostingBetweenReadAndSaveOverTheLanIsNoStaleRead) {
    // One user is enough here, since it is her own posting, not another person's edit, that comes
    // between the read and the save.
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);
    RemoteHarness h;
    const std::string cash = stored_text(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    const std::string supplies = stored_text(h, "SELECT id FROM accounts WHERE account_number = '6400'");
    h.exec("INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Plan', 2026, '2026-01-01', "
           "'2026-12-31')");
    // The item covers the whole of 2026 on the supplies account, so the posting of 2026-03-02
    // falls into its period and counts as spent.
    h.exec("INSERT INTO budget_items (id, budget_id, account_id, period_start, period_end, budgeted_amount) VALUES "
           "(1, 1, " + supplies + ", '2026-01-01', '2026-12-31', 100)");
    // All three versions are taken before the posting and used after it, without another read.
    const std::string account_version = version_of(h.ok(ann, "get_account", R"({"id":)" + cash + "}"));
    const json::Value budget = h.ok(ann, "get_budget_with_items", R"({"id":1})");
    // Both parts are read through pointers below, so the test stops if either is missing.
    ASSERT_TRUE(budget.find("budget") != nullptr && budget.find("items") != nullptr);
    const std::string budget_version = version_of(*budget.find("budget"));
    // The items are a list, so the version is looked up by id; the budget above is a single object
    // and is read directly.
    const std::string item_version = version_in(*budget.find("items"), "1");
    ASSERT_NE(account_version, "absent");
    ASSERT_NE(budget_version, "absent");
    ASSERT_NE(item_version, "absent");

    // Kept to prove later that the posting did move the balance.
    const std::string balance_before = stored_text(h, "SELECT current_balance FROM accounts WHERE id = " + cash);
    // A balanced entry: 40 debited to supplies and 40 credited to cash. It is sent as posted
    // because it is meant to change the account balances.
    h.ok(ann, "create_journal_entry",
         R"({"entry":{"entry_number":"R-1","entry_date":"2026-03-02","is_posted":true,"lines":[{"account_id":)" + supplies +
             R"(,"debit_amount":40,"line_order":1},{"account_id":)" + cash + R"(,"credit_amount":40,"line_order":2}]}})");
    // Brings the 40 into the budget's figures, so the budget too has changed in storage since it
    // was read.
    h.ok(ann, "refresh_budget_actuals", R"({"budget_id":1})");
    // These two are assertions because the rest depends on them. If the balance and the spent
    // total had stayed as they were, the saves below would pass without showing anything.
    ASSERT_NE(stored_text(h, "SELECT current_balance FROM accounts WHERE id = " + cash), balance_before);
    ASSERT_EQ(stored_text(h, "SELECT printf('%.2f', total_spent) FROM budgets WHERE id = 1"), "40.00");

    // Sends the version from before the posting. Were the balance part of the version, this save
    // would be refused as stale.
    h.ok(ann, "update_account",
         R"({"account":{"id":)" + cash + R"(,"account_number":"1010","name":"Checking Account","account_type_id":1,)"
         R"("description":"Main checking","is_active":true},"expected_row_version":)" + account_version + "}");
    EXPECT_EQ(stored_text(h, "SELECT description FROM accounts WHERE id = " + cash), "Main checking");
    // The form still carries a spent total of 0 while 40.00 is stored. That difference alone must
    // not get the save refused.
    h.ok(ann, "update_budget",
         R"({"budget":{"id":1,"name":"Plan","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
         R"("budget_type":"annual","status":"active","total_budgeted":0,"total_spent":0},"expected_row_version":)" +
             budget_version + "}");
    EXPECT_EQ(stored_text(h, "SELECT status FROM budgets WHERE id = 1"), "active");
    // The item's version also dates from before the refresh. The budgeted amount goes from 100 to
    // 120, an actual edit, and it must be taken.
    h.ok(ann, "update_budget_item",
         R"({"item":{"id":1,"budget_id":1,"account_id":)" + supplies +
             R"(,"period_start":"2026-01-01","period_end":"2026-12-31","budgeted_amount":120,"actual_amount":0,)"
             R"("variance":0},"expected_row_version":)" + item_version + "}");
    // Read back from the table, so the save is known to have stored the edit and not merely to
    // have been answered.
    EXPECT_EQ(stored_text(h, "SELECT printf('%.2f', budgeted_amount) FROM budget_items WHERE id = 1"), "120.00");
}

// A settings record over the LAN: its read, its save, and a text field.
struct HostSettings {
    const char* get;
    // Also used as the trace name of the round.
    const char* save;
    // The one field each user changes. It has to be a text field, since settings_args sets it to a
    // string.
    const char* field;
    // Reads the same field as `field` names, without a WHERE clause, and the first row of the
    // result is taken.
    const char* stored;
    // For settings whose first save needs more than the read returns; "{}" adds nothing. It must
    // be a JSON object, which the test asserts before merging.
    const char* start;  // fields the record is first stored with, as a JSON object, beside the read's
};

// Only the direct deposit row adds a field to its first save. The other two are saved with what
// their read gave and the changed text.
const HostSettings kHostSettings[] = {
    {"get_payment_settings", "update_payment_settings", "payment_instructions",
     "SELECT payment_instructions FROM payment_settings", "{}"},
    {"get_email_settings", "update_email_settings", "from_name", "SELECT from_name FROM email_settings", "{}"},
    {"get_direct_deposit_settings", "save_direct_deposit_settings", "odfi_name",
     "SELECT odfi_name FROM direct_deposit_settings", R"({"odfi_routing":"011000015"})"},
};

// Takes the record by value, so a caller's read stays as it was and can still give its version.
// Everything else in the record goes back as read, as a form would send it.
std::string settings_args(json::Value record, const HostSettings& k, const char* value, const std::string& version) {
    record.set(k.field, json::Value(std::string(value)));
    json::Value args = json::Value::object();
    args.set("settings", std::move(record));
    // With "absent" the argument is left out entirely, which is how the first save is sent. Any
    // other version is JSON text from version_of and is parsed again, so a number stays a number
    // and a string stays a string in the arguments.
    if (version != "absent") args.set("expected_row_version", *json::parse(version));
    return json::write(args);
}

TEST(EditVersion, ASettingsSaveOverTheLanOnAnOlderReadIsRefused) {
    // Both users get true for the third argument, where the users of the other tests in this file
    // get false.
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, true, "Ann", 6);
    const auto bob = RemoteHarness::user(kAllAreas, kAllAreas, true, "Bob", 7);
    for (const HostSettings& k : kHostSettings) {
        SCOPED_TRACE(k.save);
        RemoteHarness h;
        // The record is built from what the read command returns, so the test has no need to list
        // the fields of each settings record.
        json::Value start = h.ok(ann, k.get);
        const auto extra = json::parse(k.start);
        ASSERT_TRUE(extra && extra->is_object());
        // A field that `start` names is set on top of the read before the first save.
        for (const auto& m : *extra->object_if()) start.set(m.key, m.value);
        // Stores a first version of the settings without naming one, so that Ann and Bob both read
        // a record that has been saved.
        h.ok(ann, k.save, settings_args(start, k, "Start", "absent"));

        // Both reads come before either save, so they describe the same stored settings.
        const json::Value ann_read = h.ok(ann, k.get);
        const json::Value bob_read = h.ok(bob, k.get);
        // If the read gave no version, settings_args would leave it out of Ann's save, and that
        // save would no longer test an old read.
        ASSERT_NE(version_of(ann_read), "absent");
        const json::Value saved = h.ok(bob, k.save, settings_args(bob_read, k, "From Bob", version_of(bob_read)));
        // The reply to a save must carry the version a new read would give, so that a form can go
        // on from the reply.
        EXPECT_EQ(version_of(saved), version_of(h.ok(bob, k.get)));

        // Ann sends her whole record as she read it, with only her text changed. Accepting it
        // would put her text over Bob's.
        const auto refused = h.err(ann, k.save, settings_args(ann_read, k, "From Ann", version_of(ann_read)));
        EXPECT_EQ(refused.code, "stale");
        // The refusal must come before anything is written, so the table still holds Bob's text.
        EXPECT_EQ(stored_text(h, k.stored), "From Bob");
    }
}

}  // namespace
}  // namespace qv
