/*
 * Builds the JSON values of the audit rows for a restore, a rebuild and an index repair, and hands
 * them to the ledger's writers. Each starts from the company's name in the open books, then adds
 * its own facts. Restore and repair hold the connection lock here just to read that name; a
 * rebuild works on a connection its caller already holds. The result of the write is discarded in
 * all three, so the recorded work stands either way.
 */
#include "services/company_files/file_audit.hpp"

#include <cstdint>
#include <optional>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/audit/audit_log.hpp"

namespace qv::company_files {

namespace {

// The company's name as its settings hold it, from the database `schema` of `c`; none when unreadable.
std::optional<std::string> company_name(db::Connection& c, std::string_view schema) {
    // The schema is joined into the text because SQL cannot bind a schema name as a parameter.
    auto name = c.query_row("SELECT company_name FROM " + std::string(schema) + ".company_settings WHERE id = 1",
                            [](db::Stmt& st) { return st.get_optional_text(0); });
    return name ? *name : std::nullopt;
}

json::Value named_values(db::Connection& c, std::string_view schema) {
    json::Value v = json::Value::object();
    // An unreadable, NULL or empty name leaves the member out and the audit row is still made.
    if (auto name = company_name(c, schema); name && !name->empty()) v.set("company_name", json::Value(*name));
    return v;
}

}  // namespace

void audit_restore(db::Database& db, const RestoreFacts& facts) {
    json::Value v;
    {
        auto g = db::lock_connection(db);
        v = named_values(g.conn(), "main");
    }
    if (!facts.backup_file.empty()) v.set("backup_file", json::Value(facts.backup_file));
    if (!facts.backup_day.empty()) v.set("backup_date", json::Value(facts.backup_day));
    if (!facts.kept_as.empty()) v.set("books_before_kept_as", json::Value(facts.kept_as));
    (void)ledger::write_audit_log(db, kCompanyFileTable, 0, kAuditRestore, std::nullopt, json::write(v));
}

void audit_rebuild_into(db::Connection& c, std::string_view schema, const std::string& books_file,
                        const models::RebuildReport& report) {
    // The name is read from the open books, though the row goes into the copy under `schema`.
    json::Value v = named_values(c, "main");
    v.set("rebuilt_from", json::Value(books_file));
    v.set("tables_copied", json::Value(static_cast<std::int64_t>(report.tables_copied)));
    v.set("rows_copied", json::Value(report.rows_copied));
    std::int64_t lost_parts = 0;
    std::string damaged;
    // Tables a and b with 2 and 1 damaged ranges give "a, b" and 3 lost parts.
    for (const auto& t : report.damaged) {
        lost_parts += static_cast<std::int64_t>(t.damaged_ranges.size());
        damaged += (damaged.empty() ? "" : ", ") + t.table;
    }
    v.set("tables_with_lost_rows", json::Value(damaged.empty() ? std::string("none") : damaged));
    v.set("lost_parts", json::Value(lost_parts));
    (void)ledger::write_audit_log_into(c, schema, kCompanyFileTable, 0, kAuditRebuild, json::write(v));
}

void audit_index_repair(db::Database& db, bool books_whole_after) {
    json::Value v;
    {
        auto g = db::lock_connection(db);
        v = named_values(g.conn(), "main");
    }
    v.set("indexes_rebuilt", json::Value(std::string("all")));
    v.set("books_whole_after", json::Value(books_whole_after));
    (void)ledger::write_audit_log(db, kCompanyFileTable, 0, kAuditRepair, std::nullopt, json::write(v));
}

}  // namespace qv::company_files
