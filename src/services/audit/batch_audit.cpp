#include "services/audit/batch_audit.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "db/connection.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/audit/snapshot_sql.hpp"

namespace qv::ledger {

namespace {

constexpr const char* kBatchBeforeTable =
    "CREATE TEMP TABLE IF NOT EXISTS qv_batch_audit_before (table_name TEXT NOT NULL, record_id INTEGER NOT NULL, "
    "old_values TEXT, PRIMARY KEY (table_name, record_id)) WITHOUT ROWID";
constexpr const char* kBatchLog = "INSERT INTO audit_log (table_name, record_id, action, old_values, new_values, user_id) ";

std::vector<BatchAudit*>& batch_audits() {
    thread_local std::vector<BatchAudit*> stack;
    return stack;
}

std::optional<std::string>& batch_source_override() {
    thread_local std::optional<std::string> source;
    return source;
}

std::string_view batch_arg_text(sqlite3_value* v) {
    const auto* p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

std::string batch_trigger_name(std::string_view table, std::string_view what) {
    return "qv_batch_audit_" + std::string(table) + "_" + std::string(what);
}

// The pairs of changed fields between two snapshots given as SQL expressions
// of their JSON texts: rows o (old) and n (new) of one key whose values
// differ, kept running figures left out.
std::string batch_changed_pairs(const std::vector<std::string>& columns, const std::string& old_json,
                          const std::string& new_json) {
    std::string kept;
    for (const auto& col : columns)
        if (is_kept_figure(col)) kept += (kept.empty() ? "" : ", ") + sql_text(col);
    return "json_each(" + old_json + ") AS o JOIN json_each(" + new_json + ") AS n ON n.key = o.key WHERE " +
           (kept.empty() ? std::string() : "o.key NOT IN (" + kept + ") AND ") + "o.atom IS NOT n.atom";
}

// The two triggers of `table`: a change of a row made before the open
// transaction keeps its values before the change (an UPDATE setting only kept
// figures or left-out columns runs no trigger at all); a removal is logged.
std::vector<std::string> batch_trigger_sql(std::string_view table, const std::vector<std::string>& columns) {
    const std::string t = sql_text(table), q = quoted_name(table);
    const std::string moved = moved_fields(columns);
    const std::string own_new = own_record_rows(table, "NEW"), own_old = own_record_rows(table, "OLD");
    const std::string own = own_new.empty() ? "" : " AND (1" + own_new + " OR 1" + own_old + ")";
    const std::string mark = "qv_batch_mark(" + t + ", 0)", run_mark = "qv_batch_mark(" + t + ", 1)",
                      audit_mark = "qv_batch_mark(" + t + ", 2)", actor = "qv_batch_actor(" + t + ")";
    const std::string old_json = record_json("OLD", columns);
    return {
        "CREATE TEMP TRIGGER IF NOT EXISTS " + batch_trigger_name(table, "update") + " AFTER UPDATE" + moved_fields_list(columns) + " ON " + q +
            " WHEN OLD.id <= " + mark + " AND (" + moved + ")" + own +
            " BEGIN INSERT OR IGNORE INTO qv_batch_audit_before (table_name, record_id, old_values) VALUES (" +
            t + ", OLD.id, " + old_json + "); END",
        "CREATE TEMP TRIGGER IF NOT EXISTS " + batch_trigger_name(table, "delete") + " AFTER DELETE ON " + q + " WHEN " +
            mark + " IS NOT NULL" + own_old + " BEGIN " +
            // Changed earlier in this transaction, not made by the run: that change first.
            kBatchLog + "SELECT " + t + ", OLD.id, 'UPDATE', json_group_object(o.key, o.value), " +
            "json_group_object(o.key, n.value), " + actor + " FROM qv_batch_audit_before AS b JOIN " +
            batch_changed_pairs(columns, "b.old_values", old_json) + " AND b.table_name = " + t +
            " AND b.record_id = OLD.id AND OLD.id <= " + run_mark + " HAVING count(*) > 0; " +
            // Made in an earlier transaction of the run: its "INSERT" row as it was left.
            "UPDATE audit_log SET new_values = " + old_json + " WHERE OLD.id > " + run_mark + " AND OLD.id <= " +
            mark + " AND id = (SELECT max(a.id) FROM audit_log AS a WHERE a.table_name = " + t +
            " AND a.record_id = OLD.id AND a.action = 'INSERT' AND a.id > " + audit_mark + "); " +
            // Made in this transaction: made, then removed.
            kBatchLog + "SELECT " + t + ", OLD.id, 'INSERT', NULL, " + old_json + ", " + actor + " WHERE OLD.id > " + mark +
            "; " + kBatchLog + "VALUES (" + t + ", OLD.id, 'DELETE', " + old_json + ", NULL, " + actor + "); " +
            "DELETE FROM qv_batch_audit_before WHERE table_name = " + t + " AND record_id = OLD.id; END",
    };
}

// The three statements run before a commit, over table alias r.
void batch_flush_sql(BatchAudit::Table& table) {
    const std::string t = sql_text(table.name), q = quoted_name(table.name);
    const std::string now = record_json("r", table.columns);
    // ?1 the open transaction's mark, ?2 the actor.
    table.insert_sql = std::string(kBatchLog) + "SELECT " + t + ", r.id, 'INSERT', NULL, " + now + ", ?2 FROM " + q +
                       " AS r WHERE r.id > ?1" + own_record_rows(table.name, "r") + " ORDER BY r.id";
    // ?1 the run's mark, ?2 the actor.
    table.update_sql = std::string(kBatchLog) + "SELECT " + t + ", b.record_id, 'UPDATE', json_group_object(o.key, o.value), " +
                       "json_group_object(o.key, n.value), ?2 FROM temp.qv_batch_audit_before AS b JOIN " + q +
                       " AS r ON r.id = b.record_id JOIN " + batch_changed_pairs(table.columns, "b.old_values", now) +
                       " AND b.table_name = " + t + " AND b.record_id <= ?1 GROUP BY b.record_id ORDER BY b.record_id";
    // ?1 the run's mark, ?2 the last audit row before the run.
    table.rewrite_sql = "UPDATE audit_log SET new_values = (SELECT " + now + " FROM " + q +
                        " AS r WHERE r.id = audit_log.record_id) WHERE id IN (SELECT (SELECT max(a.id) FROM audit_log "
                        "AS a WHERE a.table_name = " + t + " AND a.record_id = b.record_id AND a.action = 'INSERT' AND "
                        "a.id > ?2) FROM temp.qv_batch_audit_before AS b WHERE b.table_name = " + t +
                        " AND b.record_id > ?1)";
}

// This thread's run watching `table` inside one of its transactions, and the table.
std::pair<const BatchAudit*, const BatchAudit::Table*> audit_watching(std::string_view table) {
    for (const BatchAudit* a : batch_audits())
        if (const auto* t = a->watched(table)) return {a->in_transaction() ? a : nullptr, t};
    return {nullptr, nullptr};
}

// qv_batch_mark(table, which): of this thread's run watching the table, inside
// one of its transactions: 0 the transaction's mark, 1 the run's, 2 the last
// audit row before the run; else NULL.
void sql_batch_mark(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto [run, table] = audit_watching(batch_arg_text(argv[0]));
    if (!run) return sqlite3_result_null(ctx);
    const int which = sqlite3_value_int(argv[1]);
    sqlite3_result_int64(ctx, which == 0 ? table->batch_mark : which == 1 ? table->run_mark : run->audit_mark());
}

// qv_batch_actor(table): that run's actor text, else NULL.
void sql_batch_actor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto [run, table] = audit_watching(batch_arg_text(argv[0]));
    if (!run) return sqlite3_result_null(ctx);
    const std::string& a = run->actor();
    sqlite3_result_text(ctx, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
}

// The two functions on the connection, registered once (a second
// registration would make SQLite prepare every cached statement again).
DbResult<void> ensure_batch_functions(db::Connection& c) {
    if (c.query_row("SELECT qv_batch_mark('', 0) IS NULL", [](db::Stmt& st) { return st.get_int64(0); })) return {};
    constexpr int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(c.raw(), "qv_batch_mark", 2, flags, nullptr, sql_batch_mark, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(c.raw(), "qv_batch_actor", 1, flags, nullptr, sql_batch_actor, nullptr,
                                        nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(DbError{rc, sqlite3_errmsg(c.raw()), false});
    return {};
}

// The kept-values table and the tables' triggers, unless the connection has
// them all (a rolled-back transaction can take back what was made in it).
DbResult<void> ensure_batch_objects(db::Connection& c, const std::vector<BatchAudit::Table>& tables) {
    std::string names = "'qv_batch_audit_before'";
    for (const auto& t : tables)
        names += ", " + sql_text(batch_trigger_name(t.name, "update")) + ", " + sql_text(batch_trigger_name(t.name, "delete"));
    auto have = c.query_row("SELECT count(*) FROM sqlite_temp_master WHERE name IN (" + names + ")",
                            [](db::Stmt& st) { return st.get_int64(0); });
    if (!have) return std::unexpected(have.error());
    if (*have == static_cast<std::int64_t>(1 + 2 * tables.size())) return {};
    if (auto r = c.execute(kBatchBeforeTable); !r) return std::unexpected(r.error());
    for (const auto& t : tables)
        for (const auto& sql : batch_trigger_sql(t.name, t.columns))
            if (auto r = c.execute(sql); !r) return std::unexpected(r.error());
    return {};
}

// Each table's largest id (0 when empty), in one statement.
DbResult<std::vector<std::int64_t>> batch_largest_ids(db::Connection& c, const std::vector<BatchAudit::Table>& tables) {
    if (tables.empty()) return std::vector<std::int64_t>{};
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < tables.size(); ++i)
        sql += (i ? ", " : "") + std::string("(SELECT COALESCE(max(id), 0) FROM ") + quoted_name(tables[i].name) + ")";
    return c.query_row(sql, [&](db::Stmt& st) {
        std::vector<std::int64_t> out;
        for (std::size_t i = 0; i < tables.size(); ++i) out.push_back(st.get_int64(static_cast<int>(i)));
        return out;
    });
}

}  // namespace

BatchAudit::BatchAudit(db::Database& db, std::string_view source, std::span<const std::string_view> tables)
    : db_(db), actor_(audit_actor(current_audit_user(), batch_source_override().value_or(std::string(source)))) {
    auto g = db::lock_connection(db);
    db::Connection& c = g.conn();
    auto f = ensure_batch_functions(c);
    if (f) f = ensure_snapshot_function(c);
    if (!f) {
        status_ = fail(AppError::from_sqlite(f.error()));
        return;
    }
    for (const auto name : tables) {
        // A table an outer run of this thread watches is left to it. (A name
        // that is no table with an id has no snapshot columns and is left out.)
        if (audit_watching(name).second || watched(name)) continue;
        auto columns = snapshot_columns(c, name);
        if (!columns) {
            status_ = fail(AppError::from_sqlite(columns.error()));
            return;
        }
        if (columns->empty()) continue;
        Table t{std::string(name), std::move(*columns), 0, 0, {}, {}, {}};
        batch_flush_sql(t);
        tables_.push_back(std::move(t));
    }
    if (auto made = ensure_batch_objects(c, tables_); !made) {
        status_ = fail(AppError::from_sqlite(made.error()));
        return;
    }
    auto marks = batch_largest_ids(c, tables_);
    if (!marks) {
        status_ = fail(AppError::from_sqlite(marks.error()));
        return;
    }
    for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i].run_mark = tables_[i].batch_mark = (*marks)[i];
    audit_mark_ = c.query_row("SELECT COALESCE(MAX(id), 0) FROM audit_log", [](db::Stmt& st) {
                      return st.get_int64(0);
                  }).value_or(0);
    batch_audits().push_back(this);
    pushed_ = true;
}

BatchAudit::~BatchAudit() {
    if (!pushed_) return;
    batch_audits().erase(std::find(batch_audits().begin(), batch_audits().end(), this));
    if (current_audit_user()) {
        auto g = db::lock_connection(db_);
        note_logged_rows(g.conn(), audit_mark_, actor_);
    }
}

const BatchAudit::Table* BatchAudit::watched(std::string_view table) const {
    for (const auto& t : tables_)
        if (t.name == table) return &t;
    return nullptr;
}

DbResult<void> BatchAudit::opened(db::Connection& c) {
    in_transaction_ = false;
    if (!pushed_ || tables_.empty()) return {};
    if (auto made = ensure_batch_objects(c, tables_); !made) return made;
    auto marks = batch_largest_ids(c, tables_);
    if (!marks) return std::unexpected(marks.error());
    for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i].batch_mark = (*marks)[i];
    in_transaction_ = true;
    return {};
}

DbResult<void> BatchAudit::closing(db::Connection& c) {
    if (!in_transaction_) return {};
    in_transaction_ = false;
    // The rows changed that were there before this transaction.
    auto changed = c.query_all("SELECT DISTINCT table_name FROM temp.qv_batch_audit_before",
                               [](db::Stmt& st) { return st.get_optional_text(0).value_or(""); });
    if (!changed) return std::unexpected(changed.error());
    for (const auto& name : *changed) {
        const Table* t = watched(name);
        if (!t) continue;
        if (auto r = c.execute(t->update_sql, t->run_mark, actor_); !r) return std::unexpected(r.error());
        if (auto r = c.execute(t->rewrite_sql, t->run_mark, audit_mark_); !r) return std::unexpected(r.error());
    }
    if (!changed->empty())
        if (auto r = c.execute("DELETE FROM temp.qv_batch_audit_before"); !r) return std::unexpected(r.error());
    // The rows made in it.
    auto now = batch_largest_ids(c, tables_);
    if (!now) return std::unexpected(now.error());
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if ((*now)[i] > tables_[i].batch_mark)
            if (auto r = c.execute(tables_[i].insert_sql, tables_[i].batch_mark, actor_); !r) return std::unexpected(r.error());
    return {};
}

ImportSource::ImportSource(std::string_view source) : previous_(std::move(batch_source_override())) {
    batch_source_override() = std::string(source);
}

ImportSource::~ImportSource() { batch_source_override() = std::move(previous_); }

bool batch_audit_watches(std::string_view table) { return audit_watching(table).second != nullptr; }

}  // namespace qv::ledger
