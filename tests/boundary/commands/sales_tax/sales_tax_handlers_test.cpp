// The host's sales tax commands through the remote frame: jurisdictions with
// their author, and the filing's refusals (paid twice, closed period, zero
// amount, deleting a filed one).
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Reads one value as text, with SQL NULL shown as the word NULL and a failed query recorded as a
// test failure. The tests use it to check author stamps, filing status and audit rows after
// sending sales tax commands through the harness. They share a fixture that seeds one jurisdiction
// and two filings, and the filing test then takes those filings through refusals, a payment and a
// deletion in a fixed order.
std::string tax_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

// GoogleTest builds a new fixture for each test, so each starts with its own harness and the same
// seeded rows.
class SalesTaxHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        // Filing 1 is already filed and filing 2 is a draft, which gives the deletion checks one
        // of each kind.
        h.exec("INSERT INTO tax_jurisdictions (id, name, tax_rate) VALUES (1, 'State', 6);"
               "INSERT INTO sales_tax_filings (id, jurisdiction_id, period_start, period_end, tax_due, status) VALUES "
               "(1, 1, '2026-01-01', '2026-01-31', 120, 'filed'), (2, 1, '2026-02-01', '2026-02-28', 80, 'draft')");
    }
    RemoteHarness h;
    const SessionActor ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
};

TEST_F(SalesTaxHandlers, JurisdictionsAndRatesAreStamped) {
    const auto id = h.ok(ann, "create_tax_jurisdiction",
                         R"({"jurisdiction":{"name":"County","jurisdiction_type":"county","tax_rate":1.5,"is_active":true,"filing_frequency":"monthly"}})");
    ASSERT_TRUE(id.unsigned_if()) << json::write(id);
    EXPECT_EQ(tax_text(h, "SELECT created_by FROM tax_jurisdictions WHERE id = " + json::write(id)), "Ann");
    // A user with no areas at all can still read a jurisdiction.
    EXPECT_EQ(*h.ok(RemoteHarness::user(kNoAreas, kNoAreas), "get_tax_jurisdiction", "{\"id\":" + json::write(id) + "}")
                   .find("name")
                   ->string_if(),
              "County");
    const auto rate = h.ok(ann, "create_tax_rate", R"({"rate":{"name":"County 1.5","rate":1.5,"is_default":false,"is_active":true,"jurisdiction_id":)" +
                                                       json::write(id) + "}}");
    ASSERT_TRUE(rate.unsigned_if()) << json::write(rate);
    EXPECT_EQ(tax_text(h, "SELECT created_by FROM tax_rates WHERE id = " + json::write(rate)), "Ann");
    // A rate of 101 is just past the upper limit. It names no jurisdiction either, yet the range
    // is what gets reported.
    EXPECT_EQ(h.err(ann, "create_tax_rate", R"({"rate":{"name":"Bad","rate":101,"is_default":false,"is_active":true}})")
                  .message,
              "Tax rate must be between 0 and 100");
    EXPECT_EQ(h.ok(ann, "get_sales_tax_filings").size(), 2u);
}

TEST_F(SalesTaxHandlers, FilingRefusalsLeaveTheFilingAsItWas) {
    const auto zero = h.err(ann, "mark_sales_tax_filing_paid", R"({"id":1,"payment_date":"2026-02-20","amount":0})");
    EXPECT_EQ(zero.code, "validation");
    EXPECT_EQ(zero.message, "The amount paid must be more than zero.");

    const auto filed = h.err(ann, "delete_sales_tax_filing", R"({"id":1})");
    EXPECT_EQ(filed.message, "Cannot delete a filed or paid tax filing");

    // Looks the ledger account up by its number, so the test does not depend on the id that
    // account was given.
    h.exec("INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
           "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'))");
    EXPECT_TRUE(h.ok(ann, "close_period_through", R"({"date":"2026-02-28"})").is_null());
    // The payment date decides, not the filing's period: 20 February falls within the books closed
    // through 28 February. The same January filing is accepted below with a date of 5 March.
    const auto closed = h.err(ann, "mark_sales_tax_filing_paid", R"({"id":1,"bank_account_id":1,"payment_date":"2026-02-20"})");
    EXPECT_EQ(closed.code, "validation") << closed.message;
    EXPECT_NE(closed.message.find("closed"), std::string::npos) << closed.message;
    EXPECT_EQ(tax_text(h, "SELECT status FROM sales_tax_filings WHERE id = 1"), "filed");

    EXPECT_TRUE(h.ok(ann, "mark_sales_tax_filing_paid", R"({"id":1,"bank_account_id":1,"payment_date":"2026-03-05"})")
                    .is_null());
    EXPECT_EQ(tax_text(h, "SELECT status FROM sales_tax_filings WHERE id = 1"), "paid");
    // The date lies in the open period, so only the paid status can cause this refusal.
    const auto twice = h.err(ann, "mark_sales_tax_filing_paid", R"({"id":1,"payment_date":"2026-03-06"})");
    EXPECT_EQ(twice.code, "business_rule");
    EXPECT_EQ(twice.message, "This filing is already marked paid.");
    EXPECT_EQ(h.err(ann, "mark_sales_tax_filing_filed", R"({"id":1})").code, "business_rule");
    // The payment is the one change so far, so the refused commands left no audit row. The count
    // must come before the deletion below, which is a further change to this table.
    EXPECT_EQ(tax_text(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'sales_tax_filings' AND user_id = 'Ann'"),
              "1");

    // A draft can be deleted even though its February period lies within the closed books.
    EXPECT_TRUE(h.ok(ann, "delete_sales_tax_filing", R"({"id":2})").is_null());
    // Filing 1 is paid and could not be deleted anyway, so this message shows that the user's
    // grant is checked before the filing's status.
    EXPECT_EQ(h.err(RemoteHarness::user(kAllAreas, kNoAreas), "delete_sales_tax_filing", R"({"id":1})").message,
              "You can look at books, but not change it.");
}

}  // namespace
}  // namespace qv::boundary
