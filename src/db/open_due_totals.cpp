#include "db/open_due_totals.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"
#include "db/open_home_sql.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no row values, no
// WITH), so any SQLite that reads the file can run them.
constexpr std::string_view kOpenDueDocs = "qv_perf_opendue_docs";
constexpr std::string_view kOpenDueGroups = "qv_perf_opendue_groups";
constexpr std::string_view kOpenDueGroupsByStatus = "qv_perf_opendue_groups_by_status";
constexpr std::string_view kOpenDueDated = "qv_perf_opendue_dated";
constexpr std::string_view kOpenDueStatusTotals = "qv_perf_opendue_status_totals";
constexpr std::string_view kOpenDueGlob = "qv_perf_opendue_*";
// A side's row here, only while a flush writes that side's docs rows, keeps
// their insert trigger off: the flush moves their groups itself.
constexpr std::string_view kOpenDueBulk = "qv_perf_opendue_bulk";

// One side of the set: its documents, their payments and what they read.
struct OpenDueSide {
    int side;                       // the docs and groups rows' side
    std::string_view name;          // the triggers' word for a document
    std::string_view table;         // the documents
    std::string_view payments;      // their payments
    std::string_view payment_of;    // the payments' column naming the document
    std::string_view payment_differs;  // payment columns the open amount reads
    std::string_view pending;       // the pause table (its after_id: the document ids' mark)
    std::string_view is_open;       // SQL on the document `d`
    std::string_view home_open;
    std::string_view before;
    std::string_view from;
    std::string_view status_key;    // SQL on `d`: the docs row's status_key
    std::string_view doc_date;      // SQL on `d`: the docs row's doc_date (NULL: none kept)
    std::string_view date_column;   // the documents' column of it, watched by the triggers ("" for none)
};

constexpr OpenDueSide kOpenDueSides[] = {
    {0, "invoice", "invoices", "payments", "invoice_id", "amount", "qv_perf_opendue_pending",
     QV_INVOICE_IS_OPEN_SQL("d"), QV_INVOICE_HOME_OPEN_SQL("d"), QV_INVOICE_OVERDUE_BEFORE_SQL("d"),
     QV_INVOICE_OVERDUE_FROM_SQL("d"), "''", "NULL", ""},
    {1, "bill", "bills", "bill_payments", "bill_id", "amount, discount_amount", "qv_perf_opendue_bill_pending",
     QV_BILL_IS_OPEN_SQL("d"), QV_BILL_HOME_OPEN_SQL("d"), QV_BILL_OVERDUE_BEFORE_SQL("d"), "0",
     "COALESCE(d.status, '')", "d.bill_date", "bill_date"},
};

// The docs rows of the open documents `where` (SQL on `d`) picks.
std::string docs_insert_sql(const OpenDueSide& s, std::string_view where) {
    return fmt::format(
        "INSERT INTO {0} (side, doc_id, due_date, cents, before_flag, from_flag, status_key, doc_date) SELECT {1}, "
        "d.id, d.due_date, IFNULL(" QV_MONEY_CENTS_SQL("{2}") ", 0), COALESCE(({3}), 0), COALESCE(({4}), 0), {8}, "
        "{9} FROM {5} d WHERE ({6}) AND {7};\n",
        kOpenDueDocs, s.side, s.home_open, s.before, s.from, s.table, s.is_open, where, s.status_key, s.doc_date);
}

std::string docs_delete_sql(const OpenDueSide& s, std::string_view ids) {
    return fmt::format("DELETE FROM {} WHERE side = {} AND doc_id IN ({});\n", kOpenDueDocs, s.side, ids);
}

// Document `id` (SQL) is left out: a paused batch's, past its mark.
std::string paused_past(const OpenDueSide& s, std::string_view id) { return derived_pending_above(s.pending, id); }

// Makes document `id`'s docs row again as it now stands (none when it is not
// open, gone, or left out by a pause).
std::string refresh_sql(const OpenDueSide& s, std::string_view id) {
    return docs_delete_sql(s, id) +
           docs_insert_sql(s, fmt::format("d.id = {} AND NOT {}", id, paused_past(s, id)));
}

// A payment of document `id` moves its open amount only when the document is
// in another currency (a home document's is its balance as stored).
std::string foreign_document(const OpenDueSide& s, std::string_view id) {
    return fmt::format("EXISTS (SELECT 1 FROM {} fx WHERE fx.id = {} AND fx.exchange_rate > 0 AND "
                       "fx.exchange_rate <> 1)",
                       s.table, id);
}

