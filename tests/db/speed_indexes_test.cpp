#include "db/speed_indexes.hpp"

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

TEST(SpeedIndexes, AreCreatedAtOpenWithoutChangingTheSchemaVersion) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    auto n = g->query_row("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'qv\\_perf\\_%' ESCAPE '\\'",
                          [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 2);  // customers' open invoices, vendors' open bills
    auto version = g->query_row("PRAGMA user_version", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, 155);
    create_speed_indexes(g.conn());  // again: nothing to do, nothing fails
}

}  // namespace
}  // namespace qv::db
