// The host's dashboard and reconciliation commands of the office table
// through the remote frame.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Covers the dashboard, the reconciling of a single bank transaction, and classes, each called
// through the remote frame by users with different grants. The replies are checked first, and
// office_text then reads the status, author or audit user that a command left in the database. It
// is shared with the second namespace block further down, so it has to stay above both.
std::string office_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> { return st.get_text(0); });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

TEST(OfficeHandlers, DashboardOnAnEmptyCompanyIsZerosOnEitherBasis) {
    RemoteHarness h;
    const auto reader = RemoteHarness::user(area_bit(Area::Books), kNoAreas);
    // Null, an empty object and either basis must all work, and "Cash" with a capital is accepted
    // like "cash".
    for (const char* args : {"null", "{}", R"({"basis":"accrual"})", R"({"basis":"Cash"})", R"({"basis":"cash"})"}) {
        const auto d = h.ok(reader, "get_dashboard_data", args);
        // The lines below dereference what they find in the reply, so a missing "stats" has to end
        // the test here.
        ASSERT_TRUE(d.find("stats")) << args;
        // The projection keeps its three entries even when the company has no data, while the
        // activity list is truly empty.
        EXPECT_EQ(d.find("cash_flow_projection")->size(), 3u) << args;
        EXPECT_EQ(d.find("recent_activity")->size(), 0u) << args;
        EXPECT_EQ(json::write(*d.find("stats")->find("active_invoices")), "0") << args;
    }
    // A user without books sees the dashboard of the areas it may read, told which it leaves out.
    const auto seller = h.ok(RemoteHarness::user(area_bit(Area::Sales), kNoAreas), "get_dashboard_data");
    // The dashboard is cut down and not refused. The list names purchasing and books; banking,
    // which the seller can't read either, is not mentioned.
    EXPECT_EQ(json::write(*seller.find("withheld_areas")), R"(["purchasing","books"])");
}

TEST(OfficeHandlers, ReconcileRespectsTheLeaseAndBooksTheChange) {
    RemoteHarness h;
    h.exec("INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
           "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'));"
           "INSERT INTO bank_transactions (id, bank_account_id, transaction_date, description, amount, "
           "reconciliation_status) VALUES (4, 1, '2026-03-02', 'Fee', -5, 'unreconciled')");
    const auto clerk = RemoteHarness::user(area_bit(Area::Banking), area_bit(Area::Banking), false, "Casey", 3);
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    // The one transaction inserted above is counted as unreconciled before anything is changed.
    const auto summary = json::write(h.ok(clerk, "get_reconciliation_summary", R"({"bank_account_id":1})"));
    EXPECT_NE(summary.find("\"unreconciled\":1"), std::string::npos) << summary;

    // The lease is on the transaction itself, the record that reconciling changes, and not on its
    // bank account.
    h.ok(ann, "acquire_lease", R"({"table":"bank_transactions","id":4})");
    const auto busy = h.err(clerk, "reconcile_bank_transaction", R"({"transaction_id":4})");
    EXPECT_EQ(busy.code, "record_busy");
    EXPECT_EQ(busy.message, "Ann is editing this record.");
    // The status is read again because a refusal alone would not show that the row was left
    // untouched.
    EXPECT_EQ(office_text(h, "SELECT reconciliation_status FROM bank_transactions WHERE id = 4"), "unreconciled");
    h.ok(ann, "release_lease", R"({"table":"bank_transactions","id":4})");

    EXPECT_EQ(h.err(clerk, "reconcile_bank_transaction", "{}").message, "missing field `transaction_id`");
    EXPECT_TRUE(h.ok(clerk, "reconcile_bank_transaction", R"({"transaction_id":4})").is_null());
    // This is the same call that was refused above; once Ann's lease is released it goes through.
    EXPECT_EQ(office_text(h, "SELECT reconciliation_status FROM bank_transactions WHERE id = 4"), "reconciled");
    // The audit row carries the name of the user who reconciled, not of Ann, who only held the
    // lease.
    EXPECT_EQ(office_text(h, "SELECT user_id FROM audit_log WHERE table_name = 'bank_transactions'"), "Casey");
}

}  // namespace
}  // namespace qv::boundary

namespace qv::boundary {
namespace {

TEST(OfficeHandlers, ClassesAreReadByAnyoneAndMadeByBooksWriters) {
    RemoteHarness h;
    const auto writer = RemoteHarness::user(area_bit(Area::Books), area_bit(Area::Books), false, "Ann", 5);
    // Without a grant in any area, this user shows that reading a class needs none.
    const auto nobody = RemoteHarness::user(kNoAreas, kNoAreas, false, "Nob", 9);
    // The request is complete and the writer succeeds with the same text below, so the grant is
    // what stops it.
    EXPECT_EQ(h.err(nobody, "create_class", R"({"class":{"name":"East","is_active":true}})").code, "not_permitted");
    EXPECT_EQ(h.err(writer, "create_class", "{}").message, "missing field `class`");
    const auto id = h.ok(writer, "create_class", R"({"class":{"name":"East","is_active":true}})");
    ASSERT_TRUE(id.unsigned_if()) << json::write(id);
    EXPECT_EQ(office_text(h, "SELECT created_by FROM classes WHERE id = " + json::write(id)), "Ann");
    // The user who may not create the class can still read it by its id.
    EXPECT_EQ(*h.ok(nobody, "get_class", "{\"id\":" + json::write(id) + "}").find("name")->string_if(), "East");
    EXPECT_EQ(h.err(nobody, "get_class", R"({"id":999})").message, "Class 999 not found");
    // A parent must exist when the class is made; an unknown id is refused and not stored as a
    // loose reference.
    EXPECT_EQ(h.err(writer, "create_class", R"({"class":{"name":"W","parent_id":999,"is_active":true}})").message,
              "Parent class 999 does not exist");
}

}  // namespace
}  // namespace qv::boundary
