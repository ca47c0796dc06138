#include "db/cash_totals.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no row values), so
// any SQLite that reads the file can run them.
constexpr std::string_view kCashDayTotals = "qv_perf_cash_day_totals";
constexpr std::string_view kCashMonthTotals = "qv_perf_cash_month_totals";
constexpr std::string_view kCashPending = "qv_perf_cash_totals_pending";
constexpr std::string_view kCashGlob = "qv_perf_cash_*";

struct CashTable {
    std::string_view name;
    std::string_view key;                     // the date column
    std::string (*key_of)(std::string day);  // entry_date -> this table's key
};

std::string cash_same_day(std::string day) { return day; }
std::string cash_month_of_day(std::string day) { return "substr(" + day + ", 1, 7)"; }

constexpr CashTable kCashTables[] = {
    {kCashDayTotals, "entry_date", &cash_same_day},
    {kCashMonthTotals, "month", &cash_month_of_day},
};

// True in SQL when the entry row `alias` has a source that moves cash itself.
// Written as one comparison per source, not as an IN list: SQLite builds an
// IN list of more than two values into a table of its own each time it
// meets it, and inside a trigger that is each time the trigger fires (every
// journal line written outside a paused batch). The comparisons give the
// list's answer for every source; NULL is tested first, as before.
std::string cash_source_direct(std::string_view alias) {
    std::string out = fmt::format("({0}.source_type IS NULL", alias);
    for (auto s : kDirectCashSources) out += fmt::format(" OR {0}.source_type = '{1}'", alias, s);
    return out + ")";
}

// True when the entry row `alias` is posted (a draft is off the books, see
// db/posted_lines.hpp) and moves cash by its source: none, a listed one, or
// a reversal of an entry with none or a listed one.
std::string cash_entry_row_direct(std::string_view alias) {
    return fmt::format(
        "({0}.is_posted = 1 AND ({1} OR ({0}.source_type = 'reversal' AND EXISTS (SELECT 1 FROM journal_entries r "
        "WHERE r.id = {0}.reverses_entry_id AND {2}))))",
        alias, cash_source_direct(alias), cash_source_direct("r"));
}

// True when entry `entry` exists and moves cash by its source.
std::string cash_entry_direct(std::string_view entry) {
    return fmt::format("EXISTS (SELECT 1 FROM journal_entries de WHERE de.id = {} AND {})", entry,
                       cash_entry_row_direct("de"));
}

// Account `account`'s type has the category revenue or expense.
std::string cash_income_account(std::string_view account) {
    return fmt::format(
        "EXISTS (SELECT 1 FROM accounts ia JOIN account_types it ON it.id = ia.account_type_id WHERE ia.id = {} "
        "AND it.category IN ('revenue', 'expense'))",
        account);
}

// Account `account` is a cash and bank or credit card account.
std::string cash_money_account(std::string_view account) {
    return fmt::format("EXISTS (SELECT 1 FROM accounts ma WHERE ma.id = {} AND ma.account_type_id IN (1, 7))", account);
}

// True when line `line_id` is seen by the totals: no pending mark of a
// paused batch covers it (see pause_cash_totals). Every test below looks at
// seen lines only, so the tables always hold the seen lines' figures; the
// batch's flush adds the rest.
std::string cash_line_seen(std::string_view line_id) {
    return fmt::format("NOT EXISTS (SELECT 1 FROM {} WHERE after_line_id < {})", kCashPending, line_id);
}

// Which lines a statement looks at: the seen ones (every trigger, and the
// first step of a flush) or all of them (the flush's second step).
enum class CashLines { seen, all };

std::string cash_and_seen(std::string_view line_id, CashLines lines) {
    return lines == CashLines::seen ? " AND " + cash_line_seen(line_id) : std::string();
}

// Entry `entry` has a line on a cash or card account (other than line
// `except`, when given).
std::string cash_entry_has_money_line(std::string_view entry, std::string_view except = {},
                                      CashLines lines = CashLines::seen) {
    return fmt::format(
        "EXISTS (SELECT 1 FROM journal_entry_lines ml JOIN accounts ma ON ma.id = ml.account_id WHERE "
        "ml.journal_entry_id = {} AND ma.account_type_id IN (1, 7){}{})",
        entry, except.empty() ? std::string() : fmt::format(" AND ml.id <> {}", except), cash_and_seen("ml.id", lines));
}

