/*
 * Keeps new rows in two parallel lists, ids and flattened values, and turns them into multi-row
 * INSERT statements. Both add() and take() go through hold(), which asks the database for an id
 * only when nothing is held and otherwise counts on from the last one. flush() checks that the
 * first held id is still the table's next, then writes the rows in blocks whose sizes are powers
 * of two. Held ids therefore run without a gap, and find() relies on that to locate a row by
 * subtraction.
 */
#include "db/multi_row_insert.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "db/connection.hpp"
#include "db/row_ids.hpp"

namespace qv::db {

namespace {

DbError multi_row_misuse(std::string message) { return DbError{SQLITE_MISUSE, std::move(message), false}; }

// For table t, columns a and b and two rows this gives INSERT INTO "t" (id, "a", "b") VALUES (?,
// ?, ?), (?, ?, ?). The id placeholder leads each group, the order write_with() binds in.
std::string multi_row_insert_sql(const std::string& table, const std::vector<std::string>& columns,
                                 std::size_t rows) {
    std::string one = "(?";
    for (std::size_t k = 0; k < columns.size(); ++k) one += ", ?";
    one += ")";
    std::string sql = "INSERT INTO \"" + table + "\" (id";
    for (const auto& col : columns) sql += ", \"" + col + "\"";
    sql += ") VALUES " + one;
    for (std::size_t r = 1; r < rows; ++r) sql += ", " + one;
    return sql;
}

}  // namespace

MultiRowInsert::MultiRowInsert(std::string table, std::vector<std::string> columns)
    : table_(std::move(table)), columns_(std::move(columns)) {}

DbResult<std::int64_t> MultiRowInsert::add(Connection& c, std::span<const Value> values) {
    return hold(c, values.size(), [&] { values_.insert(values_.end(), values.begin(), values.end()); });
}

DbResult<std::int64_t> MultiRowInsert::take(Connection& c, std::span<Value> values) {
    // The move happens inside hold(), after the count check and the id lookup, so when either of
    // those fails the caller's values are still intact.
    return hold(c, values.size(), [&] {
        values_.insert(values_.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    });
}

template <class Append>
DbResult<std::int64_t> MultiRowInsert::hold(Connection& c, std::size_t count, Append&& append) {
    // Checked before anything is stored: row() and find() need values_ to be an exact multiple of
    // the column count.
    if (count != columns_.size())
        return std::unexpected(multi_row_misuse("A held row of " + table_ + " has " + std::to_string(count) +
                                                " values for " + std::to_string(columns_.size()) + " columns"));
    std::int64_t id = 0;
    bool at_once = false;
    if (ids_.empty()) {
        auto next = next_autoincrement_id(c, table_);
        if (!next) return std::unexpected(next.error());
        id = *next;
        // The table's first row ever makes its sqlite_sequence row: written at
        // once, so that row takes its place among the others as it would.
        auto counted = c.query_row("SELECT COUNT(*) FROM sqlite_sequence WHERE name = ?1",
                                   [](Stmt& st) { return st.get_int64(0); }, table_);
        if (!counted) return std::unexpected(counted.error());
        at_once = *counted == 0;
    } else {
        id = ids_.back() + 1;
    }
    ids_.push_back(id);
    append();
    if (at_once) {
        auto w = write(c, 0, 1);
        // Dropped whether or not the write worked, so the next add() asks the database for its id
        // again instead of counting on from this row.
        discard();
        if (!w) return std::unexpected(w.error());
    }
    return id;
}

DbResult<std::int64_t> MultiRowInsert::next_id(Connection& c) const {
    if (!ids_.empty()) return ids_.back() + 1;
    return next_autoincrement_id(c, table_);
}

DbResult<bool> MultiRowInsert::holds_next(Connection& c) const {
    // Rows stay held only if the sequence row was there when the first was added, so no query is
    // needed.
    if (!ids_.empty()) return true;
    auto counted = c.query_row("SELECT COUNT(*) FROM sqlite_sequence WHERE name = ?1",
                               [](Stmt& st) { return st.get_int64(0); }, table_);
    if (!counted) return std::unexpected(counted.error());
    return *counted > 0;
}

std::span<const MultiRowInsert::Value> MultiRowInsert::row(std::size_t i) const {
    return std::span<const Value>(values_).subspan(i * columns_.size(), columns_.size());
}

MultiRowInsert::Value* MultiRowInsert::find(std::int64_t id, std::string_view column) {
    if (ids_.empty() || id < ids_.front() || id > ids_.back()) return nullptr;
    const auto col = std::find(columns_.begin(), columns_.end(), column);
    if (col == columns_.end()) return nullptr;
    // With ids 41 to 43 held and three columns, the second column of id 42 is at (42 - 41) * 3 + 1
    // = 4. The pointer returned lasts only until the next add(), take(), flush() or discard().
    const auto at = static_cast<std::size_t>(id - ids_.front()) * columns_.size() +
                    static_cast<std::size_t>(col - columns_.begin());
    return &values_[at];
}

void MultiRowInsert::discard() {
    ids_.clear();
    values_.clear();
}

const std::string& MultiRowInsert::insert_sql(std::size_t rows) {
    // Rows are a power of two (see flush): one text per power, made once.
    const auto at = static_cast<std::size_t>(std::bit_width(rows) - 1);
    // Eight rows have bit width 4 and so use slot 3; slots for smaller sizes stay empty until
    // asked for.
    if (sql_by_power_.size() <= at) sql_by_power_.resize(at + 1);
    if (sql_by_power_[at].empty()) sql_by_power_[at] = multi_row_insert_sql(table_, columns_, rows);
    return sql_by_power_[at];
}

DbResult<void> MultiRowInsert::write(Connection& c, std::size_t first, std::size_t rows) {
    auto st = c.prepare(insert_sql(rows));
    if (!st) return std::unexpected(st.error());
    return write_with(*st, first, rows);
}

DbResult<void> MultiRowInsert::write_with(Stmt& st, std::size_t first, std::size_t rows) {
    // One more than the columns, for the id. With two columns, row 1 of a block has base 3: its id
    // goes to parameter 4, its values to 5 and 6.
    const std::size_t width = columns_.size() + 1;
    for (std::size_t r = 0; r < rows; ++r) {
        const int base = static_cast<int>(r * width);
        DbResult<void> b = st.bind(base + 1, ids_[first + r]);
        const auto values = row(first + r);
        for (std::size_t k = 0; b && k < values.size(); ++k) {
            const int at = base + 2 + static_cast<int>(k);
            // Texts are lent: the held rows outlive the statement's run (flush drops them after).
            if (const auto* text = std::get_if<std::string>(&values[k]))
                b = st.bind_borrowed(at, *text);
            else
                b = std::visit([&](const auto& v) { return st.bind(at, v); }, values[k]);
        }
        if (!b) return std::unexpected(b.error());
    }
    // The result is kept and examined after the reset, so a failed run leaves the statement reset
    // too.
    auto r = st.run();
    // Every parameter is bound again before the next run: a reset is enough.
    st.reset();
    if (!r) return std::unexpected(r.error());
    return {};
}

DbResult<void> MultiRowInsert::flush(Connection& c) {
    if (ids_.empty()) return {};
    // Drops the rows on every return below. Being declared before the statement, it is destroyed
    // after it, so the lent texts outlast their bindings.
    struct Dropped {
        MultiRowInsert& self;
        ~Dropped() { self.discard(); }
    } dropped{*this};
    // Nobody else may have taken the held ids since they were given.
    auto next = next_autoincrement_id(c, table_);
    if (!next) return std::unexpected(next.error());
    if (*next != ids_.front())
        return std::unexpected(DbError{SQLITE_CONSTRAINT, "Rows were written to " + table_ +
                                                              " while new rows waited to be written; nothing of them was written",
                                       false});
    // Within the connection's limit of bound values, a power of two.
    const int limit = sqlite3_limit(c.raw(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // A limit of 999 with seven columns allows 999 / 8 = 124 rows, rounded down to 64. The lower
    // bound of 1 keeps the block size from becoming zero, which would stop the loop below from
    // ending.
    rows_per_insert_ = std::bit_floor(std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(limit, 1)) / (columns_.size() + 1), 1, kMultiRowInsertRows));
    std::size_t at = 0;
    const std::size_t total = ids_.size();
    if (total >= rows_per_insert_) {
        // The full statement once for the whole flush, run again on each block of rows.
        auto st = c.prepare(insert_sql(rows_per_insert_));
        if (!st) return std::unexpected(st.error());
        while (total - at >= rows_per_insert_) {
            if (auto w = write_with(*st, at, rows_per_insert_); !w) return w;
            at += rows_per_insert_;
        }
    }
    // The rest by halves: at most one statement text per power of two.
    for (std::size_t n = rows_per_insert_ / 2; n > 0; n /= 2)
        if (total - at >= n) {
            // Fewer rows than a full block remain, so trying each smaller power once is enough:
            // 600 rows at 256 a block leave 88, written as 64, 16 and 8.
            if (auto w = write(c, at, n); !w) return w;
            at += n;
        }
    return {};
}

}  // namespace qv::db
