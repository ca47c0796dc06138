// The calling thread's count of rows written: what a statement, a batch and
// their triggers write moves it; a read, and any other thread's writes on
// the same connection, never do. The connection's own count sees all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <thread>

#include "db/change_mark.hpp"
#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

TEST(ThreadWriteWatch, CountsTheThreadsOwnRowsOnly) {
    test::CompanyDb company;
    Database& db = company.db();
    {
        auto g = lock_connection(db);
        ASSERT_TRUE(g->exec_batch("CREATE TEMP TABLE watched (n INTEGER); CREATE TEMP TABLE echoed (n INTEGER); "
                                  "CREATE TEMP TRIGGER watched_echo AFTER INSERT ON watched "
                                  "BEGIN INSERT INTO echoed (n) VALUES (NEW.n); END;"));
    }
    struct Case {
        std::string_view name;
        std::string_view sql;
        bool batch;
        std::int64_t rows;  // the thread's count moves by this much
    };
    const Case cases[] = {
        {"a read", "SELECT COUNT(*) FROM accounts", false, 0},
        {"a read in a batch", "SELECT 1; SELECT 2", true, 0},
        {"an insert and its trigger's row", "INSERT INTO watched (n) VALUES (1)", false, 2},
        {"an update of the trigger's row", "UPDATE echoed SET n = n + 1 WHERE n >= 0", false, 1},
        {"a batch of two inserts", "INSERT INTO echoed (n) VALUES (5); INSERT INTO echoed (n) VALUES (6)", true, 2},
        {"an update that matches nothing", "UPDATE echoed SET n = 0 WHERE n < 0", false, 0},
        {"a delete of every row", "DELETE FROM echoed", false, 3},
    };
    for (const Case& c : cases) {
        const std::int64_t before = rows_written_by_this_thread();
        const ThreadWriteWatch watch;
        auto g = lock_connection(db);
        if (c.batch) ASSERT_TRUE(g->exec_batch(c.sql)) << c.name;
        else ASSERT_TRUE(g->execute(c.sql)) << c.name;
        EXPECT_EQ(rows_written_by_this_thread() - before, c.rows) << c.name;
        EXPECT_EQ(watch.wrote(), c.rows != 0) << c.name;
    }

    // Another thread's rows move the connection's count, not this thread's.
    const ThreadWriteWatch watch;
    const std::int64_t mine = rows_written_by_this_thread();
    const std::int64_t connection_before = [&] {
        auto g = lock_connection(db);
        return rows_written(g.conn());
    }();
    std::thread other([&] {
        for (int i = 0; i < 10; ++i) {
            auto g = lock_connection(db);
            ASSERT_TRUE(g->execute("INSERT INTO echoed (n) VALUES (?1)", i));
        }
    });
    other.join();
    EXPECT_FALSE(watch.wrote());
    EXPECT_EQ(rows_written_by_this_thread(), mine);
    auto g = lock_connection(db);
    EXPECT_EQ(rows_written(g.conn()) - connection_before, 10);
}

}  // namespace
}  // namespace qv::db
