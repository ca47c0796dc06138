#include "db/open_credit_totals.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no row values, no
// WITH), so any SQLite that reads the file can run them.
constexpr std::string_view kRows = "qv_perf_opencredit_rows";
constexpr std::string_view kTotals = "qv_perf_opencredit_totals";
constexpr std::string_view kGlob = "qv_perf_opencredit_*";

// One side of the set: its credits, their applications and its pause.
struct OpenCreditSide {
    int side;                   // the rows' side
    std::string_view name;      // the triggers' word for the side
    std::string_view credits;   // the credits
    std::string_view party;     // their party column
    std::string_view applied;   // the applications (credit_id, amount, applied_date)
    std::string_view pending;   // the pause table (its after_id: the credit ids' mark)
};

constexpr OpenCreditSide kSides[] = {
    {0, "customer", "customer_credits", "customer_id", "customer_credit_applications", "qv_perf_opencredit_pending"},
    {1, "vendor", "vendor_credits", "vendor_id", "vendor_credit_applications", "qv_perf_opencredit_vendor_pending"},
};

// The rows of the credits `where` (SQL on the credit `c`) picks. What a
// credit leaves open once every date it has is past is the agings' sum
// (amount less the dated applications in their order, less a dated refund)
// with no date test left. Its cents are rounded step by step as
// round_cents and to_cents (util/money.hpp) round an amount: the hundredths
// times 1e9 to the nearest whole (half away from zero; a value past 2^52 has
// nothing to round, whatever ROUND of this SQLite does there), over 1e9, to
// the nearest whole. Every double step is the same operation on the same
// value, so the cents are the agings' own while the amount is under a
// million (sure); past that a row's cents are not used.
std::string rows_insert_sql(const OpenCreditSide& s, std::string_view where) {
    return fmt::format(
        "INSERT INTO {0} (side, credit_id, last_date, cents, sure) SELECT {1}, x.id, x.last_date, "
        "CAST(ROUND(x.scaled / 1000000000.0) AS INTEGER), abs(x.open_left) < 1000000 FROM (SELECT y.id, y.last_date, "
        "y.open_left, CASE WHEN abs(y.open_left * 100 * 1000000000.0) >= 4503599627370496.0 THEN y.open_left * 100 * "
        "1000000000.0 ELSE ROUND(y.open_left * 100 * 1000000000.0) END AS scaled FROM (SELECT c.id, "
        "max(c.credit_date, COALESCE(c.refund_date, c.credit_date), COALESCE((SELECT MAX(a.applied_date) FROM {2} a "
        "WHERE a.credit_id = c.id), c.credit_date)) AS last_date, c.amount - COALESCE((SELECT SUM(CASE WHEN "
        "a.applied_date IS NOT NULL THEN a.amount END) FROM {2} a WHERE a.credit_id = c.id), 0) - CASE WHEN "
        "c.refund_date IS NOT NULL THEN COALESCE(c.refunded_amount, 0) ELSE 0 END AS open_left FROM {3} c WHERE "
        "COALESCE(c.status, '') <> 'void' AND c.credit_date IS NOT NULL AND c.{4} IS NOT NULL AND c.amount IS NOT "
        "NULL AND {5}) y) x;\n",
        kRows, s.side, s.applied, s.credits, s.party, where);
}

std::string rows_delete_sql(const OpenCreditSide& s, std::string_view ids) {
    return fmt::format("DELETE FROM {} WHERE side = {} AND credit_id IN ({});\n", kRows, s.side, ids);
}

// Credit `id` (SQL) is left out: a paused batch's, past its mark.
std::string paused_past(const OpenCreditSide& s, std::string_view id) {
    return derived_pending_above(s.pending, id);
}

// Makes credit `id`'s row again as it now stands (none when it is void,
// gone, or left out by a pause).
std::string refresh_sql(const OpenCreditSide& s, std::string_view id) {
    return rows_delete_sql(s, id) + rows_insert_sql(s, fmt::format("c.id = {} AND NOT {}", id, paused_past(s, id)));
}

