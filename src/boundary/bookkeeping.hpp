// What every remote write does after its service has committed: the author
// stamp on rows of tables with author columns, the audit entry, the
// row_changed notice, and the release of the writer's leases on that table
// (each released lease announced as record_freed, after row_changed).
//
// Each step takes and releases its own lock in turn (connection, connection,
// notice log, lease map, notice log); none holds two. `table` is always a
// fixed name chosen by the handler, never text from the request.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "boundary/errors.hpp"
#include "boundary/session_actor.hpp"
#include "json/value.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

// The 42 tables whose rows carry created_by and updated_by.
std::span<const std::string_view> author_column_tables();
bool has_author_columns(std::string_view table);

// Writes the actor's display name into updated_by (and created_by when
// `created`) of one row; an id matching no row is no error. A table outside
// author_column_tables() is refused before any SQL runs; both refusals and
// database failures are `internal` with the database's own text.
std::expected<void, BoundaryError> stamp_row_author(const SessionActor& actor, db::Database& db,
                                                    std::string_view table, std::int64_t id, bool created);

// After a remote insert into a table with author columns: stamp (created),
// audit "INSERT", row_changed. No lease is touched.
// After a remote update of such a row: stamp (updated), audit "UPDATE" (or
// "DELETE" when the row is gone), row_changed, release of the actor's leases
// on the table, record_freed per released id.
// Neither fails: the write is committed before they run, so a stamp failure
// (a programming error: a table without author columns) is written to
// standard error with the table and id and the remaining steps still run;
// the handler answers its normal result and a client never retries a stored
// change.
void record_remote_create(const SessionActor& actor, db::Database& db, std::string_view table, std::int64_t id);
void record_remote_update(const SessionActor& actor, db::Database& db, std::string_view table, std::int64_t id);

// After a delete, or a write to a table without author columns: audit
// (update, or deletion when the row is gone; skipped when the service
// already audited the row in this call), row_changed, lease release,
// record_freed per released id. Never fails.
void record_remote_change(const SessionActor& actor, db::Database& db, std::string_view table, std::int64_t id);

// The answer of a remote write that replies with its record: `reply` with
// its "row_version" (only when it holds a number) set to the version the row
// has now. The author stamp written after the service returned moves the
// version on, so the saved copy names one the row no longer has, and a client
// saving again from it would be refused as stale over its own save. A reply
// without a version, a table outside author_column_tables() or a failed read
// leaves `reply` as it is.
json::Value with_stored_row_version(db::Database& db, std::string_view table, std::int64_t id, json::Value reply);

}  // namespace qv::boundary
