/*
 * Stores tracking classes as a tree in which each row may name a parent. Names are checked before
 * a transaction opens, because that needs no database; parent, loop and child checks run inside
 * it, next to the write they guard. An update reads the whole tree to rule out loops, while an
 * insert needs only the parent's existence, since a new class has nothing below it.
 */
#include "services/ledger/classes.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/ledger/tracking_class.hpp"
#include "repositories/ledger/class_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "util/field_checks.hpp"

namespace qv::ledger {

namespace {

// True when a class has the id.
Result<bool> class_exists(db::Connection& c, std::int64_t id) {
    // Only the presence of a row counts, so the row reader gives a constant.
    auto r = c.query_optional("SELECT 1 FROM classes WHERE id = ?1", [](db::Stmt&) { return 1; }, id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return r->has_value();
}

// The writers call this only when a parent is sent; a class without one is stored at the top
// level.
Status require_parent(db::Connection& c, std::int64_t parent_id) {
    auto exists = class_exists(c, parent_id);
    if (!exists || !*exists)
        return fail(AppError::validation("Parent class " + std::to_string(parent_id) + " does not exist"));
    return {};
}

// A name that shows as a line of its own in every picker.
Status check_class_name(const models::Class& cls) {
    // Emptiness is tested first, so a blank name gets its own message before the text and length
    // rules apply.
    if (auto r = require_non_empty(cls.name, "Class name"); !r) return r;
    return require_plain_text(cls.name, kNameMaxChars, "Class name");
}

}  // namespace

Result<models::Class> load_class(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::query_class(g.conn(), id);
}

Result<std::int64_t> insert_class(db::Database& db, const models::Class& cls) {
    if (auto ok = check_class_name(cls); !ok) return fail(ok.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (cls.parent_id)
            if (auto p = require_parent(c, *cls.parent_id); !p) return fail(p.error());
        auto ins = c.execute("INSERT INTO classes (name, description, parent_id, is_active) VALUES (?1, ?2, ?3, ?4)",
                             cls.name, cls.description, cls.parent_id, cls.is_active ? 1 : 0);
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        return c.last_insert_rowid();
    });
}

Status update_class_row(db::Database& db, const models::Class& cls) {
    if (!cls.id) return fail(AppError::validation("Class ID required"));
    const std::int64_t id = *cls.id;
    if (auto ok = check_class_name(cls); !ok) return ok;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (cls.parent_id) {
            // Tested before the walk, so this case gets a plainer message than the one for a
            // circular reference.
            if (*cls.parent_id == id) return fail(AppError::validation("Class cannot be its own parent"));
            if (auto p = require_parent(c, *cls.parent_id); !p) return p;
            // Read inside the transaction, so the walk sees the same tree the update changes. It
            // is read on each update that sends a parent, even an unchanged one.
            auto tree = repo::read_class_tree(c);
            if (!tree) return fail(tree.error());
            // The walk goes up from the proposed parent. If 7 is a child of 3, moving 3 under 7
            // goes from 7 to 3 and is refused; keeping 7 under 3 starts at 3, goes upwards and
            // does not meet 7.
            if (tree->walk_meets(*cls.parent_id, id))
                return fail(AppError::validation("Circular reference detected: cannot set parent to a descendant"));
        }
        auto up = c.execute(
            "UPDATE classes SET name = ?1, description = ?2, parent_id = ?3, is_active = ?4, "
            "updated_at = datetime('now') WHERE id = ?5",
            cls.name, cls.description, cls.parent_id, cls.is_active ? 1 : 0, id);
        return rows::written_one(up, "Class", id);
    });
}

Status delete_class_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // There is no filter on is_active, so a deactivated child blocks the delete too. Running
        // this before db::delete_row gives the user the advice about children first.
        auto children = c.query_row("SELECT COUNT(*) FROM classes WHERE parent_id = ?1",
                                    [](db::Stmt& st) { return st.get_int64(0); }, id);
        if (!children) return fail(AppError::from_sqlite(children.error()));
        if (*children > 0)
            return fail(AppError::validation(
                "Cannot delete class with child classes. Delete or reassign children first."));
        return db::delete_row(c, "classes", id, "Class");
    });
}

// A read only, so the lock is enough and no transaction is opened.
Result<std::vector<models::ClassListEntry>> list_classes(db::Database& db, const models::ClassFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::query_class_list(g.conn(), filter);
}

}  // namespace qv::ledger
