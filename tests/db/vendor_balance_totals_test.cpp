// Each vendor's kept bill sums (db/vendor_balance_totals.hpp): after every
// kind of edit to bills, after a paused batch with its insert triggers
// parked, after an object of the set was dropped, and after a build stopped
// or killed part way, the rows the triggers kept are exactly what a fill
// from the bills makes, and the vendor list, the 1099 list and each
// vendor's bill figures read from them equal those read from the bills.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/connection.hpp"
#include "db/paused_sets.hpp"
#include "db/vendor_balance_totals.hpp"
#include "models/purchases/bill.hpp"
#include "repositories/purchases/bill_list_totals.hpp"
#include "repositories/purchases/vendor_rows.hpp"
#include "support/company_db.hpp"
#include "support/random_open_books.hpp"

namespace qv::db {
namespace {

constexpr const char* kBooksDay = "2026-12-30";

// Every row of both tables as text, in key order.
std::vector<std::string> kept_rows(Connection& c) {
    std::vector<std::string> out;
    for (const char* sql : {"SELECT 't', quote(vendor_key), quote(status_key), cents, odd_count, bill_count FROM "
                            "qv_perf_vendbal_totals ORDER BY 2, 3",
                            "SELECT 'd', quote(vendor_key), has_due, quote(due_key), cents, bill_count FROM "
                            "qv_perf_vendbal_dues ORDER BY 2, 3, 4"}) {
        auto rows = c.query_all(sql, [](Stmt& st) {
            std::string row;
            for (int k = 0; k < 6; ++k) row += std::string(st.get_text(k)) + "|";
            return row;
        });
        EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
        if (rows) out.insert(out.end(), rows->begin(), rows->end());
    }
    return out;
}

// The rows a fill from the bills makes now (rolled back after).
std::vector<std::string> filled_rows(Connection& c) {
    EXPECT_TRUE(c.exec_batch("SAVEPOINT qv_vendbal_fill"));
    EXPECT_TRUE(rebuild_vendor_balance_totals(c));
    auto rows = kept_rows(c);
    EXPECT_TRUE(c.exec_batch("ROLLBACK TO qv_vendbal_fill; RELEASE qv_vendbal_fill"));
    return rows;
}

// The rows only one side has, marked by which: empty when they agree.
std::string difference(const std::vector<std::string>& kept, const std::vector<std::string>& filled) {
    std::string out;
    for (const auto& k : kept)
        if (std::find(filled.begin(), filled.end(), k) == filled.end()) out += "kept only:   " + k + "\n";
    for (const auto& f : filled)
        if (std::find(kept.begin(), kept.end(), f) == kept.end()) out += "filled only: " + f + "\n";
    return out;
}

// The whole vendor list and the 1099 list, each balance as text, read one way.
std::string vendor_lists(Connection& c, repo::VendorBalanceWay way) {
    std::string out;
    auto list = repo::list_vendor_summaries(c, {}, way);
    EXPECT_TRUE(list) << (list ? "" : list.error().message());
    if (list)
        for (const auto& v : *list) out += std::to_string(v.id) + " " + std::to_string(v.balance_due) + "\n";
    auto eligible = repo::list_1099_vendor_summaries(c, way);
    EXPECT_TRUE(eligible) << (eligible ? "" : eligible.error().message());
    if (eligible)
        for (const auto& v : *eligible) out += "1099 " + std::to_string(v.id) + " " + std::to_string(v.balance_due) + "\n";
    return out;
}

// The list's balances read both ways, compared bit for bit.
void expect_lists_agree(Connection& c, const std::string& what) {
    auto kept = repo::list_vendor_summaries(c, {}, repo::VendorBalanceWay::Kept);
    auto plain = repo::list_vendor_summaries(c, {}, repo::VendorBalanceWay::ByPass);
    ASSERT_TRUE(kept && plain) << what;
    ASSERT_EQ(kept->size(), plain->size()) << what;
    for (std::size_t k = 0; k < kept->size(); ++k) {
        EXPECT_EQ((*kept)[k].id, (*plain)[k].id) << what;
        EXPECT_EQ((*kept)[k].balance_due, (*plain)[k].balance_due) << what << ", vendor " << (*kept)[k].id;
    }
    EXPECT_EQ(vendor_lists(c, repo::VendorBalanceWay::Kept), vendor_lists(c, repo::VendorBalanceWay::ByPass)) << what;
    // The bill list's figures of each vendor, about the books' day.
    for (const char* today : {"2026-12-29", kBooksDay, "2027-01-05"})
        for (std::int64_t vendor = 1; vendor <= 4; ++vendor) {
            models::BillFilter f;
            f.vendor_id = vendor;
            auto k = repo::bill_list_totals(c, f, today);
            auto p = repo::bill_list_totals(c, f, today, repo::BillTotalsWay::ByPass);
            ASSERT_TRUE(k && p) << what;
            const std::string at = what + ", vendor " + std::to_string(vendor) + " on " + today;
            EXPECT_EQ(k->total_unpaid, p->total_unpaid) << at;
            EXPECT_EQ(k->due_this_week, p->due_this_week) << at;
            EXPECT_EQ(k->overdue, p->overdue) << at;
            EXPECT_EQ(k->paid_this_month, p->paid_this_month) << at;
        }
}

// Edits of the random books' bills as a screen, an import or another program
// could leave them: statuses changed (to none, to other cases), balances
// paid off, part paid and left at a half cent, bills moved to another
// vendor, renumbered, replaced, deleted, rates changed both ways, due dates
// moved, credits written and voided.
std::vector<std::string> bill_edits() {
    return {
        "UPDATE bills SET status = 'paid', balance_due = 0 WHERE id % 5 = 0",
        "UPDATE bills SET status = 'partial', balance_due = balance_due / 3 WHERE id % 7 = 1",
        "UPDATE bills SET vendor_id = 1 + vendor_id % 4 WHERE id % 6 = 2",
        "UPDATE bills SET status = NULL WHERE id % 13 = 3",
        "UPDATE bills SET status = 'PAID' WHERE id % 17 = 4",
        "UPDATE bills SET status = 'Void' WHERE id % 19 = 5",
        "UPDATE bills SET balance_due = 12.345 WHERE id % 23 = 6",
        "UPDATE bills SET balance_due = 12.345 WHERE id % 23 = 6 AND exchange_rate = 1",
        "UPDATE bills SET balance_due = round(balance_due, 2) WHERE id % 23 = 6",
        "UPDATE bills SET exchange_rate = 1.3 WHERE id % 8 = 0",
        "UPDATE bills SET exchange_rate = 1 WHERE id % 9 = 0 AND exchange_rate <> 1",
        "UPDATE bills SET exchange_rate = NULL WHERE id % 29 = 7",
        "UPDATE bills SET due_date = date(due_date, '-40 days') WHERE id % 4 = 1",
        "UPDATE bills SET due_date = 20261231 WHERE id % 31 = 8",
        "UPDATE bills SET due_date = date('2026-12-31') WHERE id % 31 = 8",
        "INSERT INTO bill_payments (bill_id, payment_date, amount) SELECT id, bill_date, 3.33 FROM bills "
        "WHERE id % 3 = 0",
        "UPDATE bills SET balance_due = balance_due - 3.33 WHERE id % 3 = 0",
        "UPDATE bills SET id = id + 1000 WHERE id % 10 = 9 AND id NOT IN (SELECT bill_id FROM bill_payments) AND id "
        "NOT IN (SELECT bill_id FROM vendor_credit_applications)",
        "REPLACE INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
        "balance_due, currency_code, exchange_rate) SELECT id, bill_number, 1 + vendor_id % 4, bill_date, due_date, "
        "'unpaid', total, total, 0, total, 'USD', 1 FROM bills WHERE id % 11 = 1 AND id NOT IN (SELECT bill_id FROM "
        "bill_payments) AND id NOT IN (SELECT bill_id FROM vendor_credit_applications)",
        "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
        "balance_due) SELECT 'C-' || id, vendor_id, bill_date, due_date, 'unpaid', total, total, 0, total FROM bills "
        "WHERE id % 4 = 3",
        "INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount, status) "
        "VALUES ('VC-new', 3, '2026-12-01', 44.44, 4.04, 'open')",
        "UPDATE vendor_credits SET status = 'void' WHERE credit_number = 'VC-new'",
        "DELETE FROM bills WHERE id % 2 = 0 AND id NOT IN (SELECT bill_id FROM bill_payments) AND id NOT IN "
        "(SELECT bill_id FROM vendor_credit_applications)",
    };
}

TEST(VendorBalanceTotals, EveryEditKeepsWhatAFillMakes) {
    for (unsigned seed : {31u, 32u, 33u}) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, kBooksDay));
        company.exec("UPDATE vendors SET is_1099_eligible = 1 WHERE id % 2 = 1");
        auto g = lock_connection(company.db());
        ASSERT_TRUE(vendor_balance_totals_ready(g.conn()));
        const auto first = kept_rows(g.conn());
        ASSERT_GT(first.size(), 20u) << "too few rows to tell";
        EXPECT_EQ(difference(first, filled_rows(g.conn())), "") << "seed " << seed << ", as written";
        expect_lists_agree(g.conn(), "as written");
        for (const auto& edit : bill_edits()) {
            auto changed = g->query_row("SELECT total_changes()", [](Stmt& st) { return st.get_int64(0); });
            ASSERT_TRUE(g->exec_batch(edit)) << edit;
            auto after = g->query_row("SELECT total_changes()", [](Stmt& st) { return st.get_int64(0); });
            EXPECT_GT(*after, *changed) << edit << ": the edit changed nothing, so it shows nothing";
            ASSERT_EQ(difference(kept_rows(g.conn()), filled_rows(g.conn())), "") << "seed " << seed << ", " << edit;
            expect_lists_agree(g.conn(), "seed " + std::to_string(seed) + ", " + edit);
        }
        // Bounded: every bill gone, nothing is left.
        ASSERT_TRUE(g->exec_batch("DELETE FROM vendor_credit_applications; DELETE FROM bill_payments; DELETE FROM "
                                  "bills"));
        EXPECT_TRUE(kept_rows(g.conn()).empty());
    }
}

