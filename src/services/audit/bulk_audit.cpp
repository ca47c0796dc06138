/*
 * Logs the row changes of an import or job run through temporary triggers on the connection, one
 * audit row per inserted, changed or deleted row. The triggers ask two SQL functions for the run's
 * actor and mark, and those look in a thread-local stack of runs. BulkAudit's constructor sets up
 * functions and triggers first and pushes its run last; its destructor takes the run off again,
 * which silences the triggers without dropping them. The remaining functions join a user and a
 * source into one user_id text and split it again.
 */
#include "services/audit/bulk_audit.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "db/connection.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/snapshot_sql.hpp"
#include "services/ledger/program_tables.hpp"

namespace qv::ledger {

namespace {

// Stored inside user_id texts, so audit_actor and read_audit_actor must share it: rows written
// with another separator would be read back as a plain user name.
constexpr std::string_view kActorSeparator = " \xC2\xB7 ";  // " · "

// One run of this thread: its actor text, the last audit row before it and its tables.
struct Run {
    std::string actor;
    // Audit rows with a larger id count as logged since the run began.
    std::int64_t mark = 0;
    std::vector<std::string> tables;
};

std::vector<Run>& runs() {
    // Per thread, so a write by another thread finds no run here and its triggers stay quiet.
    thread_local std::vector<Run> stack;
    return stack;
}

// The outermost run of this thread watching `table`.
const Run* run_watching(std::string_view table) {
    // Searched from the oldest run, so when a nested run names the same table, the outer run's
    // actor and mark apply.
    for (const auto& r : runs())
        if (std::find(r.tables.begin(), r.tables.end(), table) != r.tables.end()) return &r;
    return nullptr;
}

std::string_view arg_text(sqlite3_value* v) {
    // The text must be fetched before its byte count, since fetching may convert the value. The
    // view is good only during the SQL function's call.
    const auto* p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

// qv_bulk_actor(table): the actor of this thread's run watching the table, else NULL.
void sql_bulk_actor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Run* r = run_watching(arg_text(argv[0]));
    if (!r) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, which must not depend on the Run staying in the
    // stack.
    sqlite3_result_text(ctx, r->actor.data(), static_cast<int>(r->actor.size()), SQLITE_TRANSIENT);
}

// qv_bulk_mark(table): the last audit row before that run (0 outside one).
void sql_bulk_mark(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Run* r = run_watching(arg_text(argv[0]));
    sqlite3_result_int64(ctx, r ? r->mark : 0);
}

DbError sqlite_error(sqlite3* raw, int rc) {
    // Holds the connection's latest error, so call it before anything else runs on the connection.
    return DbError{rc, sqlite3_errmsg(raw), false};
}

// The two functions on the connection (registered once: a second
// registration would make SQLite prepare every cached statement again).
DbResult<void> ensure_functions(db::Connection& c) {
    // The query fails while the function is unknown. qv_bulk_mark is registered second, so finding
    // it means qv_bulk_actor is there too; keep that order.
    if (c.query_row("SELECT qv_bulk_mark('')", [](db::Stmt& st) { return st.get_int64(0); })) return {};
    // Not marked SQLITE_DETERMINISTIC: the answers change as runs start and end, even for the same
    // table name.
    constexpr int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(c.raw(), "qv_bulk_actor", 1, flags, nullptr, sql_bulk_actor, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(c.raw(), "qv_bulk_mark", 1, flags, nullptr, sql_bulk_mark, nullptr, nullptr,
                                        nullptr);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(c.raw(), rc));
    return {};
}

std::string trigger_name(std::string_view table, std::string_view what) {
    return "qv_bulk_audit_" + std::string(table) + "_" + std::string(what);
}

// The four statements that make the table's triggers.
std::vector<std::string> trigger_sql(std::string_view table, const std::vector<std::string>& columns) {
    const std::string t = sql_text(table);
    // The triggers outlive the run that made them; this condition keeps them idle while no run of
    // the thread watches the table.
    const std::string when = " ON " + quoted_name(table) + " WHEN qv_bulk_actor(" + t + ") IS NOT NULL";
    const std::string on_insert = when + own_record_rows(table, "NEW") + " BEGIN ";
    const std::string on_delete = when + own_record_rows(table, "OLD") + " BEGIN ";
    // An update fires the audit only when a column other than a kept figure moved.
    const std::string moved = moved_fields(columns);
    const std::string own = own_record_rows(table, "NEW");
    // The leading 1 lets a fragment that starts with AND stand as an expression. An update counts
    // when the row passes the test either before or after it.
    const std::string on_update = when + " AND (" + moved + ")" +
                                  (own.empty() ? "" : " AND (1" + own + " OR 1" + own_record_rows(table, "OLD") + ")") +
                                  " ";
    // With mark 100 and "INSERT" rows 40 and 105 for the record, this gives 105, and that row is
    // rewritten. With row 40 alone it gives NULL, and an "UPDATE" row is written instead. The two
    // update triggers test opposite outcomes, so one change never does both.
    const std::string made_here = "SELECT max(id) FROM audit_log WHERE table_name = " + t +
                                  " AND record_id = NEW.id AND action = 'INSERT' AND id > qv_bulk_mark(" + t + ")";
    std::string changed;
    for (const auto& col : columns) {
        if (is_kept_figure(col)) continue;
        if (!changed.empty()) changed += " UNION ALL ";
        const std::string o = column_value("OLD", col), n = column_value("NEW", col);
        // IS NOT compares NULL as a value: NULL to 5 is a change, NULL to NULL is none.
        changed += "SELECT " + sql_text(col) + " AS k, " + o + " AS o, " + n + " AS n WHERE (" + o + ") IS NOT (" + n + ")";
    }
    // Keeps the trigger's SQL valid when each column is a kept figure. An aggregate without GROUP
    // BY yields a row even from no input, hence the HAVING that drops it.
    if (changed.empty()) changed = "SELECT NULL AS k, NULL AS o, NULL AS n WHERE 0";
    const std::string log = "INSERT INTO audit_log (table_name, record_id, action, old_values, new_values, user_id) ";
    return {
        "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger_name(table, "insert") + " AFTER INSERT" + on_insert + log +
            "VALUES (" + t + ", NEW.id, 'INSERT', NULL, " + record_json("NEW", columns) + ", qv_bulk_actor(" + t +
            ")); END",
        // A row the run made: its "INSERT" row holds the record as it is now.
        "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger_name(table, "update_made") + " AFTER UPDATE" + on_update +
            "AND (" + made_here + ") IS NOT NULL BEGIN UPDATE audit_log SET new_values = " + record_json("NEW", columns) +
            " WHERE id = (" + made_here + "); END",
        "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger_name(table, "update") + " AFTER UPDATE" + on_update +
            "AND (" + made_here + ") IS NULL BEGIN " + log + "SELECT " + t +
            ", NEW.id, 'UPDATE', json_group_object(k, o), json_group_object(k, n), qv_bulk_actor(" + t + ") FROM (" +
            changed + ") HAVING count(*) > 0; END",
        "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger_name(table, "delete") + " AFTER DELETE" + on_delete + log +
            "VALUES (" + t +
            ", OLD.id, 'DELETE', " + record_json("OLD", columns) + ", NULL, qv_bulk_actor(" + t + ")); END",
    };
}

// Makes the triggers of `table` unless the connection has them (a rolled-back
// transaction can take back triggers made in it, so each run looks).
DbResult<bool> ensure_triggers(db::Connection& c, std::string_view table) {
    auto have = c.query_row(
        "SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger' AND name IN (?1, ?2, ?3, ?4)",
        [](db::Stmt& st) { return st.get_int64(0); }, trigger_name(table, "insert"), trigger_name(table, "update_made"),
        trigger_name(table, "update"), trigger_name(table, "delete"));
    if (!have) return std::unexpected(have.error());
    // With fewer than four, all are issued again; IF NOT EXISTS passes over those still there.
    if (*have == 4) return true;
    auto columns = snapshot_columns(c, table);
    if (!columns) return std::unexpected(columns.error());
    // No snapshot columns: the constructor leaves the table out of the run, without an error.
    if (columns->empty()) return false;
    for (const auto& sql : trigger_sql(table, *columns))
        if (auto r = c.execute(sql); !r) return std::unexpected(r.error());
    return true;
}

}  // namespace

// A source must be listed here for read_audit_actor to split it off.
const std::vector<std::string_view>& audit_sources() {
    static const std::vector<std::string_view> all{
        kSourceIifImport,      kSourceCsvImport,  kSourceStatementImport, kSourceCommandLineImport,
        kSourceDepreciationRun, kSourcePaymentLink, kSourceScheduled,       kSourceRecurring, kSourceLateFeeRun,
        kSourceWebConnector,
    };
    return all;
}

std::string audit_actor(const std::optional<std::string>& user, std::string_view source) {
    if (!user) return std::string(source);
    return *user + std::string(kActorSeparator) + std::string(source);
}

AuditActor read_audit_actor(const std::optional<std::string>& user_id) {
    if (!user_id) return {};
    const std::string_view text = *user_id;
    for (const auto source : audit_sources()) {
        if (text == source) return {std::nullopt, std::string(source)};
        const std::string tail = std::string(kActorSeparator) + std::string(source);
        // "user7 · Scheduled" is 18 bytes and the tail 13, the separator taking 4, so the first 5
        // remain: "user7". The strict size test refuses an empty user name.
        if (text.size() > tail.size() && text.ends_with(tail))
            return {std::string(text.substr(0, text.size() - tail.size())), std::string(source)};
    }
    return {std::string(text), std::nullopt};
}

// The list's array outlives this call, and the names are copied into the run.
BulkAudit::BulkAudit(db::Database& db, std::string_view source, std::initializer_list<std::string_view> tables)
    : BulkAudit(db, source, std::span<const std::string_view>(tables.begin(), tables.size())) {}

BulkAudit::BulkAudit(db::Database& db, std::string_view source, std::span<const std::string_view> tables)
    : db_(db) {
    // The actor is fixed here for the whole run.
    Run run{audit_actor(current_audit_user(), source), 0, {}};
    auto g = db::lock_connection(db);
    auto f = ensure_functions(g.conn());
    if (f) f = ensure_snapshot_function(g.conn());
    if (!f) {
        status_ = fail(AppError::from_sqlite(f.error()));
        return;
    }
    for (const auto table : tables) {
        if (!is_program_table(table)) continue;
        auto made = ensure_triggers(g.conn(), table);
        if (!made) {
            status_ = fail(AppError::from_sqlite(made.error()));
            return;
        }
        if (*made) run.tables.emplace_back(table);
    }
    run.mark = g->query_row("SELECT COALESCE(MAX(id), 0) FROM audit_log", [](db::Stmt& st) { return st.get_int64(0); })
                   .value_or(0);
    // Pushed only once setup has succeeded: after an early return pushed_ is false, and the
    // destructor leaves the stack alone.
    runs().push_back(std::move(run));
    pushed_ = true;
}

BulkAudit::~BulkAudit() {
    if (!pushed_) return;
    // Takes the newest run, so runs must end in reverse order of their start, on the thread that
    // began them.
    Run run = std::move(runs().back());
    runs().pop_back();
    if (current_audit_user()) {
        auto g = db::lock_connection(db_);
        note_logged_rows(g.conn(), run.mark, run.actor);
    }
}

bool bulk_audit_watches(std::string_view table) { return run_watching(table) != nullptr; }

}  // namespace qv::ledger
