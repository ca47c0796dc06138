// SQLite's own insert rate of the rows an import wrote, in one transaction,
// each table's new rows (those the import added to the program's tables:
// not the speed tables or full-text ones, which the triggers and the
// program keep) inserted by SQLite itself from the imported file (INSERT
// ... SELECT, parents first: foreign keys off), two ways:
//   - plain (sqlite_plain_rate): into plain tables of the same columns in a
//     new file (no index beyond the rowid, no trigger, no constraint), the
//     figure an import's own time is judged against;
//   - schema (sqlite_copy_rate): into a fresh company of the same schema,
//     its indexes and triggers firing, shown beside it.
// sqlite_reference runs them in turns (plain, schema, plain) and keeps the
// quicker plain time, so a loaded machine shrinks the import's share
// rather than flattering it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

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

// Each program table of `imported` (as sqlite_copy_rate takes them) with
// the highest rowid `fresh` holds in it: the rows past it are the import's.
inline std::vector<std::pair<std::string, std::int64_t>> sqlite_new_row_tops(db::Database& fresh,
                                                                             const std::string& imported) {
    auto g = db::lock_connection(fresh);
    auto& c = g.conn();
    fixture_check(c.execute("ATTACH DATABASE ?1 AS imported", imported).has_value(), "attach");
    auto tables = c.query_all(
        "SELECT name FROM imported.sqlite_schema WHERE type = 'table' AND name NOT GLOB 'sqlite_*' AND name NOT GLOB "
        "'qv_perf_*' AND name NOT GLOB 'qv_*' AND sql NOT GLOB '*VIRTUAL*' AND sql NOT GLOB '*WITHOUT ROWID*' AND "
        "name IN (SELECT name FROM main.sqlite_schema WHERE type = 'table') ORDER BY rowid",
        [](db::Stmt& s) { return s.get_text(0); });
    fixture_check(tables.has_value(), "tables");
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& t : *tables) {
        auto top = c.query_row("SELECT COALESCE(MAX(rowid), 0) FROM main.\"" + t + "\"",
                               [](db::Stmt& s) { return s.get_int64(0); });
        if (top) out.emplace_back(t, *top);
    }
    (void)c.exec_batch("DETACH DATABASE imported");
    return out;
}

// The plain insert: a new file beside `imported` (WAL, as a company file),
// one table per entry of `tops` with the same column names and declared
// types (an INTEGER PRIMARY KEY kept as the rowid, nothing else), then in
// one transaction each table's rows past its top. The file is removed.
inline SqliteCopy sqlite_plain_rate(const std::vector<std::pair<std::string, std::int64_t>>& tops,
                                    const std::string& imported, int turn) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(imported).parent_path() /
                          ("plain-" + std::to_string(::getpid()) + "-" + std::to_string(turn) + ".db");
    fs::remove(file);
    sqlite3* raw = nullptr;
    fixture_check(sqlite3_open(file.string().c_str(), &raw) == SQLITE_OK, "open the plain file");
    const auto exec = [&](const std::string& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) std::fprintf(stderr, "plain: %s: %s\n", sql.substr(0, 120).c_str(), err ? err : "");
        sqlite3_free(err);
        return rc == SQLITE_OK;
    };
    const auto quoted = [](const std::string& name) {
        std::string q = "'";
        for (char ch : name) q += ch == '\'' ? std::string("''") : std::string(1, ch);
        return q + "'";
    };
    fixture_check(exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL"), "plain pragmas");
    fixture_check(exec("ATTACH DATABASE " + quoted(imported) + " AS imported"), "attach to the plain file");
    for (const auto& [t, top] : tops) {
        std::string cols;
        sqlite3_stmt* st = nullptr;
        const std::string info = "SELECT name, type, pk, (SELECT COUNT(*) FROM pragma_table_info(?1, 'imported') "
                                 "WHERE pk > 0) FROM pragma_table_info(?1, 'imported') ORDER BY cid";
        fixture_check(sqlite3_prepare_v2(raw, info.c_str(), -1, &st, nullptr) == SQLITE_OK, "table info");
        sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const bool rowid = sqlite3_column_int(st, 2) == 1 && sqlite3_column_int(st, 3) == 1 &&
                               (type == "INTEGER" || type == "integer");
            if (!cols.empty()) cols += ", ";
            cols += "\"" + name + "\" " + type + (rowid ? " PRIMARY KEY" : "");
        }
        sqlite3_finalize(st);
        fixture_check(exec("CREATE TABLE main.\"" + t + "\" (" + cols + ")"), "plain table");
    }
    SqliteCopy out;
    const auto t0 = std::chrono::steady_clock::now();
    fixture_check(exec("BEGIN"), "plain begin");
    for (const auto& [t, top] : tops) {
        fixture_check(exec("INSERT INTO main.\"" + t + "\" SELECT * FROM imported.\"" + t + "\" WHERE rowid > " +
                           std::to_string(top)),
                      "plain insert");
        out.rows += sqlite3_changes(raw);
    }
    fixture_check(exec("COMMIT"), "plain commit");
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sqlite3_close(raw);
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(file.string() + tail);
    return out;
}

struct SqliteReference {
    SqliteCopy plain;   // the quicker of the two plain turns
    SqliteCopy schema;  // into the fresh company's schema
};

// Plain, schema, plain again, on the rows `imported` holds past `fresh`.
inline SqliteReference sqlite_reference(db::Database& fresh, const std::string& imported) {
    const auto tops = sqlite_new_row_tops(fresh, imported);
    SqliteReference out;
    out.plain = sqlite_plain_rate(tops, imported, 1);
    out.schema = sqlite_copy_rate(fresh, imported);
    const SqliteCopy again = sqlite_plain_rate(tops, imported, 2);
    if (again.seconds < out.plain.seconds) out.plain = again;
    return out;
}

}  // namespace qv::bench
