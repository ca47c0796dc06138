/*
 * Calls the record_remote_* functions and stamp_row_author directly, without a command in between,
 * and checks what a remote write leaves behind: author columns on the row, a row in audit_log,
 * notices in the news log and freed leases. Rows are first put in with plain SQL, which stamps
 * nothing and announces nothing, so whatever is found afterwards comes from the call under test.
 * Notices are numbered in one sequence, so an expected seq counts the notices of the earlier calls
 * in the same test.
 */
#include <gtest/gtest.h>

#include <set>

#include "boundary/bookkeeping.hpp"
#include "boundary/leases.hpp"
#include "boundary/notices.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/audit/audit_log.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

class RemoteBookkeeping : public ::testing::Test {
protected:
    // Gives the first column of the first row. SQL NULL comes back as the word NULL, and a failed
    // query marks the test failed but returns an empty string, so the checks after it still run.
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
            return st.is_null(0) ? std::string("NULL") : st.get_text(0);
        });
        EXPECT_TRUE(v) << sql << (v ? "" : v.error().message);
        return v ? *v : std::string();
    }
    // `seen` itself is left out: notices(3) starts with seq 4.
    std::vector<std::string> notices(std::uint64_t seen = 0) {
        std::vector<std::string> out;
        for (const auto& n : boundary::news_log(h.db()).since(seen).after) out.push_back(json::write(notice_json(n)));
        return out;
    }

    RemoteHarness h;
    // Both users hold the same grants, so only who they are can decide which name is stamped and
    // whose leases are freed.
    const SessionActor x = RemoteHarness::user(kAllAreas, kAllAreas, false, "X", 5);
    const SessionActor y = RemoteHarness::user(kAllAreas, kAllAreas, false, "Y", 6);
};

TEST_F(RemoteBookkeeping, CreateThenUpdateStampAuditAndAnnounce) {
    h.exec("INSERT INTO budgets (name, fiscal_year, start_date, end_date) VALUES ('Food drive', 2026, '2026-01-01', "
           "'2026-12-31')");
    {
        // The block closes X's audit scope before Y's opens further down, so the two names are
        // never in force together.
        ledger::AuditScope scope(x.display_name);
        record_remote_create(x, h.db(), "budgets", 1);
    }
    EXPECT_EQ(text("SELECT created_by || '/' || updated_by FROM budgets WHERE id = 1"), "X/X");
    EXPECT_EQ(text("SELECT group_concat(action || ':' || user_id) FROM audit_log WHERE table_name = 'budgets'"),
              "INSERT:X");
    EXPECT_EQ(notices(), (std::vector<std::string>{R"({"id":1,"kind":"row_changed","seq":1,"table":"budgets"})"}));
    {
        ledger::AuditScope scope(y.display_name);
        record_remote_update(y, h.db(), "budgets", 1);
    }
    // An update replaces updated_by alone; the creator's name has to survive it.
    EXPECT_EQ(text("SELECT created_by || '/' || updated_by FROM budgets WHERE id = 1"), "X/Y");
    EXPECT_EQ(text("SELECT group_concat(action || ':' || user_id) FROM audit_log WHERE table_name = 'budgets'"),
              "INSERT:X,UPDATE:Y");
    // A row made on the desktop keeps empty author columns.
    h.exec("INSERT INTO budgets (name, fiscal_year, start_date, end_date) VALUES ('Desk', 2026, '2026-01-01', "
           "'2026-12-31')");
    // Each column needs its own COALESCE: in SQL, NULL || 'X' is NULL, so one empty column would
    // hide a name in the other.
    EXPECT_EQ(text("SELECT COALESCE(created_by, 'NULL') || COALESCE(updated_by, 'NULL') FROM budgets WHERE id = 2"),
              "NULLNULL");
    // An update of a row that is gone: the audit says DELETE, the notice still goes.
    {
        ledger::AuditScope scope(y.display_name);
        record_remote_update(y, h.db(), "budgets", 99);
    }
    EXPECT_EQ(text("SELECT action FROM audit_log WHERE record_id = 99"), "DELETE");
    // One notice for each of the three calls (row 1 twice, then row 99); the two plain inserts add
    // none.
    EXPECT_EQ(notices().size(), 3u);
}

