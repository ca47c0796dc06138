// The ordered schema steps. PRAGMA user_version counts the steps applied.
#pragma once

#include <expected>
#include <string>

namespace qv::db {

class Connection;

// Brings the schema up to the last known step, all missing steps in one
// transaction. A file whose version is negative or above the last step is
// refused and left untouched. The error is a description for the caller to
// put after "migration failed: ".
std::expected<void, std::string> run_migrations(Connection& conn);

}  // namespace qv::db
