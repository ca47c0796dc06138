#include "db/vendor_balance_totals.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"
#include "db/open_home_sql.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no row values, no
// WITH), so any SQLite that reads the file can run them.
constexpr std::string_view kDocs = "qv_perf_vendbal_docs";
constexpr std::string_view kTotals = "qv_perf_vendbal_totals";
constexpr std::string_view kDues = "qv_perf_vendbal_dues";
constexpr std::string_view kPending = "qv_perf_vendbal_pending";
constexpr std::string_view kGlob = "qv_perf_vendbal_*";
// A row here, only while a fill or a flush writes docs rows, keeps their
// insert trigger off: the fill moves the sums itself, one per key.
constexpr std::string_view kBulk = "qv_perf_vendbal_bulk";

// What each bill `b` (NEW, OLD or a table alias) brings, in SQL.
struct BillTerms {
    std::string kept;    // it names a vendor and is at home
    std::string open;    // the bill list's figures count it as open
    std::string cents;   // its balance in whole cents (NULL: 0)
    std::string odd;     // 1 when its cents do not stand for its balance, else 0
    std::string odd_due; // 1 when the figures cannot read it from the sums, else 0
    std::string status;  // its totals row's status_key
    std::string has_due, due_key;
};

BillTerms terms_of(std::string_view b) {
    BillTerms t;
    t.kept = fmt::format("{0}.vendor_id IS NOT NULL AND ({0}.exchange_rate > 0 AND {0}.exchange_rate <> 1) IS NOT TRUE",
                         b);
    // Written as comparisons, not as an IN list: the triggers run them at
    // every bill written, and a list of constants is built into a b-tree
    // each time.
    t.open = fmt::format("lower(COALESCE({0}.status, '')) <> 'paid' AND lower(COALESCE({0}.status, '')) <> 'void'", b);
    const std::string balance = fmt::format("{}.balance_due", b);
    t.cents = fmt::format("IFNULL(" QV_MONEY_CENTS_SQL("{}") ", 0)", balance);
    // A balance that is not a number, or past a hundred billion (where a
    // double holds no cents and a vendor's cents could overflow), counts
    // against both readings; one more than a billionth of a dollar off a
    // whole cent (a half cent stored) against the list's sum of balances,
    // a due date stored other than as text against the figures, which
    // compare due dates as text.
    const std::string not_number = fmt::format(
        "({0} IS NOT NULL AND ((typeof({0}) <> 'integer' AND typeof({0}) <> 'real') OR abs({0}) >= 1e11))", balance);
    t.odd = fmt::format("COALESCE(({} OR abs({} * 100 - {}) > 1e-7), 0)", not_number, balance, t.cents);
    t.odd_due = fmt::format("({} OR ({}.due_date IS NOT NULL AND typeof({}.due_date) <> 'text'))", not_number, b, b);
    t.status = fmt::format("IFNULL({}.status, 0)", b);
    t.has_due = fmt::format("({}.due_date IS NOT NULL)", b);
    t.due_key = fmt::format("IFNULL({}.due_date, 0)", b);
    return t;
}

// The docs row of each bill `where` (SQL on `b`) picks that the set keeps;
// with `from` empty, of the bill `b` names (NEW, in a trigger) alone.
std::string docs_insert_sql(std::string_view where, std::string_view b = "b", std::string_view from = "FROM bills b") {
    const BillTerms t = terms_of(b);
    return fmt::format(
        "INSERT INTO {0} (bill_id, vendor_key, status_key, has_due, due_key, is_open, cents, odd, odd_due) SELECT "
        "{10}.id, {10}.vendor_id, {1}, {2}, {3}, COALESCE(({4}), 0), {5}, {6}, {7} {11} WHERE ({8}) AND {9};\n",
        kDocs, t.status, t.has_due, t.due_key, t.open, t.cents, t.odd, t.odd_due, t.kept, where, b, from);
}

