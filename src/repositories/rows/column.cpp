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
    if (indexes_.size() == names_.size() && !names_.empty()) return;
    indexes_.clear();
    indexes_.reserve(names_.size());
    for (std::string_view n : names_) indexes_.push_back(find_column(st, n));
}

}  // namespace qv::rows
