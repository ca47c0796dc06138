// The sales commands at the boundary, through the real dispatch: dates read
// by the one date check, amounts in cents within the one limit, figures the
// program derives never taken from the form, unknown ids and used numbers
// answered in plain words, and a refusal that leaves the file as it was; and
// the books against the documents over random sequences of such commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/sales_company.hpp"
#include "support/table_digest.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {

// Sends the sales commands input at the edges of what they accept and checks the answer together
// with the stored state. The first fixture works case by case: invoice() and pay() build requests,
// refused_unchanged() compares a digest of the tables before and after a refusal, and
// receivables() is set against open_balance() to tie the ledger to the documents. The second
// fixture, BusinessBooksProperty, instead draws commands at random and lets them succeed or fail.
// Its test then recomputes the ledger totals from the documents after each step and stops at the
// first mismatch.
class SalesBoundary : public SalesCommandsTest {
protected:
    std::int64_t acme = 0;
    void SetUp() override {
        SalesCommandsTest::SetUp();
        acme = customer("Acme Supply");
    }
    std::string acme_id() const { return std::to_string(acme); }
    // A sent invoice of one line at `price`; its id.
    std::string invoice(double price, const std::string& extra = "") {
        // The extra text lands after the closing bracket of line_items, inside the invoice object,
        // so it must bring its own leading comma, as in ,"freight_amount":10.1234.
        ok("create_invoice", R"({"invoice":{"invoice_number":"","customer_id":)" + acme_id() +
                                 R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31","status":"sent",)"
                                 R"("line_items":[{"description":"Work","quantity":1,"unit_price":)" +
                                 std::to_string(price) + "}]" + extra + "}}");
        return std::to_string(company.scalar_int("SELECT MAX(id) FROM invoices"));
    }
    // The amount is passed as text so that a test controls the exact JSON number: 0.005 or 1e300
    // arrives as written, without a trip through double and std::to_string.
    std::string pay(const std::string& invoice_id, const std::string& amount) {
        return R"({"payment":{"invoice_id":)" + invoice_id + R"(,"payment_date":"2026-03-05","amount":)" + amount +
               "}}";
    }
    // The refusal of a call, and the file unchanged by it.
    std::string refused_unchanged(std::string_view name, const std::string& args) {
        // The digest is taken right before the call, so whatever the test did earlier is part of
        // the baseline. A difference is reported without stopping, and the refusal text is still
        // returned for the caller to compare.
        const auto before = table_digest(company.db());
        const std::string text = refused(name, args);
        EXPECT_EQ(table_digest(company.db()), before) << name << " changed the file: " << args;
        return text;
    }
    // The ledger's side of the comparison: the balance of account 1100, built from posted entries
    // rather than from the invoices.
    double receivables() { return company.balance(company.account("1100")); }
    // The documents' side of the comparison. Only void invoices are left out, so a stored draft
    // would count here as well; the tests that compare this with receivables() create their
    // invoices as sent, viewed or overdue. COALESCE turns the sum over no invoices into 0, which
    // keeps the -1 for a query that yields no row at all.
    double open_balance() {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row("SELECT COALESCE(SUM(balance_due), 0) FROM invoices WHERE status != 'void'",
                              [](db::Stmt& st) { return st.get_double(0); });
        return r ? *r : -1;
    }
};

TEST_F(SalesBoundary, CreditDatesAreRealDays) {
    struct DateCase {
        std::string date, message;
    };
    // Each case fails for its own reason: 2026-02-30 has the right shape but is no day of the
    // calendar, 2026-1-5 is a real day without the zero padding, and the empty text has a message
    // of its own. The amount and customer are valid throughout, so the date alone causes the
    // refusal.
    const std::vector<DateCase> cases = {
        {"0000-00-00", "Validation error: Credit date must be a valid date in YYYY-MM-DD format"},
        {"2026-02-30", "Validation error: Credit date must be a valid date in YYYY-MM-DD format"},
        {"9999-99-99", "Validation error: Credit date must be a valid date in YYYY-MM-DD format"},
        {"2026-1-5", "Validation error: Credit date must be a valid date in YYYY-MM-DD format"},
        {"", "Validation error: Credit date cannot be empty"},
        {"'; DROP TABLE accounts; --", "Validation error: Credit date must be a valid date in YYYY-MM-DD format"},
    };
    for (const auto& c : cases) {
        const std::string args = R"({"credit":{"credit_number":"CC-1","customer_id":)" + acme_id() +
                                 R"(,"credit_date":")" + c.date + R"(","amount":30}})";
        EXPECT_EQ(refused_unchanged("issue_customer_credit", args), c.message) << c.date;
    }
    // The fixture has created only a customer, so a single journal entry here would mean that one
    // of the refused credits had been posted.
    EXPECT_EQ(count("journal_entries"), 0);
}