// The entry row `alias`'s revenue and expense lines are in the totals.
std::string cash_entry_row_counted(std::string_view alias, CashLines lines = CashLines::seen) {
    return cash_entry_row_direct(alias) + " AND " + cash_entry_has_money_line(std::string(alias) + ".id", {}, lines);
}

std::string cash_location_key(std::string_view location) { return fmt::format("IFNULL({}, -1)", location); }

std::string cash_table_sql(const CashTable& t) {
    return fmt::format(
        "CREATE TABLE {0} ({1} TEXT NOT NULL, account_id INTEGER NOT NULL, location_key NOT NULL, "
        "debit_cents INTEGER NOT NULL, debit_rest REAL NOT NULL, credit_cents INTEGER NOT NULL, "
        "credit_rest REAL NOT NULL, line_count INTEGER NOT NULL, PRIMARY KEY ({1}, account_id, location_key)) "
        "WITHOUT ROWID",
        t.name, t.key);
}

// Adds (sign "+") or takes away (sign "-") the one line `row` (NEW or OLD),
// whose entry exists, when `guard` (SQL) holds.
std::string cash_one_line_sql(const CashTable& t, std::string_view row, char sign, const std::string& guard) {
    const std::string key =
        t.key_of(fmt::format("(SELECT entry_date FROM journal_entries WHERE id = {}.journal_entry_id)", row));
    const std::string location = cash_location_key(std::string(row) + ".location_id");
    const std::string debit = std::string(row) + ".debit_amount";
    const std::string credit = std::string(row) + ".credit_amount";
    std::string sql;
    if (sign == '+')
        sql += fmt::format(
            "INSERT OR IGNORE INTO {0} ({1}, account_id, location_key, debit_cents, debit_rest, credit_cents, "
            "credit_rest, line_count) SELECT {2}, {3}.account_id, {4}, 0, 0, 0, 0, 0 WHERE {5};\n",
            t.name, t.key, key, row, location, guard);
    sql += fmt::format(
        "UPDATE {0} SET debit_cents = debit_cents {5} {6}, debit_rest = debit_rest {5} {7}, "
        "credit_cents = credit_cents {5} {8}, credit_rest = credit_rest {5} {9}, line_count = line_count {5} 1 "
        "WHERE {1} = {2} AND account_id = {3}.account_id AND location_key = {4} AND {10};\n",
        t.name, t.key, key, row, location, sign, derived_cents_of(debit), derived_rest_of(debit), derived_cents_of(credit),
        derived_rest_of(credit), guard);
    if (sign == '-')
        sql += fmt::format(
            "DELETE FROM {0} WHERE {1} = {2} AND account_id = {3}.account_id AND location_key = {4} AND "
            "line_count = 0;\n",
            t.name, t.key, key, row, location);
    return sql;
}

// The entries' lines are first summed into the scratch table (one row a
// day, account and location), which the statements on each table then read:
// the lines are read once, and the trigger programs stay small (every firing
// sets up a frame as large as its program).
constexpr std::string_view kCashScratch = "qv_perf_cash_scratch";

std::string cash_scratch_table_sql() {
    return fmt::format(
        "CREATE TABLE {} (day TEXT NOT NULL, account_id INTEGER NOT NULL, location_key NOT NULL, "
        "debit_cents INTEGER NOT NULL, debit_rest REAL NOT NULL, credit_cents INTEGER NOT NULL, "
        "credit_rest REAL NOT NULL, line_count INTEGER NOT NULL, PRIMARY KEY (day, account_id, location_key)) "
        "WITHOUT ROWID",
        kCashScratch);
}

