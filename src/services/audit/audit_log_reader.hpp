// Reading the audit log by filter or by record, and pruning it by age.
// Values are handed on as stored (JSON texts, not parsed). Failures are the
// database's own text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/audit/audit_filter.hpp"
#include "util/dates.hpp"

namespace qv::db {
class Database;
}

namespace qv::audit {

// The filter record is the one of the local and remote commands.
using models::AuditFilter;

// One row, keys in member order.
struct AuditLogEntry {
    std::int64_t id = 0;
    std::string table_name;
    std::int64_t record_id = 0;
    std::string action;
    std::optional<std::string> old_values;
    std::optional<std::string> new_values;
    std::optional<std::string> user_id;
    std::string timestamp;

    bool operator==(const AuditLogEntry&) const = default;
};
QV_JSON_RECORD_DECLARE(AuditLogEntry);

inline constexpr std::int64_t kDefaultAuditLimit = 500;
inline constexpr std::int64_t kRecordHistoryLimit = 100;
inline constexpr std::int64_t kMinRetentionDays = 30;

// The statement for `filter`: conditions in the order table, record, action,
// from, to, each with the next numbered placeholder, then
// " ORDER BY timestamp DESC, id DESC LIMIT ?n".
std::string audit_query_sql(const AuditFilter& filter);

// Matching rows, newest first (of one second, the last written first).
std::expected<std::vector<AuditLogEntry>, std::string> query_audit_log(db::Database& db, const AuditFilter& filter);

// The newest 100 rows of one record.
std::expected<std::vector<AuditLogEntry>, std::string> record_audit_history(db::Database& db,
                                                                           const std::string& table_name,
                                                                           std::int64_t record_id);

// The cutoff date of a prune: the UTC date `retention_days` days before
// `now`, "%Y-%m-%d"; the empty text when that lies before 0000-01-01 (so
// nothing is deleted). Any day count up to INT64_MAX is fine.
std::string audit_prune_cutoff(dates::Instant now, std::int64_t retention_days);

// Deletes every row dated before the cutoff day (that day is kept) and
// answers how many went. Fewer than 30 days: "Retention period must be at
// least 30 days"; a database failure: "Failed to prune audit log: {db}".
// Writes no audit row of its own.
std::expected<std::int64_t, std::string> prune_audit_log(db::Database& db, std::int64_t retention_days,
                                                         dates::Instant now);

}  // namespace qv::audit
