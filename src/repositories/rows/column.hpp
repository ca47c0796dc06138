// How a reader addresses a column of the current row: by position (from 0, in
// the order of the SELECT list) or by name. A name is matched against the
// column names SQLite reports (the alias, else the bare column name, else the
// expression text): the first column, from position 0 upward, of the same
// length whose bytes are equal with ASCII A-Z taken as a-z on both sides. A
// later column of the same name is never found by name.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace qv::db {
class Stmt;
}

namespace qv::rows {

// A column to read: a position, or a name that was looked up (and maybe not
// found). Built implicitly from a position.
class Column {
public:
    constexpr Column(int index) : index_(index) {}  // NOLINT: positions convert implicitly
    // A looked-up name; `index` < 0 when no column has it.
    static constexpr Column named(int index, std::string_view name) { return Column(index, name); }

    constexpr int index() const { return index_; }
    // The requested name, empty for a position.
    constexpr std::string_view name() const { return name_; }
    // A name that matched no column.
    constexpr bool unresolved() const { return index_ < 0 && !name_.empty(); }

private:
    constexpr Column(int index, std::string_view name) : index_(index), name_(name) {}
    int index_;
    std::string_view name_;
};

// Position of the first column called `name` (ASCII case folded), or -1.
int find_column(const db::Stmt& st, std::string_view name);

// The row reader `read` (a statement's row to a DbResult of a record) whose
// record also takes the row's edit version: the first
// "row_version" column, where the statement has one, into `row_version`.
// A single-record read gives it so that an edit form can send it back with
// its save.
template <class Read>
auto with_row_version(Read read) {
    return [read](auto& st) {
        auto record = read(st);
        if (const int at = find_column(st, "row_version"); record && at >= 0) record->row_version = st.get_int64(at);
        return record;
    };
}

// Column names resolved once per statement: a reader that reads by name keeps
// one lookup for the whole run of its statement and resolves it on the first
// row. `names` must outlive the lookup (readers pass a static table).
class ColumnLookup {
public:
    explicit ColumnLookup(std::span<const std::string_view> names) : names_(names) {}

    // Resolves every name against `st` the first time; later calls do nothing.
    void resolve(const db::Stmt& st);
    // The i-th name of the table as a column to read (after resolve).
    Column operator[](std::size_t i) const { return Column::named(indexes_[i], names_[i]); }

private:
    std::span<const std::string_view> names_;
    std::vector<int> indexes_;
};

}  // namespace qv::rows
