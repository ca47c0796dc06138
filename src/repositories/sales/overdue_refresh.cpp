// The overdue refresh of the whole invoice list (mark_overdue_invoices).
//
// A mark changes an invoice's status and nothing the indexes the lists read
// hold (they hold its standing): the row, and the schema's status index,
// which keys the status after the id alone (by status, then id). Marks
// written in id order therefore change each page of
// those once, however many a write makes; the log they cost is about the
// rows themselves. So the refresh looks at invoices in id order: every
// invoice once in each process, then only those a day passing or a write can
// have changed.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"
#include "db/late_fee_keep_sql.hpp"
#include "db/standing_as_of_sql.hpp"
#include "db/open_due_totals.hpp"
#include "db/overdue_pending.hpp"
#include "db/page_cache.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/invoice_status_sql.hpp"

namespace qv::repo {

namespace {

// What the refresh changes of an invoice (`col` its prefix) as of ?1: an
// open one fallen due with something owed, or a mark that no longer holds.
// Said of invoices found by id, the prefix is "+": no index of a status is
// walked for it.
std::string refresh_changes_sql(std::string_view col) {
    return "(" + invoice_falls_overdue_sql(col, "?1") + " OR " + invoice_mark_lapsed_sql(col, "?1") + ")";
}

// One step's batch (ids, in a table of the connection's own, never in the
// file), the ids a write changed with the dashboard set's triggers held (for
// the set's refresh at the write's close), and the invoices still to look at
// apart from the whole look: those the day passed and those written since.
constexpr std::string_view kBatchTablesSql =
    "CREATE TEMP TABLE IF NOT EXISTS qv_overdue_step_ids (id INTEGER PRIMARY KEY);"
    "CREATE TEMP TABLE IF NOT EXISTS qv_overdue_write_ids (id INTEGER PRIMARY KEY);"
    "CREATE TEMP TABLE IF NOT EXISTS qv_overdue_looks (id INTEGER PRIMARY KEY)";
constexpr std::string_view kStepClearSql = "DELETE FROM temp.qv_overdue_step_ids";
constexpr std::string_view kWriteIdsClearSql = "DELETE FROM temp.qv_overdue_write_ids";
constexpr std::string_view kLooksClearSql = "DELETE FROM temp.qv_overdue_looks";
constexpr std::string_view kWriteIdsAddSql =
    "INSERT OR IGNORE INTO temp.qv_overdue_write_ids (id) SELECT id FROM temp.qv_overdue_step_ids";
constexpr std::string_view kWriteInvoicesSql = "d.id IN (SELECT id FROM temp.qv_overdue_write_ids)";

// The whole look walks the table by id a span at a time: a step that finds
// few to change reads at most this many ids' rows before it ends.
constexpr std::int64_t kLookSpan = 16384;
constexpr std::int64_t kSpansPerStep = 4;

// The next of the whole look: at most ?3 ids above ?2 and up to ?4 that
// change as of ?1, in id order.
std::string whole_pick_sql() {
    return "INSERT OR IGNORE INTO temp.qv_overdue_step_ids (id) SELECT id FROM invoices WHERE id > ?2 AND id <= ?4 AND " +
           refresh_changes_sql("") + " ORDER BY id LIMIT ?3";
}
// The marks that move an invoice's standing (db/schema: a late fee charged
// by the due day keeps an owing invoice's mark, so its mark stands as
// overdue; an open status its payments do not bear out stands as what they
// say), found by the standing index of the overdue rule's columns as of ?1:
// each moves an entry of every index holding the standing, wherever its
// order puts it, so they are written at a whole look's start in one
// statement, which changes each such page once for all of them.
std::string standing_marks_pick_sql() {
    return "INSERT OR IGNORE INTO temp.qv_overdue_step_ids (id) SELECT id FROM invoices INDEXED BY "
           "qv_perf_invoices_standing_as_of WHERE standing IN ('sent', 'viewed', 'partial') AND due_date < ?1 AND "
           "balance_due > 0.005 AND (" QV_INVOICE_FEE_KEEPS_MARK_SQL("") " OR " +
           invoice_unmarked_status_sql("") + " IS NOT standing) AND " QV_STANDING_AS_OF_HELD_SQL("") " AND " +
           invoice_falls_overdue_sql("+", "?1") + " LIMIT ?2";
}
// At most this many of them in one step, and no more than the step's own
// bound: each takes about 100 us (a change in every index holding the
// standing, and its share of the commit), and a posting asked meanwhile
// waits for the step's write, which the background marks size by the time
// their batches take.
constexpr std::int64_t kStandingMarksPerStep = 1000;
constexpr std::array<std::string_view, 1> kStandingAsOfIndex = {"qv_perf_invoices_standing_as_of"};

// The invoices whose due day falls from ?2 (the day looked as of before) to
// the day before ?1: an open standing is all the walk of the standing's
// as-of index tests (a marked invoice's standing is open too; the pick
// tests its row).
constexpr std::string_view kDayPassedSql =
    "INSERT OR IGNORE INTO temp.qv_overdue_looks (id) SELECT id FROM invoices INDEXED BY "
    "qv_perf_invoices_standing_as_of WHERE standing IN ('sent', 'viewed', 'partial') AND due_date >= ?2 AND "
    "due_date < ?1 AND " QV_STANDING_AS_OF_HELD_SQL("");
// Without that index (a bulk write holds it out of the file): the table.
constexpr std::string_view kDayPassedPlainSql =
    "INSERT OR IGNORE INTO temp.qv_overdue_looks (id) SELECT id FROM invoices WHERE standing IN ('sent', "
    "'viewed', 'partial') AND due_date >= ?2 AND due_date < ?1";
// The invoices written since: taken into the looks, and the file's list
// emptied in the same write.
const std::string kPendingAnySql = "SELECT EXISTS (SELECT 1 FROM " + std::string(db::kOverduePendingTable) + ")";
const std::string kPendingTakeSql = "INSERT OR IGNORE INTO temp.qv_overdue_looks (id) SELECT invoice_id FROM " +
                                    std::string(db::kOverduePendingTable) + "; DELETE FROM " +
                                    std::string(db::kOverduePendingTable);
// The next ?2 looks in id order: those that change as of ?1 into the batch,
// all of them out of the looks.
std::string looks_pick_sql() {
    return "INSERT OR IGNORE INTO temp.qv_overdue_step_ids (id) SELECT id FROM invoices WHERE id IN (SELECT id FROM "
           "temp.qv_overdue_looks ORDER BY id LIMIT ?2) AND " +
           refresh_changes_sql("+");
}
constexpr std::string_view kLooksDropSql =
    "DELETE FROM temp.qv_overdue_looks WHERE id IN (SELECT id FROM temp.qv_overdue_looks ORDER BY id LIMIT ?1)";
constexpr std::string_view kLooksAnySql = "SELECT EXISTS (SELECT 1 FROM temp.qv_overdue_looks)";

// The batch written in one statement, each invoice to its status as of ?1
// (the condition stated again: a batch is only ever changed as it stands).
std::string batch_write_sql() {
    return "UPDATE invoices SET " + invoice_status_refresh_set_sql(invoice_status_as_of_sql("", "?1")) +
           " WHERE id IN (SELECT id FROM temp.qv_overdue_step_ids) AND " + refresh_changes_sql("+");
}

// Page cache (KiB) the whole refresh runs with at least: the first on a
// book whose invoices were never marked changes most of the table's pages.
// Pages are only held once read or changed, and the cache is set back when
// the refresh ends.
constexpr std::int64_t kOverdueRefreshCacheKib = 131072;

Result<std::int64_t> scalar(db::Connection& conn, std::string_view sql) {
    return rows::mapped(conn.query_row(sql, [](const db::Stmt& st) { return st.get_int64(0); }));
}

}  // namespace

Result<std::int64_t> OverdueMarksWrite::step(std::string_view today, std::int64_t most) {
    if (!made_) {
        if (auto t = rows::mapped(conn_.exec_batch(kBatchTablesSql)); !t) return fail(t.error());
        if (auto c = rows::mapped(conn_.execute(kWriteIdsClearSql)); !c) return fail(c.error());
        made_ = true;
    }
    const std::string day(today);
    if (sweep_.day != day) {
        if (sweep_.whole && !sweep_.day.empty() && sweep_.day < day) {
            // The days between: the invoices falling due in them.
            const bool indexed = db::derived_objects_ready(conn_, kStandingAsOfIndex);
            auto passed = rows::mapped(conn_.execute(indexed ? kDayPassedSql : kDayPassedPlainSql, day, sweep_.day));
            if (!passed) return fail(passed.error());
        } else {
            // A first look, a look cut by midnight, or the clock set back
            // (marks that lapse anywhere): every invoice, from the first.
            if (auto c = rows::mapped(conn_.execute(kLooksClearSql)); !c) return fail(c.error());
            sweep_.whole = false;
            sweep_.moved = false;
            sweep_.cursor = 0;
        }
        sweep_.day = day;
    }
    auto pending = scalar(conn_, kPendingAnySql);
    if (pending && *pending)
        if (auto t = rows::mapped(conn_.exec_batch(kPendingTakeSql)); !t) return fail(t.error());
    if (auto c = rows::mapped(conn_.execute(kStepClearSql)); !c) return fail(c.error());

    std::int64_t picked = 0;
    // The whole look first (the batch holds only its ids while it is cut),
    // then the looks with what room is left.
    std::int64_t changed = 0;
    if (!sweep_.whole) {
        if (!sweep_.moved) {
            if (!db::derived_objects_ready(conn_, kStandingAsOfIndex)) {
                sweep_.moved = true;
            } else {
                const std::int64_t room = std::min(most, kStandingMarksPerStep);
                if (room <= 0) {
                    done_ = false;
                    return changed;
                }
                auto moved = rows::mapped(conn_.execute(standing_marks_pick_sql(), today, room));
                if (!moved) return fail(moved.error());
                if (*moved > 0) {
                    auto written = write_batch(today);
                    if (!written) return written;
                    changed += *written;
                }
                if (*moved < room) {
                    // The rest of the step's room to the whole look.
                    sweep_.moved = true;
                    most -= *moved;
                } else {
                    done_ = false;
                    return changed;
                }
            }
        }
        auto last = scalar(conn_, "SELECT COALESCE(MAX(id), 0) FROM invoices");
        if (!last) return fail(last.error());
        for (int span = 0; span < kSpansPerStep && picked < most && sweep_.cursor < *last; ++span) {
            const std::int64_t upto = sweep_.cursor + kLookSpan;
            auto n = rows::mapped(conn_.execute(whole_pick_sql(), today, sweep_.cursor, most - picked, upto));
            if (!n) return fail(n.error());
            picked += *n;
            if (picked < most) {
                sweep_.cursor = upto;
            } else {
                auto at = scalar(conn_, "SELECT MAX(id) FROM temp.qv_overdue_step_ids");
                if (!at) return fail(at.error());
                sweep_.cursor = *at;
            }
        }
        if (sweep_.cursor >= *last) sweep_.whole = true;
    }
    auto looks = scalar(conn_, kLooksAnySql);
    if (!looks) return fail(looks.error());
    if (*looks && picked < most) {
        auto n = rows::mapped(conn_.execute(looks_pick_sql(), today, most - picked));
        if (!n) return fail(n.error());
        if (auto d = rows::mapped(conn_.execute(kLooksDropSql, most - picked)); !d) return fail(d.error());
        picked += *n;
    }
    if (picked > 0) {
        auto written = write_batch(today);
        if (!written) return written;
        changed += *written;
    }
    // Done once nothing is left to look at: the lapses just written are
    // among the written invoices, looked at again by the next step.
    auto left = scalar(conn_, kLooksAnySql);
    if (!left) return fail(left.error());
    pending = scalar(conn_, kPendingAnySql);
    done_ = sweep_.whole && !*left && !(pending && *pending);
    return changed;
}

Result<std::int64_t> OverdueMarksWrite::write_batch(std::string_view today) {
    if (!held_) held_ = db::hold_open_due_invoice_triggers(conn_);
    auto written = rows::mapped(conn_.execute(batch_write_sql(), today));
    if (!written) return fail(written.error());
    if (held_)
        if (auto r = rows::mapped(conn_.execute(kWriteIdsAddSql)); !r) return fail(r.error());
    if (auto c = rows::mapped(conn_.execute(kStepClearSql)); !c) return fail(c.error());
    return *written;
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
        OverdueSweep sweep;
        OverdueMarksWrite write(conn, sweep);
        std::int64_t changed = 0;
        // A first look: every span up to `most` changes or the end.
        do {
            auto marked = write.step(today, most - changed);
            if (!marked) return marked;
            changed += *marked;
        } while (changed < most && !sweep.whole);
        if (auto c = write.close(); !c) return fail(c.error());
        return changed;
    });
}

Result<std::int64_t> mark_overdue_invoices(db::Connection& conn, std::string_view today) {
    const db::ScopedPageCache cache(conn, kOverdueRefreshCacheKib);
    return db::with_transaction(conn, [&]() -> Result<std::int64_t> {
        OverdueSweep sweep;
        OverdueMarksWrite write(conn, sweep);
        constexpr std::int64_t kBatch = 8192;
        std::int64_t changed = 0;
        do {
            auto marked = write.step(today, kBatch);
            if (!marked) return marked;
            changed += *marked;
        } while (!write.done());
        if (auto c = write.close(); !c) return fail(c.error());
        return changed;
    });
}

}  // namespace qv::repo
