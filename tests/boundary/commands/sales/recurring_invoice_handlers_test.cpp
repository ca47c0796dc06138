// The host's recurring-invoice commands through the remote frame: a missing
// schedule is not_found, the store gives the id, leases come before row
// versions, and each invoice made is booked as created by the remote user.
#include <gtest/gtest.h>

#include <string>

#include "support/remote_harness.hpp"
#include "util/dates.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Walks one recurring schedule through its life as remote commands: refused while missing,
// created, edited under leases and versions, previewed, run by hand, run when due, and deleted.
// Two users are needed because one must hold the lease that blocks the other. Row counts read
// straight from the database back up the replies, with -1 standing for a query that gave no value.
// The order of steps matters, since the invoice counts add up from one step to the next.
std::int64_t recurring_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

const auto kRecurringClerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
const auto kRecurringAnn = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);

// Builds the arguments by joining raw text. The id piece must be empty or end in a comma, such as
// "id":99, and extra must start with a comma because it lands after the recurring object closes.
// The template is JSON held inside a JSON string, hence its escaped quotes.
std::string schedule_json(const std::string& id, const std::string& next, const std::string& extra = "") {
    return R"({"recurring":{)" + id + R"("customer_id":1,"start_date":"2026-01-01","next_run_date":")" + next +
           R"(","template_data":"{\"line_items\":[{\"description\":\"Hosting\",\"quantity\":1,\"unit_price\":25}],\"discount_percent\":0}"})" + extra + "}";
}

TEST(RecurringInvoiceHandlers, SchedulesAreKeptUnderLeasesAndMissingOnesAreNotFound) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    for (const char* command : {"get_recurring_invoice", "generate_recurring_invoice", "preview_recurring_invoice"}) {
        const auto e = h.err(kRecurringClerk, command, R"({"id":9})");
        EXPECT_EQ(e.code, "not_found") << command;
        EXPECT_EQ(e.message, "Recurring invoice 9 not found") << command;
    }
    // The client asks for id 99 and gets 1, so an id sent with a create is ignored.
    auto created = h.ok(kRecurringClerk, "create_recurring_invoice", schedule_json(R"("id":99,)", "2099-01-01"));
    ASSERT_TRUE(created.find("id")->unsigned_if());
    EXPECT_EQ(*created.find("id")->unsigned_if(), 1u);
    EXPECT_EQ(*created.find("customer_name")->string_if(), "Acme");
    EXPECT_EQ(recurring_count(h, "SELECT COUNT(*) FROM recurring_invoices WHERE created_by = 'Cler K'"), 1);
    // A filter that is present but null is refused, while leaving it out lists everything.
    EXPECT_EQ(h.err(kRecurringClerk, "list_recurring_invoices", R"({"filter":null})").code, "invalid_args");
    EXPECT_EQ(h.ok(kRecurringClerk, "list_recurring_invoices", "{}").size(), 1u);
    EXPECT_EQ(h.ok(kRecurringClerk, "list_recurring_invoices", R"({"filter":{"due_only":true}})").size(), 0u);

    const auto version = recurring_count(h, "SELECT row_version FROM recurring_invoices WHERE id = 1");
    // Carries a version one below the stored one, so the same request can fail in two ways: while
    // Ann holds the lease it answers record_busy, and after the release it answers stale.
    const std::string update = schedule_json(R"("id":1,)", "2099-02-01", R"(,"expected_row_version":)" +
                                                                           std::to_string(version - 1));
    h.ok(kRecurringAnn, "acquire_lease", R"({"table":"recurring_invoices","id":1})");
    EXPECT_EQ(h.err(kRecurringClerk, "update_recurring_invoice", update).code, "record_busy");
    EXPECT_EQ(h.err(kRecurringClerk, "delete_recurring_invoice", R"({"id":1})").code, "record_busy");
    h.ok(kRecurringAnn, "release_lease", R"({"table":"recurring_invoices","id":1})");
    EXPECT_EQ(h.err(kRecurringClerk, "update_recurring_invoice", update).code, "stale");
    EXPECT_EQ(h.err(kRecurringClerk, "update_recurring_invoice", schedule_json("", "2099-02-01")).message,
              "Recurring invoice ID required");
    // Without an expected version no comparison is made, and the edit goes through.
    auto updated = h.ok(kRecurringClerk, "update_recurring_invoice", schedule_json(R"("id":1,)", "2099-02-01"));
    EXPECT_EQ(*updated.find("next_run_date")->string_if(), "2099-02-01");

    auto preview = h.ok(kRecurringClerk, "preview_recurring_invoice", R"({"id":1})");
    EXPECT_TRUE(preview.find("id")->is_null());
    EXPECT_EQ(*preview.find("status")->string_if(), "draft");
    EXPECT_EQ(recurring_count(h, "SELECT COUNT(*) FROM invoices"), 0);
    // The next run is in 2099, so nothing is due and processing returns an empty list.
    EXPECT_EQ(json::write(h.ok(kRecurringClerk, "process_recurring_invoices")), "[]");

    // Asking for one schedule by id makes its invoice even though it isn't due. The template's
    // single line gives 1 x 25 = 25.
    auto made = h.ok(kRecurringClerk, "generate_recurring_invoice", R"({"id":1})");
    ASSERT_TRUE(made.find("invoice_id")->unsigned_if());
    EXPECT_EQ(recurring_count(h, "SELECT COUNT(*) FROM invoices WHERE created_by = 'Cler K' AND total = 25"), 1);
    // The audit entry joins the user's name and "Recurring schedule" with a middle dot, written as
    // its UTF-8 bytes, while created_by holds the name alone.
    EXPECT_EQ(recurring_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'invoices' AND action = 'INSERT' AND "
                                 "user_id = 'Cler K \xC2\xB7 Recurring schedule'"),
              1);

    // A schedule due today is processed and its invoice booked.
    h.exec("UPDATE recurring_invoices SET next_run_date = '" + dates::local_today() + "'");
    auto run = h.ok(kRecurringClerk, "process_recurring_invoices");
    ASSERT_EQ(run.size(), 1u);
    // One invoice made by hand and one by processing.
    EXPECT_EQ(recurring_count(h, "SELECT COUNT(*) FROM invoices WHERE created_by = 'Cler K'"), 2);
    EXPECT_TRUE(h.ok(kRecurringClerk, "delete_recurring_invoice", R"({"id":1})").is_null());
    EXPECT_EQ(recurring_count(h, "SELECT COUNT(*) FROM recurring_invoices"), 0);
}

}  // namespace
}  // namespace qv
