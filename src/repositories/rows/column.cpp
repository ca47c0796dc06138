#include "repositories/rows/column.hpp"

#include "db/statement.hpp"

namespace qv::rows {

namespace {
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}
}  // namespace

int find_column(const db::Stmt& st, std::string_view name) {
    const int n = st.column_count();
    for (int i = 0; i < n; ++i) {
        if (same_name(st.column_name(i), name)) return i;
    }
    return -1;
}

void ColumnLookup::resolve(const db::Stmt& st) {
    if (indexes_.size() == names_.size() && !names_.empty()) return;
    indexes_.clear();
    indexes_.reserve(names_.size());
    for (std::string_view n : names_) indexes_.push_back(find_column(st, n));
}

}  // namespace qv::rows
