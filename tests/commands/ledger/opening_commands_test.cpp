// The opening-balance commands through the dispatch: account figures, open
// invoices and unpaid bills of the start date, and the move out of Opening
// Balance Equity.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "commands/ledger/ledger_commands_support.hpp"

using namespace qv;

namespace {

// Inherits the company instead of holding it, so tests call ok(), refused() and account()
// directly. GoogleTest builds a new fixture for each test, which gives each one its own books.
class OpeningCommands : public ::testing::Test, public test::LedgerCommands {
protected:
    // These initialisers run after the base constructors, so the company is already there when
    // account() looks up the ids.
    std::int64_t equity = account("3900");
    std::int64_t receivable = account("1100");
    std::int64_t capital = account("3000");
    std::int64_t customer = 0;
    std::int64_t vendor = 0;

    // Runs after the member initialisers and fills in the two ids left at 0. MAX(id) picks the row
    // just inserted. The 15-day terms matter later: they decide the due date of the first opening
    // invoice.
    OpeningCommands() {
        exec("INSERT INTO customers (company_name, payment_terms) VALUES ('Acme Supply', 15)");
        customer = scalar_int("SELECT MAX(id) FROM customers");
        exec("INSERT INTO vendors (company_name) VALUES ('Paper Mill')");
        vendor = scalar_int("SELECT MAX(id) FROM vendors");
    }