TEST(VendorBalanceTotals, APausedBatchWithParkedTriggersIsFlushedExactly) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(34, kBooksDay));
    auto g = lock_connection(company.db());
    ASSERT_TRUE(g->exec_batch("BEGIN IMMEDIATE"));
    PausedDerivedSets paused = pause_derived_sets(g.conn(), true);
    bool parked = false;
    for (const auto& t : paused.parked.triggers) parked = parked || t.name == "qv_perf_vendbal_bill_added";
    EXPECT_TRUE(parked) << "an import would pay for the set's insert trigger";
    EXPECT_FALSE(vendor_balance_totals_ready(g.conn())) << "the sums lack the batch's bills";
    // The lists read the bills meanwhile.
    expect_lists_agree(g.conn(), "paused");
    // New bills (some in another currency), one of them changed, and older
    // ones changed and deleted beside them.
    ASSERT_TRUE(g->exec_batch(
        "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
        "balance_due, currency_code, exchange_rate) SELECT 'NB-' || id, vendor_id, bill_date, date(due_date, '+1 "
        "day'), 'unpaid', total, total, 0, total, CASE WHEN id % 3 = 0 THEN 'CAD' ELSE 'USD' END, CASE WHEN id % 3 = 0 "
        "THEN 0.7301 ELSE 1 END FROM bills WHERE id % 2 = 0;"
        "UPDATE bills SET status = 'partial', balance_due = balance_due / 2 WHERE bill_number GLOB 'NB-*' AND id % 4 "
        "= 0;"
        "UPDATE bills SET vendor_id = 1 + vendor_id % 4, balance_due = 0, status = 'paid' WHERE id % 9 = 0 AND id < "
        "100;"
        "DELETE FROM bills WHERE id % 13 = 0 AND id < 100 AND id NOT IN (SELECT bill_id FROM bill_payments) AND id "
        "NOT IN (SELECT bill_id FROM vendor_credit_applications);"));
    ASSERT_TRUE(resume_derived_sets(g.conn(), paused));
    EXPECT_TRUE(vendor_balance_totals_ready(g.conn()));
    EXPECT_EQ(difference(kept_rows(g.conn()), filled_rows(g.conn())), "");
    ASSERT_TRUE(g->exec_batch("COMMIT"));
    expect_lists_agree(g.conn(), "after the batch");
    // The set's own triggers are back: a bill written after moves its sums.
    ASSERT_TRUE(g->exec_batch(
        "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
        "balance_due) SELECT 'A-' || id, vendor_id, bill_date, due_date, 'unpaid', total, total, 0, total FROM "
        "bills WHERE id % 5 = 0"));
    EXPECT_EQ(difference(kept_rows(g.conn()), filled_rows(g.conn())), "");
}

