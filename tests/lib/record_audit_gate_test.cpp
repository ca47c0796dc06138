// The audit trail of records made and removed through the dispatch as the
// window calls it: each kind's create leaves an "INSERT" row with the new
// record's values, its removal a "DELETE" row with the old values (or, for a
// void, an "UPDATE" of what changed), and the trail names the record as its
// screen does. A LAN user's removal is logged with the old values too. A
// refused create leaves no audit row.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "lib/command_table.hpp"
#include "lib/record_audit_gate.hpp"
#include "services/audit/recorded_changes.hpp"
#include "services/ledger/program_tables.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using test::RemoteHarness;

// Reads the first column of the query's row as text, so a count compares as "0". MAX(id) over an
// empty table yields a row holding NULL and gives "(null)"; a query that yields no value, such as
// an id lookup without a match, gives "(failed)".
std::string gate_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    return g->query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0).value_or("(null)"); })
        .value_or("(failed)");
}

// The search resumes behind the value just inserted, so a value that itself holds the mark can't
// loop. Marks match as plain text: a new mark must not begin with the whole of another one, or the
// shorter would be filled inside the longer.
std::string replaced(std::string text, std::string_view mark, const std::string& value) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

// One row drives both the window's test and the LAN test. A row without a removal leaves
// remove_args and removal empty, and they go unread because both tests check remove first.
struct MadeAndRemoved {
    const char* table;
    const char* create;
    // "@customer", "@vendor", "@employee", "@cash", "@supplies", "@asset",
    // "@accumulated", "@depreciation" are filled in.
    const char* create_args;
    const char* remove;       // null: the kind has no removal
    const char* remove_args;  // "@id": the new record's id
    const char* removal;      // the removal's action: "DELETE" or "UPDATE" (a void)
    // Sought as a substring of the values' JSON text, so it must stand there exactly as written
    // here, without characters that JSON would escape.
    const char* logged;       // a value found in the INSERT's new values and the DELETE's old ones
    // Compared whole, unlike the logged value. The garnishment shows the difference: its values
    // hold "Case 2026-CS-1234", while the trail names it "Cy Nash: Creditor Case 2026-CS-1234".
    const char* name;         // the record's name in the trail
};

