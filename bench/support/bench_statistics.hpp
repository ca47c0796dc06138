// Planner statistics of a benchmark's fixture, chosen with QV_BENCH_STATS so
// that one program times the same book both ways. The fixture builder calls
// statistics_if_asked after its last write, before any timed read is
// compiled:
//   unset  the fixture as its builder left it;
//   1      every table with the statistics a company file reaches once its
//          screens were used and the books closed (db/planner_statistics);
//   0      no statistics at all, as in a file that was never analyzed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "db/connection.hpp"
#include "db/planner_statistics.hpp"

namespace qv::bench {

inline void statistics_if_asked(qv::db::Database& db) {
    const char* asked = std::getenv("QV_BENCH_STATS");
    if (!asked || !*asked) return;
    const bool with = std::string_view(asked) != "0";
    auto g = qv::db::lock_connection(db);
    // "ANALYZE sqlite_schema" reloads the (now empty) statistics.
    auto done = with ? qv::db::analyze_every_table(g.conn())
                     : g->exec_batch("ANALYZE sqlite_schema; DELETE FROM sqlite_stat1; ANALYZE sqlite_schema;");
    if (!done) {
        std::fprintf(stderr, "fixture: planner statistics: %s\n", done.error().message.c_str());
        std::abort();
    }
    std::fprintf(stderr, "fixture: %s planner statistics\n", with ? "with" : "without");
}

}  // namespace qv::bench
