// New rows of one table keyed by INTEGER PRIMARY KEY AUTOINCREMENT, held in
// memory and written later many to a statement, with the ids, the rows and
// the sqlite_sequence row that one INSERT per row at the time of add() would
// have left.
//
// Contract:
// - add() gives each row its id at once: the first row after a construction,
//   flush() or discard() takes db::next_autoincrement_id of the table (one
//   past the larger of its sqlite_sequence row and its highest id), each next
//   row one more. Call it inside the write transaction that will flush. The
//   first row a table ever takes (it has no sqlite_sequence row yet) is
//   written at once, so the sequence rows keep their order too.
// - flush() writes every held row in id order, INSERTs of up to
//   kMultiRowInsertRows rows each (fewer, a power of two, for the rest), the
//   id named in each. SQLite raises sqlite_sequence to the last id, as the
//   row-by-row inserts would have. Triggers fire per row as they would, in
//   the same order, but later: whatever a trigger reads is read at the flush.
// - Between add() and flush() no other writer may insert into the table (the
//   held ids would clash): flush() first checks that the table's next id is
//   still the first held one, else fails with a database error naming the
//   table and writes nothing. A failed INSERT fails flush() with SQLite's
//   error, the rows before it written: the caller rolls its transaction back.
//   Either way the held rows are dropped.
// - The rows are not in the table until flush(): a reader of the table must
//   be answered from the held rows (rows()) by whoever holds them.
// - One table, one thread: the caller holds the connection lock throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;
class Stmt;

// Most rows one INSERT of a flush carries (fewer when the columns would pass
// SQLite's limit of bound values).
inline constexpr std::size_t kMultiRowInsertRows = 256;

class MultiRowInsert {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

    // `table`: one of the program's own tables (never outside text), keyed by
    // `id` INTEGER PRIMARY KEY AUTOINCREMENT; `columns`: the columns each row
    // gives, `id` not among them (the others take their defaults).
    MultiRowInsert(std::string table, std::vector<std::string> columns);

    // Holds one row (`values`: one per column, in the columns' order; a wrong
    // count is a misuse error) and returns its id.
    DbResult<std::int64_t> add(Connection& c, std::span<const Value> values);
    // The same, the values moved out of `values` (left valid but unspecified).
    DbResult<std::int64_t> take(Connection& c, std::span<Value> values);

    // The id the next add() gives, read as add() reads it.
    DbResult<std::int64_t> next_id(Connection& c) const;
    // Whether the next add() holds its row: false for the table's first row
    // ever, which add() writes at once.
    DbResult<bool> holds_next(Connection& c) const;

    // Writes the held rows (see above); nothing to do when none is held.
    DbResult<void> flush(Connection& c);

    // Drops the held rows unwritten (after a rollback, or to take them back);
    // the next add() reads the next id again.
    void discard();

    std::size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    // The held rows' ids, ascending, and row `i`'s values.
    std::span<const std::int64_t> ids() const { return ids_; }
    std::span<const Value> row(std::size_t i) const;
    const std::string& table() const { return table_; }
    // Held row `id`'s value of `column` (one of the columns given), to be read
    // or changed in place before the flush; null when `id` is not held here.
    Value* find(std::int64_t id, std::string_view column);

private:
    // add() and take(): `append` puts the row's `count` values after the others.
    template <class Append>
    DbResult<std::int64_t> hold(Connection& c, std::size_t count, Append&& append);
    // The INSERT text of `rows` rows (a power of two), made once per size.
    const std::string& insert_sql(std::size_t rows);
    DbResult<void> write(Connection& c, std::size_t first, std::size_t rows);
    // Binds rows [first, first + rows) to `st` (that INSERT) and runs it.
    DbResult<void> write_with(Stmt& st, std::size_t first, std::size_t rows);

    std::string table_;
    std::vector<std::string> columns_;
    std::size_t rows_per_insert_ = 1;
    std::vector<std::int64_t> ids_;
    std::vector<Value> values_;  // size() * columns_.size(), row after row
    std::vector<std::string> sql_by_power_;  // insert_sql's texts, by log2 of their rows
};

// A Value from an optional: nullptr when empty.
template <class T>
MultiRowInsert::Value multi_row_value(const std::optional<T>& v) {
    if (!v) return nullptr;
    if constexpr (std::is_integral_v<T>)
        return MultiRowInsert::Value(static_cast<std::int64_t>(*v));
    else
        return MultiRowInsert::Value(*v);
}

}  // namespace qv::db
