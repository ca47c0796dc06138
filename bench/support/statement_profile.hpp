// QV_BENCH_SQL_PROFILE=1: what a bench's timed call spent in each SQL
// statement, summed by statement text (its first 110 characters). A
// statement's time counts the triggers it fired; statements run inside a
// trigger are not listed apart. Off (no trace set) without the variable.
//
// QV_BENCH_SLOW_MS=t: each statement of a connection that took t ms or more,
// written to standard error with its time as it ends (for finding what a
// slow case reads); see log_slow_statements.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "db/connection.hpp"

namespace qv::bench {

struct StatementTime {
    double ns = 0;
    long count = 0;
};

inline std::map<std::string, StatementTime>& statement_times() {
    static std::map<std::string, StatementTime> times;
    return times;
}

inline int statement_profile_step(unsigned, void*, void* stmt, void* ns) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    StatementTime& t = statement_times()[sql ? std::string(sql).substr(0, 110) : std::string("?")];
    t.ns += static_cast<double>(*static_cast<sqlite3_int64*>(ns));
    ++t.count;
    return 0;
}

// Starts (on) or ends (off) the profile of `db`'s connection; ending prints
// the `rows` costliest statements (QV_BENCH_SQL_ROWS, when set, instead) and
// forgets them.
inline void statement_profile(qv::db::Database& db, bool on, std::size_t rows = 30) {
    if (!std::getenv("QV_BENCH_SQL_PROFILE")) return;
    if (const char* shown = std::getenv("QV_BENCH_SQL_ROWS")) rows = static_cast<std::size_t>(std::atoi(shown));
    auto g = qv::db::lock_connection(db);
    sqlite3_trace_v2(g.conn().raw(), on ? SQLITE_TRACE_PROFILE : 0, on ? &statement_profile_step : nullptr, nullptr);
    if (on) return;
    std::vector<std::pair<double, std::string>> lines;
    double all = 0;
    for (const auto& [sql, t] : statement_times()) {
        char head[80];
        std::snprintf(head, sizeof head, "%8.0f ms %8ld x %7.1f us  ", t.ns / 1e6, t.count, t.ns / 1e3 / t.count);
        lines.emplace_back(t.ns, head + sql);
        all += t.ns;
    }
    std::sort(lines.rbegin(), lines.rend());
    std::printf("    statements in all: %.0f ms\n", all / 1e6);
    for (std::size_t i = 0; i < lines.size() && i < rows; ++i) std::printf("    %s\n", lines[i].second.c_str());
    statement_times().clear();
}

// With QV_BENCH_SLOW_MS set, every statement of `db`'s connection that takes
// that many milliseconds or more is written to standard error with its time
// (the first 300 characters of its text); nothing without the variable.
inline void log_slow_statements(qv::db::Database& db) {
    const char* ms = std::getenv("QV_BENCH_SLOW_MS");
    if (!ms) return;
    static const double slow_ns = std::atof(ms) * 1e6;
    auto g = qv::db::lock_connection(db);
    sqlite3_trace_v2(
        g.conn().raw(), SQLITE_TRACE_PROFILE,
        [](unsigned, void*, void* stmt, void* ns) {
            const double took = static_cast<double>(*static_cast<sqlite3_int64*>(ns));
            if (took >= slow_ns)
                std::fprintf(stderr, "%9.2f ms  %.300s\n", took / 1e6, sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            return 0;
        },
        nullptr);
}

}  // namespace qv::bench