// "OLD.a IS NOT NEW.a OR ..." over the comma-separated `columns`.
std::string differs_sql(std::string_view columns) {
    std::string out;
    for (std::string_view rest = columns; !rest.empty();) {
        const auto comma = rest.find(", ");
        const std::string_view c = rest.substr(0, comma);
        out += fmt::format("{}OLD.{} IS NOT NEW.{}", out.empty() ? "" : " OR ", c, c);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    return out;
}

std::string totals_move_sql(std::string_view r, char sign) {
    return fmt::format("UPDATE {0} SET sure_cents = sure_cents {1} {2}.sure * {2}.cents, row_count = row_count {1} 1 "
                       "WHERE side = {2}.side;\n",
                       kTotals, sign, r);
}

std::vector<DerivedObject> open_credit_objects() {
    std::vector<DerivedObject> out;
    // last_date without a type: a value keeps its own, as the credits'
    // date comparisons see it.
    out.push_back({std::string(kRows),
                   fmt::format("CREATE TABLE {} (side INTEGER NOT NULL, credit_id INTEGER NOT NULL, last_date NOT "
                               "NULL, cents INTEGER NOT NULL, sure INTEGER NOT NULL, PRIMARY KEY (side, credit_id)) "
                               "WITHOUT ROWID",
                               kRows)});
    // The rows a day's figure reads one by one: those dated after it (a
    // range from the day on), and the few whose cents are not sure.
    out.push_back({"qv_perf_opencredit_rows_later",
                   fmt::format("CREATE INDEX qv_perf_opencredit_rows_later ON {} (side, last_date)", kRows)});
    out.push_back(
        {"qv_perf_opencredit_rows_unsure",
         fmt::format("CREATE INDEX qv_perf_opencredit_rows_unsure ON {} (side, last_date) WHERE sure = 0", kRows)});
    out.push_back({std::string(kTotals),
                   fmt::format("CREATE TABLE {} (side INTEGER PRIMARY KEY, sure_cents INTEGER NOT NULL, row_count "
                               "INTEGER NOT NULL)",
                               kTotals)});
    for (const auto& s : kSides) out.push_back({std::string(s.pending), derived_pending_table_sql(s.pending)});
    const auto trigger = [&](const std::string& name, const std::string& head, const std::string& body) {
        const std::string full = fmt::format("qv_perf_opencredit_{}", name);
        out.push_back({full, fmt::format("CREATE TRIGGER {} {} BEGIN\n{}END", full, head, body)});
    };
    trigger("row_added", fmt::format("AFTER INSERT ON {} FOR EACH ROW", kRows),
            // Not INSERT OR IGNORE: a trigger's statement takes the conflict
            // clause of the statement that fired it.
            fmt::format("INSERT INTO {0} (side, sure_cents, row_count) SELECT NEW.side, 0, 0 WHERE NOT EXISTS "
                        "(SELECT 1 FROM {0} WHERE side = NEW.side);\n",
                        kTotals) +
                totals_move_sql("NEW", '+'));
    trigger("row_removed", fmt::format("AFTER DELETE ON {} FOR EACH ROW", kRows),
            totals_move_sql("OLD", '-') +
                fmt::format("DELETE FROM {} WHERE side = OLD.side AND row_count = 0;\n", kTotals));
    for (const auto& s : kSides) {
        const std::string side(s.name);
        trigger(side + "_credit_added",
                fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NOT {}", s.credits, paused_past(s, "NEW.id")),
                rows_delete_sql(s, "NEW.id") + rows_insert_sql(s, "c.id = NEW.id"));
        const std::string columns =
            fmt::format("id, {}, credit_date, amount, status, refund_date, refunded_amount", s.party);
        // A paused batch's own credit passes by (the flush makes its row),
        // unless it came from an id before the mark, whose row goes.
        trigger(side + "_credit_changed",
                fmt::format("AFTER UPDATE OF {} ON {} FOR EACH ROW WHEN ({}) AND (OLD.id IS NOT NEW.id OR NOT {})",
                            columns, s.credits, differs_sql(columns), paused_past(s, "NEW.id")),
                rows_delete_sql(s, "OLD.id, NEW.id") +
                    rows_insert_sql(s, fmt::format("c.id = NEW.id AND NOT {}", paused_past(s, "NEW.id"))));
        trigger(side + "_credit_removed", fmt::format("AFTER DELETE ON {} FOR EACH ROW", s.credits),
                rows_delete_sql(s, "OLD.id"));
        trigger(side + "_applied_added",
                fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NOT {}", s.applied, paused_past(s, "NEW.credit_id")),
                rows_delete_sql(s, "NEW.credit_id") + rows_insert_sql(s, "c.id = NEW.credit_id"));
        const std::string applied_columns = "credit_id, amount, applied_date";
        trigger(side + "_applied_changed",
                fmt::format("AFTER UPDATE OF {} ON {} FOR EACH ROW WHEN {}", applied_columns, s.applied,
                            differs_sql(applied_columns)),
                refresh_sql(s, "OLD.credit_id") + refresh_sql(s, "NEW.credit_id"));
        trigger(side + "_applied_removed", fmt::format("AFTER DELETE ON {} FOR EACH ROW", s.applied),
                refresh_sql(s, "OLD.credit_id"));
    }
    return out;
}

std::string open_credit_rebuild_sql() {
    // The rows first (their triggers move the totals), then the totals are
    // emptied of whatever that left, and every credit is put in.
    std::string sql = fmt::format("DELETE FROM {}; DELETE FROM {};\n", kRows, kTotals);
    for (const auto& s : kSides) sql += fmt::format("DELETE FROM {};\n", s.pending) + rows_insert_sql(s, "1");
    return sql;
}

}  // namespace

bool rebuild_open_credit_totals(Connection& conn) { return conn.exec_batch(open_credit_rebuild_sql()).has_value(); }

void create_open_credit_totals(Connection& conn, bool refill) {
    keep_derived_objects(conn, kGlob, open_credit_objects(), open_credit_rebuild_sql(), refill,
                         "Dashboard open-credit totals");
}

bool open_credit_totals_ready(Connection& conn) {
    if (!derived_objects_ready(conn, kOpenCreditObjects)) return false;
    for (const auto& s : kSides)
        if (derived_pending_mark(conn, s.pending)) return false;
    return true;
}

bool pause_open_credit_totals(Connection& conn) {
    if (conn.autocommit()) return false;
    for (const auto& s : kSides)
        if (!conn.execute(derived_pause_mark_sql(s.pending, "after_id", s.credits))) return false;
    return true;
}

DbResult<void> flush_open_credit_totals(Connection& conn) {
    std::string sql;
    for (const auto& s : kSides) {
        const auto mark = derived_pending_mark(conn, s.pending);
        if (!mark) continue;
        // The credits past the mark as they now stand: whatever rows the
        // pause let through for them go first.
        sql += fmt::format("DELETE FROM {} WHERE side = {} AND credit_id > {};\n", kRows, s.side, *mark) +
               rows_insert_sql(s, fmt::format("c.id > {}", *mark)) + fmt::format("DELETE FROM {};\n", s.pending);
    }
    if (sql.empty()) return {};
    return conn.exec_batch(sql);
}

}  // namespace qv::db
