#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "db/page_cache.hpp"
#include "support/temp_dir.hpp"

using namespace qv::db;

namespace {

std::int64_t page_cache_size(Database& db) {
    auto g = lock_connection(db);
    auto n = g->query_row("PRAGMA cache_size", [](Stmt& s) { return s.get_int64(0); });
    return n ? *n : 0;
}

}  // namespace

// A run's cache is raised for its length and set back after, while the lock
// is free between (another user of the connection reads meanwhile); a cache
// already larger is left alone by both kinds.
TEST(PageCache, RaisedForTheRunAndSetBackAfter) {
    qv::test::TempDir dir;
    auto db = open_company_database((dir / "accounting.db").string());
    ASSERT_TRUE(db) << db.error().message;
    const std::int64_t before = page_cache_size(**db);
    ASSERT_LT(before, 0);
    ASSERT_LT(-before, kBulkRunCacheKib);
    {
        const RunPageCache run(**db, kBulkRunCacheKib);
        EXPECT_EQ(page_cache_size(**db), -kBulkRunCacheKib);
        {
            auto g = lock_connection(**db);
            const ScopedPageCache smaller(g.conn(), 1024);
            auto n = g->query_row("PRAGMA cache_size", [](Stmt& s) { return s.get_int64(0); });
            ASSERT_TRUE(n);
            EXPECT_EQ(*n, -kBulkRunCacheKib);
        }
        EXPECT_EQ(page_cache_size(**db), -kBulkRunCacheKib);
    }
    EXPECT_EQ(page_cache_size(**db), before);
}