    static std::string id(std::int64_t n) { return std::to_string(n); }
    // The amount is spliced in as a bare JSON number, so "0.125" or "-250" reaches the command as
    // written.
    std::string set_args(std::int64_t account_id, const std::string& amount, const std::string& date = "2025-12-31") {
        return R"({"accountId":)" + id(account_id) + R"(,"date":")" + date + R"(","amount":)" + amount + "}";
    }
    // `fields` is appended straight after the date, so it must be empty or begin with a comma, as
    // in `,"amount":500`. The customer and date are fixed; a test that needs others writes the
    // whole request itself.
    std::string invoice_args(const std::string& fields) {
        return R"({"request":{"customer_id":)" + id(customer) + R"(,"date":"2025-12-31")" + fields + "}}";
    }
    std::string bill_args(const std::string& fields) {
        return R"({"request":{"vendor_id":)" + id(vendor) + R"(,"date":"2025-12-31")" + fields + "}}";
    }
    // The default date is one day after the opening figures, which also keeps it outside a period
    // closed through 2025-12-31.
    std::string close_args(std::int64_t target, const std::string& date = "2026-01-01") {
        return R"({"toAccountId":)" + id(target) + R"(,"date":")" + date + R"("})";
    }
    // "debit/credit" summed over the account's lines in entries of `source`.
    std::string sides(std::int64_t account_id, const std::string& source) {
        // Formatting to two decimals lets tests compare plain text. COALESCE turns the NULL sum of
        // an account without lines into "0.00/0.00" instead of a NULL result.
        return scalar_text("SELECT printf('%.2f/%.2f', COALESCE(SUM(l.debit_amount), 0), COALESCE(SUM(l.credit_amount), "
                           "0)) FROM journal_entries je JOIN journal_entry_lines l ON l.journal_entry_id = je.id "
                           "WHERE je.source_type = '" + source + "' AND l.account_id = " + id(account_id));
    }
    // Negated so that a normal credit balance reads as positive. It is computed from the lines,
    // not from the balance stored on the account.
    double equity_balance() { return -line_sum(equity); }
};

struct OpeningSetCase {
    const char* number;
    const char* amount;
    const char* own;     // the account's "debit/credit"
    const char* other;   // Opening Balance Equity's
};

TEST_F(OpeningCommands, SetOpeningBalancePostsOnTheNormalSideAgainstOpeningEquity) {
    // The sign is relative to the account's normal side: 5000 on the loan 2500 lands as a credit,
    // while 1000 on 1010 lands as a debit. 0.125 is exact in binary, so it is a true tie and tests
    // the rounding direction.
    const OpeningSetCase cases[] = {
        {"1010", "1000", "1000.00/0.00", "0.00/1000.00"},
        {"1010", "-250", "0.00/250.00", "250.00/0.00"},  // overdrawn: the opposite
        {"2500", "5000", "0.00/5000.00", "5000.00/0.00"},  // a credit-normal loan
        {"1300", "0.125", "0.13/0.00", "0.00/0.13"},     // halves away from zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.amount);
        // Clears the previous case so that the sides show one posting alone. Lines go before the
        // entries they refer to, and the stored balances are reset because removing rows by hand
        // does not adjust them.
        exec("DELETE FROM journal_entry_lines; DELETE FROM journal_entries; UPDATE accounts SET current_balance = 0");
        EXPECT_EQ(ok("set_opening_balance", set_args(account(c.number), c.amount)), "null");
        EXPECT_EQ(sides(account(c.number), "opening_balance"), c.own);
        EXPECT_EQ(sides(equity, "opening_balance"), c.other);
    }
    // The cleanup in the loop leaves the audit log alone, so it holds one row for each of the four
    // cases.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'accounts' AND action = 'UPDATE'"), 4);
}

TEST_F(OpeningCommands, SettingAgainReplacesAndANearZeroAmountRemoves) {
    const auto checking = account("1010");
    ok("set_opening_balance", set_args(checking, "1000"));
    ok("set_opening_balance", set_args(checking, "1500"));
    // The second amount replaces the first: one entry remains and the overview shows 1500, not
    // 2500.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_balance'"), 1);
    EXPECT_NE(ok("get_opening_balances").find(R"("amount":1500.0)"), std::string::npos);
    // 0.004 rounds to zero cents, which removes the opening entry instead of storing an empty one.
    ok("set_opening_balance", set_args(checking, "0.004"));
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_balance'"), 0);
    EXPECT_NE(ok("get_opening_balances").find(R"("accounts":[])"), std::string::npos);
    // Receivables take no lump sum here; the text sends the user to opening invoices instead.
    EXPECT_EQ(refused("set_opening_balance", set_args(receivable, "100")),
              "Validation error: Enter what customers owed as their open invoices, so each can be paid when the money "
              "comes in.");
    EXPECT_FALSE(call("set_opening_balance", R"({"accountId":1,"date":"2025-12-31"})").ok);  // no amount
}

TEST_F(OpeningCommands, OpeningInvoiceIsAnOpenInvoiceAgainstOpeningEquity) {
    // The reply is the new invoice's id as plain text, which the queries below splice in.
    const std::string first = ok("add_opening_invoice", invoice_args(R"(,"amount":500,"memo":"Job 17 balance")"));
    // Sent, and past due (so overdue) by now.
    EXPECT_EQ(scalar_text("SELECT (status IN ('sent', 'overdue')) || '|' || notes || '|' || due_date || '|' || total || '|' || balance_due FROM "
                          "invoices WHERE id = " + first),
              "1|Job 17 balance|2026-01-15|500.0|500.0");  // 15-day terms
    // The memo serves twice, as the invoice's notes and as the description of its single line.
    EXPECT_EQ(scalar_text("SELECT description FROM invoice_line_items WHERE invoice_id = " + first), "Job 17 balance");
    EXPECT_EQ(sides(receivable, "invoice"), "500.00/0.00");
    EXPECT_EQ(sides(equity, "invoice"), "0.00/500.00");
    // Read without a WHERE because the opening invoice creates the only service. Its income
    // account is Opening Balance Equity and it is not taxable, so the old debt adds neither
    // revenue nor sales tax to the new books.
    EXPECT_EQ(scalar_text("SELECT code || '|' || name || '|' || description || '|' || income_account_id || '|' || "
                          "is_taxable || '|' || is_active FROM services"),
              "OPENING-BALANCE|Opening balance|What a customer owed when the books started here|" + id(equity) +
                  "|0|1");

    // A user edits the service; the next opening invoice puts it back.
    exec("UPDATE services SET is_taxable = 1, income_account_id = " + id(account("4100")));
    exec("UPDATE customers SET payment_terms = NULL");
    // The number is sent with spaces around it and stored trimmed. With the customer's terms set
    // to NULL, 30 days from 2025-12-31 gives 2026-01-30.
    const std::string second = ok("add_opening_invoice", invoice_args(R"(,"number":" 77 ","amount":120.5)"));
    EXPECT_EQ(scalar_text("SELECT invoice_number || '|' || notes || '|' || due_date FROM invoices WHERE id = " + second),
              "77|Owed when the books started here|2026-01-30");  // 30 days without terms
    // Without a memo the two texts differ: the notes get the longer default and the line a short
    // one.
    EXPECT_EQ(scalar_text("SELECT description FROM invoice_line_items WHERE invoice_id = " + second),
              "Opening balance");
    // A count of 1 shows that the existing service was corrected in place, not joined by a second
    // one.
    EXPECT_EQ(scalar_text("SELECT COUNT(*) || '|' || is_taxable || '|' || income_account_id FROM services"),
              "1|0|" + id(equity));
    EXPECT_EQ(scalar_text("SELECT invoice_number FROM invoices WHERE id = " + first), "INV-1000");  // the next number
}

TEST_F(OpeningCommands, OpeningInvoiceRefusalsLeaveNothing) {
    // Refused at the invoice service (the memo leaves the line without a
    // description): the opening service is not created.
    EXPECT_FALSE(call("add_opening_invoice", invoice_args(R"(,"amount":10,"memo":"")")).ok);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM services"), 0);
    // Takes number 1001 for the duplicate case below, where the spaces in " 1001 " must not make
    // it count as a different number.
    ok("add_opening_invoice", invoice_args(R"(,"number":"1001","amount":10)"));
    // Invoice and journal entry counts are joined into one text, so a single comparison after the
    // refusals covers both tables.
    const std::string before = scalar_text("SELECT COUNT(*) || '|' || (SELECT COUNT(*) FROM journal_entries) FROM "
                                           "invoices");
    struct OpeningInvoiceRefusal {
        std::string fields;
        std::string message;
    };
    const OpeningInvoiceRefusal cases[] = {
        {R"(,"number":" 1001 ","amount":10)", "Validation error: Invoice number 1001 is already used"},
        {R"(,"amount":0)", "Validation error: Enter what was still owed on the invoice"},
        {R"(,"amount":0.004)", "Validation error: Enter what was still owed on the invoice"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused("add_opening_invoice", invoice_args(c.fields)), c.message) << c.fields;
    EXPECT_NE(refused("add_opening_invoice", R"({"request":{"customer_id":1,"date":"2025-2-3","amount":5}})")
                  .find("Invoice date"),
              std::string::npos);
    EXPECT_EQ(scalar_text("SELECT COUNT(*) || '|' || (SELECT COUNT(*) FROM journal_entries) FROM invoices"), before);

    // Refused at the invoice service: the service is not put back either.
    exec("UPDATE services SET is_taxable = 1");
    EXPECT_FALSE(call("add_opening_invoice", invoice_args(R"(,"amount":10,"memo":"")")).ok);
    EXPECT_EQ(scalar_int("SELECT is_taxable FROM services"), 1);
}

TEST_F(OpeningCommands, OpeningBillIsAnUnpaidBillOnOpeningEquity) {
    // No due date is sent, and the bill falls due on its own date. The posting mirrors the
    // invoice: equity is debited and account 2000 credited.
    const std::string bill = ok("add_opening_bill", bill_args(R"(,"amount":1200)"));
    EXPECT_EQ(scalar_text("SELECT bill_number || '|' || due_date || '|' || status || '|' || notes || '|' || total || "
                          "'|' || balance_due FROM bills WHERE id = " + bill),
              "BILL-0001|2025-12-31|unpaid|Owed when the books started here|1200.0|1200.0");
    EXPECT_EQ(scalar_text("SELECT description || '|' || account_id || '|' || line_total FROM bill_line_items WHERE "
                          "bill_id = " + bill),
              "Opening balance|" + id(equity) + "|1200.0");
    EXPECT_EQ(sides(equity, "bill"), "1200.00/0.00");
    EXPECT_EQ(sides(account("2000"), "bill"), "0.00/1200.00");

    // A number of only spaces counts as none, so the next one in sequence is given. The due date
    // sent here is kept as it is.
    const std::string spaced = ok("add_opening_bill", bill_args(R"(,"number":"  ","amount":5,"due_date":"2026-01-20")"));
    EXPECT_EQ(scalar_text("SELECT bill_number || '|' || due_date FROM bills WHERE id = " + spaced),
              "BILL-0002|2026-01-20");
    EXPECT_EQ(refused("add_opening_bill", bill_args(R"(,"amount":0.004)")),
              "Validation error: Enter what was still owed on the bill");
    // The bill for 0.004, which rounds to nothing owed, left no row behind.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bills"), 2);
}

TEST_F(OpeningCommands, CloseMovesTheBalanceToTheEquityAccount) {
    const auto checking = account("1010");
    // A debit of 12500 on checking puts a credit of 12500 on Opening Balance Equity. The close
    // must therefore debit equity and credit the chosen account.
    ok("set_opening_balance", set_args(checking, "12500"));
    EXPECT_EQ(ok("close_opening_balance_equity", close_args(capital)), "null");
    EXPECT_EQ(sides(equity, "opening_balance_close"), "12500.00/0.00");
    EXPECT_EQ(sides(capital, "opening_balance_close"), "0.00/12500.00");
    // source_id holds the id of the account that received the balance. The query relies on there
    // being a single close entry, so it runs before the second close below.
    EXPECT_EQ(scalar_text("SELECT substr(entry_number, 1, 3) || '|' || description || '|' || source_id FROM "
                          "journal_entries WHERE source_type = 'opening_balance_close'"),
              "OB-|Opening Balance Equity moved to its place|" + id(capital));
    EXPECT_NE(ok("get_opening_balances").find(R"("equity_balance":0.0)"), std::string::npos);
    // With nothing left to move, a repeated close is refused instead of posting an entry of zero.
    EXPECT_EQ(refused("close_opening_balance_equity", close_args(capital)),
              "Validation error: Opening Balance Equity is already empty.");

    // A debit balance moves the other way.
    ok("set_opening_balance", set_args(account("2500"), "300"));
    ok("close_opening_balance_equity", close_args(account("3200")));
    EXPECT_EQ(sides(account("3200"), "opening_balance_close"), "300.00/0.00");
    EXPECT_DOUBLE_EQ(equity_balance(), 0.0);
}

TEST_F(OpeningCommands, CloseRefusals) {
    // Equity needs a balance first, or the cases could be refused for being empty instead of for
    // their arguments. The books are closed afterwards because this figure is dated within the
    // period being closed.
    ok("set_opening_balance", set_args(account("1010"), "100"));
    close_through("2025-12-31");
    struct OpeningCloseRefusal {
        std::string args;
        std::string message;
    };
    const OpeningCloseRefusal cases[] = {
        {close_args(equity), "Validation error: Choose the equity account to move it to"},
        {close_args(account("6200")),
         "Validation error: Opening Balance Equity is moved to an equity account — Owner Capital or Retained "
         "Earnings."},
        {close_args(999999), "Not found: That account no longer exists"},
        {close_args(capital, "2025-06-30"),
         "Validation error: The books are closed through Dec 31, 2025, so moving Opening Balance Equity dated "
         "Jun 30, 2025 is not allowed. The closed period must keep the figures that were reported and filed. Post a "
         "correcting entry in the current open period instead (or reopen the period first, if that is genuinely what "
         "you intend)."},
        {close_args(capital, "2026-1-5"), ""},
    };
    for (const auto& c : cases) {
        const std::string got = refused("close_opening_balance_equity", c.args);
        // An empty message marks the case where only the mention of "Date" is checked, not the
        // full wording.
        if (c.message.empty()) EXPECT_NE(got.find("Date"), std::string::npos) << got;
        else EXPECT_EQ(got, c.message);
    }
    // None of the refusals may leave a close entry behind.
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_balance_close'"), 0);

    // Sets the equity line directly to less than half a cent. The close must judge by whole cents
    // and treat this as empty, not as a balance to move.
    exec("UPDATE journal_entry_lines SET credit_amount = 0.004 WHERE account_id = " + id(equity));
    EXPECT_EQ(refused("close_opening_balance_equity", close_args(capital)),
              "Validation error: Opening Balance Equity is already empty.");
}

TEST_F(OpeningCommands, TwoClosesStartedTogetherPostOnce) {
    ok("set_opening_balance", set_args(account("1010"), "800"));
    // Both threads wait on one shared future, so neither can close before both have been launched.
    // set_value then releases them together, which makes an overlap likely.
    std::promise<void> go;
    auto gate = go.get_future().share();
    auto run = [&] {
        gate.wait();
        return call("close_opening_balance_equity", close_args(capital)).ok;
    };
    // launch::async forces real threads. A deferred task would run inside get(), one after the
    // other, and nothing would overlap.
    auto a = std::async(std::launch::async, run);
    auto b = std::async(std::launch::async, run);
    go.set_value();
    // Either thread may win, so only the sum is checked. Both get() calls also finish the threads
    // before the locals that the lambda refers to go away.
    const int succeeded = int(a.get()) + int(b.get());
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_balance_close'"), 1);
    // A second move of 800 would have left equity at -800.
    EXPECT_DOUBLE_EQ(equity_balance(), 0.0);
}

TEST_F(OpeningCommands, OverviewListsOpenDocumentsAndTakesItsDateFromAccountsAndInvoices) {
    ok("add_opening_bill", bill_args(R"(,"amount":40)"));
    // The books hold a bill at this point, yet the overview has no date: bills do not count
    // towards as_of.
    EXPECT_NE(ok("get_opening_balances").find(R"("as_of":null)"), std::string::npos);

    // Entered second but dated a month earlier, so the check further down can tell sorting by date
    // from order of entry.
    ok("add_opening_bill", R"({"request":{"vendor_id":)" + id(vendor) + R"(,"date":"2025-11-30","amount":60}})");
    const std::string inv = ok("add_opening_invoice", invoice_args(R"(,"amount":25)"));
    // Account 1300 is set before 1010 so that the listing has to sort by account number. Both
    // dates are earlier than the invoice's, which makes 2025-12-31 the latest and the expected
    // as_of.
    ok("set_opening_balance", set_args(account("1300"), "10", "2025-12-30"));
    ok("set_opening_balance", set_args(account("1010"), "20", "2025-12-29"));
    const std::string body = ok("get_opening_balances");
    EXPECT_NE(body.find(R"("as_of":"2025-12-31")"), std::string::npos) << body;
    EXPECT_LT(body.find(R"("account_number":"1010")"), body.find(R"("account_number":"1300")"));
    EXPECT_LT(body.find(R"("date":"2025-11-30")"), body.find(R"("amount":40.0)")) << body;
    // 25 (invoice) - 40 - 60 (bills) + 10 + 20 (assets)
    EXPECT_NE(body.find(R"("equity_balance":-45.0)"), std::string::npos) << body;

    // Only the status is changed by hand, which is enough to drop the invoice from the open list.
    exec("UPDATE invoices SET status = 'void' WHERE id = " + inv);
    EXPECT_NE(ok("get_opening_balances").find(R"("invoices":[])"), std::string::npos);
}

TEST_F(OpeningCommands, OverviewDoesNotReactivateARetiredOpeningEquity) {
    // Retires the account behind the commands' back. Reading the overview must not change that;
    // only a posting that needs the account may.
    exec("UPDATE accounts SET is_active = 0 WHERE id = " + id(equity));
    ok("get_opening_balances");
    EXPECT_EQ(scalar_int("SELECT is_active FROM accounts WHERE id = " + id(equity)), 0);
    close_through("2025-12-31");
    EXPECT_NE(refused("add_opening_bill", bill_args(R"(,"amount":5)")).find("closed"), std::string::npos);
    // The bill was refused for its closed date, so the account must not stay reactivated on its
    // behalf.
    EXPECT_EQ(scalar_int("SELECT is_active FROM accounts WHERE id = " + id(equity)), 0);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bills"), 0);
    // Dated after the closed period, so it posts, and the account it needs becomes active again.
    ok("add_opening_bill", R"({"request":{"vendor_id":)" + id(vendor) + R"(,"date":"2026-01-02","amount":5}})");
    EXPECT_EQ(scalar_int("SELECT is_active FROM accounts WHERE id = " + id(equity)), 1);
}

}  // namespace
