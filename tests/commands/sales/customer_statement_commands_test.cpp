// The statement and giving commands through the dispatch: figures answered as
// the services give them, previews under their base names, saved files, the
// batch's statement count and the refusals of an empty batch or a bad path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/app_state.hpp"
#include "services/sales/sales_receipts.hpp"
#include "support/dispatch_call.hpp"
#include "support/preview_env.hpp"
#include "support/receipt_books.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {
namespace {

// Calls the statement and giving commands the way the application does and checks the reply
// bodies, the files written and the names of the previews opened. All tests work on one set of
// books: the fixture hands its database to the application state, so rows planted by SQL or by the
// receipt service are what the commands read. Call waits for each reply and returns its ok flag
// with its body. Saved files go to a temporary folder, and a PreviewEnv records which documents
// were opened.
class StatementAndGivingCommands : public ::testing::Test {
protected:
    ReceiptBooks books;
    // A reference into books, so books must stay declared above it: members are initialised in the
    // order of their declaration.
    LedgerCompany& co = books.company;
    lib::AppState state;
    TempDir tmp;

    void SetUp() override { state.database = co.shared(); }
    lib::CommandReply call(std::string_view name, const std::string& args) {
        return dispatch_and_wait(state, name, args);
    }
    // Starts from the books' ready-made receipt and replaces the customer, amount and income
    // account. It uses EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value; on failure the test goes on with id 0.
    std::int64_t gift(const std::string& date, double amount) {
        auto r = books.receipt(date);
        r.customer_id = books.acme;
        r.amount = amount;
        r.income_account_id = co.account("4200");
        auto stored = sales::create_receipt(co.db(), r);
        EXPECT_TRUE(stored) << (stored ? "" : format_app_error(stored.error()));
        return stored ? *stored->id : 0;
    }
    // The extra text lands inside the JSON object after endDate, so it must begin with a comma, as
    // the filePath passed by the giving test does.
    std::string id_period(const std::string& extra = "") const {
        return R"({"customerId":)" + std::to_string(books.acme) +
               R"(,"startDate":"2026-01-01","endDate":"2026-12-31")" + extra + "}";
    }
    std::string file(const char* name) const { return (tmp.path() / name).string(); }
};

TEST_F(StatementAndGivingCommands, StatementsAnswerFiguresPreviewsAndFiles) {
    // Total and balance due are both written out, since no service works them out for a row
    // inserted this way.
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, balance_due, status) "
            "VALUES ('INV-7', " + std::to_string(books.acme) + ", '2026-03-01', '2026-03-31', 120, 120, 'sent')");
    auto rows = call("get_statement_customers", R"({"startDate":"2026-03-01","endDate":"2026-03-31"})");
    ASSERT_TRUE(rows.ok) << rows.body;
    EXPECT_NE(rows.body.find(R"("customer_id":)" + std::to_string(books.acme)), std::string::npos) << rows.body;
    auto one = call("get_customer_statement", id_period());
    ASSERT_TRUE(one.ok) << one.body;
    EXPECT_NE(one.body.find("INV-7"), std::string::npos) << one.body;

    // This must exist before the first preview command runs, because the test reads the opened
    // paths back from it.
    PreviewEnv env(tmp.path().string());
    ASSERT_TRUE(call("preview_customer_statement_pdf", id_period()).ok);
    ASSERT_EQ(env.opened().size(), 1u);
    EXPECT_TRUE(env.opened()[0].ends_with("/quorvane-statement-" + std::to_string(books.acme) + "-2026-12-31.pdf"))
        << env.opened()[0];

    // The same customer is listed twice on purpose: a repeated id gives a batch of two and is not
    // refused.
    const std::string ids = "[" + std::to_string(books.acme) + "," + std::to_string(books.acme) + "]";
    auto saved = call("save_customer_statements_pdf", R"({"customerIds":)" + ids +
                                                          R"(,"startDate":"2026-01-01","endDate":"2026-12-31","filePath":")" +
                                                          file("s.pdf") + "\"}");
    ASSERT_TRUE(saved.ok) << saved.body;
    // The threshold only shows that a real document was written; the exact size is not fixed.
    EXPECT_GT(std::filesystem::file_size(file("s.pdf")), 500u);
    auto empty = call("save_customer_statements_pdf", R"({"customerIds":[],"startDate":"2026-01-01","endDate":"2026-12-31","filePath":")" +
                                                          file("e.pdf") + "\"}");
    EXPECT_EQ(empty.body, "Validation error: No customers to print statements for.");
    // The empty batch is refused before the file is created, so no blank document stays behind.
    EXPECT_FALSE(std::filesystem::exists(file("e.pdf")));
    // The folder "none" does not exist and the command does not create it. Only the start of the
    // message is compared, because the rest depends on the system's error.
    auto nowhere = call("save_customer_statements_pdf", R"({"customerIds":)" + ids +
                                                            R"(,"startDate":"2026-01-01","endDate":"2026-12-31","filePath":")" +
                                                            file("none/s.pdf") + "\"}");
    EXPECT_TRUE(nowhere.body.starts_with("Failed to save PDF: ")) << nowhere.body;
}