TEST(VendorBalanceTotals, ADroppedObjectIsMadeAgainAndRefilledAtOpen) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(35, kBooksDay));
    auto g = lock_connection(company.db());
    ASSERT_TRUE(g->exec_batch("DROP TRIGGER qv_perf_vendbal_bill_changed"));
    EXPECT_FALSE(vendor_balance_totals_ready(g.conn()));
    // Bills paid meanwhile move nothing in the set; the lists read the bills.
    ASSERT_TRUE(g->exec_batch("UPDATE bills SET balance_due = 0, status = 'paid' WHERE id % 3 = 0"));
    expect_lists_agree(g.conn(), "trigger dropped");
    create_vendor_balance_totals(g.conn());
    EXPECT_TRUE(vendor_balance_totals_ready(g.conn()));
    EXPECT_EQ(difference(kept_rows(g.conn()), filled_rows(g.conn())), "");
    // A file another writer changed round the triggers: refilled on request.
    ASSERT_TRUE(g->exec_batch("UPDATE qv_perf_vendbal_totals SET cents = cents + 1"));
    create_vendor_balance_totals(g.conn(), true);
    EXPECT_EQ(difference(kept_rows(g.conn()), filled_rows(g.conn())), "");
    expect_lists_agree(g.conn(), "refilled");
}

