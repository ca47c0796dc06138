// The import_profiles table: saved grouped-import specs under a name. The
// caller holds the connection lock. A stored spec that cannot be read is left
// out of every list and cannot be found by id; its row stays (a save under
// its name overwrites it, a delete by id removes it).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/import/import_profile.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// Every readable profile: most recently used first, never-used ones after
// all used ones, ties by name ignoring case.
Result<std::vector<models::ImportProfile>> load_import_profiles(db::Connection& conn);

// The readable profile `id`; NotFound "Import profile {id} not found".
Result<models::ImportProfile> find_import_profile(db::Connection& conn, std::int64_t id);

// Saves the column mapping `spec` under `name`, which the caller has trimmed and checked not to
// be blank: the row of that name in any letter case gets the mapping and a new
// updated_at (its stored name, created_at and last_used_at stay); else a new
// row. Gives the row's id.
Result<std::int64_t> store_import_profile_row(db::Connection& conn, std::string_view name,
                                              const models::GroupedImportSpec& spec);

// last_used_at = now; an unknown id changes nothing.
Status touch_import_profile(db::Connection& conn, std::int64_t id);
// Deletes the row; an unknown id changes nothing.
Status remove_import_profile(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
