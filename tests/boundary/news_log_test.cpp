/*
 * Exercises the numbered notice feed: pushes go in, since(n) reads back a window, and the checks
 * set the window's latest and oldest numbers against the notices it returns. The last test reads
 * the feed that belongs to an open in-memory database.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "boundary/news_log.hpp"
#include "db/connection.hpp"

using namespace qv::boundary;

TEST(NewsLog, NumbersRiseAndOnlyTheNewestThousandAreKept) {
    NewsLog log;
    auto empty = log.since(0);
    EXPECT_EQ(empty.latest, 0u);
    // With nothing pushed, oldest is latest + 1, here 0 + 1, so the range from oldest to latest is
    // empty.
    EXPECT_EQ(empty.oldest, 1u);
    EXPECT_TRUE(empty.after.empty());

    for (int i = 1; i <= 1005; ++i) EXPECT_EQ(log.push(Notice{0, NoticeKind::RowChanged, "invoices", i, {}}), unsigned(i));
    auto w = log.since(1000);
    EXPECT_EQ(w.latest, 1005u);
    // 1005 pushes with 1000 kept leave numbers 6 to 1005; 1 to 5 have dropped out.
    EXPECT_EQ(w.oldest, 6u);
    ASSERT_EQ(w.after.size(), 5u);
    EXPECT_EQ(w.after.front().seq, 1001u);
    EXPECT_EQ(w.after.front().id, 1001);
    EXPECT_EQ(log.since(0).after.size(), NewsLog::kKept);
}

TEST(NewsLog, ParallelPushesGetDistinctNumbers) {
    NewsLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i) announce_row_change(log, "bills", t * 1000 + i);
        });
    }
    // Joining first makes sure all 4 * 200 = 800 pushes are in before the window is read.
    for (auto& th : threads) th.join();
    auto w = log.since(0);
    EXPECT_EQ(w.latest, 800u);
    ASSERT_EQ(w.after.size(), 800u);
    // Position i holding number i + 1 rules out gaps and repeats, and shows the log lies in number
    // order.
    for (std::size_t i = 0; i < w.after.size(); ++i) EXPECT_EQ(w.after[i].seq, i + 1);
}

TEST(NewsLog, RowChangesAreAnnouncedOnTheDatabasesFeed) {
    auto db = qv::db::open_company_database(":memory:");
    ASSERT_TRUE(db);
    announce_row_change(**db, "journal_entries", 42);
    announce_freed_records(qv::boundary::news_log(**db), "journal_entries", {42, 43});
    auto w = qv::boundary::news_log(**db).since(0);
    // One row change and two freed ids make three notices: a list of ids is announced one notice
    // per id.
    ASSERT_EQ(w.after.size(), 3u);
    EXPECT_EQ(w.after[0].kind, NoticeKind::RowChanged);
    EXPECT_EQ(w.after[0].table, "journal_entries");
    EXPECT_EQ(w.after[0].id, 42);
    EXPECT_EQ(w.after[2].kind, NoticeKind::RecordFreed);
    EXPECT_EQ(w.after[2].id, 43);
}