// Adds (sign "+") or takes away (sign "-") the scratch rows in `t`.
std::string cash_scratch_into_sql(const CashTable& t, char sign) {
    const std::string key = t.key_of("s.day");
    const auto sum_of = [&](std::string_view column) {
        return fmt::format("(SELECT TOTAL(s.{0}) FROM {1} s WHERE {2} = {3}.{4} AND s.account_id = {3}.account_id "
                           "AND s.location_key = {3}.location_key)",
                           column, kCashScratch, key, t.name, t.key);
    };
    const std::string touched =
        fmt::format("{0} IN (SELECT {1} FROM {2} s) AND account_id IN (SELECT account_id FROM {2}) AND location_key "
                    "IN (SELECT location_key FROM {2})",
                    t.key, key, kCashScratch);
    std::string sql;
    if (sign == '+')
        sql += fmt::format(
            "INSERT OR IGNORE INTO {0} ({1}, account_id, location_key, debit_cents, debit_rest, credit_cents, "
            "credit_rest, line_count) SELECT {2}, account_id, location_key, 0, 0, 0, 0, 0 FROM {3} s;\n",
            t.name, t.key, key, kCashScratch);
    // TOTAL() is a REAL; the cent sums and counts are whole numbers well inside 2^53.
    sql += fmt::format(
        "UPDATE {0} SET debit_cents = debit_cents {1} CAST({2} AS INTEGER), debit_rest = debit_rest {1} {3}, "
        "credit_cents = credit_cents {1} CAST({4} AS INTEGER), credit_rest = credit_rest {1} {5}, "
        "line_count = line_count {1} CAST({6} AS INTEGER) WHERE {7};\n",
        t.name, sign, sum_of("debit_cents"), sum_of("debit_rest"), sum_of("credit_cents"), sum_of("credit_rest"),
        sum_of("line_count"), touched);
    if (sign == '-') sql += fmt::format("DELETE FROM {0} WHERE line_count = 0 AND {1};\n", t.name, touched);
    return sql;
}

// Adds or takes away, in both tables, the revenue and expense lines of those
// entries whose ids `entries` lists (an SQL list or sub-select for IN,
// repeats allowed) for which `counts` (SQL over the entry row e) holds,
// other than line `except` when given. Each entry's lines go under its
// entry_date as the table holds it when the statement runs. By default the
// entries that count.
std::string cash_entries_sql(std::string_view entries, char sign, std::string_view except = {},
                             const std::string& counts = cash_entry_row_counted("e")) {
    const std::string other_line = except.empty() ? std::string() : fmt::format(" AND l.id <> {}", except);
    std::string sql = fmt::format(
        "INSERT INTO {0} (day, account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest, "
        "line_count) SELECT e.entry_date, l.account_id, {1}, SUM({2}), TOTAL({3}), SUM({4}), TOTAL({5}), COUNT(*) "
        "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id WHERE e.id IN ({6}){7}{8} "
        "AND {9} AND {10} GROUP BY 1, 2, 3;\n",
        kCashScratch, cash_location_key("l.location_id"), derived_cents_of("l.debit_amount"),
        derived_rest_of("l.debit_amount"), derived_cents_of("l.credit_amount"), derived_rest_of("l.credit_amount"), entries,
        other_line, cash_and_seen("l.id", CashLines::seen), cash_income_account("l.account_id"), counts);
    for (const auto& t : kCashTables) sql += cash_scratch_into_sql(t, sign);
    return sql + fmt::format("DELETE FROM {};\n", kCashScratch);
}

std::string cash_lines_sql(std::string_view row, char sign, const std::string& guard) {
    std::string sql;
    for (const auto& t : kCashTables) sql += cash_one_line_sql(t, row, sign, guard);
    return sql;
}


// An entry and the entries that reverse it (their counting hangs on its source).
std::string cash_entry_and_reversals(std::string_view entry) {
    return fmt::format("SELECT {0} UNION ALL SELECT id FROM journal_entries WHERE reverses_entry_id = {0}", entry);
}

