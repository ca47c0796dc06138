// The deferred sync of a bulk write run: the level its batches run at and
// the one every other write keeps, on the connections it may and may not
// change, and that what the run committed is in the file when it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/run_sync.hpp"
#include "support/temp_dir.hpp"

using namespace qv::db;

namespace {

std::int64_t sync_level(Database& db) {
    auto g = lock_connection(db);
    auto n = g->query_row("PRAGMA synchronous", [](Stmt& s) { return s.get_int64(0); });
    return n ? *n : -1;
}

}  // namespace

TEST(RunDeferredSync, LowersOnlyALoggedConnectionAboveNormalAndOnlyInsideABatch) {
    struct Case {
        const char* what;
        const char* setup;      // run on the fresh company before the run
        bool in_transaction;    // the run starts inside the caller's transaction
        std::int64_t during;    // the level inside a batch of the run (between lower and raise)
    };
    const std::vector<Case> cases = {
        {"full, the default", "", false, 1},
        {"extra", "PRAGMA synchronous = EXTRA", false, 1},
        {"already normal", "PRAGMA synchronous = NORMAL", false, 1},
        {"off", "PRAGMA synchronous = OFF", false, 0},
        {"rollback journal", "PRAGMA journal_mode = DELETE", false, 2},
        {"inside a transaction", "", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::TempDir dir;
        auto db = open_company_database((dir / "accounting.db").string());
        ASSERT_TRUE(db) << db.error().message;
        if (*c.setup) {
            auto g = lock_connection(**db);
            ASSERT_TRUE(g->exec_batch(c.setup));
        }
        const std::int64_t before = sync_level(**db);
        if (c.in_transaction) {
            auto g = lock_connection(**db);
            ASSERT_TRUE(g->exec_batch("BEGIN"));
        }
        {
            RunDeferredSync run(**db);
            EXPECT_EQ(run.defers(), c.during < before);
            if (c.in_transaction) {
                auto g = lock_connection(**db);
                ASSERT_TRUE(g->exec_batch("COMMIT"));
            }
            // Between the run's batches every other write commits at the
            // connection's own level.
            EXPECT_EQ(sync_level(**db), before);
            for (int batch = 0; batch < 2; ++batch) {
                auto g = lock_connection(**db);
                run.lower(g.conn());
                EXPECT_EQ(sync_level(**db), c.during) << "batch " << batch;
                run.raise(g.conn());
                EXPECT_EQ(sync_level(**db), before) << "batch " << batch;
            }
        }
        EXPECT_EQ(sync_level(**db), before);
    }
}

// Batches committed at the lowered level are read back by a fresh
// connection once the run has ended, and the books pass their check.
TEST(RunDeferredSync, TheRunsCommitsAreInTheFileWhenItEnds) {
    qv::test::TempDir dir;
    const std::string file = (dir / "accounting.db").string();
    {
        auto db = open_company_database(file);
        ASSERT_TRUE(db) << db.error().message;
        {
            auto g = lock_connection(**db);
            ASSERT_TRUE(g->exec_batch("CREATE TABLE sync_scratch (n INTEGER)"));
        }
        RunDeferredSync run(**db);
        ASSERT_TRUE(run.defers());
        for (int batch = 0; batch < 5; ++batch) {
            auto g = lock_connection(**db);
            run.lower(g.conn());
            ASSERT_TRUE(g->exec_batch("BEGIN; INSERT INTO sync_scratch VALUES (" + std::to_string(batch) +
                                      "); COMMIT;"));
            run.raise(g.conn());
        }
    }
    auto again = open_configured_connection(file);
    ASSERT_TRUE(again) << again.error().message;
    auto count = (*again)->query_row("SELECT COUNT(*), SUM(n) FROM sync_scratch",
                                     [](Stmt& s) { return std::to_string(s.get_int64(0)) + "/" + std::to_string(s.get_int64(1)); });
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, "5/10");
    auto check = (*again)->query_row("PRAGMA quick_check", [](Stmt& s) { return s.get_text(0); });
    ASSERT_TRUE(check);
    EXPECT_EQ(*check, "ok");
}