// The rows run in this order against one company, and each test starts with a new one. The sales
// order sends an empty order_number and expects SO-1001, so the number comes from the program and
// depends on no earlier sales order having been made in that company.
const MadeAndRemoved kMadeAndRemoved[] = {
    {"sales_orders", "create_sales_order",
     R"({"order":{"order_number":"","customer_id":@customer,"order_date":"2026-03-02","line_items":[)"
     R"({"description":"Widget","quantity":4,"unit_price":5}]}})",
     "delete_sales_order", R"({"id":@id})", "DELETE", "SO-1001", "SO-1001"},
    {"purchase_orders", "create_purchase_order",
     R"({"order":{"po_number":"PO-0001","vendor_id":@vendor,"order_date":"2026-03-01","status":"draft","subtotal":50,)"
     R"("tax_amount":0,"total":50,"line_items":[{"description":"Reams","quantity":10,"unit_price":5,)"
     R"("received_quantity":0,"line_total":50,"line_order":0}]}})",
     "delete_purchase_order", R"({"id":@id})", "DELETE", "PO-0001", "PO-0001"},
    {"recurring_bills", "create_recurring_bill",
     R"({"recurring":{"name":"Rent","vendor_id":@vendor,"next_run_date":"2099-01-01","lines":[{"account_id":@supplies,)"
     R"("description":"Rent","quantity":1,"unit_price":900,"line_total":900,"line_order":0}]}})",
     "delete_recurring_bill", R"({"id":@id})", "DELETE", "Rent", "Rent"},
    {"customer_credits", "issue_customer_credit",
     R"({"credit":{"credit_number":"CC-1","customer_id":@customer,"credit_date":"2026-03-02","amount":30}})",
     "void_customer_credit", R"({"creditId":@id})", "UPDATE", "CC-1", "CC-1"},
    {"vendor_credits", "issue_vendor_credit",
     R"({"credit":{"credit_number":"VC-1","vendor_id":@vendor,"credit_date":"2026-03-07","amount":30}})", nullptr, "",
     "", "VC-1", "VC-1"},
    {"customer_contacts", "create_customer_contact",
     R"({"contact":{"customer_id":@customer,"name":"Sam Reyes","is_primary":true}})", "delete_customer_contact",
     R"({"id":@id})", "DELETE", "Sam Reyes", "Sam Reyes"},
    {"tax_rates", "create_tax_rate", R"({"rate":{"name":"County 1.5","rate":1.5,"is_default":false,"is_active":true}})",
     nullptr, "", "", "County 1.5", "County 1.5"},
    {"tax_jurisdictions", "create_tax_jurisdiction",
     R"({"jurisdiction":{"name":"Illinois","tax_rate":6.25,"jurisdiction_type":"state","is_active":true,)"
     R"("filing_frequency":"monthly"}})",
     "delete_tax_jurisdiction", R"({"id":@id})", "DELETE", "Illinois", "Illinois"},
    {"garnishments", "create_garnishment",
     R"({"garnishment":{"employee_id":@employee,"garnishment_type":"creditor","method":"percent","amount":0,)"
     R"("percent":15,"max_percent":50,"priority":1,"is_active":true,"description":"Case 2026-CS-1234"}})",
     "delete_garnishment", R"({"id":@id})", "DELETE", "Case 2026-CS-1234", "Cy Nash: Creditor Case 2026-CS-1234"},
    {"fixed_assets", "save_fixed_asset",
     R"({"asset":{"name":"Van","asset_account_id":@asset,"accumulated_account_id":@accumulated,)"
     R"("expense_account_id":@depreciation,"acquired_date":"2026-01-02","in_service_date":"2026-01-02",)"
     R"("cost":24000,"useful_life_months":60}})",
     "delete_fixed_asset", R"({"id":@id})", "DELETE", "Van", "Van"},
    {"bank_rules", "save_bank_rule",
     R"({"rule":{"name":"Fees","match_text":"fee","category_account_id":@supplies}})", "delete_bank_rule",
     R"({"id":@id})", "DELETE", "Fees", "Fees"},
    {"recurring_journal_entries", "save_recurring_journal_entry",
     R"({"recurring":{"id":null,"name":"Monthly rent","frequency":"monthly","next_run_date":"2099-01-01",)"
     R"("lines":[{"account_id":@supplies,"debit_amount":500},{"account_id":@cash,"credit_amount":500}]}})",
     "delete_recurring_journal_entry", R"({"id":@id})", "DELETE", "Monthly rent", "Monthly rent"},
    {"saved_reports", "save_custom_report",
     R"({"name":"Open invoices","description":null,)"
     R"("definition":"{\"data_source\":\"invoices\",\"columns\":[\"invoice_number\"]}"})",
     "delete_custom_report", R"({"id":@id})", "DELETE", "Open invoices", "Open invoices"},
    {"import_profiles", "save_import_profile",
     R"({"profile":{"name":"Shop orders","spec":{"group_by":"Order","kind":"invoice","header_fields":[)"
     R"({"field":"document_number","columns":["Order"]},{"field":"customer_name","columns":["Customer"]}],)"
     R"("line_fields":[{"field":"description","columns":["Item"]}]}}})",
     "delete_import_profile", R"({"id":@id})", "DELETE", "Shop orders", "Shop orders"},
};

// The window's state and the LAN host work on the same database, so a change made through one can
// be read through the other. state is declared after h and is therefore destroyed before it.
class RecordAuditGate : public ::testing::Test {
protected:
    RemoteHarness h;
    lib::AppState state;

    // The table's party marks resolve to these three records. The employee's name is also part of
    // the garnishment's expected trail name, so the two must change together.
    void SetUp() override {
        h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
        h.exec("INSERT INTO vendors (company_name, is_active) VALUES ('Paper Co', 1)");
        h.exec("INSERT INTO employees (first_name, last_name, pay_rate, hire_date) VALUES ('Cy', 'Nash', 52000, '2026-01-05')");
        state.database = h.shared();
    }

    // An unknown account number comes back as "(failed)". Put unquoted into the arguments, that
    // makes them invalid JSON, so the mistake shows up at the create.
    std::string account(const char* number) {
        return gate_text(h, std::string("SELECT id FROM accounts WHERE account_number = '") + number + "'");
    }

