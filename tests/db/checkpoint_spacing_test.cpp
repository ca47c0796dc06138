#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "db/checkpoint_spacing.hpp"
#include "db/connection.hpp"
#include "support/temp_dir.hpp"

using namespace qv::db;

namespace {

std::int64_t wal_threshold(Database& db) {
    auto g = lock_connection(db);
    auto n = g->query_row("PRAGMA wal_autocheckpoint", [](Stmt& s) { return s.get_int64(0); });
    return n ? *n : -1;
}

// Writes `pages` new 4 KiB pages in one transaction.
void write_pages(Database& db, int pages) {
    auto g = lock_connection(db);
    ASSERT_TRUE(g->exec_batch("CREATE TABLE IF NOT EXISTS spacing_scratch (b BLOB); BEGIN; "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(pages) + ") INSERT INTO spacing_scratch SELECT zeroblob(4000) FROM n; "
                              "COMMIT;"));
}

}  // namespace

// The file takes in a commit's pages only at a checkpoint: at once by
// default, during a run only past the run's threshold, and when the run ends.
TEST(CheckpointSpacing, TheRunCheckpointsLaterAndOnceAtItsEnd) {
    qv::test::TempDir dir;
    const auto file = dir / "accounting.db";
    auto db = open_company_database(file.string());
    ASSERT_TRUE(db) << db.error().message;
    // The books' own connection never checkpoints in a commit (a thread of
    // its own copies the log); the run's spacing is for a connection that
    // does, at SQLite's default threshold.
    {
        auto g = lock_connection(**db);
        ASSERT_TRUE(g->exec_batch("PRAGMA wal_autocheckpoint = 1000"));
    }
    const std::int64_t before = wal_threshold(**db);
    ASSERT_EQ(before, 1000);
    constexpr std::uintmax_t kGrowth = 2500 * 4000;

    auto size = std::filesystem::file_size(file);
    write_pages(**db, 2500);
    EXPECT_GT(std::filesystem::file_size(file), size + kGrowth) << "at the default threshold the commit is checkpointed";

    size = std::filesystem::file_size(file);
    {
        const RunCheckpointSpacing run(**db, kBulkRunCheckpointPages);
        EXPECT_EQ(wal_threshold(**db), kBulkRunCheckpointPages);
        write_pages(**db, 2500);
        write_pages(**db, 2500);
        EXPECT_EQ(std::filesystem::file_size(file), size) << "still in the log";
    }
    EXPECT_EQ(wal_threshold(**db), before);
    EXPECT_GT(std::filesystem::file_size(file), size + 2 * kGrowth) << "copied in when the run ended";
}

// A connection that does not checkpoint on its own is left so.
TEST(CheckpointSpacing, NoAutomaticCheckpointStaysNone) {
    qv::test::TempDir dir;
    auto db = open_company_database((dir / "accounting.db").string());
    ASSERT_TRUE(db) << db.error().message;
    {
        auto g = lock_connection(**db);
        ASSERT_TRUE(g->exec_batch("PRAGMA wal_autocheckpoint = 0"));
    }
    {
        const RunCheckpointSpacing run(**db, kBulkRunCheckpointPages);
        EXPECT_EQ(wal_threshold(**db), 0);
    }
    EXPECT_EQ(wal_threshold(**db), 0);
}

// Under a lock already held (a background job's steps): the threshold is
// raised only from a lower one the connection checkpoints at, and put back
// only when it is still the raised one (a job that raised it further
// meanwhile, or set another, is left so); the log is copied in at the end.
TEST(CheckpointSpacing, RaisedUnderTheLockAndPutBackUnlessChangedMeanwhile) {
    struct Case {
        std::int64_t before;
        std::optional<std::int64_t> meanwhile;  // set by another between raise and restore
        bool raised;
        std::int64_t after;
    };
    const Case cases[] = {{1000, std::nullopt, true, 1000},
                          {1000, 20000, true, 20000},
                          {20000, std::nullopt, false, 20000},
                          {0, std::nullopt, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.meanwhile ? " then " + std::to_string(*c.meanwhile) : ""));
        qv::test::TempDir dir;
        const auto file = dir / "accounting.db";
        auto db = open_company_database(file.string());
        ASSERT_TRUE(db) << db.error().message;
        auto g = lock_connection(**db);
        ASSERT_TRUE(g->exec_batch("PRAGMA wal_autocheckpoint = " + std::to_string(c.before)));
        const auto was = raise_checkpoint_spacing(g.conn(), 4096);
        EXPECT_EQ(was.has_value(), c.raised);
        if (!was) continue;
        EXPECT_EQ(*was, c.before);
        EXPECT_EQ(wal_threshold(**db), 4096);
        if (c.meanwhile) {
            ASSERT_TRUE(g->exec_batch("PRAGMA wal_autocheckpoint = " + std::to_string(*c.meanwhile)));
        }
        write_pages(**db, 2000);
        const auto size = std::filesystem::file_size(file);
        restore_checkpoint_spacing(g.conn(), *was, 4096);
        EXPECT_EQ(wal_threshold(**db), c.after);
        EXPECT_GT(std::filesystem::file_size(file), size) << "copied in at the end";
    }
}
