// Class queries and their row readers (by position): one class, the class
// tree, and the class list with each class's depth and full path name.
// Functions run on the caller's connection (lock held by the caller);
// failures come back through the database-error mapper.
//
// Walks up the tree are bounded: a walk stops after as many steps as there
// are classes, so a loop in stored data (which the class store never writes)
// ends the walk instead of hanging it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/ledger/tracking_class.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// id, name, description, parent_id, is_active (only 1 is true), created_at,
// updated_at.
DbResult<models::Class> read_class_row(const db::Stmt& st);

// One class; no row is NotFound "Class {id} not found".
Result<models::Class> query_class(db::Connection& conn, std::int64_t id);

// Every class's name and parent, read once, for walks up the tree.
struct ClassTree {
    struct Node {
        std::string name;
        std::optional<std::int64_t> parent_id;
    };
    std::unordered_map<std::int64_t, Node> nodes;

    // The number of ancestors above a class whose parent is `parent_id`: each
    // step up counts, the step onto an id no class has included (it ends the
    // walk). 0 without parent.
    std::int32_t depth_below(std::optional<std::int64_t> parent_id) const;
    // The names from the top ancestor down to `name`, joined by " > ". The
    // walk ends at a top-level class or at an id no class has.
    std::string full_name(const std::string& name, std::optional<std::int64_t> parent_id) const;
    // True when walking up from `start` (itself included) meets `id`, or when
    // the walk is still going after the step bound (a stored loop).
    bool walk_meets(std::int64_t start, std::int64_t id) const;
};
Result<ClassTree> read_class_tree(db::Connection& conn);

// The classes matching every present filter field (search on name or
// description, is_active, direct children of parent_id), each with its
// parent's name, depth and full name, sorted by full name byte for byte
// (stable, so equal full names keep name order).
Result<std::vector<models::ClassListEntry>> query_class_list(db::Connection& conn, const models::ClassFilter& filter);

}  // namespace qv::repo
