// Refusals a person meets reach them in the program's own words, once: no
// SQLite or system text, no kind prefix said twice, and the dates a totals
// command reads by refused in words rather than answered as $0.00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "support/dispatch_call.hpp"

namespace qv {
namespace {

// Adds nothing to the base fixture beyond a suite name of its own. The company books and the
// call() helper both come from CompanyCommandsTest, and gtest builds a new fixture object for each
// test, so a test has to seed whatever its own cases need.
class PlainRefusalWords : public test::CompanyCommandsTest {};

// Each case goes through call() and is judged on the reply body alone: the expected words must be
// there, must not be there twice, and no fragment of library or system text may appear beside
// them.
TEST_F(PlainRefusalWords, EachRefusalIsInWordsOnce) {
    company.exec(
        "INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
        "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'));"
        "INSERT INTO bank_transactions (id, bank_account_id, transaction_date, description, amount, "
        "reconciliation_status) VALUES (4, 1, '2026-03-02', 'Fee', -5, 'unreconciled')");
    // Nothing creates this file. The same string goes into both the arguments and the expected
    // words, so the refusal has to name the exact path it was given.
    const std::string missing = (company.dir().path() / "gone.qvchanges").string();
    // The text in words is searched for inside the body, so a case need not spell out the whole
    // reply.
    struct Case {
        const char* what;
        std::string command, args;
        std::string words;  // what the refusal says
    };
    // The dates fail in different ways: 2026-02-30 has the right shape but no such day, 2026-13-01
    // has no such month, and the all-zero and all-nines dates are out of range in month and day.
    // Which of date_from or date_to is sent decides whether the words open with "From date" or "To
    // date".
    const Case cases[] = {
        {"a recurring invoice for a customer not there", "create_recurring_invoice",
         R"({"recurring":{"customer_id":4242,"frequency":"monthly","interval_count":1,"start_date":"2026-01-01",)"
         R"("next_run_date":"2026-01-01","template_data":"{\"line_items\":[],\"discount_percent\":0}","is_active":true}})",
         "Something this record refers to no longer exists. Reload, choose it again and save."},
        {"a bank line matched to an unknown entry", "match_bank_transaction",
         R"({"transactionId":4,"journalEntryId":9999})",
         "That journal entry no longer exists. Search again for a match."},
        {"a missing accountant's changes file", "preview_accountant_changes",
         R"({"path":")" + missing + R"(","passphrase":"pass phrase 1"})",
         "There is no file at " + missing + ". It may have been moved or renamed: choose the file again."},
        {"bill totals over no day", "get_bill_totals", R"({"filter":{"date_from":"2026-02-30"}})",
         "From date must be a valid date in YYYY-MM-DD format"},
        {"bill totals over the zero day", "get_bill_totals", R"({"filter":{"date_to":"0000-00-00"}})",
         "To date must be a valid date in YYYY-MM-DD format"},
        {"bill totals over a nonsense day", "get_bill_totals", R"({"filter":{"date_from":"9999-99-99"}})",
         "From date must be a valid date in YYYY-MM-DD format"},
        {"the bill list over no day", "get_bills", R"({"filter":{"date_from":"2026-02-30"}})",
         "From date must be a valid date in YYYY-MM-DD format"},
        {"bank lines over no day", "get_bank_transactions", R"({"filter":{"date_to":"2026-13-01"}})",
         "To date must be a valid date in YYYY-MM-DD format"},
        {"a file chooser the desktop can't show", "pick_file_parented", R"({"filters":[],"sayFailure":true})",
         "This desktop could not open a file chooser (it has no file chooser service). Type the path of the file "
         "instead."},
    };
    // A desktop without its session bus: the chooser's service can't be reached.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable changes. After this, bus serves only to tell whether the variable
    // was set at all.
    const std::string kept_bus = bus ? bus : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (company.dir().path() / "no-bus").string()).c_str(), 1);
    // The checks in this loop are EXPECT, not ASSERT, so a failing case neither hides the later
    // ones nor skips restoring the environment below.
    for (const Case& c : cases) {
        const auto r = call(c.command, c.args);
        EXPECT_FALSE(r.ok) << c.what << ": " << r.body;
        EXPECT_NE(r.body.find(c.words), std::string::npos) << c.what << ": " << r.body;
        for (const char* raw : {"FOREIGN KEY", "constraint failed", "No such file or directory", "IO error",
                                "Database error", "malformed"})
            EXPECT_EQ(r.body.find(raw), std::string::npos) << c.what << " shows \"" << raw << "\": " << r.body;
        // The second search starts one character after the first match. If the words were not
        // found at all, npos + 1 wraps to 0, the search runs over the whole body and again finds
        // nothing, so only the check above reports that case.
        EXPECT_EQ(r.body.find(c.words, r.body.find(c.words) + 1), std::string::npos) << c.what << " said twice";
    }
    // The environment belongs to the whole process, so a changed bus address would carry over into
    // later tests. A variable that was not set before is removed, since an empty value is not the
    // same as none.
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", kept_bus.c_str(), 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The connection is locked only after the last dispatch call, and stays locked until the test
    // ends.
    auto g = db::lock_connection(company.db());
    auto n = g->query_row("SELECT COUNT(*) FROM recurring_invoices", [](db::Stmt& st) { return st.get_int64(0); });
    // The refused recurring invoice must have left no row. The -1 keeps a query that gave no row
    // from passing as a count of zero.
    EXPECT_EQ(n ? *n : -1, 0);
}

