// The audit trail's rows as the screens name things: each row's record by
// its number or name (the entry's number, INV-1065, "INV-1065 on 2026-03-02"
// for a payment of it), the currency its amounts are in, and the ids its
// logged values carry (invoice_id, account_id, ...) by the names the screens
// give those records. Read from the books as they stand now; a record since
// deleted is named from its logged values by the screen. Nothing is written.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "services/audit/audit_log_reader.hpp"

namespace qv::db {
class Database;
}

namespace qv::audit {

// One id field of a logged row named: the field ("invoice_id") and the name
// of the record it points at ("INV-1065").
struct AuditReference {
    std::string field;
    std::string name;
    bool operator==(const AuditReference&) const = default;
};
QV_JSON_RECORD_DECLARE(AuditReference);

// A logged row with its names, keys in member order: the eight of the log,
// then record_name (none when the record is gone or its kind has no name),
// currency_code (the record's own for invoices, bills and their payments;
// none: the home currency) and references (the id fields of old and new
// values that name a record still there, each field once), then source:
// where a change made outside a command came from ("IIF import",
// "Scheduled" ...; bulk_audit.hpp), none for a command's own. user_id is the
// signed-in user alone (none: this computer), without the source.
struct AuditTrailEntry {
    std::int64_t id = 0;
    std::string table_name;
    std::int64_t record_id = 0;
    std::string action;
    std::optional<std::string> old_values;
    std::optional<std::string> new_values;
    std::optional<std::string> user_id;
    std::string timestamp;
    std::optional<std::string> record_name;
    std::optional<std::string> currency_code;
    std::vector<AuditReference> references;
    std::optional<std::string> source;
};
QV_JSON_RECORD_DECLARE(AuditTrailEntry);

// The rows with their names. A lookup that fails leaves that name out; only
// a failure to take the connection fails the call (the database's text).
std::vector<AuditTrailEntry> describe_audit_entries(db::Database& db, const std::vector<AuditLogEntry>& rows);

// query_audit_log with the names.
std::expected<std::vector<AuditTrailEntry>, std::string> query_audit_trail(db::Database& db, const AuditFilter& filter);

}  // namespace qv::audit