std::string cash_rebuild_sql() {
    return fmt::format(
        "DELETE FROM {0}; DELETE FROM {1};\n"
        "INSERT INTO {0} (entry_date, account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest, "
        "line_count) SELECT e.entry_date, l.account_id, {2}, SUM({3}), TOTAL({4}), SUM({5}), TOTAL({6}), COUNT(*) "
        "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
        "WHERE {7} AND l.account_id IN (SELECT ia.id FROM accounts ia JOIN account_types it ON "
        "it.id = ia.account_type_id WHERE it.category IN ('revenue', 'expense')) AND {8}{9} GROUP BY 1, 2, 3;\n"
        "INSERT INTO {1} (month, account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest, "
        "line_count) SELECT substr(entry_date, 1, 7), account_id, location_key, SUM(debit_cents), TOTAL(debit_rest), "
        "SUM(credit_cents), TOTAL(credit_rest), SUM(line_count) FROM {0} GROUP BY 1, 2, 3;\n",
        kCashDayTotals, kCashMonthTotals, cash_location_key("l.location_id"), derived_cents_of("l.debit_amount"),
        derived_rest_of("l.debit_amount"), derived_cents_of("l.credit_amount"), derived_rest_of("l.credit_amount"),
        cash_entry_row_direct("e"), cash_entry_has_money_line("e.id"), cash_and_seen("l.id", CashLines::seen));
}

// One step of a flush into `t`: the revenue and expense lines of the
// entries with a line after the mark (?1), as those entries count over the
// seen lines (taken away, sign "-") or over all lines (added, sign "+").
std::string cash_flush_step_sql(const CashTable& t, char sign, CashLines lines) {
    const std::string neg = sign == '-' ? "-" : "";
    return fmt::format(
        "INSERT INTO {0} ({1}, account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest, "
        "line_count) SELECT {2}, l.account_id, {3}, {4}SUM({5}), {4}TOTAL({6}), {4}SUM({7}), {4}TOTAL({8}), "
        "{4}COUNT(*) FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
        "WHERE e.id IN (SELECT journal_entry_id FROM journal_entry_lines WHERE id > ?1){9} AND {10} AND {11} "
        "GROUP BY 1, 2, 3 ON CONFLICT ({1}, account_id, location_key) DO UPDATE SET "
        "debit_cents = debit_cents + excluded.debit_cents, debit_rest = debit_rest + excluded.debit_rest, "
        "credit_cents = credit_cents + excluded.credit_cents, credit_rest = credit_rest + excluded.credit_rest, "
        "line_count = line_count + excluded.line_count",
        t.name, t.key, t.key_of("e.entry_date"), cash_location_key("l.location_id"), neg,
        derived_cents_of("l.debit_amount"), derived_rest_of("l.debit_amount"), derived_cents_of("l.credit_amount"),
        derived_rest_of("l.credit_amount"), cash_and_seen("l.id", lines), cash_income_account("l.account_id"),
        cash_entry_row_counted("e", lines));
}

std::string cash_flush_clean_sql(const CashTable& t) {
    return fmt::format(
        "DELETE FROM {0} WHERE line_count = 0 AND {1} IN (SELECT {2} FROM journal_entries WHERE id IN "
        "(SELECT journal_entry_id FROM journal_entry_lines WHERE id > ?1))",
        t.name, t.key, t.key_of("entry_date"));
}


// The batch's flush in one read: each line of the entries the batch wrote
// to, on a revenue or expense account, with whether the first step takes it
// away (it is seen and its entry counted by seen lines) and whether the
// second adds it (its entry counted by all lines). Its cents and rest are
// worked out by the same SQL as the steps; only the adding up is done here.
using CashKey = std::tuple<std::string, std::int64_t, std::int64_t>;  // date or month, account, location key
struct CashPending {
    std::map<CashKey, DerivedSums> day, month;
};

