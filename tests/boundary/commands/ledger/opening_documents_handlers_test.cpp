// The remote opening invoice, opening bill and Opening Balance Equity move:
// the reply, the error codes, and the change notice sent only after success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/notices.hpp"
#include "json/json.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Sends opening invoices, opening bills and the equity move as a writer with full access, then
// checks the ledger rows and the change notices. The fixture gives each test a fresh harness, and
// number() and notices() read its state between commands. Both tests compare the joined notice
// text before and after, so a notice too many shows up as well as one missing.
class RemoteOpeningDocuments : public ::testing::Test {
protected:
    RemoteHarness h;
    const SessionActor writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Wri Ter", 5);

    // Locks the connection for this one read. A failed query marks the test as failed but returns
    // 0, so the caller carries on with an id or count of 0.
    std::int64_t number(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return st.get_int64(0); });
        EXPECT_TRUE(v) << sql;
        return v ? *v : 0;
    }
    // Joins the log from its start without separators; an empty string means that nothing was
    // announced.
    std::string notices() {
        std::string out;
        for (const auto& n : boundary::news_log(h.db()).since(0).after) out += json::write(notice_json(n));
        return out;
    }
};

TEST_F(RemoteOpeningDocuments, DocumentsAreAnnouncedAndTheMoveRepliesNull) {
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme'); INSERT INTO vendors (company_name) VALUES ('Mill');");
    const auto customer = number("SELECT MAX(id) FROM customers");
    const auto vendor = number("SELECT MAX(id) FROM vendors");

    auto inv = h.ok(writer, "add_opening_invoice",
                    R"({"request":{"customer_id":)" + std::to_string(customer) +
                        R"(,"date":"2026-01-31","amount":900}})");
    ASSERT_TRUE(inv.unsigned_if());
    auto bill = h.ok(writer, "add_opening_bill",
                     R"({"request":{"vendor_id":)" + std::to_string(vendor) + R"(,"date":"2026-01-31","amount":100}})");
    ASSERT_TRUE(bill.unsigned_if());
    // Kept as the state before the move, to be compared in full once the move has succeeded.
    const std::string seen = notices();
    EXPECT_NE(seen.find("\"invoices\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"bills\""), std::string::npos) << seen;

    // The account is looked up by its number, so the test doesn't depend on the id it was given.
    const auto capital = number("SELECT id FROM accounts WHERE account_number = '3000'");
    EXPECT_TRUE(h.ok(writer, "close_opening_balance_equity",
                     R"({"date":"2026-02-01","to_account_id":)" + std::to_string(capital) + "}")
                    .is_null());
    EXPECT_EQ(number("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_balance_close'"), 1);
    EXPECT_EQ(notices(), seen);  // the move announces nothing
}

TEST_F(RemoteOpeningDocuments, RefusalsKeepTheirCodesAndAnnounceNothing) {
    struct RemoteOpeningRefusal {
        const char* command;
        const char* args;
        const char* code;
    };
    // The pairs separate similar mistakes. An account id that matches nothing is not_found, but
    // leaving the id out is invalid_args. An amount of 0 or a month 13 is validation, since the
    // request could be read, while a missing vendor_id is invalid_args.
    const RemoteOpeningRefusal cases[] = {
        {"close_opening_balance_equity", R"({"date":"2026-02-01","to_account_id":999999})", "not_found"},
        {"close_opening_balance_equity", R"({"date":"2026-02-01"})", "invalid_args"},
        {"add_opening_invoice", R"({"request":{"customer_id":1,"date":"2026-01-31","amount":0}})", "validation"},
        {"add_opening_bill", R"({"request":{"vendor_id":1,"date":"2026-13-01","amount":5}})", "validation"},
        {"add_opening_bill", R"({"request":{"date":"2026-01-01","amount":5}})", "invalid_args"},
    };
    for (const auto& c : cases) EXPECT_EQ(h.err(writer, c.command, c.args).code, c.code) << c.command << c.args;
    // Runs after all five refusals, so a notice from any one of them would make the text
    // non-empty.
    EXPECT_EQ(notices(), "");
}

}  // namespace
}  // namespace qv::boundary