// Docs row `r` (NEW or OLD) moved into its vendor's totals (`sign` '+') or
// out ('-'); a row left with no bill removed.
std::string totals_move_sql(std::string_view r, char sign) {
    const std::string key = fmt::format("vendor_key = {0}.vendor_key AND status_key = {0}.status_key", r);
    std::string sql;
    // A missing row is made from zeros first. Not INSERT OR IGNORE: a
    // trigger's statement takes the conflict clause of the statement that
    // fired it, and a REPLACE would make an existing row again from zeros.
    if (sign == '+')
        sql += fmt::format(
            "INSERT INTO {0} (vendor_key, status_key, cents, odd_count, odd_due_count, bill_count) SELECT "
            "{1}.vendor_key, {1}.status_key, 0, 0, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM {0} WHERE {2});\n",
            kTotals, r, key);
    sql += fmt::format(
        "UPDATE {0} SET cents = cents {1} {2}.cents, odd_count = odd_count {1} {2}.odd, odd_due_count = "
        "odd_due_count {1} {2}.odd_due, bill_count = bill_count {1} 1 WHERE {3};\n",
        kTotals, sign, r, key);
    if (sign == '-') sql += fmt::format("DELETE FROM {} WHERE {} AND bill_count = 0;\n", kTotals, key);
    return sql;
}

// The same of an open bill's docs row `r` in its vendor's dues.
std::string dues_move_sql(std::string_view r, char sign) {
    const std::string key =
        fmt::format("vendor_key = {0}.vendor_key AND has_due = {0}.has_due AND due_key = {0}.due_key", r);
    std::string sql;
    if (sign == '+')
        sql += fmt::format(
            "INSERT INTO {0} (vendor_key, has_due, due_key, cents, bill_count) SELECT {1}.vendor_key, {1}.has_due, "
            "{1}.due_key, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM {0} WHERE {2});\n",
            kDues, r, key);
    sql += fmt::format("UPDATE {0} SET cents = cents {1} {2}.cents, bill_count = bill_count {1} 1 WHERE {3};\n",
                       kDues, sign, r, key);
    if (sign == '-') sql += fmt::format("DELETE FROM {} WHERE {} AND bill_count = 0;\n", kDues, key);
    return sql;
}

std::string not_paused(std::string_view id) { return "NOT " + derived_pending_above(kPending, id); }

// The sums per key of the docs rows `where` (SQL on the docs row `n`)
// picks, added to both tables: a missing key's row made first from zeros.
std::string groups_add_sql(std::string_view where) {
    return fmt::format(
               "INSERT INTO {0} (vendor_key, status_key, cents, odd_count, odd_due_count, bill_count) SELECT DISTINCT "
               "n.vendor_key, n.status_key, 0, 0, 0, 0 FROM {1} n WHERE {2} AND NOT EXISTS (SELECT 1 FROM {0} k WHERE "
               "k.vendor_key = n.vendor_key AND k.status_key = n.status_key);\n"
               "UPDATE {0} SET cents = cents + a.add_cents, odd_count = odd_count + a.add_odd, odd_due_count = "
               "odd_due_count + a.add_odd_due, bill_count = bill_count + a.add_count FROM (SELECT n.vendor_key AS "
               "key_vendor, n.status_key AS key_status, SUM(n.cents) AS add_cents, SUM(n.odd) AS add_odd, "
               "SUM(n.odd_due) AS add_odd_due, COUNT(*) AS add_count FROM {1} n WHERE {2} GROUP BY 1, 2) AS a WHERE "
               "{0}.vendor_key = a.key_vendor AND {0}.status_key = a.key_status;\n",
               kTotals, kDocs, where) +
           fmt::format(
               "INSERT INTO {0} (vendor_key, has_due, due_key, cents, bill_count) SELECT DISTINCT n.vendor_key, "
               "n.has_due, n.due_key, 0, 0 FROM {1} n WHERE {2} AND n.is_open = 1 AND NOT EXISTS (SELECT 1 FROM {0} k "
               "WHERE k.vendor_key = n.vendor_key AND k.has_due = n.has_due AND k.due_key = n.due_key);\n"
               "UPDATE {0} SET cents = cents + a.add_cents, bill_count = bill_count + a.add_count FROM (SELECT "
               "n.vendor_key AS key_vendor, n.has_due AS key_has_due, n.due_key AS key_due, SUM(n.cents) AS add_cents, "
               "COUNT(*) AS add_count FROM {1} n WHERE {2} AND n.is_open = 1 GROUP BY 1, 2, 3) AS a WHERE "
               "{0}.vendor_key = a.key_vendor AND {0}.has_due = a.key_has_due AND {0}.due_key = a.key_due;\n",
               kDues, kDocs, where);
}

