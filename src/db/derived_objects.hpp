// What the derived tables kept by triggers (the ledger totals, the cash
// totals) share: their objects as stored in the schema, checked and made
// again by name prefix, the SQL that splits an amount into whole cents and
// the rest, the mark a paused batch writes, and how its flush adds up and
// writes the sums of each key.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "db/db_error.hpp"

namespace qv::db {

// One table, full-text table, index or trigger: its name and its CREATE
// statement as stored.
struct DerivedObject {
    std::string name;
    std::string sql;
};

// The stored objects whose name matches `glob` (as GLOB matches it).
std::vector<DerivedObject> stored_derived_objects(Connection& conn, std::string_view glob);

// True when exactly `want` is stored under `glob`, each with its very text
// (the tables SQLite keeps for a full-text table of `want` aside).
bool derived_objects_current(Connection& conn, std::string_view glob, const std::vector<DerivedObject>& want);

// Drops every table and trigger stored under `glob` (one of an earlier set
// may have another name; a full-text table whole, with the tables it
// keeps), then makes `want` in its order. The caller runs it
// inside a write transaction.
DbResult<void> remake_derived_objects(Connection& conn, std::string_view glob, const std::vector<DerivedObject>& want);

// At open: when `want` is not what is stored under `glob`, drops and makes
// the objects again; then, or when `refill`, runs `fill_sql` (which fills
// the tables), all in one write transaction. A failure (a read-only or busy
// file) is written to standard error, naming `what`, and rolled back.
void keep_derived_objects(Connection& conn, std::string_view glob, const std::vector<DerivedObject>& want,
                          const std::string& fill_sql, bool refill, std::string_view what);

// True when every object of `names` (a static list: its address keys the
// answer) is in the file. Reads the schema only, and only when it changed
// since the connection last asked (see Connection::schema_answer).
bool derived_objects_ready(Connection& conn, std::span<const std::string_view> names);

// An amount in whole cents, and what it has beyond them; NULL counts as 0.
std::string derived_cents_of(std::string_view amount);
std::string derived_rest_of(std::string_view amount);

// One key's sums over journal lines, as a batch's flush adds them up: the
// whole cents exactly, the rests (what the lines have beyond the cent) as
// doubles, and the number of lines.
struct DerivedSums {
    std::int64_t debit_cents = 0;
    double debit_rest = 0;
    std::int64_t credit_cents = 0;
    double credit_rest = 0;
    std::int64_t lines = 0;
};

// Adds one line's cents and rests (`sign` 1), takes them away (-1) or
// leaves the sums as they are (0). False, with `s` no longer usable, when
// a cent sum would overflow.
bool add_derived_line(DerivedSums& s, int sign, std::int64_t debit_cents, double debit_rest,
                      std::int64_t credit_cents, double credit_rest);

// Adds sums to `table`'s row of a key: its `key_count` key columns
// (`key_columns`, comma-separated) bound first as ?1.., then the five sums;
// a missing row is made with them.
std::string derived_upsert_sql(std::string_view table, std::string_view key_columns, int key_count);

// Runs `upsert_sql` (from derived_upsert_sql) for each key of `sums` in key
// order; a key is a tuple (or pair) of its column values.
template <class Key>
DbResult<void> upsert_derived_sums(Connection& conn, const std::string& upsert_sql,
                                   const std::map<Key, DerivedSums>& sums) {
    for (const auto& [key, s] : sums) {
        auto r = std::apply(
            [&](const auto&... k) {
                return conn.execute(upsert_sql, k..., s.debit_cents, s.debit_rest, s.credit_cents, s.credit_rest,
                                    s.lines);
            },
            key);
        if (!r) return std::unexpected(r.error());
    }
    return {};
}

// Inserts the pause mark into `pending_table` (after_line_id): the highest
// journal line id there is or has been, so every line written from then on
// lies above it (AUTOINCREMENT). Nothing when a mark is there already.
std::string derived_pause_mark_sql(std::string_view pending_table);

// The same for the rows of `source_table` into `pending_table`'s column
// `column`: the highest id there is or has been (its sqlite_sequence row,
// when it has one, or its largest id), so a row written from then on
// without an id of its own lies above it.
std::string derived_pause_mark_sql(std::string_view pending_table, std::string_view column,
                                   std::string_view source_table);

// The pending table of a set paused by the rows of one table: its CREATE
// statement (one column, after_id), and the SQL condition, true when the
// row id `id` (SQL) lies above the open transaction's mark (false when
// there is none, and for a NULL id).
std::string derived_pending_table_sql(std::string_view pending_table);
std::string derived_pending_above(std::string_view pending_table, std::string_view id);

// The open transaction's mark in `pending_table` (its after_id), or none:
// no transaction, no mark, or no such table (a file without the set).
std::optional<std::int64_t> derived_pending_mark(Connection& conn, std::string_view pending_table);

}  // namespace qv::db
