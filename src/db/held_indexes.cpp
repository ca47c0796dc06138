#include "db/held_indexes.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include <sqlite3.h>

#include "db/busy_timeout.hpp"
#include "db/connection.hpp"
#include "db/page_cache.hpp"
#include "db/planner_statistics.hpp"
#include "db/due_day_indexes.hpp"
#include "db/speed_indexes.hpp"

namespace qv::db {

namespace {

bool named(std::span<const std::string_view> tables, std::string_view table) {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

// The table a holdable index's CREATE statement indexes (the name after " ON ").
std::string_view indexed_table(std::string_view create_sql) {
    const std::size_t on = create_sql.find(" ON ");
    if (on == std::string_view::npos) return {};
    const std::string_view rest = create_sql.substr(on + 4);
    return rest.substr(0, rest.find('('));
}

// The holdable indexes of `tables`, dropped in the open transaction of `c`
// when `remaining` is at least the largest of those tables' highest row id:
// their CREATE statements (none dropped: empty).
DbResult<std::vector<std::string>> drop_holdable(Connection& c, std::span<const std::string_view> tables,
                                                 std::uint64_t remaining, HeldIndexes which) {
    std::vector<const HoldableIndex*> chosen;
    std::vector<std::string_view> chosen_tables;
    const auto choose = [&](std::span<const HoldableIndex> list) {
        for (const HoldableIndex& h : list) {
            if (!named(tables, h.table)) continue;
            chosen.push_back(&h);
            if (!named(chosen_tables, h.table)) chosen_tables.push_back(h.table);
        }
    };
    choose(holdable_speed_indexes());
    if (which == HeldIndexes::WithListIndexes) choose(holdable_list_indexes());
    if (which == HeldIndexes::WithEntryLists) choose(holdable_entry_list_indexes());
    if (which == HeldIndexes::WithRecordLists) choose(holdable_record_list_indexes());
    std::vector<std::string> out;
    if (chosen.empty()) return out;
    std::int64_t rows = 0;
    for (std::string_view table : chosen_tables) {
        // The table names come from the fixed list, never from outside text.
        auto top = c.query_row("SELECT COALESCE(MAX(rowid), 0) FROM " + std::string(table),
                               [](Stmt& st) { return st.get_int64(0); });
        if (!top) return std::unexpected(top.error());
        rows = std::max(rows, *top);
    }
    if (remaining < static_cast<std::uint64_t>(rows)) return out;
    for (const HoldableIndex* h : chosen) {
        if (auto r = c.exec_batch("DROP INDEX IF EXISTS " + std::string(h->name)); !r)
            return std::unexpected(r.error());
        out.push_back(h->create_sql);
    }
    // The invoice list's indexes of one due day likewise, but made again
    // after the run by the overdue marks' steps, one a step, as on a new day
    // (db/due_day_indexes.hpp), off the run's path.
    if (named(tables, "invoices"))
        for (std::string_view name : due_day_index_names())
            if (auto r = c.exec_batch("DROP INDEX IF EXISTS " + std::string(name)); !r)
                return std::unexpected(r.error());
    return out;
}

}  // namespace

bool RunHeldIndexes::time_to_decide(bool wrote) {
    if (decided_ || !wrote) return false;
    decided_ = true;
    return true;
}

void RunHeldIndexes::hold(std::span<const std::string_view> tables, std::uint64_t remaining, HeldIndexes which) {
    if (!dropped_.empty()) return;
    auto g = lock_connection(db_);
    if (!g.conn().autocommit()) return;
    // The count and the drops in one transaction: no other writer between them.
    Result<std::vector<std::string>> dropped =
        with_transaction(db_, [&](Connection& c) -> Result<std::vector<std::string>> {
            auto d = drop_holdable(c, tables, remaining, which);
            if (!d) return fail(AppError::from_sqlite(d.error()));
            return std::move(*d);
        });
    if (dropped) dropped_ = std::move(*dropped);
}

DbResult<void> RunHeldIndexes::hold_in_open_transaction(Connection& c, std::span<const std::string_view> tables,
                                                        std::uint64_t remaining, HeldIndexes which) {
    if (!dropped_.empty() || c.autocommit()) return {};
    auto d = drop_holdable(c, tables, remaining, which);
    if (!d) return std::unexpected(d.error());
    dropped_ = std::move(*d);
    return {};
}

bool RunHeldIndexes::build_apart() {
    auto g = lock_connection(db_);
    if (!g.conn().autocommit()) return false;
    const char* file = sqlite3_db_filename(g.conn().raw(), "main");
    if (!file || !*file) return false;
    auto own = open_configured_connection(file);
    if (!own) return false;
    Connection& c = **own;
    // The books' connection forgets which tables it read once another
    // connection changes the schema, and its statistics step after the run
    // (db::StatisticsAfterRun) analyzes only those: it is taken now, and the
    // tables of the indexes built are analyzed again once they are built.
    keep_planner_statistics(g.conn(), kOpenBusyTimeoutMs);
    // A fresh connection: no temporary object yet to lose with the setting.
    // Its commit copies nothing into the file: the books' own checkpoints do.
    if (!c.exec_batch("PRAGMA temp_store = DEFAULT; PRAGMA wal_autocheckpoint = 0; PRAGMA cache_size = -" +
                      std::to_string(kBulkRunCacheKib)))
        return false;
    Status built = with_transaction(c, [&](Connection& conn) -> Status {
        for (const std::string& sql : dropped_)
            if (auto r = conn.exec_batch(sql); !r) return fail(AppError::from_sqlite(r.error()));
        return {};
    });
    if (!built) return false;
    std::vector<std::string> tables;
    for (const std::string& sql : dropped_)
        if (std::find(tables.begin(), tables.end(), indexed_table(sql)) == tables.end())
            tables.emplace_back(indexed_table(sql));
    dropped_.clear();
    // As SQLite's "PRAGMA optimize" analyzes a table one of whose indexes has
    // no statistics (a dropped index loses its own), at the same row limit.
    std::string analyze = "PRAGMA analysis_limit = 1000;";
    for (const std::string& t : tables) analyze += " ANALYZE \"" + t + "\";";
    if (c.exec_batch(analyze)) keep_planner_statistics(c, kOpenBusyTimeoutMs);
    return true;
}

RunHeldIndexes::~RunHeldIndexes() {
    if (dropped_.empty()) return;
    if (own_connection_ && build_apart()) return;
    Status built = with_transaction(db_, [&](Connection& conn) -> Status {
        for (const std::string& sql : dropped_)
            if (auto r = conn.exec_batch(sql); !r) return fail(AppError::from_sqlite(r.error()));
        return {};
    });
    if (!built)
        std::fprintf(stderr, "Speed indexes not built again after an import (made at the next open): %s\n",
                     built.error().message().c_str());
}

}  // namespace qv::db
