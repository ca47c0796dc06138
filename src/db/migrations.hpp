// The ordered schema steps. PRAGMA user_version counts the steps applied.
#pragma once

#include <expected>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;
class Database;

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

// The version the step list produces: the books' user_version after every
// step ran, which is the number of steps (known_step_count). Costs nothing,
// so a check that may be stopped at any moment (a restore's) can ask it.
int latest_schema_version();

// The books a company file starts with: the schema steps run once per
// process into a database in memory (a few hundred ms, most of it SQLite
// reading the schema again after each changed table), then what every open
// adds (the speed indexes and side tables). The company file a first start
// creates is a page-for-page copy of it, made on a thread while the window
// comes up, so that the start does not wait for the steps run in the file.
//
// The copy is made from the image built into the desktop program when it
// has one (use_fresh_schema_image), else by running the steps. The times the
// rows it seeds carry are set again as each copy is written
// (restamp_fresh_rows). Only the company file made at start is taken from
// it; a company made later runs the steps itself.

// Runs the schema steps into the copy unless that was done; callers arriving
// meanwhile wait for it. Thread-safe. False when the steps failed on an empty
// database (a fault of the program, told on standard error once).
bool prepare_fresh_schema();

// The names of the tables the schema steps make, read from the steps' text
// (their CREATE, DROP and RENAME statements; names in lower case), without
// running them: a millisecond, where running them takes a few hundred. The
// schema tests hold it to the tables an empty database has after the steps.
const std::set<std::string, std::less<>>& schema_step_tables();

// The copy as the bytes of a database file, for the build step that embeds
// it in the desktop program; empty when it could not be made.
std::string fresh_schema_image();

// A database in memory holding `image` (bytes fresh_schema_image wrote,
// copied): refused when they are no database, or one not at the last step
// (an image of another build's steps).
DbResult<std::unique_ptr<Connection>> open_fresh_schema_image(std::span<const unsigned char> image);

// Makes the copy from `image` (see open_fresh_schema_image) instead of
// running the steps, when it is called before the copy is first made; an
// image refused is told on standard error and the steps run as before.
void use_fresh_schema_image(std::span<const unsigned char> image);

// Sets every stored value of a column whose default is the time of day
// ('now', CURRENT_...) again from that default, in one transaction with the
// connection's triggers held off (so nothing else changes): the rows of a
// copy then carry the time it was written, as if the steps had just run.
DbResult<void> restamp_fresh_rows(Connection& conn);

// Writes the copy into the main database of `dest`, which must hold nothing
// yet (a file just created: no schema object, version 0): afterwards it is
// what the schema steps and an open make, at the last step, its seeded rows
// stamped now. A destination holding anything is refused and left as it
// was; a failed copy leaves it empty (a failed stamping, a whole copy with
// the times it was made, and the failure).
DbResult<void> copy_fresh_schema(Connection& dest);

// open_company_database (db/connection.hpp) for books that may not be there
// yet: when they hold nothing, they are written as a copy of the starting
// schema above (the steps run after all when it cannot be copied), which
// the steps then find at the last step; else the same open.
DbResult<std::shared_ptr<Database>> open_new_or_company_database(const std::string& path);

}  // namespace qv::db