TEST_F(RemoteBookkeeping, AnUpdateFreesTheWritersLeasesOnThatTableOnly) {
    h.exec("INSERT INTO projects (name) VALUES ('p1'), ('p2'), ('p3'), ('p4'), ('p5'), ('p6'), ('p7')");
    auto& leases = boundary::leases(h.db());
    // Of these four leases the update of project 7 should free two, 7 and also 9, because X holds
    // both in the written table. Project 8 is Y's and customer 1 is in another table, so both
    // stay. No rows 8 and 9 exist; a lease doesn't need one.
    leases.acquire("projects", 7, identity_of(x), "X");
    leases.acquire("projects", 9, identity_of(x), "X");
    leases.acquire("projects", 8, identity_of(y), "Y");
    leases.acquire("customers", 1, identity_of(x), "X");
    {
        ledger::AuditScope scope(x.display_name);
        record_remote_update(x, h.db(), "projects", 7);
    }
    const auto got = boundary::news_log(h.db()).since(0).after;
    // One row_changed, then one record_freed for each of X's two project leases.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(json::write(notice_json(got[0])), R"({"id":7,"kind":"row_changed","seq":1,"table":"projects"})");
    // A set, because the order in which the two leases are announced as freed is not part of what
    // is checked.
    std::set<std::int64_t> freed;
    for (std::size_t i = 1; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, NoticeKind::RecordFreed);
        EXPECT_EQ(got[i].table, "projects");
        freed.insert(got[i].id);
    }
    EXPECT_EQ(freed, (std::set<std::int64_t>{7, 9}));
    EXPECT_EQ(leases.size(), 2u);
    // Each lease is asked about as the user who does not hold it, so true means it is still with
    // its owner.
    EXPECT_TRUE(leases.held_by_other("projects", 8, identity_of(x)));
    EXPECT_TRUE(leases.held_by_other("customers", 1, identity_of(y)));

    // A delete (record_remote_change) frees the same way and stamps nothing.
    leases.acquire("projects", 3, identity_of(x), "X");
    record_remote_change(x, h.db(), "projects", 3);
    // The update above used seq 1 to 3, so the delete's notices are 4 and 5, the change before the
    // freed lease.
    EXPECT_EQ(notices(3), (std::vector<std::string>{R"({"id":3,"kind":"row_changed","seq":4,"table":"projects"})",
                                                    R"({"id":3,"kind":"record_freed","seq":5,"table":"projects"})"}));
    EXPECT_EQ(text("SELECT COALESCE(updated_by, 'NULL') FROM projects WHERE id = 3"), "NULL");
}

TEST_F(RemoteBookkeeping, AStampFailureIsReportedAndTheRestStillRuns) {
    h.exec("INSERT INTO budgets (name, fiscal_year, start_date, end_date) VALUES ('B', 2026, '2026-01-01', "
           "'2026-12-31'); INSERT INTO budget_alerts (budget_id) VALUES (1)");
    // The direct call returns the refusal, which shows that this table really can't be stamped
    // before the whole create is tried on it below.
    auto refused = stamp_row_author(x, h.db(), "budget_alerts", 1, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "internal");
    // Capturing has to start before the call: stderr is where the failed stamp is looked for, by
    // table and row, while the audit row and the notice must appear as usual.
    testing::internal::CaptureStderr();
    {
        ledger::AuditScope scope(x.display_name);
        record_remote_create(x, h.db(), "budget_alerts", 1);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("budget_alerts row 1"), std::string::npos) << err;
    EXPECT_EQ(text("SELECT action || ':' || user_id FROM audit_log WHERE table_name = 'budget_alerts'"), "INSERT:X");
    EXPECT_EQ(notices(), (std::vector<std::string>{R"({"id":1,"kind":"row_changed","seq":1,"table":"budget_alerts"})"}));
}

TEST_F(RemoteBookkeeping, EveryAuthorTableHasBothColumnsInTheMigratedSchema) {
    // The count is fixed, so a table added to or dropped from the list fails here until the number
    // is changed with it.
    ASSERT_EQ(author_column_tables().size(), 42u);
    // Every table a remote handler stamps, and the leasable ones that carry authors.
    for (std::string_view table : author_column_tables()) {
        // This test inserts no rows, and needs none: SQL that names a missing column fails even
        // when no row matches, so success shows that the columns are there.
        EXPECT_TRUE(stamp_row_author(x, h.db(), table, 1, true)) << table;
        EXPECT_TRUE(stamp_row_author(x, h.db(), table, 1, false)) << table;
    }
    // A leasable table needs an area as well as author columns.
    for (const char* leasable : {"invoices", "customers", "estimates", "sales_orders", "customer_credits",
                                 "recurring_invoices", "bills", "vendors", "vendor_credits", "purchase_orders",
                                 "recurring_bills", "bank_accounts", "bank_transactions", "pay_runs", "employees",
                                 "accounts", "products", "services", "projects", "journal_entries"}) {
        EXPECT_TRUE(has_author_columns(leasable)) << leasable;
        EXPECT_TRUE(table_area(leasable)) << leasable;
    }
    EXPECT_FALSE(has_author_columns("users"));
    // The text begins with a table that can be stamped, so this also shows that the name must
    // match as a whole.
    EXPECT_FALSE(stamp_row_author(x, h.db(), "budgets; DROP TABLE budgets", 1, false));
}

}  // namespace
}  // namespace qv::boundary
