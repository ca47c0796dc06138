// The ordered schema steps. PRAGMA user_version counts the steps applied.
#pragma once

#include <expected>
#include <string>

namespace qv::db {

class Connection;

// Brings the schema up to the last known step, all missing steps in one
// transaction ("BEGIN DEFERRED" ... "COMMIT"); a failure rolls the whole run
// back so the file keeps its previous version and content. A file already at
// the last step is left alone without opening a transaction. A file whose
// version is negative or above the last step is refused and left untouched.
// The connection must have no transaction open. The error is a description
// for the caller to put after "migration failed: ".
std::expected<void, std::string> apply_migrations(Connection& conn);

// The name the database open path uses; same as apply_migrations.
std::expected<void, std::string> run_migrations(Connection& conn);

// Fixture entry for upgrade tests and tools: applies the missing steps up to
// and including step `target` (1 .. the last step), same transaction rules.
// A file already past `target` is refused.
std::expected<void, std::string> apply_migrations_up_to(Connection& conn, int target);

// The number of steps this program knows (the version a full run produces).
int known_step_count();

// The version the step list produces, measured once per process by migrating
// an empty in-memory database (callers arriving meanwhile wait for it). A step
// list that cannot build an empty database is a program fault and aborts.
int latest_schema_version();

}  // namespace qv::db
