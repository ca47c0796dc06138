// The class store: the tree of tracking labels. Every operation holds the
// connection lock for its statements; each change runs its checks and its
// write in one transaction (joining the caller's when one is open), so the
// parent, loop, child and use checks see the rows the write changes. Audit
// rows are the callers' (the class commands write them in the same
// transaction).
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Class;
struct ClassFilter;
struct ClassListEntry;
}  // namespace qv::models

namespace qv::ledger {

// One class; NotFound "Class {id} not found".
Result<models::Class> load_class(db::Database& db, std::int64_t id);

// Inserts name, description, parent_id and is_active; gives the new id. A
// parent no class has is refused (Validation "Parent class {parent_id} does
// not exist") before anything is written. Called by the class commands and
// by set-ups that create built-in classes.
Result<std::int64_t> insert_class(db::Database& db, const models::Class& cls);

// Writes name, description, parent_id and is_active of class `cls.id` and
// stamps updated_at. Refuses, in this order (Validation, nothing written): no
// id "Class ID required"; parent_id equal to id "Class cannot be its own
// parent"; a parent no class has "Parent class {parent_id} does not exist"; a
// parent at or below the class, or a walk up from the parent that does not
// end (stored loop), "Circular reference detected: cannot set parent to a
// descendant". An id no class has changes nothing and succeeds.
Status update_class_row(db::Database& db, const models::Class& cls);

// Deletes a class, refusing (Validation, nothing deleted) one with child
// classes, active or not ("Cannot delete class with child classes. Delete or
// reassign children first."), and one that any other record still names
// ("This class is in use by invoices and time entries, so it can't be
// deleted. Deactivate it instead.", db/row_holders.hpp). An id no class has:
// NotFound "Class {id} not found".
Status delete_class_row(db::Database& db, std::int64_t id);

// The classes matching the filter with parent name, depth and full name, in
// byte order of the full name (every class after its parent). The tree is
// read once per call.
Result<std::vector<models::ClassListEntry>> list_classes(db::Database& db, const models::ClassFilter& filter);

}  // namespace qv::ledger
