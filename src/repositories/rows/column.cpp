/*
 * Finds result columns by name, ignoring ASCII case, either one at a time or as a whole table of
 * names whose positions are kept for the later rows of a statement.
 */
#include "repositories/rows/column.hpp"
#include "util/text.hpp"

#include "db/statement.hpp"

namespace qv::rows {

namespace {
bool same_name(std::string_view a, std::string_view b) { return util::ascii_iequal(a, b); }
}  // namespace

int find_column(const db::Stmt& st, std::string_view name) {
    const int n = st.column_count();
    for (int i = 0; i < n; ++i) {
        if (same_name(st.column_name(i), name)) return i;
    }
    return -1;
}

void ColumnLookup::resolve(const db::Stmt& st) {
    // Equal sizes mark the lookup as resolved, names stored as -1 included, so reusing it for
    // another statement would keep the first one's positions.
    if (indexes_.size() == names_.size() && !names_.empty()) return;
    // Each column's name asked of the statement once, not once per name read.
    const int count = st.column_count();
    std::vector<std::string_view> columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) columns.push_back(st.column_name(i));
    indexes_.clear();
    indexes_.reserve(names_.size());
    for (std::string_view n : names_) {
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if (same_name(columns[static_cast<std::size_t>(i)], n)) found = i;
        indexes_.push_back(found);
    }
}

}  // namespace qv::rows
