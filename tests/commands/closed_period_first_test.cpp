// A document dated in the closed period is refused for that first, whatever
// else it lacks, in the words it gets when it lacks nothing: every kind that
// posts, through the window's dispatch and over the LAN. Dated in the open
// period, the same document is refused for what it lacks.
#include <gtest/gtest.h>

#include <string>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

// `args` with every "{D}" replaced by `date`.
std::string dated(std::string args, const std::string& date) {
    // The 3 is the length of "{D}". The search goes on from the place just filled, and it ends
    // because a date holds no "{D}" itself.
    for (auto at = args.find("{D}"); at != std::string::npos; at = args.find("{D}", at)) args.replace(at, 3, date);
    return args;
}

// A failed query gives -1, which no COUNT can return, so it can't pass for an empty table. The
// lock ends with the function, before the caller dispatches the next command.
std::int64_t count(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// The order matters: the two stored invoices are saved while the books are open, then January is
// closed, then each kind is tried at both doors with a closed and an open date. A kind that posts
// is added by adding a row to the cases.
TEST(ClosedPeriodFirst, EveryDocumentKindAndDoorNamesTheClosedPeriodFirst) {
    test::RemoteHarness h;
    lib::AppState state;
    // Both doors work on the harness's database, so closing the period once closes it for the
    // window and the LAN alike.
    state.database = h.shared();
    const auto lan = test::RemoteHarness::admin();
    // The ids are set to 1 by hand because the documents below name customer 1, vendor 1 and bank
    // account 1.
    h.exec(
        "INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
        "INSERT INTO vendors (id, company_name) VALUES (1, 'Bolt');"
        "INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
        "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'))");
    // This invoice is dated in February, so it stays editable after January is closed; the
    // update_invoice case needs it.
    const auto stored = test::dispatch_and_wait(
        state, "create_invoice",
        R"({"invoice":{"invoice_number":"I-9","customer_id":1,"invoice_date":"2026-02-10","due_date":"2026-03-10",)"
        R"("status":"sent","line_items":[{"description":"Box","quantity":1,"unit_price":10}]}})");
    ASSERT_TRUE(stored.ok) << stored.body;
    // This one is dated January 10 and can be saved here only because the period isn't closed yet.
    const auto closed_invoice = test::dispatch_and_wait(
        state, "create_invoice",
        R"({"invoice":{"invoice_number":"I-8","customer_id":1,"invoice_date":"2026-01-10","due_date":"2026-03-10",)"
        R"("status":"sent","line_items":[{"description":"Box","quantity":1,"unit_price":10}]}})");
    ASSERT_TRUE(closed_invoice.ok) << closed_invoice.body;
    // The count is taken after both invoices are stored, so the last check of the test measures
    // just the refused commands.
    const auto entries_before = count(h.db(), "SELECT COUNT(*) FROM journal_entries");
    // From here on January 15 is a closed date and February 15 an open one.
    h.exec("UPDATE company_settings SET period_closed_through = '2026-01-31' WHERE id = 1");

    // The closed text sits between the shared opening and the date, as in "The books are closed
    // through Jan 31, 2026, so a bill dated Jan 15, 2026". It has to fit the sentence at both
    // ends.
    struct Case {
        const char* command;
        std::string args;    // "{D}" stands for the date
        std::string lacks;   // the refusal in the open period
        std::string closed;  // how the closed period names the document
    };
    // The invoice stored above, emptied of its lines and dated again.
    const std::string edited =
        R"({"invoice":{"id":)" + std::to_string(count(h.db(), "SELECT id FROM invoices WHERE invoice_number = 'I-9'")) +
        R"(,"invoice_number":"I-9","customer_id":1,"invoice_date":"{D}","due_date":"2026-03-15",)"
        R"("status":"sent","line_items":[]}})";
    // Each document is broken in a way its own checks refuse, such as no lines, a zero amount or
    // no account chosen. If such a check ran before the one for the period, the closed date would
    // get the wrong message.
    const Case cases[] = {
        {"create_invoice",
         R"({"invoice":{"invoice_number":"I-1","customer_id":1,"invoice_date":"{D}","due_date":"2026-03-15",)"
         R"("status":"sent","line_items":[]}})",
         "Invoice must have at least one line item", "an invoice can't be dated"},
        {"update_invoice", edited, "Invoice must have at least one line item", "an invoice dated"},
        {"create_bill",
         R"({"bill":{"bill_number":"B-1","vendor_id":1,"bill_date":"{D}","due_date":"2026-03-15","status":"unpaid",)"
         R"("subtotal":0,"tax_amount":0,"total":0,"amount_paid":0,"balance_due":0,)"
         R"("line_items":[]}})",
         "Bill must have at least one line item", "a bill dated"},
        {"issue_customer_credit", R"({"credit":{"credit_number":"CC-1","customer_id":1,"credit_date":"{D}","amount":0}})",
         "Credit amount must be positive", "a customer credit dated"},
        {"create_sales_receipt",
         R"({"receipt":{"customer_id":1,"receipt_date":"{D}","amount":0,"income_account_id":0,"lines":[]}})",
         "Choose the income account this belongs to", "a sales receipt dated"},
        {"issue_vendor_credit", R"({"credit":{"credit_number":"VC-1","vendor_id":1,"credit_date":"{D}","amount":0}})",
         "Credit amount must be positive", "a vendor credit dated"},
        {"create_deposit", R"({"deposit":{"bank_account_id":1,"deposit_date":"{D}","items":[]}})",
         "Choose at least one item to deposit", "a deposit dated"},
        {"create_bank_register_entry", R"({"entry":{"bank_account_id":1,"entry_type":"check","date":"{D}","amount":0}})",
         "Amount must be greater than zero", "a register entry dated"},
        {"create_journal_entry", R"({"entry":{"entry_number":"J-1","entry_date":"{D}","lines":[]}})",
         "Journal entry must have at least one line", "a new journal entry dated"},
    };
    const std::string closed_lead = "The books are closed through Jan 31, 2026, so ";
    for (const Case& c : cases) {
        // The two requests differ in nothing but the date, so a different answer can come only
        // from the period.
        const std::string in_closed = dated(c.args, "2026-01-15"), in_open = dated(c.args, "2026-02-15");
        const auto window = test::dispatch_and_wait(state, c.command, in_closed);
        EXPECT_FALSE(window.ok) << c.command;
        // The message is compared from its start up to the date; the words that follow are left
        // free.
        EXPECT_EQ(window.body.rfind("Validation error: " + closed_lead + c.closed + " Jan 15, 2026", 0), 0u)
            << c.command << ": " << window.body;
        // The LAN reply carries the message without the "Validation error: " that the window puts
        // in front. Apart from that the two must agree to the last character, which covers the
        // words left free above.
        const auto remote = h.err(lan, c.command, in_closed);
        EXPECT_EQ(remote.message, window.body.substr(std::string("Validation error: ").size())) << c.command;

        // In the open period the whole body is compared, so the refusal may not mention the period
        // at all.
        EXPECT_EQ(test::dispatch_and_wait(state, c.command, in_open).body, "Validation error: " + c.lacks)
            << c.command;
        EXPECT_EQ(h.err(lan, c.command, in_open).message, c.lacks) << c.command;
    }
    // An invoice of the closed period moved within it: the refusal its save gives, naming the change, stays.
    const std::string moved =
        R"({"invoice":{"id":)" + std::to_string(count(h.db(), "SELECT id FROM invoices WHERE invoice_number = 'I-8'")) +
        R"(,"invoice_number":"I-8","customer_id":1,"invoice_date":"2026-01-20","due_date":"2026-03-10",)"
        R"("status":"sent","line_items":[{"description":"Box","quantity":1,"unit_price":10}]}})";
    // The date named is January 10, the one stored, and not the January 20 asked for.
    const std::string change = "changing the amounts, accounts or date of invoice I-8, dated Jan 10, 2026";
    // Window and LAN can be tried in turn with the same request because the first refusal leaves
    // the invoice as it was.
    EXPECT_NE(test::dispatch_and_wait(state, "update_invoice", moved).body.find(change), std::string::npos);
    EXPECT_NE(h.err(lan, "update_invoice", moved).message.find(change), std::string::npos);
    EXPECT_EQ(count(h.db(), "SELECT COUNT(*) FROM journal_entries"), entries_before);
}

}  // namespace
}  // namespace qv
