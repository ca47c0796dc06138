// The host's own audit of a record that a remote command changed, and the
// audit of exports of sensitive data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace qv::db {
class Connection;
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::ledger {

// The compact JSON snapshot of the current row of `st`, keys in ascending
// order: every column under its own name except row_version, created_at,
// updated_at, created_by and updated_by. A column whose lower-cased name
// contains "ssn", "social_security", "routing", "bank_account_number",
// "password", "secret", "token", "encrypted" or "tax_id" (but not exactly
// "tax_id_type") reads "(on file)" when stored, "" when NULL. Others: NULL
// null, integers and reals as numbers (non-finite null), text with invalid
// UTF-8 replaced by U+FFFD, blobs "(file)".
std::string row_snapshot(const db::Stmt& st);
// The two column rules of the snapshot: left out, and masked.
bool snapshot_leaves_out(std::string_view column);
bool snapshot_masks(std::string_view column);
// The same snapshot as a value tree.
json::Value row_values(const db::Stmt& st);

// The snapshot of row `record_id` of one of the program's tables as it
// stands on `c` (inside the caller's transaction); none when the table is not
// one of the program's or the row cannot be read.
std::optional<json::Value> read_row_values(db::Connection& c, std::string_view table, std::int64_t record_id);

// read_row_values of (table, id) on `db` under the connection lock, as
// compact JSON text; none as there.
std::optional<std::string> read_row_snapshot(db::Database& db, std::string_view table, std::int64_t record_id);

// The fields of two snapshots of one record whose values differ (a key found
// in only one counts as null in the other): their old values and their new
// ones, each an object of those fields only.
struct ChangedFields {
    json::Value old_values;
    json::Value new_values;
};
ChangedFields changed_fields(const json::Value& before, const json::Value& after);

// The audit of a change of (table, id): an "UPDATE" row holding each changed
// field's old and new value (changed_fields of the two snapshots; an absent
// snapshot counts as no fields), none when no field changed. The writer's
// failure is dropped as write_audit_log's callers do.
void audit_row_update(db::Database& db, std::string_view table, std::int64_t record_id,
                      const std::optional<json::Value>& before, const std::optional<json::Value>& after);

// The id of the last audit row written on `db` (0 for none): the mark after
// which a command's own audit rows are found.
std::int64_t last_audit_row(db::Database& db);

// The audit of a record a command created: an "INSERT" row whose new values
// are the snapshot of the row as it now stands (inside the caller's
// transaction). Nothing when the row cannot be read or is not one of the
// program's tables, or when an "INSERT" of it is logged after audit row
// `mark` (its service logged it). The writer's failure is dropped.
void audit_inserted_row(db::Database& db, std::string_view table, std::int64_t record_id, std::int64_t mark);

// The audit of every row of `table` whose id is above `first_unused_below`
// (the table's largest id before the command ran): audit_inserted_row of each.
void audit_rows_added(db::Database& db, std::string_view table, std::int64_t first_unused_below, std::int64_t mark);

// The largest id of `table` (0 when empty, unreadable or not one of the program's tables).
std::int64_t largest_row_id(db::Database& db, std::string_view table);

// The audit of a command that named (table, id), read as `before` when it
// started. Nothing when a "DELETE" of it is logged after audit row `mark`
// (its service logged the removal) or `before` is none (the record did not
// exist). Gone now: a "DELETE" row with `before` as old values. Still there:
// an "UPDATE" of each field it changed that no audit row of it after `mark`
// logged as a new value; nothing when every changed field is logged.
void audit_named_row(db::Database& db, std::string_view table, std::int64_t record_id, std::int64_t mark,
                     const std::optional<json::Value>& before);

// After a remote insert or update of (table, id): writes "INSERT" (inserted)
// or "UPDATE" with the row snapshot as new values, or "DELETE" when the row
// cannot be read (its old values those a live CommandRowsBefore read, else
// none); a row a live CommandRowsBefore saw made counts as inserted. Does nothing outside a remote command, when
// the command's service has already audited that row, or when `table` is not
// one of the program's tables. Never fails its caller.
void audit_row_change(db::Database& db, std::string_view table, std::int64_t record_id, bool inserted);

// While it lives on this thread (the LAN host, inside one remote command's
// transaction, before its handler runs): what the tables of `command`
// (recorded_changes.hpp) held as the command began, read from `db`: each
// table's largest id, and the values of each record `args` name.
// audit_row_change logs a row above that id as "INSERT" (the command made
// it), and the "DELETE" of a named record it removed with those old values.
class CommandRowsBefore {
public:
    CommandRowsBefore(db::Database& db, std::string_view command, const json::Value& args);
    ~CommandRowsBefore();
    CommandRowsBefore(const CommandRowsBefore&) = delete;
    CommandRowsBefore& operator=(const CommandRowsBefore&) = delete;

private:
    std::size_t added_ = 0;
};

// An "EXPORT" row with new values {"sent": description}; the writer's result.
std::expected<void, std::string> audit_export(db::Database& db, std::string_view table, std::int64_t record_id,
                                              std::string_view description);

}  // namespace qv::ledger
