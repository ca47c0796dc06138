// The deposit commands through the real dispatch: replies, audit rows and
// the list's limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/app_state.hpp"
#include "support/deposit_books.hpp"
#include "support/dispatch_call.hpp"
#include "support/preview_env.hpp"
#include "support/temp_dir.hpp"

namespace qv {
namespace {

// Drives the deposit commands through dispatch on a fixture with one customer and one invoice,
// checking replies, audit rows and slip files. The books and the AppState share one database, so
// payments and rows added directly are visible to the commands. The first test follows a payment
// from waiting, through a deposit and its slip, back to waiting after the delete, and each step
// needs the one before. The second fills the table directly to test how the list is limited and
// sorted.
struct DepositCommands : ::testing::Test {
    test::DepositBooks books;
    lib::AppState state;
    // Members are initialized in the order they are declared, so books must stay above acme, and
    // acme above inv.
    std::int64_t acme = books.customer("Acme");
    std::int64_t inv = books.invoice("INV-1", acme);

    void SetUp() override { state.database = books.shared(); }
    lib::CommandReply call(std::string_view name, const std::string& args = "{}") {
        return test::dispatch_and_wait(state, name, args);
    }
    // Builds a deposit of a single payment and gives no amount, so the total must come from the
    // payment itself. The memo of two spaces is deliberate: the first test expects it back as
    // null.
    std::string create_args(std::int64_t payment_id) {
        return R"({"deposit":{"bank_account_id":)" + std::to_string(books.checking) +
               R"(,"deposit_date":"2026-03-05","memo":"  ","items":[{"source_type":"payment","source_id":)" +
               std::to_string(payment_id) + "}]}}";
    }
};

TEST_F(DepositCommands, CreateListDeleteWithAuditRows) {
    const auto p = books.payment(inv, "2026-03-02", 80.0);
    // The payment has to show up as waiting before it is deposited, or finding it again after the
    // delete would prove little.
    auto waiting = call("get_undeposited_items");
    ASSERT_TRUE(waiting.ok) << waiting.body;
    EXPECT_NE(waiting.body.find("\"source_id\":" + std::to_string(p)), std::string::npos) << waiting.body;

    auto made = call("create_deposit", create_args(p));
    ASSERT_TRUE(made.ok) << made.body;
    EXPECT_NE(made.body.find("\"deposit_number\":\"DEP-1000\""), std::string::npos) << made.body;
    EXPECT_NE(made.body.find("\"memo\":null"), std::string::npos) << made.body;  // blank memo stored as absent
    const auto id = books.scalar_int("SELECT id FROM deposits");
    // Only one deposits row is in the log at this point, so the query needs no order. The
    // comparison stops after "total":80 and so does not depend on how the decimals are written.
    const auto audit = books.scalar_text("SELECT action || ' ' || COALESCE(old_values, '-') || ' ' || new_values "
                                         "FROM audit_log WHERE table_name = 'deposits'");
    EXPECT_EQ(audit.rfind("INSERT - {\"bank_account_id\":" + std::to_string(books.checking) + ",\"items\":1,\"total\":80", 0),
              0u)
        << audit;

    // The same request again must fail, as a payment can be on only one deposit at a time; the
    // message names the deposit that holds it.
    auto again = call("create_deposit", create_args(p));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.body, "Validation error: Payment " + std::to_string(p) + " is already deposited on DEP-1000.");

    auto one = call("get_deposit", "{\"id\":" + std::to_string(id) + "}");
    ASSERT_TRUE(one.ok) << one.body;
    EXPECT_NE(one.body.find("\"items\":[{\"id\":"), std::string::npos) << one.body;
    EXPECT_EQ(call("get_deposit", R"({"id":999})").body, "Not found: deposit 999 not found");

