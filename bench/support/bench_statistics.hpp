// Planner statistics of a benchmark's fixture, chosen with QV_BENCH_STATS so
// that one program times the same book both ways. The fixture builder calls
// statistics_if_asked after its last write, before any timed read is
// compiled:
//   unset  the fixture as its builder left it;
//   1      every table with the statistics a company file reaches once its
//          screens were used and the books closed (db/planner_statistics);
//   0      no statistics at all, as in a file that was never analyzed.
// QV_BENCH_PLANS=<file> appends to that file, once each, the text of every
// statement the benchmark runs from then on (a line "-- statement" before
// each), so that their plans can be compared on the fixture kept with
// QV_BENCH_KEEP, with its statistics and without.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "db/planner_statistics.hpp"

namespace qv::bench {

inline int note_statement_text(unsigned, void*, void* stmt, void*) {
    // Never destroyed: the company's own threads (the log's copier, the
    // overdue marks) may still run statements while the program exits.
    static std::mutex& lock = *new std::mutex;
    static std::set<std::string>& seen = *new std::set<std::string>;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (!sql) return 0;
    std::lock_guard<std::mutex> held(lock);
    if (!seen.insert(sql).second) return 0;
    if (std::FILE* out = std::fopen(std::getenv("QV_BENCH_PLANS"), "a")) {
        std::fprintf(out, "-- statement\n%s\n", sql);
        std::fclose(out);
    }
    return 0;
}

inline void statistics_if_asked(qv::db::Database& db) {
    if (const char* plans = std::getenv("QV_BENCH_PLANS"); plans && *plans) {
        auto g = qv::db::lock_connection(db);
        sqlite3_trace_v2(g->raw(), SQLITE_TRACE_STMT, &note_statement_text, nullptr);
    }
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