// The docs rows of the bills `where` (SQL on `b`) picks, their sums added
// by key at once: the docs rows' own insert trigger held off meanwhile.
std::string bulk_add_sql(std::string_view where, std::string_view docs_where) {
    return fmt::format("INSERT INTO {} (held) VALUES (1);\n", kBulk) + docs_insert_sql(where) +
           groups_add_sql(docs_where) + fmt::format("DELETE FROM {};\n", kBulk);
}

std::vector<DerivedObject> vendor_balance_objects() {
    std::vector<DerivedObject> out;
    // status_key and due_key without a type: a value keeps its own, as the
    // bills' comparisons see it.
    out.push_back({std::string(kDocs),
                   fmt::format("CREATE TABLE {} (bill_id INTEGER NOT NULL PRIMARY KEY, vendor_key INTEGER NOT NULL, "
                               "status_key NOT NULL, has_due INTEGER NOT NULL, due_key NOT NULL, is_open INTEGER NOT "
                               "NULL, cents INTEGER NOT NULL, odd INTEGER NOT NULL, odd_due INTEGER NOT NULL) WITHOUT "
                               "ROWID",
                               kDocs)});
    out.push_back({std::string(kTotals),
                   fmt::format("CREATE TABLE {} (vendor_key INTEGER NOT NULL, status_key NOT NULL, cents INTEGER NOT "
                               "NULL, odd_count INTEGER NOT NULL, odd_due_count INTEGER NOT NULL, bill_count INTEGER "
                               "NOT NULL, PRIMARY KEY (vendor_key, status_key)) WITHOUT ROWID",
                               kTotals)});
    out.push_back({std::string(kDues),
                   fmt::format("CREATE TABLE {} (vendor_key INTEGER NOT NULL, has_due INTEGER NOT NULL, due_key NOT "
                               "NULL, cents INTEGER NOT NULL, bill_count INTEGER NOT NULL, PRIMARY KEY (vendor_key, "
                               "has_due, due_key)) WITHOUT ROWID",
                               kDues)});
    out.push_back({std::string(kPending), derived_pending_table_sql(kPending)});
    out.push_back({std::string(kBulk), fmt::format("CREATE TABLE {} (held INTEGER NOT NULL)", kBulk)});
    const auto trigger = [&](std::string_view name, const std::string& head, const std::string& body) {
        const std::string full = fmt::format("qv_perf_vendbal_{}", name);
        out.push_back({full, fmt::format("CREATE TRIGGER {} {} BEGIN\n{}END", full, head, body)});
    };
    // The dues apart, so that a bill not open (most bills written: paid or
    // void) runs no statement of theirs.
    const std::string not_bulk = fmt::format("NOT EXISTS (SELECT 1 FROM {})", kBulk);
    trigger("doc_added", fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN {}", kDocs, not_bulk),
            totals_move_sql("NEW", '+'));
    trigger("doc_added_open",
            fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NEW.is_open = 1 AND {}", kDocs, not_bulk),
            dues_move_sql("NEW", '+'));
    trigger("doc_removed", fmt::format("AFTER DELETE ON {} FOR EACH ROW", kDocs), totals_move_sql("OLD", '-'));
    trigger("doc_removed_open", fmt::format("AFTER DELETE ON {} FOR EACH ROW WHEN OLD.is_open = 1", kDocs),
            dues_move_sql("OLD", '-'));
    // A new bill (a REPLACE of one with its id included: its docs row is
    // made again). A bill of a paused batch, past its mark, passes by (the
    // flush makes its row); one moved there from before the mark loses its
    // old row.
    const std::string docs_delete = fmt::format("DELETE FROM {} WHERE bill_id = ", kDocs);
    // The row is made from NEW, the bill as written (no trigger of the set
    // writes bills).
    trigger("bill_added", fmt::format("AFTER INSERT ON bills FOR EACH ROW WHEN {}", not_paused("NEW.id")),
            docs_delete + "NEW.id;\n" + docs_insert_sql("1", "NEW", ""));
    std::string differs;
    for (const char* c : {"id", "vendor_id", "status", "balance_due", "due_date", "exchange_rate"})
        differs += fmt::format("{}OLD.{} IS NOT NEW.{}", differs.empty() ? "" : " OR ", c, c);
    trigger("bill_changed",
            fmt::format("AFTER UPDATE OF id, vendor_id, status, balance_due, due_date, exchange_rate ON bills FOR EACH "
                        "ROW WHEN ({}) AND (OLD.id IS NOT NEW.id OR {})",
                        differs, not_paused("NEW.id")),
            docs_delete + "OLD.id;\n" + docs_delete + "NEW.id AND OLD.id IS NOT NEW.id;\n" +
                docs_insert_sql(not_paused("NEW.id"), "NEW", ""));
    trigger("bill_removed", fmt::format("AFTER DELETE ON bills FOR EACH ROW"), docs_delete + "OLD.id;\n");
    return out;
}

