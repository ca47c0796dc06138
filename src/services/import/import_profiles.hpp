// Saved import mappings: the profile store under the company connection's
// lock (one hold per operation, no transaction) and the check of which of a
// profile's columns a file's header lacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/import/import_profile.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

Result<std::vector<models::ImportProfile>> load_import_profiles(db::Database& db);
// NotFound "Import profile {id} not found", also for a spec that cannot be read.
Result<models::ImportProfile> find_import_profile(db::Database& db, std::int64_t id);
// Saves under the trimmed name (the record's id and time stamps are not
// used); Validation "Give the mapping a name so you can find it again." for
// a blank name, a name with control characters or past kNameMaxChars, and
// "Choose the column whose value groups rows into one document." for a blank
// grouping column; nothing written then. Gives the profile's id.
Result<std::int64_t> store_import_profile(db::Database& db, const models::ImportProfile& profile);
Status touch_import_profile(db::Database& db, std::int64_t id);
// NotFound "Import profile {id} not found" when there is none.
Status remove_import_profile(db::Database& db, std::int64_t id);

// The columns the profile's mapping names that `headers` lacks, as written in
// the mapping and in this order: group_by, kind_column, then every column of the header
// mappings and of the line mappings; names blank after trimming and exact
// repeats are collected once or not at all. A name is present when a header
// equals it after both are trimmed (letter case and inner spaces count).
std::vector<std::string> profile_spec_columns(const models::GroupedImportSpec& spec,
                                              const std::vector<std::string>& headers);

}  // namespace qv::imports