TEST_F(SalesBoundary, PaymentsAreStoredAndPostedInTheSameCents) {
    const auto id = invoice(100);
    // Amounts are rounded to cents before they are stored: 10.1234 becomes 10.12 and 0.005 goes up
    // to 0.01. The invoice then owes 100 - 10.12 - 0.01 = 89.87. Four decimals are printed below
    // so that a leftover fraction of a cent would show.
    ok("record_payment", pay(id, "10.1234"));
    ok("record_payment", pay(id, "0.005"));
    EXPECT_EQ(company.scalar_text("SELECT group_concat(printf('%.4f', amount), ' ') FROM payments"), "10.1200 0.0100");
    EXPECT_EQ(company.scalar_text("SELECT printf('%.4f', balance_due) FROM invoices WHERE id = " + id), "89.8700");
    // The tolerance only absorbs the noise of adding doubles. It is far below a cent, so a ledger
    // posted with 10.1234 against a stored 10.12 would fail.
    EXPECT_NEAR(receivables(), open_balance(), 1e-9);
    // The sign is judged after rounding: 0.004 is positive as sent but rounds to 0.00, so it gets
    // the same answer as zero.
    EXPECT_EQ(refused_unchanged("record_payment", pay(id, "0.004")), "Validation error: Payment amount must be positive");
    EXPECT_EQ(refused_unchanged("record_payment", pay(id, "1e300")),
              "Validation error: Payment amount must be an amount between -9,999,999,999,999.99 and "
              "9,999,999,999,999.99.");
}

TEST_F(SalesBoundary, FreightAndEstimateTotalsAreCents) {
    // Freight of 10.1234 is kept as 10.12, and the total is built from the rounded figure: 10.00 +
    // 10.12 = 20.12.
    const auto id = invoice(10, R"(,"freight_amount":10.1234)");
    EXPECT_EQ(company.scalar_text("SELECT printf('%.4f', freight_amount) || ' ' || printf('%.4f', total) FROM invoices "
                                  "WHERE id = " + id),
              "10.1200 20.1200");
    EXPECT_NEAR(receivables(), open_balance(), 1e-9);
    // 10 % of the line's 3.33 is 0.333: the 0.3333 sent is within half a cent
    // of the 0.33 kept.
    company.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('Ten', 10, 1)");
    // The line is rounded before the tax is worked out: 3 x 1.1111 = 3.3333 is kept as 3.33, its
    // tax as 0.33, and the total is their sum, 3.66. The tax_rate_id of 1 refers to the row
    // inserted just above.
    ok("create_estimate", R"({"estimate":{"estimate_number":"","customer_id":)" + acme_id() +
                              R"(,"estimate_date":"2026-03-02","line_items":[{"description":"a","quantity":3,)"
                              R"("unit_price":1.1111,"tax_rate_id":1,"tax_amount":0.3333}]}})");
    EXPECT_EQ(company.scalar_text("SELECT printf('%.4f', subtotal) || ' ' || printf('%.4f', tax_amount) || ' ' || "
                                  "printf('%.4f', total) FROM estimates"),
              "3.3300 0.3300 3.6600");
}

TEST_F(SalesBoundary, UpdateNeitherVoidsNorSetsWhatWasPaid) {
    const auto id = invoice(100);
    ok("record_payment", pay(id, "40"));
    // The given fields sit between due_date and line_items and the surrounding text supplies both
    // commas, so they are written without a leading one, unlike the extra text of invoice().
    auto update = [&](const std::string& fields) {
        return R"({"invoice":{"id":)" + id + R"(,"invoice_number":"INV-1000","customer_id":)" + acme_id() +
               R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31",)" + fields +
               R"(,"line_items":[{"description":"Work","quantity":1,"unit_price":100}]}})";
    };
    // The update body carries INV-1000 as a literal. If the invoice had another number, the calls
    // below would also be renumbering it, so the test stops here instead of reporting misleading
    // failures.
    ASSERT_EQ(company.scalar_text("SELECT invoice_number FROM invoices WHERE id = " + id), "INV-1000");
    EXPECT_EQ(refused_unchanged("update_invoice", update(R"("status":"void")")),
              "Validation error: Void the invoice instead — that reverses its entry.");
    // The request claims the invoice is fully paid, but only 40 was recorded. The call is accepted
    // and the claim is dropped: paid stays 40, the balance is worked out as 100 - 40 = 60, and the
    // status follows from those as partial.
    const std::string saved = ok("update_invoice", update(R"("status":"paid","amount_paid":100,"balance_due":0)"));
    EXPECT_NE(saved.find(R"("amount_paid":40.0)"), std::string::npos) << saved;
    EXPECT_EQ(company.scalar_text("SELECT status || ' ' || printf('%.2f', amount_paid) || ' ' || "
                                  "printf('%.2f', balance_due) FROM invoices WHERE id = " + id),
              "partial 40.00 60.00");
    EXPECT_NEAR(receivables(), open_balance(), 1e-9);
}