// A table of sums over the docs rows by a key: its key columns and sums,
// each an SQL text over a docs row "{r}" (NEW, OLD or the flush's `n`), and
// the docs rows it takes ("" for every one). Every one has all_count, the
// number of docs rows of its key; a row whose all_count falls to 0 goes.
struct Rollup {
    std::string_view table;
    std::vector<std::pair<std::string_view, std::string_view>> keys;
    std::vector<std::pair<std::string_view, std::string_view>> sums;
    std::string_view only;
};

const std::vector<Rollup>& rollups() {
    static const std::vector<Rollup> all = {
        {kOpenDueGroups,
         {{"side", "{r}.side"},
          {"status_key", "{r}.status_key"},
          {"has_due", "({r}.due_date IS NOT NULL)"},
          {"due_key", "IFNULL({r}.due_date, 0)"}},
         {{"all_cents", "{r}.cents"},
          {"all_count", "1"},
          {"before_cents", "{r}.before_flag * {r}.cents"},
          {"before_count", "{r}.before_flag"},
          {"from_cents", "{r}.from_flag * {r}.cents"},
          {"from_count", "{r}.from_flag"}},
         ""},
        {kOpenDueDated,
         {{"side", "{r}.side"},
          {"date_key", "{r}.doc_date"},
          {"status_key", "{r}.status_key"},
          {"has_due", "({r}.due_date IS NOT NULL)"},
          {"due_key", "IFNULL({r}.due_date, 0)"}},
         {{"all_cents", "{r}.cents"}, {"all_count", "1"}},
         "{r}.doc_date IS NOT NULL"},
        // A bill's status alone (an invoice's docs rows have none).
        {kOpenDueStatusTotals,
         {{"side", "{r}.side"}, {"status_key", "{r}.status_key"}},
         {{"all_cents", "{r}.cents"}, {"all_count", "1"}},
         "{r}.side = 1"},
    };
    return all;
}

// `text` over docs row `r`.
std::string over(std::string_view text, std::string_view r) {
    return fmt::format(fmt::runtime(text), fmt::arg("r", r));
}

// The rollup's row of docs row `r`.
std::string key_of(const Rollup& t, std::string_view r) {
    std::string out;
    for (const auto& [col, expr] : t.keys)
        out += (out.empty() ? "" : " AND ") + std::string(col) + " = " + over(expr, r);
    return out;
}

// `r`'s condition of being in the rollup, followed by " AND " ("" for all).
std::string taken(const Rollup& t, std::string_view r) {
    return t.only.empty() ? std::string() : over(t.only, r) + " AND ";
}

std::string columns_of(const Rollup& t) {
    std::string out;
    for (const auto& [col, expr] : t.keys) out += (out.empty() ? "" : ", ") + std::string(col);
    for (const auto& [col, expr] : t.sums) out += ", " + std::string(col);
    return out;
}

// Docs row `r`'s rollup row made from zeros where it is missing, then moved
// by its sums (`sign` + or -); after a move down, the row of none removed.
// Not INSERT OR IGNORE: a trigger's statement takes the conflict clause of
// the statement that fired it, and a REPLACE would make an existing row
// again from zeros.
std::string rollup_added_sql(const Rollup& t, std::string_view r) {
    std::string keys, zeros;
    for (const auto& [col, expr] : t.keys) keys += (keys.empty() ? "" : ", ") + over(expr, r);
    for (std::size_t k = 0; k < t.sums.size(); ++k) zeros += ", 0";
    return fmt::format("INSERT INTO {0} ({1}) SELECT {2}{3} WHERE {4}NOT EXISTS (SELECT 1 FROM {0} WHERE {5});\n",
                       t.table, columns_of(t), keys, zeros, taken(t, r), key_of(t, r));
}
std::string rollup_move_sql(const Rollup& t, std::string_view r, char sign) {
    std::string set;
    for (const auto& [col, expr] : t.sums)
        set += fmt::format("{}{} = {} {} {}", set.empty() ? "" : ", ", col, col, sign, over(expr, r));
    return fmt::format("UPDATE {} SET {} WHERE {}{};\n", t.table, set, taken(t, r), key_of(t, r));
}
std::string rollup_removed_sql(const Rollup& t, std::string_view r) {
    return rollup_move_sql(t, r, '-') +
           fmt::format("DELETE FROM {} WHERE {}{} AND all_count = 0;\n", t.table, taken(t, r), key_of(t, r));
}

