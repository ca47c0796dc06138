// The invoice list's indexes of one due day made again for today on `db`,
// as the overdue marks' steps make them after a bulk run dropped them
// (db/held_indexes.hpp), for a test comparing the schema with what it was
// before the run.
#pragma once

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "util/dates.hpp"

namespace qv::test {

inline void make_due_day_indexes(db::Database& db) {
    auto g = db::lock_connection(db);
    EXPECT_TRUE(db::refresh_due_day_indexes(g.conn(), dates::local_today()));
}

}  // namespace qv::test