// A posted invoice, whatever its payments, never goes back to draft: the
// refusal comes before any write, so its entry and receivable stay.
TEST_F(SalesBoundary, APostedInvoiceNeverGoesBackToDraft) {
    // The status sent at creation, the payment to record (empty for none) and the status the
    // invoice must have before the move to draft is tried.
    struct DraftCase {
        std::string status, paid, stored;
    };
    // The 99.99 case leaves one cent of the 100 unpaid and is still stored as paid, so a balance
    // that small does not keep an invoice partial. The overdue and viewed cases show that the rule
    // covers more than invoices in status sent.
    const std::vector<DraftCase> cases = {
        {"sent", "", "sent"}, {"sent", "40", "partial"}, {"sent", "100", "paid"},
        {"sent", "99.99", "paid"}, {"overdue", "", "overdue"}, {"viewed", "", "viewed"},
    };
    for (const auto& c : cases) {
        ok("create_invoice", R"({"invoice":{"invoice_number":"","customer_id":)" + acme_id() +
                                 R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31","status":")" + c.status +
                                 R"(","line_items":[{"description":"Work","quantity":1,"unit_price":100}]}})");
        const std::string id = std::to_string(company.scalar_int("SELECT MAX(id) FROM invoices"));
        if (!c.paid.empty()) ok("record_payment", pay(id, c.paid));
        // This checks the starting point. Without it a case could pass while testing a status
        // other than the one it is meant for.
        ASSERT_EQ(company.scalar_text("SELECT status FROM invoices WHERE id = " + id), c.stored) << c.paid;
        // Each round creates a further invoice, so its number is read back rather than written as
        // a literal; the update then differs from the stored invoice in its status and not in its
        // number.
        const std::string number = company.scalar_text("SELECT invoice_number FROM invoices WHERE id = " + id);
        const std::string args = R"({"invoice":{"id":)" + id + R"(,"invoice_number":")" + number +
                                 R"(","customer_id":)" + acme_id() +
                                 R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31","status":"draft",)"
                                 R"("line_items":[{"description":"Work","quantity":1,"unit_price":100}]}})";
        EXPECT_EQ(refused_unchanged("update_invoice", args),
                  "Validation error: A sent invoice can't go back to draft. Void it instead — that reverses its entry.")
            << c.stored;
    }
    EXPECT_NEAR(receivables(), open_balance(), 1e-9);
}

