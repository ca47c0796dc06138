// SQLite's own insert rate of the rows an import wrote: into a fresh
// company of the same schema (its indexes and triggers), in one
// transaction, each table's new rows (those the import added to the
// program's tables: not the speed tables or full-text ones, which the
// triggers and the program keep) inserted by SQLite itself from the
// imported file (INSERT ... SELECT, parents first: foreign keys off). The
// time is the figure an import's own time is set against.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "db/connection.hpp"
#include "bench_fixture.hpp"

namespace qv::bench {

struct SqliteCopy {
    double seconds = 0;
    std::int64_t rows = 0;
};

// `fresh`: an empty company as the import started from; `imported`: the
// file the import wrote. Each table's rows of ids above the fresh one's go.
inline SqliteCopy sqlite_copy_rate(db::Database& fresh, const std::string& imported) {
    auto g = db::lock_connection(fresh);
    auto& c = g.conn();
    fixture_check(c.exec_batch("PRAGMA foreign_keys = OFF").has_value(), "foreign keys off");
    fixture_check(c.execute("ATTACH DATABASE ?1 AS imported", imported).has_value(), "attach");
    auto tables = c.query_all(
        "SELECT name FROM imported.sqlite_schema WHERE type = 'table' AND name NOT GLOB 'sqlite_*' AND name NOT GLOB "
        "'qv_perf_*' AND name NOT GLOB 'qv_*' AND sql NOT GLOB '*VIRTUAL*' AND name IN (SELECT name FROM "
        "main.sqlite_schema WHERE type = 'table') ORDER BY rowid",
        [](db::Stmt& s) { return s.get_text(0); });
    fixture_check(tables.has_value(), "tables");
    SqliteCopy out;
    const auto t0 = std::chrono::steady_clock::now();
    fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
    for (const auto& t : *tables) {
        // The new rows only: those of rowids past the fresh company's.
        auto top = c.query_row("SELECT COALESCE(MAX(rowid), 0) FROM main.\"" + t + "\"",
                               [](db::Stmt& s) { return s.get_int64(0); });
        if (!top) continue;  // WITHOUT ROWID: left out
        auto r = c.execute("INSERT INTO main.\"" + t + "\" SELECT * FROM imported.\"" + t + "\" WHERE rowid > ?1", *top);
        if (!r) continue;  // a table whose rows the fresh company's triggers wrote already
        out.rows += sqlite3_changes(c.raw());
    }
    fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    (void)c.exec_batch("DETACH DATABASE imported");
    return out;
}

}  // namespace qv::bench
