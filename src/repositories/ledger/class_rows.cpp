/*
 * Reads classes from the classes table and works out where each one stands in its tree. The list
 * query fetches the matching rows, then loads the whole tree with a second statement and fills
 * depth and full name from that map, so no query runs per ancestor. The three walks follow
 * parent_id through nodes in the same way, until there is no parent, no such class, or the step
 * bound is reached.
 */
#include "repositories/ledger/class_rows.hpp"

#include <algorithm>
#include <deque>

#include "db/connection.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Positions follow the SELECT in query_class_list; parent_name comes from its LEFT JOIN and is
// absent for a top-level class.
DbResult<models::ClassListEntry> read_class_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::ClassListEntry c;
    c.id = r.integer(0);
    c.name = r.text(1);
    c.description = r.opt_text(2);
    c.parent_id = r.opt_integer(3);
    c.parent_name = r.opt_text(4);
    c.is_active = r.int32_is_one(5);
    c.row_version = r.integer(6);
    return r.finish(std::move(c));
}

}  // namespace

DbResult<models::Class> read_class_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::Class c;
    c.id = r.integer(0);
    c.name = r.text(1);
    c.description = r.opt_text(2);
    c.parent_id = r.opt_integer(3);
    c.is_active = r.int32_is_one(4);
    c.created_at = r.opt_text(5);
    c.updated_at = r.opt_text(6);
    return r.finish(std::move(c));
}

Result<models::Class> query_class(db::Connection& conn, std::int64_t id) {
    // The SELECT has one column more than read_class_row reads: row_version at position 7, behind
    // the reader's 0 to 6, is there for with_row_version.
    return rows::found_or(
        conn.query_optional(
            "SELECT id, name, description, parent_id, is_active, created_at, updated_at, row_version FROM classes "
            "WHERE id = ?1",
            rows::with_row_version(read_class_row), id),
        "Class " + std::to_string(id) + " not found");
}

std::int32_t ClassTree::depth_below(std::optional<std::int64_t> parent_id) const {
    std::int32_t depth = 0;
    // With 1 above 2 above 3, the depth of 3 starts at parent 2: one step to 2, one to 1, then no
    // parent, so 2. If two classes name each other as parent, the count also ends at 2, the number
    // of nodes.
    const std::size_t bound = nodes.size();
    for (std::optional<std::int64_t> current = parent_id; current && static_cast<std::size_t>(depth) < bound;) {
        ++depth;
        auto it = nodes.find(*current);
        if (it == nodes.end()) break;
        current = it->second.parent_id;
    }
    return depth;
}

std::string ClassTree::full_name(const std::string& name, std::optional<std::int64_t> parent_id) const {
    // Holds pointers to avoid copying names; they stay valid because nodes is not changed during
    // the walk and name belongs to the caller.
    std::deque<const std::string*> parts{&name};
    std::size_t steps = 0;
    for (std::optional<std::int64_t> current = parent_id; current && steps < nodes.size(); ++steps) {
        auto it = nodes.find(*current);
        if (it == nodes.end()) break;
        parts.push_front(&it->second.name);
        current = it->second.parent_id;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += " > ";
        out += *parts[i];
    }
    return out;
}

bool ClassTree::walk_meets(std::int64_t start, std::int64_t id) const {
    std::optional<std::int64_t> current = start;
    for (std::size_t steps = 0; current; ++steps) {
        // Compared before the bound and the lookup, so a start equal to id is true even if no
        // class has that id. With classes 1 and 2 in a loop, looking for 9 from 1 visits 1, 2 and
        // 1 again, where the bound of 2 gives true.
        if (*current == id) return true;
        if (steps >= nodes.size()) return true;  // still climbing after every class: a stored loop
        auto it = nodes.find(*current);
        if (it == nodes.end()) return false;
        current = it->second.parent_id;
    }
    return false;
}

Result<ClassTree> read_class_tree(db::Connection& conn) {
    ClassTree tree;
    auto st = conn.prepare("SELECT id, name, parent_id FROM classes");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        rows::RowReader r(*st);
        const std::int64_t id = r.integer(0);
        ClassTree::Node n{r.text(1), r.opt_integer(2)};
        // Checked before the node is stored: one unreadable row fails the whole read, as a tree
        // lacking a class would cut short the paths through it.
        if (r.failed()) return fail(AppError::from_sqlite(*r.error()));
        tree.nodes.emplace(id, std::move(n));
    }
    return tree;
}

Result<std::vector<models::ClassListEntry>> query_class_list(db::Connection& conn, const models::ClassFilter& filter) {
    rows::BuiltQuery b(
        "SELECT c.id, c.name, c.description, c.parent_id, p.name as parent_name, c.is_active, c.row_version "
        "FROM classes c LEFT JOIN classes p ON c.parent_id = p.id WHERE 1=1");
    if (filter.search) {
        const std::string n = std::to_string(b.bind_next(rows::contains_pattern(*filter.search)));
        const std::string n2 = std::to_string(b.bind_next(rows::contains_pattern(*filter.search)));
        b.append(" AND (c.name LIKE ?" + n + " OR c.description LIKE ?" + n2 + ")");
    }
    if (filter.is_active) b.add(" AND c.is_active = ?", std::int64_t{*filter.is_active ? 1 : 0});
    if (filter.parent_id) b.add(" AND c.parent_id = ?", *filter.parent_id);
    b.append(" ORDER BY c.name");
    auto list = rows::mapped(b.query_all(conn, read_class_list_row));
    if (!list) return list;
    // Read without the filter, because an ancestor the filter leaves out still counts towards
    // depth and full name.
    auto tree = read_class_tree(conn);
    if (!tree) return fail(tree.error());
    for (auto& c : *list) {
        c.depth = tree->depth_below(c.parent_id);
        c.full_name = tree->full_name(c.name, c.parent_id);
    }
    // Must come after the loop above, which fills the sort key.
    std::stable_sort(list->begin(), list->end(),
                     [](const models::ClassListEntry& a, const models::ClassListEntry& b) {
                         return a.full_name < b.full_name;  // std::string compares bytes as unsigned char
                     });
    return list;
}

}  // namespace qv::repo