std::string rebuild_sql() {
    // The docs rows, then their sums by key: the groups emptied first.
    return fmt::format("DELETE FROM {0}; DELETE FROM {1}; DELETE FROM {2}; DELETE FROM {3}; DELETE FROM {4};\n",
                       kPending, kBulk, kDocs, kTotals, kDues) +
           bulk_add_sql("1", "1");
}

}  // namespace

bool rebuild_vendor_balance_totals(Connection& conn) { return conn.exec_batch(rebuild_sql()).has_value(); }

void create_vendor_balance_totals(Connection& conn, bool refill) {
    keep_derived_objects(conn, kGlob, vendor_balance_objects(), rebuild_sql(), refill, "Vendor balance totals");
}

bool vendor_balance_totals_ready(Connection& conn) {
    static constexpr std::string_view kForeignIndex[] = {kVendorForeignBillsIndex};
    return derived_objects_ready(conn, kVendorBalanceObjects) && derived_objects_ready(conn, kForeignIndex) &&
           !derived_pending_mark(conn, kPending);
}

bool pause_vendor_balance_totals(Connection& conn) {
    static const std::string sql = derived_pause_mark_sql(kPending, "after_id", "bills");
    if (conn.autocommit()) return false;
    return conn.execute(sql).has_value();
}

DbResult<void> flush_vendor_balance_totals(Connection& conn) {
    const auto mark = derived_pending_mark(conn, kPending);
    if (!mark) return {};
    // The bills past the mark as they now stand: whatever rows the pause let
    // through for them go first (their sums moved back one by one), then
    // their rows at once, and their sums by key.
    return conn.exec_batch(fmt::format("DELETE FROM {} WHERE bill_id > {};\n", kDocs, *mark) +
                           bulk_add_sql(fmt::format("b.id > {}", *mark), fmt::format("n.bill_id > {}", *mark)) +
                           fmt::format("DELETE FROM {};\n", kPending));
}

}  // namespace qv::db