    // Ids go in unquoted, as JSON numbers: with a customer id of 1, "customer_id":@customer
    // becomes "customer_id":1. Each mark is looked up on every call, whether or not the arguments
    // hold it, so all the accounts named here are expected in a new company.
    std::string filled(std::string args) {
        args = replaced(args, "@customer", gate_text(h, "SELECT MAX(id) FROM customers"));
        args = replaced(args, "@vendor", gate_text(h, "SELECT MAX(id) FROM vendors"));
        args = replaced(args, "@employee", gate_text(h, "SELECT MAX(id) FROM employees"));
        args = replaced(args, "@cash", account("1010"));
        args = replaced(args, "@supplies", account("6400"));
        args = replaced(args, "@accumulated", account("1510"));
        args = replaced(args, "@asset", account("1500"));
        return replaced(args, "@depreciation", account("6600"));
    }

    // The trail of one record through the window's command, newest first.
    json::Value history(const std::string& table, const std::string& id) {
        // The id is spliced in as a bare number, so it must be the digits that gate_text read and
        // not one of its bracketed failure texts.
        const auto reply = test::dispatch_and_wait(state, "get_record_audit_history",
                                                   R"({"tableName":")" + table + R"(","recordId":)" + id + "}");
        EXPECT_TRUE(reply.ok) << reply.body;
        auto v = json::parse(reply.body);
        // A reply that can't be parsed, or isn't an array, becomes an empty array. only_row relies
        // on that, because it dereferences array_if() without a check.
        return v && v->is_array() ? std::move(*v) : json::Value::array();
    }
};

// A missing key and a value that isn't a string both read as "(none)". Two absent values would
// therefore compare equal, so an equality check needs another check beside it that the text is
// really there.
std::string text_of(const json::Value& row, std::string_view key) {
    const json::Value* v = row.find(key);
    return v && v->string_if() ? *v->string_if() : std::string("(none)");
}

// The one row of `action` in a record's trail (fails unless exactly one).
const json::Value* only_row(const json::Value& trail, std::string_view action) {
    // Points into the caller's trail, so the trail must outlive the result. That is why the tests
    // hold each history in a named variable instead of passing a temporary.
    const json::Value* found = nullptr;
    int count = 0;
    for (const json::Value& row : *trail.array_if())
        if (text_of(row, "action") == action) {
            found = &row;
            ++count;
        }
    EXPECT_EQ(count, 1) << action << " rows in " << json::write(trail);
    // Two matching rows give null just as none does, so a change logged twice stops the test at
    // the caller's null check.
    return count == 1 ? found : nullptr;
}

TEST_F(RecordAuditGate, EachKindsCreateAndRemovalAreLoggedWithTheirValuesAndNamed) {
    for (const MadeAndRemoved& k : kMadeAndRemoved) {
        SCOPED_TRACE(k.create);
        const auto made = test::dispatch_and_wait(state, k.create, filled(k.create_args));
        // A failed ASSERT leaves the whole test and not just this turn of the loop, so the kinds
        // after it go untried. The trace names the command that stopped it.
        ASSERT_TRUE(made.ok) << made.body;
        // The create has just inserted its row, so the highest id in the table is the new
        // record's.
        const std::string id = gate_text(h, std::string("SELECT MAX(id) FROM ") + k.table);

        const json::Value created = history(k.table, id);
        const json::Value* insert = only_row(created, "INSERT");
        ASSERT_NE(insert, nullptr);
        EXPECT_NE(text_of(*insert, "new_values").find(k.logged), std::string::npos) << json::write(*insert);
        EXPECT_EQ(text_of(*insert, "record_name"), k.name);
        // new_values is a string that itself holds JSON, so it takes a second parse after the
        // reply's own.
        auto values = json::parse(text_of(*insert, "new_values"));
        ASSERT_TRUE(values && values->find("id")) << json::write(*insert);
        // The comparison is of written JSON, so the id must be logged as a number: 7 matches the
        // text 7, while a string would be written with its quotes and fail.
        EXPECT_EQ(json::write(*values->find("id")), id);

        if (k.remove == nullptr) continue;
        const auto removed = test::dispatch_and_wait(state, k.remove, replaced(k.remove_args, "@id", id));
        ASSERT_TRUE(removed.ok) << removed.body;
        // Read into a second variable because insert still points into the first trail and is
        // needed below. This trail holds the create's row as well, so the removal is picked out by
        // its action.
        const json::Value after = history(k.table, id);
        const json::Value* removal = only_row(after, k.removal);
        ASSERT_NE(removal, nullptr);
        if (std::string_view(k.removal) == "DELETE") {
            EXPECT_EQ(gate_text(h, std::string("SELECT COUNT(*) FROM ") + k.table + " WHERE id = " + id), "0");
            EXPECT_NE(text_of(*removal, "old_values").find(k.logged), std::string::npos) << json::write(*removal);
            // The two texts must match exactly, so the removal has to log the whole record as the
            // create did, same fields in the same order. The check above rules out a match of two
            // missing values.
            EXPECT_EQ(text_of(*removal, "old_values"), text_of(*insert, "new_values"));
        } else {
            // A void is judged by its new values, and any text containing "void" passes, "voided"
            // included.
            EXPECT_NE(text_of(*removal, "new_values").find("void"), std::string::npos) << json::write(*removal);
        }
    }
}

