/*
 * Reads, lists, inserts, updates and deletes location rows. Insert and update check the name
 * before they take the connection lock, so a refused name never reaches the table. The other
 * single statements run under the same lock, while the delete runs in a transaction.
 */
#include "services/ledger/locations.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "repositories/ledger/currency_location_service_rows.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/field_checks.hpp"

namespace qv::ledger {

namespace {


// Columns are read by position, so these indexes must follow the SELECT in load_location: 0 is id,
// 4 is is_active, 6 is updated_at. A column added in the middle shifts those after it. The eighth,
// row_version, is not read here but left to the with_row_version wrapper.
DbResult<models::Location> read_location(const db::Stmt& st) {
    rows::RowReader r(st);
    models::Location l;
    l.id = r.integer(0);
    l.name = r.text(1);
    l.description = r.opt_text(2);
    l.address = r.opt_text(3);
    l.is_active = r.int32_is_one(4);
    l.created_at = r.opt_text(5);
    l.updated_at = r.opt_text(6);
    return r.finish(std::move(l));
}

}  // namespace

Result<models::Location> load_location(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return rows::found_or(
        g->query_optional(
            "SELECT id, name, description, address, is_active, created_at, updated_at, row_version FROM locations "
            "WHERE id = ?1",
            rows::with_row_version(read_location), id),
        "Location " + std::to_string(id) + " not found");
}

namespace {

// A name that shows as a line of its own in every picker.
Status check_location_name(const models::Location& location) {
    // Emptiness is tested first, so a blank name gets its own message before the rules on length
    // and plain text apply.
    if (auto r = require_non_empty(location.name, "Location name"); !r) return r;
    return require_plain_text(location.name, kNameMaxChars, "Location name");
}

}  // namespace

Result<std::int64_t> insert_location(db::Database& db, const models::Location& location) {
    if (auto ok = check_location_name(location); !ok) return fail(ok.error());
    auto g = db::lock_connection(db);
    // The flag is stored as 1 or 0, the form read_location turns back into a bool.
    auto ins = g->execute("INSERT INTO locations (name, description, address, is_active) VALUES (?1, ?2, ?3, ?4)",
                          location.name, location.description, location.address, location.is_active ? 1 : 0);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    return g->last_insert_rowid();
}

Status update_location_row(db::Database& db, const models::Location& location) {
    // Must come before the statement below, which reads *location.id.
    if (!location.id) return fail(AppError::validation("Location ID required"));
    if (auto ok = check_location_name(location); !ok) return ok;
    auto g = db::lock_connection(db);
    auto up = g->execute(
        "UPDATE locations SET name = ?1, description = ?2, address = ?3, is_active = ?4, "
        "updated_at = datetime('now') WHERE id = ?5",
        location.name, location.description, location.address, location.is_active ? 1 : 0, *location.id);
    return rows::written_one(up, "Location", *location.id);
}

Status delete_location_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        return db::delete_row(c, "locations", id, "Location");
    });
}

Result<std::vector<models::LocationListEntry>> list_locations(db::Database& db, const models::LocationFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::list_locations(g.conn(), filter);
}

}  // namespace qv::ledger
