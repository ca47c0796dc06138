// A class or location that does not exist is refused wherever a record, one
// of its lines or a journal line names one, NotFound naming it, on the
// desktop and over the LAN alike, and nothing is stored: one table of kinds
// by an unknown class and an unknown location, each sent through the
// program's dispatch and through the remote frame to the same company.
#include <gtest/gtest.h>

#include <string>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"
#include "support/table_digest.hpp"

namespace qv {
namespace {

// Held as text because they are joined into both the request and the expected message. The two ids
// differ, so a refusal that names the wrong one does not match.
constexpr const char* kNoClass = "4242";
constexpr const char* kNoLocation = "4343";

// One kind of record that can name a class or a location. The args function places the reference
// in an otherwise complete request, so the same row serves for both.
struct TrackingCase {
    const char* kind;
    const char* command;
    // The call's arguments with `ref` (a "class_id":… or "location_id":…
    // member) in the place that names it.
    std::string (*args)(const std::string& ref);
    // A false flag skips that half of the case: a customer credit is tried with a location only, a
    // bank rule with a class only.
    bool has_class, has_location;  // which of the two the kind names
    const char* lead;   // the words before "class"/"location" in the refusal ("Line 1 "), or "" for a record's own
};

// Looks up the account's id by its number under the connection lock, which is released on return
// so that the commands can use the database. An unknown number fails the test and gives "0".
std::string account_of(test::RemoteHarness& h, const char* number) {
    auto g = db::lock_connection(h.db());
    auto id = g->query_row("SELECT id FROM accounts WHERE account_number = ?1",
                           [](db::Stmt& st) { return st.get_int64(0); }, number);
    EXPECT_TRUE(id) << number;
    return id ? std::to_string(*id) : "0";
}

// The args members are plain function pointers, so their lambdas cannot capture anything and read
// the account ids from here. The ids are empty until the test fills them, which must happen before
// the first call of args.
std::string g_cash, g_expense;

// The reference arrives without a comma or braces, so each lambda supplies the separators. With
// "class_id":4242 the first line of the journal entry ends in "credit_amount":0,"class_id":4242}.
const TrackingCase kCases[] = {
    {"journal line", "create_journal_entry",
     [](const std::string& ref) {
         return R"({"entry":{"entry_number":"T-1","entry_date":"2026-03-02","is_posted":true,"lines":[{"account_id":)" +
                g_expense + R"(,"debit_amount":10,"credit_amount":0,)" + ref + R"(},{"account_id":)" + g_cash +
                R"(,"debit_amount":0,"credit_amount":10}]}})";
     },
     true, true, ""},
    {"register check", "create_bank_register_entry",
     [](const std::string& ref) {
         return R"({"entry":{"bank_account_id":1,"entry_type":"check","date":"2026-03-02","amount":25,)"
                R"("category_account_id":)" +
                g_expense + "," + ref + "}}";
     },
     true, true, ""},
    {"bill line", "create_bill",
     [](const std::string& ref) {
         // The amounts agree with each other, 1 x 40 for the line, the subtotal, the total and the
         // balance due, so the unknown class or location is what is left to refuse.
         return R"({"bill":{"bill_number":"B-1","vendor_id":1,"bill_date":"2026-03-01","due_date":"2026-03-31",)"
                R"("status":"unpaid","subtotal":40,"tax_amount":0,"total":40,"amount_paid":0,"balance_due":40,)"
                R"("line_items":[{"account_id":)" +
                g_expense + R"(,"description":"Paper","quantity":1,"unit_price":40,"line_total":40,"line_order":0,)" + ref + "}]}}";
     },
     true, true, "Line 1 "},
    {"invoice line", "create_invoice",
     [](const std::string& ref) {
         return R"({"invoice":{"invoice_number":"","customer_id":1,"invoice_date":"2026-03-01","due_date":"2026-03-31",)"
                R"("status":"sent","line_items":[{"description":"Work","quantity":1,"unit_price":100,)" +
                ref + "}]}}";
     },
     true, true, "Line item 1 "},
    {"sales receipt", "create_sales_receipt",
     [](const std::string& ref) {
         // The reference belongs to the receipt itself and not to its line, so the message has no
         // lead.
         return R"({"receipt":{"customer_id":1,"receipt_date":"2026-02-10","amount":0,"income_account_id":0,)" + ref +
                R"(,"lines":[{"description":"Box","quantity":1,"unit_price":100}]}})";
     },
     true, true, ""},
    {"customer credit", "issue_customer_credit",
     [](const std::string& ref) {
         // This credit has no lines, and the reference is on the credit itself. The next case puts
         // it on a line, where a class can be named as well.
         return R"({"credit":{"credit_number":"CC-1","customer_id":1,"credit_date":"2026-03-02","amount":30,)" + ref +
                "}}";
     },
     false, true, ""},
    {"customer credit line", "issue_customer_credit",
     [](const std::string& ref) {
         return R"({"credit":{"credit_number":"CC-2","customer_id":1,"credit_date":"2026-03-02","amount":30,)"
                R"("lines":[{"description":"Return","quantity":1,"unit_price":30,)" +
                ref + "}]}}";
     },
     true, true, "Line 1 "},
    {"bank rule", "save_bank_rule",
     [](const std::string& ref) {
         return R"({"rule":{"name":"Fees","match_text":"fee","category_account_id":)" + g_expense + "," + ref + "}}";
     },
     true, false, ""},
    {"budget line", "create_budget_item",
     [](const std::string& ref) {
         // Budget 1 is inserted by the test with that explicit id.
         return R"({"item":{"budget_id":1,"account_id":)" + g_expense +
                R"(,"period_start":"2026-01-01","period_end":"2026-12-31","budgeted_amount":1200,"actual_amount":0,)"
                R"("variance":0,)" +
                ref + "}}";
     },
     true, true, ""},
    {"recurring journal line", "save_recurring_journal_entry",
     [](const std::string& ref) {
         // The two lines balance at 500, each giving just its own side. The run date in 2099 keeps
         // the entry from falling due while the test runs.
         return R"({"recurring":{"id":null,"name":"Rent","frequency":"monthly","next_run_date":"2099-01-01",)"
                R"("lines":[{"account_id":)" +
                g_expense + R"(,"debit_amount":500,)" + ref + R"(},{"account_id":)" + g_cash +
                R"(,"credit_amount":500}]}})";
     },
     true, true, "Line 1 "},
    {"recurring bill line", "create_recurring_bill",
     [](const std::string& ref) {
         return R"({"recurring":{"name":"Rent","vendor_id":1,"next_run_date":"2099-01-01","lines":[{"account_id":)" +
                g_expense + R"(,"description":"Rent","quantity":1,"unit_price":900,"line_total":900,"line_order":0,)" +
                ref + "}]}}";
     },
     true, true, "Line 1 "},
};

TEST(TrackingRefusals, AnUnknownClassOrLocationIsNamedAndNothingIsStored) {
    test::RemoteHarness h;
    const auto admin = test::RemoteHarness::admin();
    lib::AppState state;
    state.database = h.shared();
    // The ids must be known before the insert below, which links the bank account to the cash
    // account, and before any case builds its arguments.
    g_cash = account_of(h, "1010");
    g_expense = account_of(h, "6200");
    // The requests refer to customer 1, vendor 1, bank account 1 and budget 1. These rows go in
    // before the digest, so they do not count as a change.
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
           "INSERT INTO vendors (company_name) VALUES ('Paper Co');"
           "INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', 'checking', " +
           g_cash +
           ");"
           "INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Ops', 2026, '2026-01-01', "
           "'2026-12-31');");