// The rollups' rows of the docs rows `where` picks (SQL on the docs row
// `n`), moved by their sums per key, as the docs rows' insert trigger moves
// them one row at a time: a missing key's row made first from zeros.
std::string groups_add_sql(std::string_view where) {
    std::string sql;
    for (const Rollup& t : rollups()) {
        const std::string picked = fmt::format("{} n WHERE {}{}", kOpenDueDocs, taken(t, "n"), where);
        std::string keys, zeros, named, set, same, sums;
        int k = 0;
        for (const auto& [col, expr] : t.keys) {
            keys += (keys.empty() ? "" : ", ") + over(expr, "n");
            named += fmt::format("{}{} AS key_{}", named.empty() ? "" : ", ", over(expr, "n"), col);
            same += fmt::format("{}{}.{} = a.key_{}", same.empty() ? "" : " AND ", t.table, col, col);
            ++k;
        }
        for (const auto& [col, expr] : t.sums) {
            zeros += ", 0";
            sums += fmt::format(", SUM({}) AS add_{}", over(expr, "n"), col);
            set += fmt::format("{}{} = {} + a.add_{}", set.empty() ? "" : ", ", col, col, col);
        }
        std::string group_by;
        for (int n = 1; n <= k; ++n) group_by += (n > 1 ? ", " : "") + std::to_string(n);
        sql += fmt::format("INSERT INTO {0} ({1}) SELECT DISTINCT {2}{3} FROM {4} AND NOT EXISTS (SELECT 1 FROM {0} "
                           "WHERE {5});\n",
                           t.table, columns_of(t), keys, zeros, picked, key_of(t, "n")) +
               fmt::format("UPDATE {0} SET {1} FROM (SELECT {2}{3} FROM {4} GROUP BY {5}) AS a WHERE {6};\n", t.table,
                           set, named, sums, picked, group_by, same);
    }
    return sql;
}