// The same kinds made and removed by a LAN user: the host logs each create
// as made and each removal with the values the record had.
TEST_F(RecordAuditGate, ARemoteRemovalIsLoggedWithTheOldValues) {
    // The user whose name the trail is expected to show for these changes, checked below as "Alex
    // Admin".
    const auto admin = RemoteHarness::admin();
    for (const MadeAndRemoved& k : kMadeAndRemoved) {
        // Leaves out vendor credits and tax rates, which have no removal here, and customer
        // credits, whose removal is a void and leaves no DELETE row.
        if (k.remove == nullptr || std::string_view(k.removal) != "DELETE") continue;
        SCOPED_TRACE(k.remove);
        (void)h.ok(admin, k.create, filled(k.create_args));
        const std::string id = gate_text(h, std::string("SELECT MAX(id) FROM ") + k.table);
        (void)h.ok(admin, k.remove, replaced(k.remove_args, "@id", id));
        EXPECT_EQ(gate_text(h, std::string("SELECT COUNT(*) FROM ") + k.table + " WHERE id = " + id), "0");
        // Read through the window's dispatch although the host made the changes, which works
        // because both share one database.
        const json::Value trail = history(k.table, id);
        const json::Value* removal = only_row(trail, "DELETE");
        ASSERT_NE(removal, nullptr);
        EXPECT_NE(text_of(*removal, "old_values").find(k.logged), std::string::npos) << json::write(*removal);
        EXPECT_EQ(text_of(*removal, "user_id"), "Alex Admin");
        // The create is logged as made, with the new record's values.
        const json::Value* insert = only_row(trail, "INSERT");
        ASSERT_NE(insert, nullptr);
        EXPECT_NE(text_of(*insert, "new_values").find(k.logged), std::string::npos) << json::write(*insert);
    }
}

TEST_F(RecordAuditGate, ARefusedCreateLeavesNoAuditRow) {
    // Counts the whole log and not one table's rows, so a row written under any table name would
    // show as a difference.
    const std::string before = gate_text(h, "SELECT COUNT(*) FROM audit_log");
    // These arguments differ from the table's accepted "County 1.5" row in the name and the rate
    // alone, so a malformed request isn't the reason for the refusal.
    const auto refused = test::dispatch_and_wait(
        state, "create_tax_rate", R"({"rate":{"name":"Bad","rate":101,"is_default":false,"is_active":true}})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(gate_text(h, "SELECT COUNT(*) FROM audit_log"), before);
    // The refusal must leave no record either; an unchanged log alone would also fit a rate that
    // was saved without being logged.
    EXPECT_EQ(gate_text(h, "SELECT COUNT(*) FROM tax_rates WHERE name = 'Bad'"), "0");
}

TEST(RecordAuditGateTable, EveryRowNamesAProgramTableAndACommandOfTheWindow) {
    for (const auto& c : ledger::recorded_changes()) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(lib::find_command(c.command).has_value());
        EXPECT_TRUE(ledger::is_program_table(c.table)) << c.table;
        // Reads as "a record_key requires an id_key": both empty passes, an id_key alone passes,
        // and a record_key alone fails.
        EXPECT_TRUE(c.record_key.empty() || !c.id_key.empty());
    }
}

}  // namespace
}  // namespace qv