// Others of the kind, each driven through the dispatch into its fault: a
// table the books lost, a unique rule the service does not know of, a folder
// where a file was asked, a mail server that does not answer, and reads by a
// day that does not exist (a second currency's rate, lists, the audit trail,
// the sales tax report). Each is refused (or, for the test message, answered
// failed) in the program's words, once, with no figures.
TEST_F(PlainRefusalWords, OthersOfTheKindAreInWordsOnce) {
    // The company's own directory doubles as the folder handed over where a file is wanted, so the
    // path does exist.
    const std::string folder = company.dir().path().string();
    ASSERT_TRUE(call("create_customer", R"({"customer":{"company_name":"Ash","email":"a@ash.test"}})").ok);
    // The index is made while the addresses are still distinct, since SQLite will not build a
    // unique index over duplicates. It and the dropped table change the schema behind the
    // service's back.
    company.exec("CREATE UNIQUE INDEX test_one_email ON customers(email); DROP TABLE locations");
    ASSERT_TRUE(call("update_email_settings",
                     R"({"settings":{"id":1,"smtp_port":1,"smtp_encryption":"none","is_configured":true,)"
                     R"("smtp_host":"127.0.0.1","smtp_username":"u","smtp_password":"p","from_email":"a@b.co"}})")
                    .ok);
    struct Case {
        const char* what;
        std::string command, args;
        std::string words;
        // Rows that leave this out expect a refusal. Only the test message sets it, because its
        // failure is reported inside a reply that is ok.
        bool answered = false;  // an ok reply that says it failed
    };
    // The shared ending of the date refusals; each case puts its own field label in front.
    const std::string day = "must be a valid date in YYYY-MM-DD format";
    // Some rows show that the date is checked even where it might seem not to matter: USD to USD
    // needs no rate, an empty date_from is not taken as "no filter", and a time after the date
    // does not excuse month 13.
    const Case cases[] = {
        {"a list of a table the books lost", "get_locations", R"({"filter":{}})", db::kBooksFaultText},
        {"a second customer with the one e-mail", "create_customer",
         R"({"customer":{"company_name":"Birch","email":"a@ash.test"}})",
         "Another record already has this email. Change it and save."},
        {"a logo that is a folder", "read_logo_preview", R"({"path":")" + folder + R"("})",
         "Could not read that file: That is a folder, not a file. Choose the file inside it."},
        {"a test message to a server that does not answer", "test_email_settings",
         R"({"request":{"recipient_email":"pat@customer.test"}})",
         "Failed to send test email: Quorvane could not reach the mail server at 127.0.0.1:1.", true},
        {"a rate on no day", "get_exchange_rate_for_date", R"({"fromCode":"USD","toCode":"EUR","date":"2026-02-30"})",
         "Date " + day},
        {"a conversion on the zero day", "convert_currency",
         R"({"fromCode":"USD","toCode":"USD","amount":10,"date":"0000-00-00"})", "Date " + day},
        {"invoices from an empty day", "get_invoices", R"({"filter":{"date_from":""}})", "From date " + day},
        {"invoice count to a nonsense day", "count_invoices", R"({"filter":{"date_to":"9999-99-99"}})",
         "To date " + day},
        {"the audit trail from month 13", "get_audit_log", R"({"filter":{"date_from":"2026-13-01 00:00:00"}})",
         "From date " + day},
        {"the sales tax report from abc", "get_sales_tax_report", R"({"periodStart":"abc","periodEnd":"2026-03-31"})",
         "Period start " + day},
        {"pay runs to no day", "get_pay_runs", R"({"filter":{"date_to":"2026-02-30"}})", "To date " + day},
    };
    for (const Case& c : cases) {
        const auto r = call(c.command, c.args);
        EXPECT_EQ(r.ok, c.answered) << c.what << ": " << r.body;
        if (c.answered) {
            EXPECT_NE(r.body.find(R"("success":false)"), std::string::npos) << c.what << ": " << r.body;
        }
        // Kept for the repeat check below, where at + 1 wraps to 0 if nothing was found, so
        // missing words are not also reported as said twice.
        const std::size_t at = r.body.find(c.words);
        EXPECT_NE(at, std::string::npos) << c.what << ": " << r.body;
        EXPECT_EQ(r.body.find(c.words, at + 1), std::string::npos) << c.what << " said twice: " << r.body;
        // The last two fragments catch a prefix stacked on another message. "Failed to send email"
        // does not match the expected "Failed to send test email", so the right answer passes.
        for (const char* raw : {"constraint failed", "no such table", "Is a directory", "IO error", "Database error",
                                "Validation error: Failed", "Failed to send email"})
            EXPECT_EQ(r.body.find(raw), std::string::npos) << c.what << " shows \"" << raw << "\": " << r.body;
    }
    auto g = db::lock_connection(company.db());
    auto n = g->query_row("SELECT COUNT(*) FROM customers", [](db::Stmt& st) { return st.get_int64(0); });
    // Ash alone is left, so the refused Birch wrote no customer.
    EXPECT_EQ(n ? *n : -1, 1);
}

}  // namespace
}  // namespace qv