// The path of a company file for the build the next test kills, when this
// program runs as that build (see below); none otherwise.
constexpr const char* kKilledBuildPath = "QV_VENDBAL_KILLED_BUILD";

// Run only as the child of the test below: opens the file and builds the
// set, killing itself part way through the fill.
TEST(VendorBalanceTotals, BuildKilledPartWayChild) {
    const char* path = std::getenv(kKilledBuildPath);
    if (!path) GTEST_SKIP() << "the killed build of the next test; runs only as its child";
    auto c = Connection::open(path, Connection::default_flags());
    if (!c) _exit(3);
    static int steps = 0;
    sqlite3_progress_handler(
        (*c)->raw(), 1000,
        [](void*) {
            if (++steps > 20) raise(SIGKILL);
            return 0;
        },
        nullptr);
    create_vendor_balance_totals(**c);
    _exit(4);  // the build finished before the kill
}

// A build stopped part way (an interrupt, as a stop signal leaves it) or
// killed part way (the process gone mid-fill) leaves the file as it was
// before the build: the lists read the bills, and the next open builds the
// set whole.
TEST(VendorBalanceTotals, ABuildStoppedOrKilledPartWayIsRolledBackAndMadeAtTheNextOpen) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(36, kBooksDay, 60, 3000));
    {
        auto g = lock_connection(company.db());
        for (const char* sql : {"DROP TABLE qv_perf_vendbal_totals", "DROP TABLE qv_perf_vendbal_dues",
                                "DROP TABLE qv_perf_vendbal_pending"})
            ASSERT_TRUE(g->exec_batch(sql)) << sql;
        EXPECT_FALSE(vendor_balance_totals_ready(g.conn()));
    }
    // Stopped: the fill is interrupted after some steps of the VM.
    {
        auto g = lock_connection(company.db());
        int steps = 0;
        sqlite3_progress_handler(
            g->raw(), 1000, [](void* n) { return ++*static_cast<int*>(n) > 20 ? 1 : 0; }, &steps);
        create_vendor_balance_totals(g.conn());
        sqlite3_progress_handler(g->raw(), 0, nullptr, nullptr);
        EXPECT_GT(steps, 20) << "the build ended before it was stopped";
        EXPECT_FALSE(vendor_balance_totals_ready(g.conn())) << "a stopped build left part of the set";
        EXPECT_TRUE(g->autocommit());
        expect_lists_agree(g.conn(), "stopped");
    }
    // Killed: a copy of the file (no connection of this process has it
    // open) is built by another process, this program run as the child test
    // above, which is killed inside the fill.
    const std::string path = (company.dir() / "killed.db").string();
    {
        auto g = lock_connection(company.db());
        ASSERT_TRUE(g->execute("VACUUM INTO ?1", path));
    }
    const std::string env = std::string(kKilledBuildPath) + "=" + path;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char* const argv[] = {const_cast<char*>("quorvane_tests"),
                              const_cast<char*>("--gtest_filter=VendorBalanceTotals.BuildKilledPartWayChild"), nullptr};
        char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
        execve("/proc/self/exe", argv, envp);
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-build: " << status;
    {
        auto c = Connection::open(path, Connection::default_flags());
        ASSERT_TRUE(c);
        EXPECT_FALSE(vendor_balance_totals_ready(**c)) << "a killed build left part of the set";
    }
    // The next open builds the set whole.
    auto reopened = open_company_database(path);
    ASSERT_TRUE(reopened) << reopened.error().message;
    auto g = lock_connection(**reopened);
    ASSERT_TRUE(vendor_balance_totals_ready(g.conn()));
    EXPECT_EQ(difference(kept_rows(g.conn()), filled_rows(g.conn())), "");
    expect_lists_agree(g.conn(), "reopened");
}

}  // namespace
}  // namespace qv::db
