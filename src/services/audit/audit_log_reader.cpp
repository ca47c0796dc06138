/*
 * Builds, runs and reads the filtered audit query, and deletes rows older than a retention period.
 * audit_query_sql and query_audit_log walk the same filter fields in the same order, one numbering
 * the placeholders and the other binding them, so a new filter field must be added to both at the
 * same place. record_audit_history is the same query with a fixed filter. Query and prune both
 * hold the connection lock until they return.
 */
#include "services/audit/audit_log_reader.hpp"

#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/record.hpp"

namespace qv::audit {

QV_JSON_RECORD(AuditLogEntry,
               field("id", &Self::id),
               field("table_name", &Self::table_name),
               field("record_id", &Self::record_id),
               field("action", &Self::action),
               field("old_values", &Self::old_values),
               field("new_values", &Self::new_values),
               field("user_id", &Self::user_id),
               field("timestamp", &Self::timestamp));

namespace {

// The fields carry no column names: this order must match the SELECT list in audit_query_sql, and
// a column added there needs its reader at the same position here.
DbResult<AuditLogEntry> read_audit_entry(db::Stmt& st) {
    using namespace qv::db;
    AuditLogEntry e;
    RowFields r(st);
    r.get(e.id, read_int64)
        .get(e.table_name, read_text)
        .get(e.record_id, read_int64)
        .get(e.action, read_text)
        .get(e.old_values, read_optional_text)
        .get(e.new_values, read_optional_text)
        .get(e.user_id, read_optional_text)
        .get(e.timestamp, read_text);
    return r.finish(std::move(e));
}

}  // namespace

// Filter values never enter the text, only placeholders do. With table_name and date_from set, the
// conditions become table_name = ?1 and timestamp >= ?2, and the limit is ?3; with no filter at
// all the limit is ?1.
std::string audit_query_sql(const AuditFilter& f) {
    std::string sql =
        "SELECT id, table_name, record_id, action, old_values, new_values, user_id, timestamp FROM audit_log "
        "WHERE 1=1";
    int n = 0;
    if (f.table_name) sql += fmt::format(" AND table_name = ?{}", ++n);
    if (f.record_id) sql += fmt::format(" AND record_id = ?{}", ++n);
    if (f.action) sql += fmt::format(" AND action = ?{}", ++n);
    if (f.date_from) sql += fmt::format(" AND timestamp >= ?{}", ++n);
    if (f.date_to) sql += fmt::format(" AND timestamp <= ?{}", ++n);
    sql += " ORDER BY timestamp DESC, id DESC";  // two changes of one second: the later first
    sql += fmt::format(" LIMIT ?{}", ++n);
    return sql;
}

std::expected<std::vector<AuditLogEntry>, std::string> query_audit_log(db::Database& db, const AuditFilter& f) {
    auto guard = db::lock_connection(db);
    auto st = guard->prepare(audit_query_sql(f));
    if (!st) return std::unexpected(st.error().message);
    int n = 0;
    DbResult<void> bound;
    auto bind = [&](const auto& v) {
        // After the first failed bind the rest are skipped, so the error reported below is the
        // first one.
        if (bound) bound = st->bind(++n, v);
    };
    if (f.table_name) bind(*f.table_name);
    if (f.record_id) bind(*f.record_id);
    if (f.action) bind(*f.action);
    if (f.date_from) bind(*f.date_from);
    if (f.date_to) bind(*f.date_to);
    bind(f.limit.value_or(kDefaultAuditLimit));
    if (!bound) return std::unexpected(bound.error().message);
    std::vector<AuditLogEntry> out;
    for (;;) {
        auto has = st->step();
        // A failure part way through drops the rows already gathered: callers get the full result
        // or an error.
        if (!has) return std::unexpected(has.error().message);
        if (!*has) break;
        auto e = read_audit_entry(*st);
        if (!e) return std::unexpected(e.error().message);
        out.push_back(std::move(*e));
    }
    return out;
}

std::expected<std::vector<AuditLogEntry>, std::string> record_audit_history(db::Database& db,
                                                                           const std::string& table_name,
                                                                           std::int64_t record_id) {
    AuditFilter f;
    f.table_name = table_name;
    f.record_id = record_id;
    f.limit = kRecordHistoryLimit;
    return query_audit_log(db, f);
}

std::string audit_prune_cutoff(dates::Instant now, std::int64_t retention_days) {
    using namespace std::chrono;
    // floor rounds down, so an instant before 1970 still falls on its own day. For example, 30
    // days back from any time on 2026-03-31 gives "2026-03-01".
    const std::int64_t today = floor<days>(now).time_since_epoch().count();
    // An Instant spans about ±106,751 days, so `today` is small; a retention
    // reaching before year 0 (day -719,528) is cut off before subtracting.
    constexpr std::int64_t kBeyondYearZero = 800'000;
    if (retention_days > today + kBeyondYearZero) return std::string();
    auto day = dates::date_from_days_since_epoch(today - retention_days);
    return day ? dates::format_civil_date(*day) : std::string();
}

std::expected<std::int64_t, std::string> prune_audit_log(db::Database& db, std::int64_t retention_days,
                                                         dates::Instant now) {
    if (retention_days < kMinRetentionDays)
        return std::unexpected(std::string("Retention period must be at least 30 days"));
    auto guard = db::lock_connection(db);
    const std::string cutoff = audit_prune_cutoff(now, retention_days);
    // The comparison is between texts. With the cutoff "2026-03-01", a timestamp that begins with
    // that date is not less than it and stays, while one that begins with "2026-02-28" goes.
    auto deleted = guard->execute("DELETE FROM audit_log WHERE timestamp < ?1", cutoff);
    if (!deleted && db::storage_fault(deleted.error())) return std::unexpected(db::books_failure_text(deleted.error()));
    if (!deleted) return std::unexpected("Failed to prune audit log: " + deleted.error().message);
    return *deleted;
}

}  // namespace qv::audit