TEST_F(SalesBoundary, RangesAndTheAmountLimitNameTheField) {
    // The text begins with a space because it is appended to the name of the field, as in "Line
    // item 1 unit price" + limit.
    const std::string limit = " must be an amount between -9,999,999,999,999.99 and 9,999,999,999,999.99.";
    auto invoice_line = [&](const std::string& line) {
        return R"({"invoice":{"invoice_number":"","customer_id":)" + acme_id() +
               R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31","line_items":[)" + line + "]}}";
    };
    struct RangeCase {
        std::string command, args, message;
    };
    const std::vector<RangeCase> cases = {
        {"create_invoice", invoice_line(R"({"description":"a","quantity":1,"unit_price":5,"discount_percent":-10})"),
         "Validation error: Line item 1 discount percent must be between 0 and 100"},
        {"create_invoice", invoice_line(R"({"description":"a","quantity":1,"unit_price":5,"discount_percent":150})"),
         "Validation error: Line item 1 discount percent must be between 0 and 100"},
        {"create_invoice", invoice_line(R"({"description":"a","quantity":1,"unit_price":1e300})"),
         "Validation error: Line item 1 unit price" + limit},
        {"create_customer", R"({"customer":{"company_name":"Big","credit_limit":1e300}})",
         "Validation error: Credit limit" + limit},
        {"create_estimate",
         R"({"estimate":{"estimate_number":"","customer_id":)" + acme_id() +
             R"(,"estimate_date":"2026-03-02","line_items":[{"description":"a","quantity":9223372036854775808}]}})",
         "Validation error: Line item 1 quantity" + limit},
        {"create_sales_order",
         R"({"order":{"order_number":"","customer_id":)" + acme_id() +
             R"(,"order_date":"2026-03-02","line_items":[{"description":"a","quantity":1,"unit_price":1e300}]}})",
         "Validation error: Line 1 unit price" + limit},
        {"create_sales_order",
         R"({"order":{"order_number":"","customer_id":)" + acme_id() +
             R"(,"order_date":"2026-02-30","line_items":[{"description":"a","quantity":1,"unit_price":1}]}})",
         "Validation error: Order date must be a valid date in YYYY-MM-DD format"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_unchanged(c.command, c.args), c.message) << c.args;
}

TEST_F(SalesBoundary, UnknownIdsAndUsedNumbersAreNamed) {
    const auto id = invoice(100);
    struct RefusalCase {
        std::string command, args, message;
    };
    // Each request holds a single id that does not exist, and the message has to name that one,
    // with its line number where it belongs to a line. The sales receipt also sends amount 0 and
    // income account 0, yet the answer expected is about the tax rate. The customer and the
    // invoice come from the setup, so the ids beside the unknown one are real.
    const std::vector<RefusalCase> cases = {
        {"create_invoice",
         R"({"invoice":{"invoice_number":"","customer_id":999999,"invoice_date":"2026-03-01","due_date":"2099-03-31",)"
         R"("line_items":[{"description":"a","quantity":1,"unit_price":5}]}})",
         "Not found: Customer 999999 not found"},
        {"create_invoice",
         R"({"invoice":{"invoice_number":"","customer_id":)" + acme_id() +
             R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31",)"
             R"("line_items":[{"description":"a","quantity":1,"unit_price":5,"tax_rate_id":999}]}})",
         "Not found: Line item 1 tax rate 999 not found"},
        {"record_payment",
         R"({"payment":{"invoice_id":)" + id + R"(,"payment_date":"2026-03-05","amount":5,"bank_account_id":999}})",
         "Not found: Bank account 999 not found"},
        {"issue_customer_credit",
         R"({"credit":{"credit_number":"CC-9","customer_id":999999,"credit_date":"2026-03-05","amount":30}})",
         "Not found: Customer 999999 not found"},
        {"create_sales_receipt",
         R"({"receipt":{"customer_id":)" + acme_id() +
             R"(,"receipt_date":"2026-02-10","amount":0,"income_account_id":0,"lines":[{"description":"Box",)"
             R"("quantity":1,"unit_price":100,"tax_rate_id":999}]}})",
         "Not found: Line 1 tax rate 999 not found"},
        {"create_estimate",
         R"({"estimate":{"estimate_number":"","customer_id":999999,"estimate_date":"2026-03-02",)"
         R"("line_items":[{"description":"a","quantity":1,"unit_price":5}]}})",
         "Not found: Customer 999999 not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_unchanged(c.command, c.args), c.message) << c.args;

    ok("create_customer", R"({"customer":{"company_name":"One","customer_number":"C-1"}})");
    EXPECT_EQ(refused_unchanged("create_customer", R"({"customer":{"company_name":"Two","customer_number":"C-1"}})"),
              "Validation error: Customer number C-1 is already used");
    const std::string estimate = R"({"estimate":{"estimate_number":"E-7","customer_id":)" + acme_id() +
                                 R"(,"estimate_date":"2026-03-02","line_items":[{"description":"a","quantity":1}]}})";
    // The same request is sent twice. The first call proves that it is valid, so the second can be
    // refused only because the number is now taken.
    ok("create_estimate", estimate);
    EXPECT_EQ(refused_unchanged("create_estimate", estimate), "Validation error: Estimate number E-7 is already used");
    const std::string order = R"({"order":{"order_number":"SO-7","customer_id":)" + acme_id() +
                              R"(,"order_date":"2026-03-02","line_items":[{"description":"a","quantity":1}]}})";
    ok("create_sales_order", order);
    EXPECT_EQ(refused_unchanged("create_sales_order", order), "Validation error: Sales order number SO-7 is already used");
    EXPECT_EQ(refused_unchanged("update_customer", R"({"customer":{"id":999,"company_name":"Nobody"}})"),
              "Not found: Customer 999 not found");
}

TEST_F(SalesBoundary, ADepositWhosePaymentAVoidRefundedStays) {
    // The bank account is tied to ledger account 1010, so money deposited to it or refunded from
    // it can be checked through that account's balance.
    company.exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', 'checking', " +
                 std::to_string(company.account("1010")) + ")");
    const std::string bank = std::to_string(company.scalar_int("SELECT MAX(id) FROM bank_accounts"));
    const std::string id = invoice(100);
    // The flag parks the 40.00 in Undeposited Funds, account 1050, instead of a bank, which makes
    // the payment an item that create_deposit can pick up.
    ok("record_payment", R"({"payment":{"invoice_id":)" + id +
                             R"(,"payment_date":"2026-03-05","amount":40,"to_undeposited_funds":true}})");
    const std::string payment = std::to_string(company.scalar_int("SELECT MAX(id) FROM payments"));
    ok("create_deposit", R"({"deposit":{"bank_account_id":)" + bank +
                             R"(,"deposit_date":"2026-03-06","items":[{"source_type":"payment","source_id":)" +
                             payment + "}]}}");
    const std::string deposit = std::to_string(company.scalar_int("SELECT MAX(id) FROM deposits"));
    ok("void_invoice", R"({"id":)" + id + "}");  // the 40.00 goes back to the customer out of the bank
    // The deposit brought 40.00 into the bank and the void paid 40.00 out again, so the account is
    // back at zero while the deposit record still exists.
    EXPECT_EQ(company.balance(company.account("1010")), 0.0);
    EXPECT_EQ(refused_unchanged("delete_deposit", R"({"id":)" + deposit + "}"),
              "Validation error: A payment in deposit DEP-1000 was refunded from the bank when its invoice was voided, "
              "so the deposit can't be deleted.");
    // After the refused delete the payment must not be waiting again: neither the ledger account
    // nor the list offers it for another deposit.
    EXPECT_EQ(company.balance(company.account("1050")), 0.0);
    EXPECT_EQ(ok("get_undeposited_items"), "[]");
}

// Random sequences of business commands with careless input (four-decimal
// amounts, past and future dates, partial and tiny payments, voids, bills
// whose total differs from their lines, customer credits issued, applied,
// refunded and voided, vendor credits issued, applied to bills and refunded,
// deposits made of waiting payments and deleted). After
// every step, accepted or refused: the journal balances to the cent, Accounts
// Receivable is the sum of the open invoices' balance due less what is left
// of the customer credits that are not void (neither applied nor refunded,
// as a customer's balance nets it), Accounts Payable the sum of the open
// bills' balance due less what is left of the vendor credits that are not
// void, and Undeposited Funds the sum of the items waiting for
// a deposit.
class BusinessBooksProperty : public SalesCommandsTest {
protected:
    std::int64_t acme = 0;
    // This and the other ids are kept as text because they are spliced straight into JSON;
    // create_vendor answers with the bare id, so its reply is stored as it is.
    std::string vendor;
    std::string bank;
    // QV_BOOKS_SEED=n runs another sequence.
    std::mt19937_64 rng{std::getenv("QV_BOOKS_SEED") ? std::strtoull(std::getenv("QV_BOOKS_SEED"), nullptr, 10)
                                                      : 20261216u};
    // The lists of ids only grow: a voided invoice or a deleted deposit stays in and can be drawn
    // again. Such repeated calls are wanted, since a refusal must leave the books in agreement as
    // well.
    std::vector<std::string> invoices;
    std::vector<std::string> bills;
    std::vector<std::string> credits;
    std::vector<std::string> deposits;
    std::vector<std::string> vendor_credits;
    int bill_number = 0;
    // Shared by customer and vendor credits, which differ in their prefixes PC- and PV-. It goes
    // up before the call, so a refused credit uses up its number and a later one is never turned
    // down as a duplicate.
    int credit_number = 0;
    std::string last_call;  // the step's last command, its arguments and its answer
    std::map<std::string, int, std::less<>> accepted;  // accepted calls by command

    // A refusal is a normal outcome here, so the reply is handed back without failing the test.
    // Each call leaves its trace text in last_call, and only accepted calls are counted, for the
    // coverage check at the end of the test.
    lib::CommandReply call(std::string_view name, std::string_view args = "{}") {
        auto r = SalesCommandsTest::call(name, args);
        last_call = std::string(name) + " " + std::string(args) + " -> " + (r.ok ? "" : "refused ") + r.body;
        if (r.ok) ++accepted[std::string(name)];
        return r;
    }

    void SetUp() override {
        SalesCommandsTest::SetUp();
        acme = customer("Acme Supply");
        vendor = ok("create_vendor", R"({"vendor":{"company_name":"Bolt","is_active":true}})");
        company.exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                     "'checking', " + std::to_string(company.account("1010")) + ")");
        bank = std::to_string(company.scalar_int("SELECT MAX(id) FROM bank_accounts"));
    }
    // A careless amount: up to four decimals, sometimes below a cent.
    std::string amount(double most) {
        // One draw in ten gives 0.005, which rounds up to a whole cent. The others are printed
        // with four decimals, so 12.34567 is sent as 12.3457, and a draw such as 0.0012 rounds to
        // nothing and tests the refusal. The largest limit used is 300, so the text fits the
        // buffer with room to spare.
        std::uniform_int_distribution<int> pick(0, 9);
        if (pick(rng) == 0) return "0.005";
        std::uniform_real_distribution<double> d(0.0001, most);
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", d(rng));
        return text;
    }
    // The date is drawn afresh for each document, so a payment can be dated years before its
    // invoice. The upper bound of the draw must stay at the array's last index, 3 for four dates.
    std::string date() {
        static const char* dates[] = {"2024-12-31", "2026-03-01", "2026-02-28", "2031-07-04"};
        std::uniform_int_distribution<int> pick(0, 3);
        return dates[pick(rng)];
    }
    // The list must not be empty: size() - 1 would wrap around to the largest size_t and the index
    // would run past the end. That is why step() checks each list with empty() before it draws
    // from it.
    std::string any_of(const std::vector<std::string>& ids) {
        std::uniform_int_distribution<std::size_t> pick(0, ids.size() - 1);
        return ids[pick(rng)];
    }
    // Totals are compared as whole cents, so the noise of summing doubles disappears: 0.1 + 0.2
    // gives 0.30000000000000004, which becomes 30. The queries wrap their sum in COALESCE and so
    // return a row even from empty tables.
    std::int64_t cents_sql(const std::string& sql) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row(sql, [](db::Stmt& st) { return st.get_double(0); });
        return r ? to_cents(*r) : -1;
    }
    // A JSON number can be held as a double, an unsigned or a signed integer, depending on how it
    // was written, so all three are tried. A missing field or a value that is no number counts as
    // 0.
    static double number_of(const json::Value* v) {
        if (!v) return 0;
        if (const double* d = v->double_if()) return *d;
        if (const std::uint64_t* u = v->unsigned_if()) return static_cast<double>(*u);
        if (const std::int64_t* i = v->signed_if()) return static_cast<double>(*i);
        return 0;
    }
    // The items listed as waiting in Undeposited Funds.
    json::Array waiting_items() {
        // An unreadable answer is recorded as a failure and treated as an empty list, so the
        // caller carries on and the test's HasFailure() check ends the run after the current step.
        // The array is returned by value because the parsed document is gone once the method
        // returns.
        auto listed = json::parse(ok("get_undeposited_items"));
        if (!listed || !listed->array_if()) {
            ADD_FAILURE() << "get_undeposited_items answered no list";
            return {};
        }
        return *listed->array_if();
    }
    // Each item is converted to cents before it is added, so the sum is exact and can be compared
    // directly with the ledger's figure.
    std::int64_t waiting_cents() {
        std::int64_t sum = 0;
        for (const json::Value& item : waiting_items()) sum += to_cents(number_of(item.find("amount")));
        return sum;
    }
    // A deposit of some of the waiting items (now and then one listed twice,
    // which is refused).
    void deposit() {
        const json::Array items = waiting_items();
        if (items.empty()) return;
        // The deposit takes the first n items of the list, with n from 1 to all of them. The early
        // return above is needed for this range, since it would be invalid for an empty list.
        std::uniform_int_distribution<std::size_t> how_many(1, items.size());
        const std::size_t n = how_many(rng);
        std::string refs;
        for (std::size_t i = 0; i < n; ++i) {
            const json::Value& item = items[i];
            if (!refs.empty()) refs += ",";
            // Type and id are written back as JSON just as they were listed, so the quotes around
            // the type come from json::write and are not added here.
            refs += R"({"source_type":)" + json::write(*item.find("source_type")) + R"(,"source_id":)" +
                    json::write(*item.find("source_id")) + "}";
        }
        // One time in eight the whole selection is repeated, not just one item: A,B becomes
        // A,B,A,B.
        if (std::uniform_int_distribution<int>(0, 7)(rng) == 0) refs += "," + refs;
        const auto r = call("create_deposit", R"({"deposit":{"bank_account_id":)" + bank + R"(,"deposit_date":")" +
                                                  date() + R"(","items":[)" + refs + "]}}");
        if (!r.ok) return;
        auto made = json::parse(r.body);
        if (made && made->find("id")) deposits.push_back(json::write(*made->find("id")));
    }
    // Draws one of sixteen operations with equal chance. Payments, credit applications and new
    // deposits own two numbers each and so come up twice as often as the others. A step whose
    // lists are still empty returns without a call, and the books are checked all the same. The
    // parity of n switches optional fields on and off, so both forms of a request occur.
    void step(int n) {
        std::uniform_int_distribution<int> op(0, 15);
        switch (op(rng)) {
            case 0:
                call("create_invoice", R"({"invoice":{"invoice_number":"","customer_id":)" + std::to_string(acme) +
                                           R"(,"invoice_date":")" + date() + R"(","due_date":"2099-12-31",)"
                                           R"("status":"sent","freight_amount":)" + amount(5) +
                                           R"(,"line_items":[{"description":"Work","quantity":1,"unit_price":)" +
                                           amount(300) + "}]}}");
                // The highest id is stored whether or not the call was accepted. After a refusal
                // this repeats the newest invoice, or stores 0 if there is none yet, an id that
                // later calls must refuse.
                invoices.push_back(std::to_string(company.scalar_int("SELECT COALESCE(MAX(id), 0) FROM invoices")));
                break;
            case 1:
            case 2:
                if (invoices.empty()) return;
                // Payments go up to 120 against invoices of up to about 305, so they can be
                // partial, can add up to the full balance or can exceed what is left. Odd steps
                // send the money to Undeposited Funds, where deposit() finds it.
                call("record_payment", R"({"payment":{"invoice_id":)" + any_of(invoices) + R"(,"payment_date":")" +
                                           date() + R"(","amount":)" + amount(120) + R"(,"to_undeposited_funds":)" +
                                           (n % 2 ? "true" : "false") + "}}");
                break;
            case 3:
                if (invoices.empty()) return;
                call("void_invoice", R"({"id":)" + any_of(invoices) + "}");
                break;
            case 4: {
                // Two separate draws, so the bill's total nearly always disagrees with its only
                // line, for instance 150.1234 on the line and 80.5 as the total. The subtotal and
                // the balance due are sent as the line amount, and the amount paid is a third
                // draw. The books must agree whatever the program makes of these.
                const std::string line = amount(200), total = amount(260);
                const std::string r = call("create_bill", R"({"bill":{"bill_number":"PB-)" +
                                                              std::to_string(++bill_number) + R"(","vendor_id":)" + vendor +
                                                              R"(,"bill_date":")" + date() +
                                                              R"(","due_date":"2099-12-31","status":"unpaid","subtotal":)" +
                                                              line + R"(,"tax_amount":0,"total":)" + total +
                                                              R"(,"amount_paid":)" + amount(50) + R"(,"balance_due":)" +
                                                              line + R"(,"line_items":[{"account_id":)" +
                                                              std::to_string(company.account("6400")) +
                                                              R"(,"description":"Parts","quantity":1,"unit_price":)" +
                                                              line + R"(,"line_total":)" + line + R"(,"line_order":0}]}})")
                                          .body;
                (void)r;
                break;
            }
            case 5: {
                const auto r = call("issue_customer_credit", R"({"credit":{"credit_number":"PC-)" +
                                                                 std::to_string(++credit_number) + R"(","customer_id":)" +
                                                                 std::to_string(acme) + R"(,"credit_date":")" + date() +
                                                                 R"(","amount":)" + amount(90) + "}}");
                // An accepted reply is the new credit's id and nothing else, so the body itself
                // can serve as creditId in later steps.
                if (r.ok) credits.push_back(r.body);
                break;
            }
            case 6:
            case 12:
                if (credits.empty() || invoices.empty()) return;
                // Up to 30 is taken from a credit of up to 90, so one credit can be spread over
                // several invoices until it runs out, and a call for more than is left is tried as
                // well.
                call("apply_customer_credit", R"({"creditId":)" + any_of(credits) + R"(,"invoiceId":)" +
                                                  any_of(invoices) + R"(,"amount":)" + amount(30) + "}");
                break;
            case 7:
                if (credits.empty()) return;
                // Odd steps name the bank account that pays the refund and even steps leave the
                // field out. The piece before the condition closes the quote of refund_date, so
                // the JSON is complete either way.
                call("refund_customer_credit", R"({"refund":{"credit_id":)" + any_of(credits) + R"(,"amount":)" +
                                                   amount(50) + R"(,"refund_date":")" + date() + R"(")" +
                                                   (n % 2 ? R"(,"bank_account_id":)" + bank : std::string()) + "}}");
                break;
            case 8:
                if (credits.empty()) return;
                call("void_customer_credit", R"({"creditId":)" + any_of(credits) + "}");
                break;
            case 9:
            case 10:
                deposit();
                break;
            case 13: {
                const auto r = call("issue_vendor_credit", R"({"credit":{"credit_number":"PV-)" +
                                                               std::to_string(++credit_number) + R"(","vendor_id":)" +
                                                               vendor + R"(,"credit_date":")" + date() +
                                                               R"(","amount":)" + amount(90) + R"(,"expense_account_id":)" +
                                                               std::to_string(company.account("6400")) + "}}");
                if (r.ok) vendor_credits.push_back(r.body);
                break;
            }
            case 14: {
                if (vendor_credits.empty()) return;
                // Vendor credits go to the newest bill only. Before the first bill COALESCE gives
                // 0, an id that no bill has.
                const std::string bill =
                    std::to_string(company.scalar_int("SELECT COALESCE(MAX(id), 0) FROM bills"));
                call("apply_vendor_credit", R"({"creditId":)" + any_of(vendor_credits) + R"(,"billId":)" + bill +
                                                R"(,"amount":)" + amount(30) + "}");
                break;
            }
            case 15:
                if (vendor_credits.empty()) return;
                call("refund_vendor_credit", R"({"creditId":)" + any_of(vendor_credits) + R"(,"amount":)" + amount(40) +
                                                 R"(,"refundDate":")" + date() + R"(","bankAccountId":)" + bank + "}");
                break;
            // Among the numbers drawn only 11 has no case of its own, so this branch is the delete
            // of a deposit. A new operation needs a wider draw as well as a case, or it will never
            // run.
            default:
                if (deposits.empty()) return;
                call("delete_deposit", R"({"id":)" + any_of(deposits) + "}");
        }
    }
};