// None when a key is not a plain one (a date that is not text, an account or
// location that is not an integer) or a sum would overflow: the steps then do
// the work, keeping such values as stored and failing as SUM fails.
DbResult<std::optional<CashPending>> read_cash_pending(Connection& conn, std::int64_t mark) {
    // Only entries whose source moves cash can count: that test is made on
    // each touched entry before its lines are read (as a CASE, so no index
    // of sources is used to find them: the touched entries drive the read,
    // which follows the batch, not the journal).
    static const std::string sql = fmt::format(
        "SELECT e.entry_date, substr(e.entry_date, 1, 7), l.account_id, {0}, {1}, {2}, {3}, {4}, "
        "CASE WHEN {5} THEN {7} ELSE 0 END, {8}, "
        "typeof(e.entry_date) = 'text' AND typeof(l.account_id) = 'integer' AND typeof({0}) = 'integer' "
        "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
        "WHERE e.id IN (SELECT journal_entry_id FROM journal_entry_lines WHERE id > ?1) AND "
        "(CASE WHEN {6} THEN 1 ELSE 0 END) = 1 AND {9}",
        cash_location_key("l.location_id"), derived_cents_of("l.debit_amount"), derived_rest_of("l.debit_amount"),
        derived_cents_of("l.credit_amount"), derived_rest_of("l.credit_amount"), cash_line_seen("l.id"),
        cash_entry_row_direct("e"), cash_entry_has_money_line("e.id", {}, CashLines::seen),
        cash_entry_has_money_line("e.id", {}, CashLines::all), cash_income_account("l.account_id"));
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind(1, mark); !b) return std::unexpected(b.error());
    CashPending out;
    for (;;) {
        auto row = st->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        if (st->get_int64(10) != 1) return std::optional<CashPending>{};
        const int sign = (st->get_int64(9) == 1 ? 1 : 0) - (st->get_int64(8) == 1 ? 1 : 0);
        if (sign == 0 && st->get_int64(9) != 1) continue;  // neither taken away nor added
        const std::int64_t account = st->get_int64(2), location = st->get_int64(3);
        const std::int64_t dc = st->get_int64(4), cc = st->get_int64(6);
        const double dr = st->get_double(5), cr = st->get_double(7);
        // Taken away and added again: nothing changes, but the key is still
        // written (and a row of no lines cleaned away), as by the steps.
        if (!add_derived_line(out.day[{st->get_text(0), account, location}], sign, dc, dr, cc, cr) ||
            !add_derived_line(out.month[{st->get_text(1), account, location}], sign, dc, dr, cc, cr))
            return std::optional<CashPending>{};
    }
    return std::optional<CashPending>(std::move(out));
}

std::string cash_upsert_sql(const CashTable& t) {
    return derived_upsert_sql(t.name, fmt::format("{}, account_id, location_key", t.key), 3);
}

