// The location store: the flat list of places business is tracked by. Every
// operation holds the connection lock for its statements; the delete runs its
// use check and the delete in one transaction (joining the caller's when one
// is open). Audit rows are the callers' (the location commands).
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Location;
struct LocationFilter;
struct LocationListEntry;
}  // namespace qv::models

namespace qv::ledger {

// One location; NotFound "Location {id} not found".
Result<models::Location> load_location(db::Database& db, std::int64_t id);

// Inserts name, description, address and is_active; gives the new id.
Result<std::int64_t> insert_location(db::Database& db, const models::Location& location);

// Writes name, description, address and is_active of `location.id` and stamps
// updated_at; Validation "Location ID required" without id. An id no
// location has changes nothing and succeeds.
Status update_location_row(db::Database& db, const models::Location& location);

// Deletes a location, refusing one that any record still names (Validation
// "This location is in use by {kinds}, so it can't be deleted. Deactivate it
// instead.", db/row_holders.hpp; nothing deleted). An id no location has:
// NotFound "Location {id} not found".
Status delete_location_row(db::Database& db, std::int64_t id);

// The locations matching the filter (search on name, description or address;
// is_active), by name in byte order. Used by every line editor's picker.
Result<std::vector<models::LocationListEntry>> list_locations(db::Database& db, const models::LocationFilter& filter);

}  // namespace qv::ledger