TEST_F(BusinessBooksProperty, TheBooksAgreeWithTheDocumentsAfterEveryStep) {
    const std::string ar = std::to_string(company.account("1100")), ap = std::to_string(company.account("2000")),
                      waiting = std::to_string(company.account("1050"));
    // Debits less credits over posted entries. An asset such as Accounts Receivable comes out
    // positive and a liability such as Accounts Payable negative, which is why the payable figure
    // is negated in its check below.
    auto line_sum = [&](const std::string& account) {
        return cents_sql("SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM journal_entry_lines l JOIN "
                         "journal_entries e ON e.id = l.journal_entry_id WHERE e.is_posted = 1 AND l.account_id = " +
                         account);
    };
    for (int n = 0; n < 400; ++n) {
        // Cleared first because a step can return without making a call; the trace would otherwise
        // blame the command of an earlier step.
        last_call.clear();
        step(n);
        SCOPED_TRACE("after step " + std::to_string(n) + ": " + last_call);
        EXPECT_EQ(cents_sql("SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM journal_entry_lines l "
                            "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE e.is_posted = 1"),
                  0);
        // For example, an invoice of 100 and a credit of 30, of which 10 is applied and 5
        // refunded: the invoice owes 90, the credit has 15 left, and the account must stand at 90
        // - 15 = 75. The entries give the same: 100 - 30 + 5. Applying a credit moves value
        // between the two documents and leaves the account as it is.
        EXPECT_EQ(line_sum(ar), cents_sql("SELECT COALESCE(SUM(balance_due), 0) FROM invoices WHERE status NOT IN "
                                          "('void', 'draft')") -
                                    cents_sql("SELECT COALESCE(SUM(amount - applied_amount - COALESCE(refunded_amount, "
                                              "0)), 0) FROM customer_credits WHERE status != 'void'"));
        // The same rule on the purchase side. A bill counts with its stored balance due, whatever
        // the request claimed, so the entry and the document must have settled on the same total.
        EXPECT_EQ(-line_sum(ap), cents_sql("SELECT COALESCE(SUM(balance_due), 0) FROM bills WHERE status != 'void'") -
                                     cents_sql("SELECT COALESCE(SUM(amount - applied_amount - COALESCE(refunded_amount, "
                                               "0)), 0) FROM vendor_credits WHERE status != 'void'"));
        // A payment stops waiting when it joins a deposit or is voided, and waits again when its
        // deposit is deleted. This check reads the payments table, while the next one adds up what
        // get_undeposited_items lists, so a fault in the listing alone would be caught too.
        EXPECT_EQ(line_sum(waiting), cents_sql("SELECT COALESCE(SUM(amount), 0) FROM payments WHERE "
                                               "to_undeposited_funds = 1 AND deposit_id IS NULL AND voided_at IS NULL"));
        EXPECT_EQ(line_sum(waiting), waiting_cents());
        // Once the books are off, each later step would fail as well; stopping here keeps the
        // report to the step that broke them.
        if (HasFailure()) break;
    }
    // If nothing had been accepted, the checks above would hold trivially with zero on both sides,
    // so some payments and bills must exist whichever seed was used.
    EXPECT_GT(company.scalar_int("SELECT COUNT(*) FROM payments"), 0);
    EXPECT_GT(company.scalar_int("SELECT COUNT(*) FROM bills"), 0);
    // The fixed sequence reaches every command; another seed may not.
    if (std::getenv("QV_BOOKS_SEED")) return;
    // Looking up a command that was never accepted creates its counter at 0, so it fails here by
    // name. The check depends on the exact sequence: adding an operation, a draw or a step changes
    // every later one. The standard leaves the results of the distributions, and the order in
    // which the operands of + are evaluated, to the implementation, so another toolchain can
    // produce another sequence from the same seed.
    for (const char* name : {"create_invoice", "record_payment", "void_invoice", "create_bill", "issue_customer_credit",
                             "apply_customer_credit", "refund_customer_credit", "void_customer_credit", "create_deposit",
                             "delete_deposit", "issue_vendor_credit", "apply_vendor_credit", "refund_vendor_credit"})
        EXPECT_GT(accepted[name], 0) << name << " was never accepted";
}

}  // namespace
}  // namespace qv::test