    // The slip: previewed as "deposit-{number}", saved whole, and an unknown
    // deposit or a folder that is not there named in the answer.
    {
        // The folder is declared before the preview environment that uses its path, so it is
        // destroyed after it.
        test::TempDir tmp;
        test::PreviewEnv env(tmp.path().string());
        auto shown = call("preview_deposit_slip_pdf", "{\"id\":" + std::to_string(id) + "}");
        ASSERT_TRUE(shown.ok) << shown.body;
        // Stops the test unless exactly one file was opened, because the next line reads the first
        // element.
        ASSERT_EQ(env.opened().size(), 1u);
        EXPECT_TRUE(env.opened()[0].ends_with("/quorvane-deposit-DEP-1000.pdf")) << env.opened()[0];
        const std::string saved_path = (tmp.path() / "slip.pdf").string();
        auto saved = call("save_deposit_slip_pdf",
                          "{\"id\":" + std::to_string(id) + ",\"filePath\":\"" + saved_path + "\"}");
        ASSERT_TRUE(saved.ok) << saved.body;
        EXPECT_GT(std::filesystem::file_size(saved_path), 500u);
        // The folder "none" is never created, so the save has to fail and say so.
        auto nowhere = call("save_deposit_slip_pdf", "{\"id\":" + std::to_string(id) + ",\"filePath\":\"" +
                                                         (tmp.path() / "none" / "slip.pdf").string() + "\"}");
        EXPECT_FALSE(nowhere.ok);
        EXPECT_TRUE(nowhere.body.starts_with("Failed to save PDF: ")) << nowhere.body;
    }
    // An unknown deposit gets the same answer from preview and save.
    EXPECT_EQ(call("preview_deposit_slip_pdf", R"({"id":999})").body, "Not found: deposit 999 not found");
    EXPECT_EQ(call("save_deposit_slip_pdf", R"({"id":999,"filePath":"/tmp/x.pdf"})").body,
              "Not found: deposit 999 not found");

    auto deleted = call("delete_deposit", "{\"id\":" + std::to_string(id) + "}");
    ASSERT_TRUE(deleted.ok) << deleted.body;
    EXPECT_EQ(deleted.body, "null");
    // The delete is logged as an UPDATE with an empty old object and the action in the new values,
    // so a query for DELETE rows would miss it.
    EXPECT_EQ(books.scalar_text("SELECT action || ' ' || old_values || ' ' || new_values FROM audit_log "
                                "WHERE table_name = 'deposits' AND action = 'UPDATE'"),
              "UPDATE {} {\"action\":\"delete\"}");
    // Deleting the deposit releases its payment, which is waiting again.
    EXPECT_NE(call("get_undeposited_items").body.find("\"source_id\":" + std::to_string(p)), std::string::npos);
}

TEST_F(DepositCommands, ListHoldsAtMostTheLimit) {
    std::string values;
    // 105 rows are five more than the default limit of 100. The day is i % 28 + 1, so 1 gives 02,
    // 27 gives 28 and 28 gives 01; the added zero keeps each date in its ten-character form.
    for (int i = 1; i <= 105; ++i) {
        if (!values.empty()) values += ", ";
        values += "('DEP-" + std::to_string(i) + "', " + std::to_string(books.checking) + ", '2026-01-" +
                  (i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1) + "', 1, 0)";
    }
    books.exec("INSERT INTO deposits (deposit_number, bank_account_id, deposit_date, total, fee_total) VALUES " + values);
    struct DepositLimitCase {
        const char* args;
        std::size_t count;
    };
    // A missing or null limit means 100, 3 is taken as it is, and 0 is raised to 1 instead of
    // returning nothing.
    for (const auto& c : {DepositLimitCase{"{}", 100}, DepositLimitCase{R"({"limit":null})", 100},
                          DepositLimitCase{R"({"limit":3})", 3}, DepositLimitCase{R"({"limit":0})", 1}}) {
        auto r = call("get_deposits", c.args);
        ASSERT_TRUE(r.ok) << c.args << ": " << r.body;
        std::size_t n = 0;
        // Counts deposits by their key in the reply text, which works as long as each one carries
        // that key once.
        for (auto at = r.body.find("\"deposit_number\""); at != std::string::npos; at = r.body.find("\"deposit_number\"", at + 1)) ++n;
        EXPECT_EQ(n, c.count) << c.args;
    }
    // Newest date first, then the higher id: the 28th of January holds DEP-27, DEP-55, DEP-83.
    const auto latest = call("get_deposits", R"({"limit":1})").body;
    // 83 % 28 is 27, which gives day 28; the next such number, 111, lies beyond the 105 rows.
    EXPECT_NE(latest.find("\"deposit_number\":\"DEP-83\""), std::string::npos) << latest;
}

}  // namespace
}  // namespace qv
