#include "services/company_files/database_health.hpp"

#include "services/company_files/file_audit.hpp"
#include "util/text.hpp"

#include <array>
#include <utility>

#include "db/connection.hpp"

namespace qv::company_files {

namespace {

// Kept in lower case, because the message is lower-cased before the search.
constexpr std::array<std::string_view, 4> kIndexProblemPhrases = {
    "missing from index", "wrong # of entries in index", "non-unique entry in index", "entry out of order"};

}  // namespace

bool is_index_problem(std::string_view message) {
    const std::string lower = util::ascii_lower(message);
    for (std::string_view phrase : kIndexProblemPhrases) {
        if (lower.find(phrase) != std::string::npos) return true;
    }
    return false;
}

models::DatabaseHealthReport run_health_check(db::Connection& conn, std::string_view check_sql,
                                              std::string_view depth) {
    models::DatabaseHealthReport report;
    report.depth = std::string(depth);
    auto read_messages = [&]() -> DbResult<std::vector<std::string>> {
        auto st = conn.prepare(check_sql);
        if (!st) return std::unexpected(st.error());
        std::vector<std::string> lines;
        for (;;) {
            auto row = st->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) break;
            std::string line = st->get_text(0);
            // A sound database answers with the single row "ok"; dropping it lets an empty list
            // mean no problems.
            if (line != "ok") lines.push_back(std::move(line));
        }
        return lines;
    };
    auto lines = read_messages();
    if (!lines) {
        // A failed check leaves here, so ok and repairable_by_reindex keep the values a new report
        // starts with.
        report.messages = {lines.error().message};
        return report;
    }
    report.messages = std::move(*lines);
    report.ok = report.messages.empty();
    if (!report.ok) {
        // REINDEX rebuilds indexes from the table rows and mends nothing else, so one other
        // message rules it out: two index messages and one about a bad page give false.
        report.repairable_by_reindex = true;
        for (const auto& m : report.messages) {
            if (!is_index_problem(m)) {
                report.repairable_by_reindex = false;
                break;
            }
        }
    }
    return report;
}

models::DatabaseHealthReport quick_database_health(db::Database& db) {
    auto g = db::lock_connection(db);
    return run_health_check(g.conn(), "PRAGMA quick_check", "quick");
}

models::DatabaseHealthReport full_database_health(db::Database& db) {
    auto g = db::lock_connection(db);
    return run_health_check(g.conn(), "PRAGMA integrity_check", "full");
}

std::expected<models::DatabaseHealthReport, std::string> repair_database_indexes(db::Database& db) {
    {
        // The block ends this hold before the check and the audit row, which take the lock
        // themselves.
        auto g = db::lock_connection(db);
        if (auto r = g->exec_batch("REINDEX"); !r) {
            return std::unexpected("Rebuilding the indexes failed: " + r.error().message);
        }
    }
    // Problems found here are no failure of the call: the caller reads them from the report.
    auto health = full_database_health(db);
    audit_index_repair(db, health.ok);
    return health;
}

std::expected<bool, std::string> check_database_integrity(db::Database& db) {
    auto g = db::lock_connection(db);
    auto st = g->prepare("PRAGMA integrity_check");
    if (!st) return std::unexpected("Integrity check failed: " + st.error().message);
    auto row = st->step();
    if (!row) return std::unexpected("Integrity check failed: " + row.error().message);
    if (!*row) return std::unexpected("Integrity check failed: " + db::Connection::no_rows_error().message);
    if (st->column_type(0) != db::ColumnType::Text) {
        return std::unexpected(std::string("Integrity check failed: the check's answer is not text"));
    }
    return st->text_view(0) == "ok";
}

}  // namespace qv::company_files