// Tables first (the triggers name them), in kCashTotalsObjects order.
std::vector<DerivedObject> cash_objects() {
    std::vector<DerivedObject> out;
    for (const auto& t : kCashTables) out.push_back({std::string(t.name), cash_table_sql(t)});
    out.push_back({std::string(kCashPending), fmt::format("CREATE TABLE {} (after_line_id INTEGER NOT NULL)", kCashPending)});
    out.push_back({std::string(kCashScratch), cash_scratch_table_sql()});
    const auto trigger = [&](std::string name, std::string head, std::string body) {
        out.push_back({name, "CREATE TRIGGER " + name + " " + head + " BEGIN\n" + body + "END"});
    };
    // Every firing of a trigger sets up its whole program (SQLite clears a
    // frame as large as the program's registers), even when its WHEN turns
    // it away, and most journal writes are of entries that cannot count. So
    // each write has a small gate trigger: when its WHEN lets the row
    // through, it puts the row into a one-row step table, whose own trigger
    // does the work (NEW there is the step row, with the line's columns, or
    // the entry's id as `id`), and empties it again.
    // `work_when` set: the step's trigger runs only when it holds too (the
    // gate then tests a cheaper condition that it implies).
    const auto gated = [&](std::string_view step, std::string head, std::string when, std::string row,
                           std::string body, std::string work_when = {}) {
        const std::string table = fmt::format("qv_perf_cash_step_{}", step);
        out.push_back({table, fmt::format("CREATE TABLE {} (id, journal_entry_id, account_id, location_id, "
                                          "debit_amount, credit_amount, other_entry_id)",
                                          table)});
        trigger(fmt::format("qv_perf_cash_{}", step), head + " WHEN " + when,
                fmt::format("INSERT INTO {0} (id, journal_entry_id, account_id, location_id, debit_amount, "
                            "credit_amount, other_entry_id) VALUES ({1});\nDELETE FROM {0};\n",
                            table, row));
        trigger(fmt::format("qv_perf_cash_on_{}", step),
                "AFTER INSERT ON " + table + " FOR EACH ROW" + (work_when.empty() ? "" : " WHEN " + work_when), body);
    };
    const auto line_row = [](std::string_view r) {
        return fmt::format("{0}.id, {0}.journal_entry_id, {0}.account_id, {0}.location_id, {0}.debit_amount, "
                           "{0}.credit_amount, NULL",
                           r);
    };
    const std::string line_columns = "journal_entry_id, account_id, location_id, debit_amount, credit_amount";
    const std::string line_differs =
        "OLD.journal_entry_id IS NOT NEW.journal_entry_id OR OLD.account_id IS NOT NEW.account_id OR "
        "OLD.location_id IS NOT NEW.location_id OR OLD.debit_amount IS NOT NEW.debit_amount OR "
        "OLD.credit_amount IS NOT NEW.credit_amount";
    const std::string entry_differs =
        "OLD.id = NEW.id AND (OLD.entry_date IS NOT NEW.entry_date OR OLD.source_type IS NOT NEW.source_type OR "
        "OLD.reverses_entry_id IS NOT NEW.reverses_entry_id OR (OLD.is_posted IS 1) IS NOT (NEW.is_posted IS 1))";
    const std::string rebuild = cash_rebuild_sql();

    // A line written goes through only when it is seen, its entry moves cash
    // by its source and it is on an income, expense, cash or card account.
    // The entry test comes first: most lines are of entries that do not move
    // cash directly.
    const auto line_may_count = [](std::string_view row) {
        const std::string r(row);
        return cash_line_seen(r + ".id") + " AND " + cash_entry_direct(r + ".journal_entry_id") + " AND (" +
               cash_income_account(r + ".account_id") + " OR " + cash_money_account(r + ".account_id") + ")";
    };
    // A line added: itself when it is an income or expense line and its entry
    // has a cash line (perhaps itself); when it is the entry's first cash or
    // card line, the entry's other income and expense lines too.
    gated("line_added", "AFTER INSERT ON journal_entry_lines FOR EACH ROW", line_may_count("NEW"), line_row("NEW"),
          cash_lines_sql("NEW", '+',
                         cash_income_account("NEW.account_id") + " AND " +
                             cash_entry_has_money_line("NEW.journal_entry_id")) +
              cash_entries_sql("NEW.journal_entry_id", '+', "NEW.id",
                               cash_entry_row_counted("e") + " AND " + cash_money_account("NEW.account_id") +
                                   " AND NOT " + cash_entry_has_money_line("NEW.journal_entry_id", "NEW.id")));
    // A line removed: itself when it counted (its entry still has a cash
    // line, or it was one); the entry's other lines when it was the last
    // (the entry then passes the source test alone).
    gated("line_removed", "AFTER DELETE ON journal_entry_lines FOR EACH ROW", line_may_count("OLD"), line_row("OLD"),
          cash_lines_sql("NEW", '-',
                         cash_income_account("NEW.account_id") + " AND (" + cash_money_account("NEW.account_id") +
                             " OR " + cash_entry_has_money_line("NEW.journal_entry_id") + ")") +
              cash_entries_sql("NEW.journal_entry_id", '-', {},
                               cash_entry_row_direct("e") + " AND " + cash_money_account("NEW.account_id") +
                                   " AND NOT " + cash_entry_has_money_line("NEW.journal_entry_id")));
    // A line changed: both its entries (before and after: the step row's
    // journal_entry_id and other_entry_id) taken away as they stood, then
    // added as they stand. A line update changes no entry row: either entry
    // must move cash by its source for anything to move; a pending line
    // moves nothing seen.
    const std::string line_entries = "SELECT NEW.journal_entry_id UNION ALL SELECT NEW.other_entry_id";
    const std::string line_changed = "(" + line_differs + ") AND (" + cash_line_seen("OLD.id") + " OR " +
                                     cash_line_seen("NEW.id") + ") AND (" + cash_entry_direct("OLD.journal_entry_id") +
                                     " OR " + cash_entry_direct("NEW.journal_entry_id") + ")";
    const std::string line_entries_row = "NULL, OLD.journal_entry_id, NULL, NULL, NULL, NULL, NEW.journal_entry_id";
    gated("line_leaving", "BEFORE UPDATE OF " + line_columns + " ON journal_entry_lines FOR EACH ROW", line_changed,
          line_entries_row, cash_entries_sql(line_entries, '-'));
    gated("line_arrived", "AFTER UPDATE OF " + line_columns + " ON journal_entry_lines FOR EACH ROW", line_changed,
          line_entries_row, cash_entries_sql(line_entries, '+'));
    // An entry goes through when, as the table holds it then, it moves cash
    // by its source or has reversals (whose counting hangs on its source).
    const auto entry_may_count = [](std::string_view id) {
        return "(" + cash_entry_direct(id) +
               fmt::format(" OR EXISTS (SELECT 1 FROM journal_entries WHERE reverses_entry_id = {}))", id);
    };
    const auto entry_row = [](std::string_view id) { return fmt::format("{}, NULL, NULL, NULL, NULL, NULL, NULL", id); };
    // Lines that name an entry id before the entry row exists (only with
    // foreign keys off) and reversals naming it begin to count with it.
    // Every entry written fires this and almost none has either, so the gate
    // asks only that; the source test waits for the step (NEW.id there is
    // the entry's id).
    const std::string entry_lines_first = "EXISTS (SELECT 1 FROM journal_entry_lines WHERE journal_entry_id = NEW.id)";
    const std::string entry_reversed = "EXISTS (SELECT 1 FROM journal_entries WHERE reverses_entry_id = NEW.id)";
    gated("entry_added", "AFTER INSERT ON journal_entries FOR EACH ROW", entry_lines_first + " OR " + entry_reversed,
          entry_row("NEW.id"), cash_entries_sql(cash_entry_and_reversals("NEW.id"), '+'),
          "(" + entry_lines_first + " AND " + cash_entry_direct("NEW.id") + ") OR " + entry_reversed);
    // Before the row goes, while its lines are still there: its lines and its
    // reversals' (which cannot count once it is gone). The cascade that
    // deletes the lines then finds no entry and leaves the totals alone.
    gated("entry_removed", "BEFORE DELETE ON journal_entries FOR EACH ROW", entry_may_count("OLD.id"),
          entry_row("OLD.id"), cash_entries_sql(cash_entry_and_reversals("NEW.id"), '-'));
    // A new date, source or reversed entry, or the entry posted or back to a
    // draft: the entry and its reversals taken away as they stood, then added
    // as they stand.
    gated("entry_leaving",
          "BEFORE UPDATE OF entry_date, source_type, reverses_entry_id, is_posted ON journal_entries FOR EACH ROW",
          entry_differs + " AND " + entry_may_count("OLD.id"), entry_row("OLD.id"),
          cash_entries_sql(cash_entry_and_reversals("NEW.id"), '-'));
    gated("entry_arrived",
          "AFTER UPDATE OF entry_date, source_type, reverses_entry_id, is_posted ON journal_entries FOR EACH ROW",
          entry_differs + " AND " + entry_may_count("NEW.id"), entry_row("NEW.id"),
          cash_entries_sql(cash_entry_and_reversals("NEW.id"), '+'));
    // Changes that can move lines of any entry (an entry or account given
    // another id, an account's type, a type's category, an account or type
    // coming or going while lines name it) fill the tables again.
    trigger("qv_perf_cash_entry_renumbered",
            "AFTER UPDATE OF id ON journal_entries FOR EACH ROW WHEN OLD.id IS NOT NEW.id", rebuild);
    const std::string account_lines =
        "EXISTS (SELECT 1 FROM journal_entry_lines WHERE account_id = {0}.id)";
    trigger("qv_perf_cash_account_added",
            "AFTER INSERT ON accounts FOR EACH ROW WHEN " + fmt::format(fmt::runtime(account_lines), "NEW"), rebuild);
    trigger("qv_perf_cash_account_changed",
            "AFTER UPDATE OF id, account_type_id ON accounts FOR EACH ROW WHEN (OLD.id IS NOT NEW.id OR "
            "OLD.account_type_id IS NOT NEW.account_type_id) AND (" +
                fmt::format(fmt::runtime(account_lines), "OLD") + " OR " +
                fmt::format(fmt::runtime(account_lines), "NEW") + ")",
            rebuild);
    trigger("qv_perf_cash_account_removed",
            "AFTER DELETE ON accounts FOR EACH ROW WHEN " + fmt::format(fmt::runtime(account_lines), "OLD"), rebuild);
    const std::string type_accounts = "EXISTS (SELECT 1 FROM accounts WHERE account_type_id = {0}.id)";
    trigger("qv_perf_cash_type_added",
            "AFTER INSERT ON account_types FOR EACH ROW WHEN " + fmt::format(fmt::runtime(type_accounts), "NEW"),
            rebuild);
    trigger("qv_perf_cash_type_changed",
            "AFTER UPDATE OF id, category ON account_types FOR EACH ROW WHEN (OLD.id IS NOT NEW.id OR OLD.category IS "
            "NOT NEW.category) AND (" +
                fmt::format(fmt::runtime(type_accounts), "OLD") + " OR " +
                fmt::format(fmt::runtime(type_accounts), "NEW") + ")",
            rebuild);
    trigger("qv_perf_cash_type_removed",
            "AFTER DELETE ON account_types FOR EACH ROW WHEN " + fmt::format(fmt::runtime(type_accounts), "OLD"),
            rebuild);
    return out;
}