std::vector<DerivedObject> open_due_objects() {
    std::vector<DerivedObject> out;
    // due_date, due_key, doc_date and date_key without a type: a value
    // keeps its own, as the documents' GROUP BY and comparisons see it.
    out.push_back({std::string(kOpenDueDocs),
                   fmt::format("CREATE TABLE {} (side INTEGER NOT NULL, doc_id INTEGER NOT NULL, due_date, "
                               "cents INTEGER NOT NULL, before_flag INTEGER NOT NULL, from_flag INTEGER NOT NULL, "
                               "status_key NOT NULL, doc_date, PRIMARY KEY (side, doc_id)) WITHOUT ROWID",
                               kOpenDueDocs)});
    out.push_back({std::string(kOpenDueGroups),
                   fmt::format("CREATE TABLE {} (side INTEGER NOT NULL, has_due INTEGER NOT NULL, due_key NOT "
                               "NULL, status_key NOT NULL, all_cents INTEGER NOT NULL, all_count INTEGER NOT NULL, "
                               "before_cents INTEGER NOT NULL, before_count INTEGER NOT NULL, from_cents INTEGER NOT "
                               "NULL, from_count INTEGER NOT NULL, PRIMARY KEY (side, has_due, due_key, status_key)) "
                               "WITHOUT ROWID",
                               kOpenDueGroups)});
    // A status's groups together (the bill list's figures of one status),
    // with their cents.
    out.push_back({std::string(kOpenDueGroupsByStatus),
                   fmt::format("CREATE INDEX {} ON {} (side, status_key, has_due, due_key, all_cents)",
                               kOpenDueGroupsByStatus, kOpenDueGroups)});
    // The same by document date first (the bill list's figures of a period),
    // without the overdue sums.
    out.push_back({std::string(kOpenDueDated),
                   fmt::format("CREATE TABLE {} (side INTEGER NOT NULL, date_key NOT NULL, status_key NOT NULL, has_due "
                               "INTEGER NOT NULL, due_key NOT NULL, all_cents INTEGER NOT NULL, all_count INTEGER NOT "
                               "NULL, PRIMARY KEY (side, date_key, status_key, has_due, due_key)) WITHOUT ROWID",
                               kOpenDueDated)});
    // And each bill status's sums whole (its figures' total owed), a row each.
    out.push_back({std::string(kOpenDueStatusTotals),
                   fmt::format("CREATE TABLE {} (side INTEGER NOT NULL, status_key NOT NULL, all_cents INTEGER NOT "
                               "NULL, all_count INTEGER NOT NULL, PRIMARY KEY (side, status_key)) WITHOUT ROWID",
                               kOpenDueStatusTotals)});
    for (const auto& s : kOpenDueSides) out.push_back({std::string(s.pending), derived_pending_table_sql(s.pending)});
    out.push_back({std::string(kOpenDueBulk),
                   fmt::format("CREATE TABLE {} (side INTEGER PRIMARY KEY)", kOpenDueBulk)});
    const auto trigger = [&](const std::string& name, const std::string& head, const std::string& body) {
        const std::string full = fmt::format("qv_perf_opendue_{}", name);
        out.push_back({full, fmt::format("CREATE TRIGGER {} {} BEGIN\n{}END", full, head, body)});
    };
    std::string added, removed;
    for (const Rollup& t : rollups()) {
        added += rollup_added_sql(t, "NEW") + rollup_move_sql(t, "NEW", '+');
        removed += rollup_removed_sql(t, "OLD");
    }
    trigger("doc_added",
            fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NOT EXISTS (SELECT 1 FROM {} WHERE side = NEW.side)",
                        kOpenDueDocs, kOpenDueBulk),
            added);
    trigger("doc_removed", fmt::format("AFTER DELETE ON {} FOR EACH ROW", kOpenDueDocs), removed);
    for (const auto& s : kOpenDueSides) {
        const std::string doc(s.name);
        // A new document (a REPLACE of one with its id included: its docs
        // row is made again).
        trigger(doc + "_added",
                fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NOT {}", s.table, paused_past(s, "NEW.id")),
                docs_delete_sql(s, "NEW.id") + docs_insert_sql(s, "d.id = NEW.id"));
        const std::string columns = "id, status, due_date, exchange_rate, total, balance_due" +
                                    std::string(s.side == 0 ? ", late_fee_amount, late_fee_applied_at" : "") +
                                    (s.date_column.empty() ? std::string() : ", " + std::string(s.date_column));
        std::string differs;
        for (std::string_view rest = columns; !rest.empty();) {
            const auto comma = rest.find(", ");
            const std::string_view c = rest.substr(0, comma);
            differs += fmt::format("{}OLD.{} IS NOT NEW.{}", differs.empty() ? "" : " OR ", c, c);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        }
        // A changed one: its row under the old id goes, its row is made
        // from what it now is.
        // A paused batch's own document passes by (the flush makes its row),
        // unless it came from an id before the mark, whose row goes.
        trigger(doc + "_changed",
                fmt::format("AFTER UPDATE OF {} ON {} FOR EACH ROW WHEN ({}) AND (OLD.id IS NOT NEW.id OR NOT {})",
                            columns, s.table, differs, paused_past(s, "NEW.id")),
                docs_delete_sql(s, "OLD.id, NEW.id") +
                    docs_insert_sql(s, fmt::format("d.id = NEW.id AND NOT {}", paused_past(s, "NEW.id"))));
        trigger(doc + "_removed", fmt::format("AFTER DELETE ON {} FOR EACH ROW", s.table),
                docs_delete_sql(s, "OLD.id"));
        // Its payments.
        const std::string of_new = fmt::format("NEW.{}", s.payment_of), of_old = fmt::format("OLD.{}", s.payment_of);
        trigger(doc + "_payment_added",
                fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NOT {} AND {}", s.payments,
                            paused_past(s, of_new), foreign_document(s, of_new)),
                docs_delete_sql(s, of_new) + docs_insert_sql(s, fmt::format("d.id = {}", of_new)));
        std::string payment_differs = fmt::format("OLD.{0} IS NOT NEW.{0}", s.payment_of);
        for (std::string_view rest = s.payment_differs; !rest.empty();) {
            const auto comma = rest.find(", ");
            const std::string_view c = rest.substr(0, comma);
            payment_differs += fmt::format(" OR OLD.{0} IS NOT NEW.{0}", c);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        }
        trigger(doc + "_payment_changed",
                fmt::format("AFTER UPDATE OF {}, {} ON {} FOR EACH ROW WHEN ({}) AND ({} OR {})", s.payment_of,
                            s.payment_differs, s.payments, payment_differs, foreign_document(s, of_old),
                            foreign_document(s, of_new)),
                refresh_sql(s, of_old) + refresh_sql(s, of_new));
        trigger(doc + "_payment_removed",
                fmt::format("AFTER DELETE ON {} FOR EACH ROW WHEN {}", s.payments, foreign_document(s, of_old)),
                refresh_sql(s, of_old));
    }
    return out;
}