    const auto before = test::table_digest(h.db());
    for (const auto& c : kCases) {
        // False tries the class and true the location. The eleven kinds give 20 combinations,
        // since two of them name just one of the pair.
        for (const bool location : {false, true}) {
            if (location ? !c.has_location : !c.has_class) continue;
            const std::string ref = location ? std::string(R"("location_id":)") + kNoLocation
                                             : std::string(R"("class_id":)") + kNoClass;
            const std::string lead(c.lead);
            const std::string named = lead.empty() ? (location ? std::string("Location ") + kNoLocation
                                                               : std::string("Class ") + kNoClass)
                                                   : lead + (location ? std::string("location ") + kNoLocation
                                                                      : std::string("class ") + kNoClass);
            const std::string words = "Not found: " + named + " not found";
            const std::string args = c.args(ref);

            const auto desktop = test::dispatch_and_wait(state, c.command, args);
            EXPECT_FALSE(desktop.ok) << c.kind << " " << args;
            // The desktop's text must match in full, including the "Not found: " in front.
            EXPECT_EQ(desktop.body, words) << c.kind;

            const auto lan = h.err(admin, c.command, args);
            // Over the LAN the kind of error travels as a code, so the message is searched just
            // for the part that names the record.
            EXPECT_EQ(lan.code, "not_found") << c.kind << " over the LAN: " << lan.message;
            EXPECT_NE(lan.message.find(named + " not found"), std::string::npos)
                << c.kind << " over the LAN: " << lan.message;
        }
    }
    // Compared once after the 40 calls, so a header stored before its line was refused would show
    // up here too.
    EXPECT_EQ(test::table_digest(h.db()), before);
}

}  // namespace
}  // namespace qv