// Outside a paused batch every line is seen: a mark left there is dropped first.
std::string cash_full_rebuild_sql() { return fmt::format("DELETE FROM {};\n", kCashPending) + cash_rebuild_sql(); }

}  // namespace

bool pause_cash_totals(Connection& conn) {
    static const std::string sql = derived_pause_mark_sql(kCashPending);
    // A file without the totals has no pending table: the statement fails
    // and nothing is paused.
    if (conn.autocommit()) return false;
    return conn.execute(sql).has_value();
}

DbResult<void> flush_cash_totals(Connection& conn) {
    static const std::string mark_sql = fmt::format("SELECT MIN(after_line_id) FROM {}", kCashPending);
    static const std::string clear_sql = fmt::format("DELETE FROM {}", kCashPending);
    static const std::vector<std::string> steps = [] {
        std::vector<std::string> out;
        for (const auto& t : kCashTables) out.push_back(cash_flush_step_sql(t, '-', CashLines::seen));
        for (const auto& t : kCashTables) out.push_back(cash_flush_step_sql(t, '+', CashLines::all));
        for (const auto& t : kCashTables) out.push_back(cash_flush_clean_sql(t));
        return out;
    }();
    auto mark = conn.query_row(mark_sql, [](Stmt& s) {
        return s.is_null(0) ? std::optional<std::int64_t>() : std::optional<std::int64_t>(s.get_int64(0));
    });
    // No pending table (no totals in this file): nothing was paused.
    if (!mark || !*mark) return {};
    static const std::string day_sql = cash_upsert_sql(kCashTables[0]);
    static const std::string month_sql = cash_upsert_sql(kCashTables[1]);
    auto pending = read_cash_pending(conn, **mark);
    if (!pending) return std::unexpected(pending.error());
    std::size_t first_step = 0;
    if (*pending) {
        if (auto r = upsert_derived_sums(conn, day_sql, (*pending)->day); !r) return r;
        if (auto r = upsert_derived_sums(conn, month_sql, (*pending)->month); !r) return r;
        // The clean steps (the last two) remove rows left with no line. The
        // triggers leave none, so only a key whose lines did not grow can
        // have become one.
        const auto shrank = [](const std::map<CashKey, DerivedSums>& m) {
            return std::any_of(m.begin(), m.end(), [](const auto& kv) { return kv.second.lines <= 0; });
        };
        if (!shrank((*pending)->day) && !shrank((*pending)->month)) first_step = steps.size();
        else first_step = steps.size() - std::size(kCashTables);
    }
    for (std::size_t i = first_step; i < steps.size(); ++i)
        if (auto r = conn.execute(steps[i], **mark); !r) return std::unexpected(r.error());
    if (auto r = conn.execute(clear_sql); !r) return std::unexpected(r.error());
    return {};
}

bool rebuild_cash_totals(Connection& conn) { return conn.exec_batch(cash_full_rebuild_sql()).has_value(); }

void create_cash_totals(Connection& conn, bool refill) {
    keep_derived_objects(conn, kCashGlob, cash_objects(), cash_full_rebuild_sql(), refill, "Cash-basis totals");
}

bool cash_totals_ready(Connection& conn) { return derived_objects_ready(conn, kCashTotalsObjects); }

}  // namespace qv::db
