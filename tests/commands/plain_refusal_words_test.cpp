// Refusals a person meets reach them in the program's own words, once: no
// SQLite or system text, no kind prefix said twice, and the dates a totals
// command reads by refused in words rather than answered as $0.00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "db/connection.hpp"
#include "support/dispatch_call.hpp"

namespace qv {
namespace {

class PlainRefusalWords : public test::CompanyCommandsTest {};

TEST_F(PlainRefusalWords, EachRefusalIsInWordsOnce) {
    company.exec(
        "INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
        "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'));"
        "INSERT INTO bank_transactions (id, bank_account_id, transaction_date, description, amount, "
        "reconciliation_status) VALUES (4, 1, '2026-03-02', 'Fee', -5, 'unreconciled')");
    const std::string missing = (company.dir().path() / "gone.qvchanges").string();
    struct Case {
        const char* what;
        std::string command, args;
        std::string words;  // what the refusal says
    };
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
    const std::string kept_bus = bus ? bus : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (company.dir().path() / "no-bus").string()).c_str(), 1);
    for (const Case& c : cases) {
        const auto r = call(c.command, c.args);
        EXPECT_FALSE(r.ok) << c.what << ": " << r.body;
        EXPECT_NE(r.body.find(c.words), std::string::npos) << c.what << ": " << r.body;
        for (const char* raw : {"FOREIGN KEY", "constraint failed", "No such file or directory", "IO error",
                                "Database error", "malformed"})
            EXPECT_EQ(r.body.find(raw), std::string::npos) << c.what << " shows \"" << raw << "\": " << r.body;
        EXPECT_EQ(r.body.find(c.words, r.body.find(c.words) + 1), std::string::npos) << c.what << " said twice";
    }
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", kept_bus.c_str(), 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto g = db::lock_connection(company.db());
    auto n = g->query_row("SELECT COUNT(*) FROM recurring_invoices", [](db::Stmt& st) { return st.get_int64(0); });
    EXPECT_EQ(n ? *n : -1, 0);
}

}  // namespace
}  // namespace qv
