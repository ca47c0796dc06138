// The host's late-fee handlers through the remote frame: the run with its
// as_of date and access rule, and the waiver under a client's lease.
#include <gtest/gtest.h>

#include <string>

#include "models/sales/invoice.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Sends the late-fee run and the waiver through the remote frame, then checks the JSON replies and
// the rows they left. The fixture stores one sent 100.00 invoice, due 2026-01-31, with a flat fee
// of 10 switched on, and both tests start from that state. The counting helper reads one integer
// from the database under its connection lock and gives -1 when the query has no row, so an empty
// result can't pass for a count of zero.
std::int64_t collection_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

class CollectionHandlers : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so a fee or lease from one test is not
    // there in the next.
    RemoteHarness h;
    boundary::SessionActor admin = RemoteHarness::admin();
    boundary::SessionActor clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    void SetUp() override {
        h.exec("INSERT INTO customers (company_name) VALUES ('Acme Supply');"
               "UPDATE company_settings SET late_fee_enabled = 1, late_fee_type = 'flat', late_fee_value = 10");
        models::Invoice inv;
        inv.customer_id = 1;
        inv.status = models::InvoiceStatus::Sent;
        inv.invoice_date = "2026-01-01";
        inv.due_date = "2026-01-31";
        models::InvoiceLineItem line;
        line.description = "Work";
        line.quantity = 1;
        line.unit_price = 100;
        inv.line_items.push_back(line);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its invoice.
        ASSERT_TRUE(sales::save_new_invoice(h.db(), inv));
    }
};

TEST_F(CollectionHandlers, LateFeeRunAnswersItsDate) {
    // The clerk holds every area and is still refused, so area access alone doesn't open the run.
    EXPECT_EQ(h.err(clerk, "process_pending_late_fees", "null").code, "not_permitted");
    // The text has the right shape but February has no 30th: the calendar is checked, not just the
    // pattern.
    EXPECT_EQ(h.err(admin, "process_pending_late_fees", R"({"as_of":"2026-02-30"})").code, "validation");
    auto run = h.ok(admin, "process_pending_late_fees", R"({"as_of":"2026-03-01"})");
    EXPECT_EQ(*run.find("as_of")->string_if(), "2026-03-01");
    EXPECT_EQ(*run.find("applied")->unsigned_if(), 1u);
    EXPECT_EQ(run.find("results")->size(), 1u);
    EXPECT_EQ(collection_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'invoices' AND action = 'UPDATE' "
                                  "AND user_id IS NOT NULL"), 1);
    // Null args and {} both run as of today: the fee is on already.
    for (const char* args : {"null", "{}"}) {
        auto today = h.ok(admin, "process_pending_late_fees", args);
        EXPECT_EQ(*today.find("applied")->unsigned_if(), 0u) << args;
        EXPECT_EQ(today.find("as_of")->string_if()->size(), 10u) << args;
    }
}

TEST_F(CollectionHandlers, WaiverUnderALeaseAndItsAuditRow) {
    h.ok(admin, "process_pending_late_fees", R"({"as_of":"2026-03-01"})");
    const auto other = RemoteHarness::user(kAllAreas, kAllAreas, false, "Oth Er", 6);
    h.ok(other, "acquire_lease", R"({"table":"invoices","id":1})");
    EXPECT_EQ(h.err(clerk, "waive_invoice_late_fees", R"({"invoice_id":1,"date":"2026-04-01"})").code, "record_busy");
    // The refused waiver must stop before it posts: no journal entry may name one it reverses.
    EXPECT_EQ(collection_count(h, "SELECT COUNT(*) FROM journal_entries WHERE reverses_entry_id IS NOT NULL"), 0);
    h.ok(other, "release_lease", R"({"table":"invoices","id":1})");
    // The same command also takes its arguments by position, here with a thirteenth month.
    auto e = h.err(clerk, "waive_invoice_late_fees", R"([1,"2026-13-01"])");
    EXPECT_EQ(e.code, "validation");
    EXPECT_EQ(e.message, "'2026-13-01' isn't a date (YYYY-MM-DD).");
    auto w = h.ok(clerk, "waive_invoice_late_fees", R"([1,"2026-04-01"])");
    // The run took the balance from 100 to 110; the waiver gives back the 10 and leaves 100.
    EXPECT_EQ(*w.find("amount_waived")->double_if(), 10.0);
    EXPECT_EQ(*w.find("new_balance_due")->double_if(), 100.0);
    EXPECT_EQ(collection_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'invoices' AND "
                                  "new_values = '{\"late_fee_amount\":0.0}' AND user_id IS NOT NULL"), 1);
    EXPECT_EQ(collection_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'invoices' AND record_id = 1 "
                                  "AND action = 'UPDATE'"), 2);  // the fee, the waiver: no second row for either
}

}  // namespace
}  // namespace qv
