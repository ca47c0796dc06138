// The audit-log commands: reading by filter or by record, pruning by age.
// Failures are the database's own text (the prune words its own).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "services/audit/audit_log_reader.hpp"
#include "services/audit/audit_names.hpp"
#include "util/dates.hpp"

namespace qv::commands::audit_detail {

namespace {

using Entries = std::expected<std::vector<audit::AuditTrailEntry>, std::string>;

// The rows with the names the screens give their records (audit_names.hpp).
Entries get_audit_log(db::Database& db, lib::Arg<"filter", audit::AuditFilter> filter) {
    return audit::query_audit_trail(db, *filter);
}

Entries get_record_audit_history(db::Database& db, lib::Arg<"tableName", std::string> table_name,
                                 lib::Arg<"recordId", std::int64_t> record_id) {
    auto rows = audit::record_audit_history(db, *table_name, *record_id);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return audit::describe_audit_entries(db, *rows);
}

std::expected<std::int64_t, std::string> prune_audit_log(db::Database& db,
                                                         lib::Arg<"retentionDays", std::int64_t> days) {
    return audit::prune_audit_log(db, *days, dates::now_instant());
}

}  // namespace

}  // namespace qv::commands::audit_detail

namespace qv::commands {

void register_audit_commands(lib::CommandRegistry& r) {
    using namespace audit_detail;
    lib::add_command(r, "get_audit_log", &get_audit_log);
    lib::add_command(r, "get_record_audit_history", &get_record_audit_history);
    lib::add_command(r, "prune_audit_log", &prune_audit_log);
}

}  // namespace qv::commands