std::string open_due_rebuild_sql() {
    // The docs rows first (their triggers move the groups), then the groups
    // are emptied of whatever that left, and every open document is put in.
    std::string sql = fmt::format("DELETE FROM {}; DELETE FROM {};\n", kOpenDueBulk, kOpenDueDocs);
    for (const Rollup& t : rollups()) sql += fmt::format("DELETE FROM {};\n", t.table);
    for (const auto& s : kOpenDueSides) sql += fmt::format("DELETE FROM {};\n", s.pending) + docs_insert_sql(s, "1");
    return sql;
}

}  // namespace

bool rebuild_open_due_totals(Connection& conn) { return conn.exec_batch(open_due_rebuild_sql()).has_value(); }

void create_open_due_totals(Connection& conn, bool refill) {
    keep_derived_objects(conn, kOpenDueGlob, open_due_objects(), open_due_rebuild_sql(), refill,
                         "Dashboard open-document totals");
}

DbResult<void> refresh_open_due_invoices(Connection& conn, std::string_view where) {
    const OpenDueSide& s = kOpenDueSides[0];
    // A docs row is kept only when its invoice is open and the row is what
    // a fill would make of it now.
    const std::string as_now = fmt::format(
        "EXISTS (SELECT 1 FROM {0} k WHERE k.side = {1} AND k.doc_id = d.id AND k.due_date IS d.due_date AND "
        "k.cents = IFNULL(" QV_MONEY_CENTS_SQL("{2}") ", 0) AND k.before_flag = COALESCE(({3}), 0) AND "
        "k.from_flag = COALESCE(({4}), 0) AND k.status_key IS {5} AND k.doc_date IS {6})",
        kOpenDueDocs, s.side, s.home_open, s.before, s.from, s.status_key, s.doc_date);
    const std::string sql =
        fmt::format("DELETE FROM {0} WHERE side = {1} AND doc_id IN (SELECT d.id FROM {2} d WHERE ({3}) AND NOT "
                    "(COALESCE(({4}), 0) AND {5}));\n",
                    kOpenDueDocs, s.side, s.table, where, s.is_open, as_now) +
        docs_insert_sql(s, fmt::format("({}) AND NOT EXISTS (SELECT 1 FROM {} k WHERE k.side = {} AND k.doc_id = d.id)",
                                       where, kOpenDueDocs, s.side));
    return conn.exec_batch(sql);
}

bool open_due_totals_ready(Connection& conn) {
    if (!derived_objects_ready(conn, kOpenDueObjects)) return false;
    for (const auto& s : kOpenDueSides)
        if (derived_pending_mark(conn, s.pending)) return false;
    return true;
}

bool pause_open_due_totals(Connection& conn) {
    if (conn.autocommit()) return false;
    for (const auto& s : kOpenDueSides) {
        const std::string sql = derived_pause_mark_sql(s.pending, "after_id", s.table);
        if (!conn.execute(sql)) return false;
    }
    return true;
}

bool hold_open_due_invoice_triggers(Connection& conn) {
    if (conn.autocommit() || !open_due_totals_ready(conn)) return false;
    // A mark of 0: every invoice id is above it.
    return conn.execute(fmt::format("INSERT INTO {} (after_id) VALUES (0)", kOpenDueSides[0].pending)).has_value();
}

DbResult<void> release_open_due_invoice_triggers(Connection& conn) {
    auto gone = conn.execute(fmt::format("DELETE FROM {} WHERE after_id = 0", kOpenDueSides[0].pending));
    if (!gone) return std::unexpected(gone.error());
    return {};
}

DbResult<void> flush_open_due_totals(Connection& conn) {
    std::string sql;
    for (const auto& s : kOpenDueSides) {
        const auto mark = derived_pending_mark(conn, s.pending);
        if (!mark) continue;
        // The documents past the mark as they now stand: whatever rows the
        // pause let through for them go first (their groups moved back one
        // by one); then their rows at once, and their groups by key.
        const std::string past = fmt::format("n.side = {} AND n.doc_id > {}", s.side, *mark);
        sql += fmt::format("DELETE FROM {} WHERE side = {} AND doc_id > {};\n", kOpenDueDocs, s.side, *mark) +
               fmt::format("INSERT INTO {} (side) VALUES ({});\n", kOpenDueBulk, s.side) +
               docs_insert_sql(s, fmt::format("d.id > {}", *mark)) + groups_add_sql(past) +
               fmt::format("DELETE FROM {};\nDELETE FROM {};\n", kOpenDueBulk, s.pending);
    }
    if (sql.empty()) return {};
    return conn.exec_batch(sql);
}

}  // namespace qv::db
