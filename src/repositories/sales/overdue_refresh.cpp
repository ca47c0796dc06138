// The overdue refresh of the whole invoice list (mark_overdue_invoices).
#include <array>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"
#include "db/open_due_totals.hpp"
#include "db/page_cache.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/invoice_status_sql.hpp"

namespace qv::repo {

namespace {

// The invoices newly past due are found in the open/due index alone (the
// planner takes that index for this query whatever its statistics); only
// their rows are read, for whether anything is owed on them.
std::string open_past_due_ids_sql() {
    return "SELECT id FROM invoices WHERE " + invoice_open_past_due_sql("", "?1");
}

std::string owed_past_due_sql() {
    return "id IN (" + open_past_due_ids_sql() + ") AND " + invoice_owes_sql("");
}

// The open/due index, by name. A bulk write run may hold it out of the file
// for its length (db/held_indexes.hpp).
constexpr std::string_view kOpenDueIndex = "qv_perf_invoices_open_due";
constexpr std::array<std::string_view, 1> kOpenDueIndexes = {kOpenDueIndex};

// The same invoices as owed_past_due_sql, as the FROM and WHERE of a read
// that stops early (an EXISTS, a count up to a bound, a step of marks): with
// the index named, its rows are walked and stop with the read; the list of
// owed_past_due_sql is made whole first (every past-due id: a tenth of a
// second on a book of 200,000 invoices), which that form takes only when the
// index is not in the file.
std::string owed_past_due_from(db::Connection& conn) {
    if (db::derived_objects_ready(conn, kOpenDueIndexes))
        return "invoices INDEXED BY " + std::string(kOpenDueIndex) + " WHERE " +
               invoice_open_past_due_sql("", "?1") + " AND " + invoice_owes_sql("");
    return "invoices WHERE " + owed_past_due_sql();
}

// Whether the refresh has anything to mark.
std::string overdue_any_sql(db::Connection& conn) {
    return "SELECT EXISTS (SELECT 1 FROM " + owed_past_due_from(conn) + ")";
}
// How many it would mark, counted up to ?2.
std::string overdue_count_sql(db::Connection& conn) {
    return "SELECT COUNT(*) FROM (SELECT 1 FROM " + owed_past_due_from(conn) + " LIMIT ?2)";
}
// Marked in table order; the row-version trigger raises each row's
// row_version after.
std::string overdue_all_sql() {
    return "UPDATE invoices SET status = 'overdue', updated_at = datetime('now') WHERE " + owed_past_due_sql();
}
// One step's batch: the ids of at most ?2 of them (in the open/due index's
// order), kept for the step's statements in a table of the connection's own
// (never in the file), so that the marks read the batch in one statement;
// the ids a write marked with the set's triggers held are kept in another,
// for the set's refresh at the write's close.
constexpr std::string_view kStepBatchTableSql =
    "CREATE TEMP TABLE IF NOT EXISTS qv_overdue_step_ids (id INTEGER PRIMARY KEY);"
    "CREATE TEMP TABLE IF NOT EXISTS qv_overdue_write_ids (id INTEGER PRIMARY KEY)";
constexpr std::string_view kStepBatchClearSql = "DELETE FROM temp.qv_overdue_step_ids";
constexpr std::string_view kWriteIdsClearSql = "DELETE FROM temp.qv_overdue_write_ids";
constexpr std::string_view kWriteIdsAddSql =
    "INSERT OR IGNORE INTO temp.qv_overdue_write_ids (id) SELECT id FROM temp.qv_overdue_step_ids";
std::string overdue_step_pick_sql(db::Connection& conn) {
    return "INSERT INTO temp.qv_overdue_step_ids (id) SELECT id FROM " + owed_past_due_from(conn) + " LIMIT ?2";
}
// The batch marked in one statement (the condition stated again: a batch is
// only ever marked as it stands).
std::string overdue_step_sql() {
    return "UPDATE invoices SET status = 'overdue', updated_at = datetime('now') WHERE id IN (SELECT id FROM "
           "temp.qv_overdue_step_ids) AND " +
           invoice_falls_overdue_sql("", "?1");
}
constexpr std::string_view kWriteInvoicesSql = "d.id IN (SELECT id FROM temp.qv_overdue_write_ids)";

// The same marks with the trigger's raise in the same write.
std::string overdue_all_versioned_sql() {
    return "UPDATE invoices SET status = 'overdue', updated_at = datetime('now'), row_version = row_version + 1 "
           "WHERE " +
           owed_past_due_sql();
}

// The row-version trigger as the schema steps make it, byte for byte as
// sqlite_master holds it. Only a file whose trigger is this one takes the
// one-write path; any other trigger of that name is left to run as it is.
constexpr std::string_view kRowVersionTriggerSql =
    "CREATE TRIGGER trg_invoices_row_version AFTER UPDATE OF id, invoice_number, customer_id, estimate_id, "
    "invoice_date, due_date, status, subtotal, tax_amount, discount_amount, discount_percent, total, amount_paid, "
    "balance_due, notes, terms, footer, sent_at, viewed_at, paid_at, journal_entry_id, created_at, updated_at, "
    "last_reminder_sent_at, reminder_count, next_reminder_date, late_fee_amount, late_fee_applied_at, currency_code, "
    "exchange_rate, project_id, sales_order_id, tax_rate_id, ship_via, freight_amount, external_ref, "
    "customer_po_number, expected_date, bill_to, ship_to, row_version, created_by, updated_by, goods_services_value "
    "ON invoices FOR EACH ROW BEGIN UPDATE invoices SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END";
// Whether the file's invoice triggers are such that the trigger's raise can be
// made in the marking UPDATE itself: its own is the schema steps' one, and no
// other reads or writes row_version (which would see it raised one step
// earlier).
constexpr std::string_view kRowVersionTriggerPlainSql =
    "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'trg_invoices_row_version' "
    "AND tbl_name = 'invoices' AND sql = ?1) = 1 AND NOT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'trigger' "
    "AND tbl_name = 'invoices' AND name <> 'trg_invoices_row_version' AND sql LIKE '%row_version%')";

// From this many marks on, the refresh writes each invoice once: the
// trigger's second write of every marked row (a row lookup and a rewrite)
// costs more than taking the trigger out and putting it back, which changes
// the schema and so makes every connection prepare its statements again. A
// day's refresh marks far fewer and keeps the trigger.
constexpr std::int64_t kOneWriteMarks = 1000;

// Page cache (KiB) a large refresh runs with at least. A refresh that marks
// tens of thousands of invoices (the first on a book whose invoices were
// never marked) rewrites each row and the indexes holding its status: on a
// book of 200,000 invoices, 71,000 marks change about 17,000 pages (68 MiB).
// Within the company's own cache (32 MiB) the changed pages were spilled to
// the log and read back before the statement ended (10,000 spills and twice
// the page reads); 128 MiB holds them all. Pages are only held once read or
// changed, so a day's refresh of a few invoices uses no more than before,
// and the cache is set back when the refresh ends.
constexpr std::int64_t kOverdueRefreshCacheKib = 131072;

// The receipt totals' triggers on invoices (derived figures, see
// db/receipt_totals.hpp) with the row-version trigger, in the order the file
// made them. What the receipt totals keep depends on an invoice's status only
// through whether it is 'void' or 'draft'; the marks move invoices only
// between statuses that are neither and change no other column those totals
// read, so for every marked row those triggers would run no statement. Yet
// each firing sets up a frame and tests its condition, about a quarter of
// what a large refresh costs, so they are taken out around the marks as well.
// So are the sales orders' kept figures' (db/order_left_figures.hpp), which
// read an invoice's status only as void or not. So are the dashboard's open-document groups' (db/open_due_totals.hpp),
// whose overdue standings a mark can change: the marked invoices' rows are
// made again after the marks in one statement each.
constexpr std::string_view kRefreshTriggersSql =
    "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'invoices' "
    "AND (name = 'trg_invoices_row_version' OR name GLOB 'trg_invoices_standing*' OR name GLOB 'qv_perf_receipt_*' OR "
    "name GLOB 'qv_perf_opendue_*' OR "
    "name GLOB 'qv_perf_orderleft_*') "
    "ORDER BY rowid";

struct StoredTrigger {
    std::string name, sql;
};

// The marks in one write transaction with those triggers taken out for its
// length and put back as the file held them (same text, same order): no
// other connection ever sees the file without them, and a failure rolls back
// to the triggers and the statuses as they were. Nothing (no write made) when
// the file's row-version trigger is not the schema steps' one.
std::optional<Result<std::int64_t>> mark_in_one_write(db::Connection& conn, std::string_view today) {
    auto failed = [&](DbError e) -> std::optional<Result<std::int64_t>> {
        if (!conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
        return Result<std::int64_t>(rows::mapped(DbResult<std::int64_t>(std::unexpected(std::move(e)))));
    };
    if (auto b = conn.exec_batch("BEGIN IMMEDIATE"); !b) return failed(b.error());
    auto plain = conn.query_row(kRowVersionTriggerPlainSql, [](const db::Stmt& st) { return st.get_int64(0); },
                                kRowVersionTriggerSql);
    if (!plain) return failed(plain.error());
    if (*plain == 0) {
        (void)conn.exec_batch("ROLLBACK");
        return std::nullopt;
    }
    const bool kept_groups = db::open_due_totals_ready(conn);
    auto stored = conn.query_all(kRefreshTriggersSql,
                                 [](const db::Stmt& st) { return StoredTrigger{st.get_text(0), st.get_text(1)}; });
    if (!stored) return failed(stored.error());
    for (const StoredTrigger& t : *stored) {
        // The name, from the file's own schema, quoted as an identifier.
        std::string drop = "DROP TRIGGER \"";
        for (char ch : t.name) drop += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        if (auto d = conn.exec_batch(drop + "\""); !d) return failed(d.error());
    }
    auto marked = conn.execute(overdue_all_versioned_sql(), today);
    if (!marked) return failed(marked.error());
    // Every invoice just marked is marked overdue now.
    if (kept_groups)
        if (auto r = db::refresh_open_due_invoices(conn, "d.status = 'overdue'"); !r) return failed(r.error());
    for (const StoredTrigger& t : *stored)
        if (auto c = conn.exec_batch(t.sql); !c) return failed(c.error());
    if (auto c = conn.exec_batch("COMMIT"); !c) return failed(c.error());
    return Result<std::int64_t>(*marked);
}

// The ids of the overdue marks that no longer hold, each kind found in its
// own index: the due day no longer past (the clock set back) in the open/due
// index, nothing owed any more in the status/balance index.
std::string lapsed_ids_sql() {
    return "SELECT id FROM invoices WHERE " + invoice_mark_out_of_date_sql("", "?1") +
           " UNION SELECT id FROM invoices WHERE " + invoice_mark_settled_sql("");
}

// Those marks taken back (at most `limit` when one is given).
std::string unmark_lapsed_sql(std::string_view limit) {
    std::string sql =
        "UPDATE invoices SET " + invoice_status_refresh_set_sql(invoice_status_as_of_sql("", "?1")) + " WHERE id IN (" +
        lapsed_ids_sql();
    if (!limit.empty()) sql += " LIMIT " + std::string(limit);
    return sql + ")";
}

// Whether the refresh has any lapsed mark to take back.
Result<bool> any_lapsed(db::Connection& conn, std::string_view today) {
    auto any = rows::mapped(conn.query_row(
        "SELECT EXISTS (SELECT 1 FROM invoices WHERE " + invoice_mark_out_of_date_sql("", "?1") +
            ") OR EXISTS (SELECT 1 FROM invoices WHERE " + invoice_mark_settled_sql("") + ")",
        [](const db::Stmt& st) { return st.get_int64(0); }, today));
    if (!any) return fail(any.error());
    return *any != 0;
}

Result<std::int64_t> unmark_lapsed(db::Connection& conn, std::string_view today) {
    auto any = any_lapsed(conn, today);
    if (!any) return fail(any.error());
    if (!*any) return std::int64_t{0};
    return rows::mapped(conn.execute(unmark_lapsed_sql(""), today));
}

// The marks of the invoices newly past due, all at once.
Result<std::int64_t> mark_past_due(db::Connection& conn, std::string_view today) {
    // Most lists find nothing newly due: they neither raise the cache nor
    // run the update.
    auto any = rows::mapped(conn.query_row(overdue_any_sql(conn), [](const db::Stmt& st) { return st.get_int64(0); }, today));
    if (!any) return fail(any.error());
    if (*any == 0) return std::int64_t{0};
    const db::ScopedPageCache cache(conn, kOverdueRefreshCacheKib);
    // Inside the caller's transaction the trigger stays: the marks join it.
    if (conn.autocommit()) {
        auto due = rows::mapped(conn.query_row(overdue_count_sql(conn), [](const db::Stmt& st) { return st.get_int64(0); },
                                               today, kOneWriteMarks));
        if (!due) return fail(due.error());
        if (*due >= kOneWriteMarks)
            if (auto done = mark_in_one_write(conn, today)) return std::move(*done);
    }
    return rows::mapped(conn.execute(overdue_all_sql(), today));
}

}  // namespace

Result<std::int64_t> OverdueMarksWrite::step(std::string_view today, std::int64_t most) {
    std::int64_t changed = 0;
    // No mark lapses within the write: once none is left, none is looked for.
    if (!lapsed_done_) {
        auto lapsed = any_lapsed(conn_, today);
        if (!lapsed) return fail(lapsed.error());
        if (*lapsed) {
            // Taken back with the set's triggers in place (none is held
            // before the newly due are marked).
            auto unmarked = rows::mapped(conn_.execute(unmark_lapsed_sql("?2"), today, most));
            if (!unmarked) return fail(unmarked.error());
            changed = *unmarked;
        }
        if (changed >= most) return changed;
        lapsed_done_ = true;
    }
    auto due = rows::mapped(
        conn_.query_row(overdue_any_sql(conn_), [](const db::Stmt& st) { return st.get_int64(0); }, today));
    if (!due) return fail(due.error());
    if (*due == 0) return changed;
    if (!made_) {
        if (auto t = rows::mapped(conn_.exec_batch(kStepBatchTableSql)); !t) return fail(t.error());
        if (auto c = rows::mapped(conn_.execute(kWriteIdsClearSql)); !c) return fail(c.error());
        made_ = true;
    }
    if (auto c = rows::mapped(conn_.execute(kStepBatchClearSql)); !c) return fail(c.error());
    auto picked = rows::mapped(conn_.execute(overdue_step_pick_sql(conn_), today, most - changed));
    if (!picked) return fail(picked.error());
    if (*picked == 0) return changed;
    if (!held_) held_ = db::hold_open_due_invoice_triggers(conn_);
    auto marked = rows::mapped(conn_.execute(overdue_step_sql(), today));
    if (!marked) return fail(marked.error());
    if (held_)
        if (auto r = rows::mapped(conn_.execute(kWriteIdsAddSql)); !r) return fail(r.error());
    return changed + *marked;
}

Result<void> OverdueMarksWrite::close() {
    if (!held_) return {};
    held_ = false;
    if (auto r = rows::mapped(db::refresh_open_due_invoices(conn_, kWriteInvoicesSql)); !r) return fail(r.error());
    if (auto r = rows::mapped(db::release_open_due_invoice_triggers(conn_)); !r) return fail(r.error());
    if (auto c = rows::mapped(conn_.execute(kWriteIdsClearSql)); !c) return fail(c.error());
    return {};
}

Result<std::int64_t> mark_overdue_invoices_step(db::Connection& conn, std::string_view today, std::int64_t most) {
    // Its own write unless it joins the caller's (whose failure the caller
    // rolls back).
    return db::with_transaction(conn, [&]() -> Result<std::int64_t> {
        OverdueMarksWrite write(conn);
        auto marked = write.step(today, most);
        if (!marked) return marked;
        if (auto c = write.close(); !c) return fail(c.error());
        return marked;
    });
}

Result<std::int64_t> mark_overdue_invoices(db::Connection& conn, std::string_view today) {
    auto unmarked = unmark_lapsed(conn, today);
    if (!unmarked) return fail(unmarked.error());
    auto marked = mark_past_due(conn, today);
    if (!marked) return fail(marked.error());
    return *unmarked + *marked;
}

}  // namespace qv::repo
