// The statement and giving-statement e-mail runs with a fake sender: one row
// per recipient in order, rows without an address go on, an error stops the
// run with no rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/email/email_send.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/customer_statement.hpp"
#include "services/sales/statement_email_runs.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {
namespace {

// Runs the statement and giving mailings with senders that send nothing, and compares the rows
// returned with the customers that reached the sender. Donors are planted by SQL with an invoice
// and a payment, the run builds a document for each recipient, and answer() records it and decides
// the outcome. Comparing the rows with mailed separates recipients the run skipped from those the
// sender turned down. The fixture must outlive the senders, as they hold a pointer to it.
class StatementEmailRuns : public ::testing::Test {
protected:
    LedgerCompany co;
    std::vector<std::int64_t> mailed;  // customer ids handed to the sender
    // Plants a customer, an invoice of 1000 and a payment of gift against it. An empty email
    // becomes NULL. Name and address are pasted into the SQL as they are, so they must not contain
    // a single quote.
    std::int64_t donor(const std::string& name, const std::string& email, double gift) {
        co.exec("INSERT INTO customers (company_name, email) VALUES ('" + name + "', " +
                (email.empty() ? std::string("NULL") : "'" + email + "'") + ")");
        const auto id = co.scalar_int("SELECT MAX(id) FROM customers");
        // The customer id in the number keeps the invoices of several donors apart.
        co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, balance_due, status) "
                "VALUES ('P-" + std::to_string(id) + "', " + std::to_string(id) +
                ", '2026-01-01', '2026-01-31', 1000, 1000, 'sent');"
                "INSERT INTO payments (invoice_id, payment_date, amount) VALUES ((SELECT MAX(id) FROM invoices), "
                "'2026-02-01', " + std::to_string(gift) + ")");
        return id;
    }
    // One template serves both kinds of statement, since it needs only the id, name and email they
    // share.
    template <class Doc>
    Result<models::EmailSendResult> answer(const Doc& doc) {
        // Recorded before the outcome is known, so a bounced mail counts as handed over.
        mailed.push_back(doc.customer_id);
        models::EmailSendResult r;
        // A bounce is a normal result with success false, not an error; the failing sender further
        // down covers the error path.
        r.success = doc.customer_name != "Bounce";
        r.message = r.success ? "Emailed to " + *doc.email : "Failed to send email: mailbox full";
        return r;
    }
    sales::StatementEmailSender statement_sender() {
        return [this](const models::CustomerStatement& s) { return answer(s); };
    }
    // A missing address prints as "-". An empty name leaves two spaces in a row, as in "999  -
    // unsent".
    static std::vector<std::string> row_texts(const std::vector<models::StatementEmailRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(std::to_string(r.customer_id) + " " + r.customer_name + " " + r.email.value_or("-") + " " +
                          (r.sent ? "sent" : "unsent") + " " + r.message);
        return out;
    }
};

TEST_F(StatementEmailRuns, StatementRowsInTheOrderGiven) {
    const auto a = donor("Alpha", "a@x.test", 10);
    const auto b = donor("Bare", "", 10);
    const auto c = donor("Bounce", "c@x.test", 10);
    // The ids go in as c, b, a, the reverse of their creation, so rows sorted by id would fail the
    // test.
    auto rows = sales::email_statement_run(co.db(), {c, b, a}, "2026-01-01", "2026-12-31", statement_sender());
    ASSERT_TRUE(rows) << format_app_error(rows.error());
    EXPECT_EQ(row_texts(*rows), (std::vector<std::string>{
                                    std::to_string(c) + " Bounce c@x.test unsent Failed to send email: mailbox full",
                                    std::to_string(b) + " Bare - unsent Bare has no email address on file.",
                                    std::to_string(a) + " Alpha a@x.test sent Emailed to a@x.test"}));
    // Bare has no address and never reaches the sender, while Bounce does.
    EXPECT_EQ(mailed, (std::vector<std::int64_t>{c, a}));

    // With no recipients the dates are not looked at: even "not a date" gives an empty success.
    auto empty = sales::email_statement_run(co.db(), {}, "not a date", "", statement_sender());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// A recipient the run cannot mail gets its own failed row and the run goes
// on, so every recipient is answered and a retry mails nobody twice.
TEST_F(StatementEmailRuns, AFailedRecipientGetsItsRowAndTheRunGoesOn) {
    const auto a = donor("Alpha", "a@x.test", 10);
    const auto c = donor("Cee", "c@x.test", 10);
    // The unknown 999 stands between two good ids to show that the one after it is still mailed.
    auto rows = sales::email_statement_run(co.db(), {a, 999, c}, "2026-01-01", "2026-12-31", statement_sender());
    ASSERT_TRUE(rows) << format_app_error(rows.error());
    EXPECT_EQ(row_texts(*rows),
              (std::vector<std::string>{std::to_string(a) + " Alpha a@x.test sent Emailed to a@x.test",
                                        "999  - unsent Not found: Customer 999 not found",
                                        std::to_string(c) + " Cee c@x.test sent Emailed to c@x.test"}));
    EXPECT_EQ(mailed, (std::vector<std::int64_t>{a, c}));

    // Returns an error instead of a result. The run turns it into the message of that recipient's
    // row and still succeeds as a whole.
    const auto failing = [](const models::CustomerStatement&) -> Result<models::EmailSendResult> {
        return fail(AppError::database("disk full"));
    };
    rows = sales::email_statement_run(co.db(), {a}, "2026-01-01", "2026-12-31", failing);
    ASSERT_TRUE(rows);
    EXPECT_EQ(row_texts(*rows),
              std::vector<std::string>{std::to_string(a) + " Alpha a@x.test unsent Database error: disk full"});
    // A period that ends before it starts is reported in each recipient's row. Name and address
    // are empty there, unlike after a sender error, where the row has both.
    rows = sales::email_statement_run(co.db(), {a}, "2026-12-31", "2026-01-01", statement_sender());
    ASSERT_TRUE(rows);
    EXPECT_EQ(row_texts(*rows), std::vector<std::string>{std::to_string(a) +
                                                         "  - unsent Validation error: The statement starts after it ends"});
}

TEST_F(StatementEmailRuns, GivingRowsFollowTheDonorList) {
    const auto small = donor("Small", "s@x.test", 5);
    const auto big = donor("Big", "", 500);
    const auto mid = donor("Mid", "m@x.test", 50);
    const auto sender = [this](const models::GivingStatement& s) { return answer(s); };
    // No ids are passed: the run finds its donors from the payments in the period. They come back
    // as 500, 50 and 5, not in the order they were added.
    auto rows = sales::email_giving_run(co.db(), "2026-01-01", "2026-12-31", sender);
    ASSERT_TRUE(rows) << format_app_error(rows.error());
    EXPECT_EQ(row_texts(*rows),
              (std::vector<std::string>{std::to_string(big) + " Big - unsent Big has no email address on file.",
                                        std::to_string(mid) + " Mid m@x.test sent Emailed to m@x.test",
                                        std::to_string(small) + " Small s@x.test sent Emailed to s@x.test"}));
    // The donors still exist, but their payments are dated 2026-02-01, so 2025 yields no rows and
    // no error.
    auto none = sales::email_giving_run(co.db(), "2025-01-01", "2025-12-31", sender);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // Here a reversed period fails the whole call, where the statement run answers with a row.
    EXPECT_FALSE(sales::email_giving_run(co.db(), "2026-12-31", "2026-01-01", sender));
}

}  // namespace
}  // namespace qv::test