TEST_F(StatementAndGivingCommands, GivingDocumentsAndTheBatchCount) {
    const auto receipt = gift("2026-05-01", 250);
    auto donors = call("get_giving_donors", R"({"startDate":"2026-01-01","endDate":"2026-12-31"})");
    ASSERT_TRUE(donors.ok) << donors.body;
    EXPECT_NE(donors.body.find(R"("customer_id":)" + std::to_string(books.acme)), std::string::npos) << donors.body;
    EXPECT_TRUE(call("get_giving_statement", id_period()).ok);

    PreviewEnv env(tmp.path().string());
    ASSERT_TRUE(call("preview_giving_statement_pdf", id_period()).ok);
    // One gift from one customer makes one statement in the batch. Saving the same period further
    // down must answer the same count.
    auto batch = call("preview_giving_batch_pdf", R"({"startDate":"2026-01-01","endDate":"2026-12-31"})");
    ASSERT_TRUE(batch.ok) << batch.body;
    EXPECT_EQ(batch.body, R"({"count":1,"missing_letters":null})");
    ASSERT_TRUE(call("preview_gift_receipt_pdf", R"({"sourceType":"sales_receipt","sourceId":)" +
                                                     std::to_string(receipt) + "}")
                    .ok);
    // Taken after all three previews, the list is in the order of the calls. The giving file name
    // carries the period's start date, whereas the customer statement's name carries its end date.
    const auto opened = env.opened();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].ends_with("/quorvane-giving-" + std::to_string(books.acme) + "-Jan-1-2026.pdf")) << opened[0];
    EXPECT_TRUE(opened[1].ends_with("/quorvane-giving-statements-Jan-1-2026-to-Dec-31-2026.pdf")) << opened[1];
    EXPECT_TRUE(opened[2].ends_with("/quorvane-receipt-of-giving-sales_receipt-" + std::to_string(receipt) + ".pdf"))
        << opened[2];

    EXPECT_TRUE(call("save_giving_statement_pdf", id_period(R"(,"filePath":")" + file("g.pdf") + "\"")).ok);
    EXPECT_GT(std::filesystem::file_size(file("g.pdf")), 500u);
    auto saved = call("save_giving_batch_pdf", R"({"startDate":"2026-01-01","endDate":"2026-12-31","filePath":")" +
                                                   file("b.pdf") + "\"}");
    EXPECT_EQ(saved.body, R"({"count":1,"missing_letters":null})");
    // The only gift is from May 2026, so the year 2025 has no donors. An empty period is a refusal
    // here, not a count of 0.
    EXPECT_EQ(call("save_giving_batch_pdf", R"({"startDate":"2025-01-01","endDate":"2025-12-31","filePath":")" +
                                                file("n.pdf") + "\"}")
                  .body,
              "Validation error: Nobody gave between Jan 1, 2025 and Dec 31, 2025.");
    EXPECT_EQ(call("preview_gift_receipt_pdf", R"({"sourceType":"pledge","sourceId":1})").body,
              "Validation error: Unknown gift type 'pledge'");
}

}  // namespace
}  // namespace qv::test
