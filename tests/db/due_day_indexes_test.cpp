#include "db/due_day_indexes.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "support/company_db.hpp"
#include "support/random_open_books.hpp"
#include "util/dates.hpp"

namespace qv::db {
namespace {

std::int64_t ahead_count(Connection& c, const std::string& sql) {
    auto n = c.query_row(sql, [](Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(n) << sql;
    return n ? *n : -1;
}

std::int64_t ahead_schema_cookie(Connection& c) { return ahead_count(c, "PRAGMA schema_version"); }

// 40 invoices due one a day from 2026-03-01.
void add_ahead_invoices(test::CompanyDb& company) {
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('C');";
    for (int n = 0; n < 40; ++n)
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, "
               "balance_due) VALUES ('A-" + std::to_string(n) + "', 1, '2026-02-01', date('2026-03-01', '+" +
               std::to_string(n) + " days'), 'sent', 10, 10);";
    company.exec(sql + "COMMIT;");
}

// The invoices of standing `standing` keyed overdue (`key` 1) or as their
// standing (0) for the day `day` in `index`.
std::int64_t keyed_count(Connection& c, std::string_view index, const std::string& day, int key,
                         const char* standing = "sent") {
    const std::string keyed = key == 1 ? "'overdue'" : "'" + std::string(standing) + "'";
    return ahead_count(c, "SELECT COUNT(*) FROM invoices INDEXED BY " + std::string(index) + " WHERE standing = '" +
                              standing + "' AND " + day_key_sql("", day) + " = " + keyed);
}

// Made at open for the day; made again for another day, all five at once,
// each keying overdue the open invoices owing something due before it and
// the rest as their standing; a day already made changes nothing; one missing leaves no day until
// the next making.
TEST(DueDayIndexes, AreMadeForADayAndMadeAgainForAnother) {
    test::CompanyDb company;
    add_ahead_invoices(company);
    auto g = lock_connection(company.db());
    EXPECT_EQ(due_day_indexes_day(g.conn()), dates::local_today());

    ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-03-31"));
    EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-03-31"));
    for (std::string_view index :
         {kKeyedDatedIndex, kKeyedRuleIndex, kKeyedCustomerIndex, kKeyedBalanceIndex, kKeyedDueIndex}) {
        EXPECT_EQ(keyed_count(g.conn(), index, "2026-03-31", 0), 10) << index;
        EXPECT_EQ(keyed_count(g.conn(), index, "2026-03-31", 1), 30) << index;
    }
    // A settled invoice is never keyed overdue, whatever its due day and balance.
    g->exec_batch("UPDATE invoices SET status = 'paid' WHERE invoice_number = 'A-0'");
    EXPECT_EQ(keyed_count(g.conn(), kKeyedDatedIndex, "2026-03-31", 0, "paid"), 1);

    const std::int64_t made = ahead_schema_cookie(g.conn());
    ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-03-31"));
    EXPECT_EQ(ahead_schema_cookie(g.conn()), made) << "made again for the day they were made for";

    ASSERT_TRUE(g->exec_batch("DROP INDEX qv_perf_invoices_standing_customer_due"));
    EXPECT_EQ(due_day_indexes_day(g.conn()), std::nullopt);
    ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-04-05"));
    EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-04-05"));
    EXPECT_EQ(keyed_count(g.conn(), kKeyedRuleIndex, "2026-04-05", 0), 5);

    // Made for the day by an earlier build, with other columns: read as keyed
    // by its day meanwhile, and made again with this build's at the next making.
    ASSERT_TRUE(g->exec_batch("DROP INDEX qv_perf_invoices_standing_due; CREATE INDEX qv_perf_invoices_standing_due "
                              "ON invoices(" + day_key_sql("", "2026-04-05") + ", due_date)"));
    EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-04-05"));
    ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-04-05"));
    auto columns = g->query_row("SELECT COUNT(*) FROM pragma_index_info('qv_perf_invoices_standing_due')",
                                [](Stmt& st) { return st.get_int64(0); });
    ASSERT_TRUE(columns);
    EXPECT_GT(*columns, 2);
    EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-04-05"));
    const std::int64_t remade = ahead_schema_cookie(g.conn());
    ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-04-05"));
    EXPECT_EQ(ahead_schema_cookie(g.conn()), remade);
}

// No other statement on the invoices is compiled again at each binding
// because of their conditions: a test of the due day, the balance or the
// standing against a parameter is never compared with an index's value.
// (The schema's other partial indexes may do so; each statement is
// compiled again as often with these indexes as without them.)
TEST(DueDayIndexes, TheirConditionsCompileNoOtherStatementAgain) {
    const char* const sqls[] = {
        "SELECT COUNT(*) FROM invoices WHERE due_date >= ?1 AND ?2 > 0",
        "SELECT COUNT(*) FROM invoices WHERE due_date < ?1 AND ?2 > 0",
        "SELECT COUNT(*) FROM invoices WHERE due_date < ?1 AND balance_due > ?2",
        "SELECT COUNT(*) FROM invoices WHERE standing IN ('sent', 'viewed', 'partial') AND balance_due > ?2 AND "
        "due_date < ?1",
        "SELECT COUNT(*) FROM invoices WHERE standing IN (?1, 'viewed', 'partial') AND ?2 > 0",
    };
    const auto compiled_again = [&](bool with_indexes) {
        test::CompanyDb company;
        add_ahead_invoices(company);
        auto g = lock_connection(company.db());
        if (with_indexes) {
            EXPECT_TRUE(refresh_due_day_indexes(g.conn(), "2026-03-20"));
        } else {
            for (const char* name : {"standing_dated", "standing_rule", "standing_customer_due"})
                EXPECT_TRUE(g->exec_batch(std::string("DROP INDEX qv_perf_invoices_") + name)) << name;
        }
        std::vector<int> counts;
        for (const char* sql : sqls) {
            for (const char* day : {"2026-03-20", "2026-03-25", "2026-03-20"})
                EXPECT_TRUE(g->query_row(sql, [](Stmt& s) { return s.get_int64(0); }, std::string(day), 0.005)) << sql;
            int n = -1;
            for (sqlite3_stmt* st = sqlite3_next_stmt(g->raw(), nullptr); st; st = sqlite3_next_stmt(g->raw(), st))
                if (std::string_view(sqlite3_sql(st)) == sql) n = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
            counts.push_back(n);
        }
        return counts;
    };
    EXPECT_EQ(compiled_again(true), compiled_again(false));
}

// A day that is no civil date (or text that would change the statement)
// makes nothing and leaves the indexes as they were; made inside a
// transaction that is rolled back, they are as they were too.
TEST(DueDayIndexes, ANonDayOrARolledBackMakingLeavesThemAsTheyWere) {
    test::CompanyDb company;
    add_ahead_invoices(company);
    auto g = lock_connection(company.db());
    ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-03-10"));
    const std::int64_t made = ahead_schema_cookie(g.conn());
    for (const char* day : {"", "2026-02-30", "2026-3-1", "2026-03-10' OR '1'='1", "20260310", "2026-03-10 "}) {
        EXPECT_FALSE(refresh_due_day_indexes(g.conn(), day)) << day;
        EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-03-10")) << day;
    }
    EXPECT_EQ(ahead_schema_cookie(g.conn()), made);

    ASSERT_TRUE(g->exec_batch("BEGIN"));
    ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-03-20"));
    EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-03-20"));
    ASSERT_TRUE(g->exec_batch("ROLLBACK"));
    EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-03-10"));
}

constexpr const char* kKilledAheadPath = "QV_TEST_KILLED_AHEAD_PATH";

// Run only as the child of the test below: makes the indexes for another
// day, killing itself part way through.
TEST(DueDayIndexes, MakingKilledPartWayChild) {
    const char* path = std::getenv(kKilledAheadPath);
    if (!path) GTEST_SKIP() << "the killed making of the next test; runs only as its child";
    auto c = Connection::open(path, Connection::default_flags());
    if (!c) _exit(3);
    static int steps = 0;
    sqlite3_progress_handler(
        (*c)->raw(), 1000,
        [](void*) {
            if (++steps > 40) raise(SIGKILL);
            return 0;
        },
        nullptr);
    (void)refresh_due_day_indexes(**c, "2026-12-20");
    _exit(4);  // made before the kill
}

// Stopped part way (an interrupt, as a stop signal leaves it) or killed
// part way, a making leaves the indexes as they were, all for their day.
TEST(DueDayIndexes, AMakingStoppedOrKilledPartWayLeavesThemAsTheyWere) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(41, "2026-12-30", 3000, 600));
    {
        auto g = lock_connection(company.db());
        ASSERT_TRUE(refresh_due_day_indexes(g.conn(), "2026-12-01"));
        int steps = 0;
        sqlite3_progress_handler(
            g->raw(), 1000, [](void* n) { return ++*static_cast<int*>(n) > 40 ? 1 : 0; }, &steps);
        EXPECT_FALSE(refresh_due_day_indexes(g.conn(), "2026-12-20"));
        sqlite3_progress_handler(g->raw(), 0, nullptr, nullptr);
        EXPECT_GT(steps, 40) << "the making ended before it was stopped";
        EXPECT_TRUE(g->autocommit());
        EXPECT_EQ(due_day_indexes_day(g.conn()), std::optional<std::string>("2026-12-01"));
    }
    const std::string path = (company.dir() / "killed.db").string();
    {
        auto g = lock_connection(company.db());
        ASSERT_TRUE(g->execute("VACUUM INTO ?1", path));
    }
    const std::string env = std::string(kKilledAheadPath) + "=" + path;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char* const argv[] = {const_cast<char*>("quorvane_tests"),
                              const_cast<char*>("--gtest_filter=DueDayIndexes.MakingKilledPartWayChild"), nullptr};
        char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
        execve("/proc/self/exe", argv, envp);
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-making: " << status;
    auto c = Connection::open(path, Connection::default_flags());
    ASSERT_TRUE(c);
    EXPECT_EQ(due_day_indexes_day(**c), std::optional<std::string>("2026-12-01"));
    EXPECT_EQ(ahead_count(**c, "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
    for (const char* standing : {"sent", "partial"})
        EXPECT_EQ(keyed_count(**c, kKeyedDatedIndex, "2026-12-01", 1, standing),
                  ahead_count(**c, std::string("SELECT COUNT(*) FROM invoices NOT INDEXED WHERE standing = '") +
                                       standing + "' AND balance_due > 0.005 AND due_date < '2026-12-01'"))
            << standing;
}

}  // namespace
}  // namespace qv::db
