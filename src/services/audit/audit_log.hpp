// The audit-log writer, the one writer of table audit_log, and the per-thread
// audit context of the LAN host.
//
// Per-thread context: while a LAN client's command runs on a host session
// thread, the session installs an AuditScope naming the signed-in user. During
// that scope every audit row is written with that user in user_id, and the
// (table, record id) pairs logged are noted, so that the host's own audit of
// the change (audit_row_change) writes no second row. Outside a scope (the
// host's own window, workers) user_id is null and nothing is noted. The
// context is strictly per thread: no locks, no sharing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qv::db {
class Connection;
class Database;
}

namespace qv::ledger {

// The four action words.
inline constexpr std::string_view kAuditInsert = "INSERT";
inline constexpr std::string_view kAuditUpdate = "UPDATE";
inline constexpr std::string_view kAuditDelete = "DELETE";
inline constexpr std::string_view kAuditExport = "EXPORT";

// Inserts one audit_log row (table_name, record_id, action, old_values,
// new_values, user_id; timestamp by default) under the connection lock, so a
// row written inside a service's transaction commits or rolls back with it.
// Values are stored as given (callers pass compact JSON texts).
// A failed insert is written to standard error as "Failed to write audit log:
// {error}" and returned as that text; callers drop it and their change
// stands. The pair is noted for the current remote command before the
// insert, so it counts as audited even when the insert fails.
// An "INSERT", "UPDATE" or "DELETE" of a table a bulk run of this thread
// watches (bulk_audit.hpp, batch_audit.hpp) is not written: the run logs the whole record.
std::expected<void, std::string> write_audit_log(db::Database& db, std::string_view table_name,
                                                 std::int64_t record_id, std::string_view action,
                                                 const std::optional<std::string>& old_values,
                                                 const std::optional<std::string>& new_values);

// As write_audit_log, into the audit_log of the database attached to `c` as
// `schema` (a rebuilt copy; a plain name of letters and "_"), on the
// connection the caller holds; nothing is noted for the remote command.
std::expected<void, std::string> write_audit_log_into(db::Connection& c, std::string_view schema,
                                                      std::string_view table_name, std::int64_t record_id,
                                                      std::string_view action,
                                                      const std::optional<std::string>& new_values);

// The signed-in user of the remote command this thread runs; none outside one.
std::optional<std::string> current_audit_user();

// True when write_audit_log has logged (table, id) during the current remote command.
bool audit_row_touched(std::string_view table_name, std::int64_t record_id);

// Notes (table, id) as logged during the current remote command (rows a
// bulk run's triggers logged); nothing outside one.
void note_audit_row_touched(std::string_view table_name, std::int64_t record_id);

// Installs a fresh context (the user, an empty set of touched rows) on this
// thread for its lifetime and puts the previous one back afterwards; the
// command's set is dropped. Used by the LAN host session around each remote
// command (and by tests).
class AuditScope {
public:
    explicit AuditScope(std::string user);
    ~AuditScope();
    AuditScope(const AuditScope&) = delete;
    AuditScope& operator=(const AuditScope&) = delete;

private:
    struct Saved;
    Saved* saved_;
};

}  // namespace qv::ledger
