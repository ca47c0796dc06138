#include "db/ledger_totals.hpp"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"
#include "db/posted_lines.hpp"
#include "db/run_lookups.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT), so any SQLite that
// reads the file can run them.
constexpr std::string_view kDayTotals = "qv_perf_ledger_day_totals";
constexpr std::string_view kMonthTotals = "qv_perf_ledger_month_totals";
constexpr std::string_view kYearTotals = "qv_perf_ledger_year_totals";
constexpr std::string_view kPendingTotals = "qv_perf_ledger_totals_pending";
constexpr std::string_view kLocationDayTotals = "qv_perf_ledger_location_day_totals";
constexpr std::string_view kLocationMonthTotals = "qv_perf_ledger_location_month_totals";
constexpr std::string_view kTotalsGlob = "qv_perf_ledger_*";

// True in SQL when the line of id `line_id` is in the totals: no pending mark
// of the writing transaction covers it (see pause_ledger_totals).
std::string totals_counted(std::string_view line_id) {
    return fmt::format("NOT EXISTS (SELECT 1 FROM {} WHERE after_line_id < {})", kPendingTotals, line_id);
}

// The day key of the lines of entry `entry_id`: '' when the entry row is
// gone, NULL when it is a draft (see db/posted_lines.hpp). Every statement on
// a NULL key does nothing (the inserts are OR IGNORE, the key column NOT
// NULL; no row's key equals NULL), so a draft's lines are in no table.
std::string totals_day_of_entry(std::string_view entry_id) {
    return fmt::format(
        "(SELECT CASE WHEN e.id IS NULL THEN '' WHEN e.is_posted = 1 THEN COALESCE(e.entry_date, '') END FROM "
        "(SELECT {} AS k) LEFT JOIN journal_entries e ON e.id = k)",
        entry_id);
}

// The day key of the lines of the entry row `row` (NEW or OLD of a trigger on
// journal_entries): its date, or NULL when it is a draft.
std::string totals_day_of_row(std::string_view row) {
    return fmt::format("CASE WHEN {0}.is_posted = 1 THEN COALESCE({0}.entry_date, '') END", row);
}

struct TotalsTable {
    std::string_view name;
    std::string_view key;            // the date column
    std::string (*key_of)(std::string day);  // day key -> this table's key
    // Keyed by account and line location too, over the lines that have a
    // location only (the others are the plain table's sum less these).
    bool located = false;
};

std::string totals_same_day(std::string day) { return day; }
std::string totals_month_of_day(std::string day) { return "substr(" + day + ", 1, 7)"; }
std::string totals_year_of_day(std::string day) { return "substr(" + day + ", 1, 4)"; }

constexpr TotalsTable kTotalsTables[] = {
    {kDayTotals, "entry_date", &totals_same_day},
    {kMonthTotals, "month", &totals_month_of_day},
    {kYearTotals, "year", &totals_year_of_day},
};
constexpr TotalsTable kLocationTables[] = {
    {kLocationDayTotals, "entry_date", &totals_same_day, true},
    {kLocationMonthTotals, "month", &totals_month_of_day, true},
};

// The key columns after the date: the account, and the location when located.
std::string_view totals_key_columns(const TotalsTable& t) {
    return t.located ? "account_id, location_id" : "account_id";
}

// `row`'s key beyond the date, as a WHERE condition on `t`'s row.
std::string totals_same_key(const TotalsTable& t, std::string_view row) {
    return t.located ? fmt::format("account_id = {0}.account_id AND location_id = {0}.location_id", row)
                     : fmt::format("account_id = {}.account_id", row);
}

// `row`'s key beyond the date, as the values to insert.
std::string totals_key_values(const TotalsTable& t, std::string_view row) {
    return t.located ? fmt::format("{0}.account_id, {0}.location_id", row) : fmt::format("{}.account_id", row);
}

// The location column has no type, so it keeps each line's value as stored.
std::string totals_table_sql(const TotalsTable& t) {
    return fmt::format(
        "CREATE TABLE {0} ({1} TEXT NOT NULL, account_id INTEGER NOT NULL, {3}debit_cents INTEGER NOT NULL, "
        "debit_rest REAL NOT NULL, credit_cents INTEGER NOT NULL, credit_rest REAL NOT NULL, "
        "line_count INTEGER NOT NULL, PRIMARY KEY ({1}, {2})) WITHOUT ROWID",
        t.name, t.key, totals_key_columns(t), t.located ? "location_id NOT NULL, " : "");
}

// Adds (sign "+") or takes away (sign "-") one line (`row` is NEW or OLD).
// `guard` set: each statement acts only when that SQL condition holds (the
// trigger's WHEN cannot say it when OLD and NEW need different tests).
std::string totals_one_line_sql(const TotalsTable& t, std::string_view row, char sign, const std::string& guard) {
    const std::string key = t.key_of(totals_day_of_entry(std::string(row) + ".journal_entry_id"));
    const std::string debit = std::string(row) + ".debit_amount";
    const std::string credit = std::string(row) + ".credit_amount";
    const std::string and_guard = guard.empty() ? std::string() : " AND " + guard;
    const std::string same_key = totals_same_key(t, row);
    // Adding is one statement: the row is made with the line's sums, or an
    // existing row takes them (its key is the conflict target). A line whose
    // key is NULL (an entry row with no date) is in no row: OR IGNORE turns
    // its NOT NULL failure into no change, as the subtracting UPDATE below
    // finds no row for it.
    if (sign == '+')
        return fmt::format(
            "INSERT OR IGNORE INTO {0} ({1}, {2}, debit_cents, debit_rest, credit_cents, credit_rest, line_count) "
            "SELECT {3}, {4}, {5}, {6}, {7}, {8}, 1 WHERE {9} ON CONFLICT ({1}, {2}) DO UPDATE SET "
            "debit_cents = debit_cents + excluded.debit_cents, debit_rest = debit_rest + excluded.debit_rest, "
            "credit_cents = credit_cents + excluded.credit_cents, credit_rest = credit_rest + excluded.credit_rest, "
            "line_count = line_count + 1;\n",
            t.name, t.key, totals_key_columns(t), key, totals_key_values(t, row), derived_cents_of(debit),
            derived_rest_of(debit), derived_cents_of(credit), derived_rest_of(credit),
            guard.empty() ? std::string("1") : guard);
    std::string sql = fmt::format(
        "UPDATE {0} SET debit_cents = debit_cents - {4}, debit_rest = debit_rest - {5}, "
        "credit_cents = credit_cents - {6}, credit_rest = credit_rest - {7}, line_count = line_count - 1 "
        "WHERE {1} = {2} AND {3}{8};\n",
        t.name, t.key, key, same_key, derived_cents_of(debit), derived_rest_of(debit), derived_cents_of(credit),
        derived_rest_of(credit), and_guard);
    sql += fmt::format("DELETE FROM {0} WHERE {1} = {2} AND {3} AND line_count = 0{4};\n", t.name, t.key, key,
                       same_key, and_guard);
    return sql;
}

// Adds or takes away every line of entry `entry_id` under the day `day`.
std::string totals_entry_lines_sql(const TotalsTable& t, std::string_view entry_id, std::string_view day, char sign) {
    // Only the entry's lines in the totals move: pending ones are added at the flush.
    const std::string key = t.key_of(std::string(day));
    const std::string_view located = t.located ? " AND location_id IS NOT NULL" : "";
    // The rows of the entry's lines: by their accounts, or (located) by an
    // entry line of the row's account and location.
    const std::string rows =
        t.located ? fmt::format("EXISTS (SELECT 1 FROM journal_entry_lines l WHERE l.journal_entry_id = {0} AND "
                                "l.account_id = {1}.account_id AND l.location_id = {1}.location_id AND {2})",
                                entry_id, t.name, totals_counted("l.id"))
                  : fmt::format("account_id IN (SELECT account_id FROM journal_entry_lines WHERE journal_entry_id = {} "
                                "AND {})",
                                entry_id, totals_counted("id"));
    const std::string same_location =
        t.located ? fmt::format(" AND l.location_id = {}.location_id", t.name) : std::string();
    const auto sum_of = [&](const std::string& expr) {
        return fmt::format("(SELECT TOTAL({0}) FROM journal_entry_lines l WHERE l.journal_entry_id = {1} AND "
                           "l.account_id = {2}.account_id{4} AND {3})",
                           expr, entry_id, t.name, totals_counted("l.id"), same_location);
    };
    std::string sql;
    if (sign == '+')
        sql += fmt::format("INSERT OR IGNORE INTO {0} ({1}, {5}, debit_cents, debit_rest, credit_cents, "
                           "credit_rest, line_count) SELECT {2}, {5}, 0, 0, 0, 0, 0 FROM journal_entry_lines "
                           "WHERE journal_entry_id = {3}{6} AND {4};\n",
                           t.name, t.key, key, entry_id, totals_counted("id"), totals_key_columns(t), located);
    // TOTAL() is a REAL; the cent sums are whole numbers well inside 2^53.
    sql += fmt::format(
        "UPDATE {0} SET debit_cents = debit_cents {4} CAST({5} AS INTEGER), debit_rest = debit_rest {4} {6}, "
        "credit_cents = credit_cents {4} CAST({7} AS INTEGER), credit_rest = credit_rest {4} {8}, "
        "line_count = line_count {4} CAST({9} AS INTEGER) WHERE {1} = {2} AND {3};\n",
        t.name, t.key, key, rows, sign, sum_of(derived_cents_of("l.debit_amount")), sum_of(derived_rest_of("l.debit_amount")),
        sum_of(derived_cents_of("l.credit_amount")), sum_of(derived_rest_of("l.credit_amount")), sum_of("1"));
    if (sign == '-')
        sql += fmt::format("DELETE FROM {0} WHERE {1} = {2} AND {3} AND line_count = 0;\n", t.name, t.key, key, rows);
    return sql;
}

// Moves the lines of `entry_id` from day `from` to day `to` in both tables
// of `tables`.
std::string totals_move_entry_sql(std::span<const TotalsTable> tables, std::string_view entry_id,
                                  std::string_view from, std::string_view to) {
    std::string sql;
    for (const auto& t : tables) sql += totals_entry_lines_sql(t, entry_id, to, '+');
    for (const auto& t : tables) sql += totals_entry_lines_sql(t, entry_id, from, '-');
    return sql;
}

std::string totals_line_sql(std::span<const TotalsTable> tables, std::string_view row, char sign,
                            const std::string& guard = {}) {
    std::string sql;
    for (const auto& t : tables) sql += totals_one_line_sql(t, row, sign, guard);
    return sql;
}

std::string totals_pending_table_sql() {
    return fmt::format("CREATE TABLE {} (after_line_id INTEGER NOT NULL)", kPendingTotals);
}


// The located tables' step tables: a row put into one of them moves one
// line (sign, then the line's columns) or one entry's lines (from one day
// to another) in those tables, by the worker trigger on it. Each is empty
// outside that one statement.
constexpr std::string_view kLocationLineStep = "qv_perf_ledger_location_line_step";
constexpr std::string_view kLocationEntryStep = "qv_perf_ledger_location_entry_step";
// One row while an entry whose lines were written before it is added (see
// the entry_added gate below); empty outside that statement.
constexpr std::string_view kEntryAddedStep = "qv_perf_ledger_entry_added_step";
// One row while a counted line is added or removed (see the line gates
// below): the line's columns; empty outside that statement.
constexpr std::string_view kLineAddedStep = "qv_perf_ledger_line_added_step";
constexpr std::string_view kLineRemovedStep = "qv_perf_ledger_line_removed_step";

// Puts line `row` (NEW or OLD) through the located tables with `sign` when it
// has a location and `also` (SQL) holds.
std::string totals_location_line_step(std::string_view row, int sign, std::string_view also = {}) {
    return fmt::format(
        "INSERT INTO {0} (sign, journal_entry_id, account_id, location_id, debit_amount, credit_amount) "
        "SELECT {1}, {2}.journal_entry_id, {2}.account_id, {2}.location_id, {2}.debit_amount, {2}.credit_amount "
        "WHERE {2}.location_id IS NOT NULL{3};\nDELETE FROM {0} WHERE {2}.location_id IS NOT NULL;\n",
        kLocationLineStep, sign, row, also.empty() ? std::string() : " AND " + std::string(also));
}

// Puts the lines of entry `entry` through the located tables from day `from`
// to day `to` when it has a line with a location.
std::string totals_location_entry_step(std::string_view entry, std::string_view from, std::string_view to) {
    return fmt::format(
        "INSERT INTO {0} (entry_id, from_day, to_day) SELECT {1}, {2}, {3} WHERE EXISTS (SELECT 1 FROM "
        "journal_entry_lines WHERE journal_entry_id = {1} AND location_id IS NOT NULL);\nDELETE FROM {0};\n",
        kLocationEntryStep, entry, from, to);
}

// In the trigger on an entry row whose posting changed (OLD, NEW): each
// account of its counted lines moved by their debits less credits in whole
// cents (added when posted, taken away when back to a draft), rounded to the
// cent as every posting rounds. Pending lines wait for the flush.
std::string totals_posting_balances_sql() {
    return fmt::format(
        "UPDATE accounts SET current_balance = ROUND(current_balance + CASE WHEN NEW.is_posted IS 1 THEN 1 ELSE -1 "
        "END * (SELECT TOTAL({0} - {1}) FROM journal_entry_lines l WHERE l.journal_entry_id = NEW.id AND "
        "l.account_id = accounts.id AND {2}) / 100.0, 2), updated_at = datetime('now') WHERE (OLD.is_posted IS 1) "
        "IS NOT (NEW.is_posted IS 1) AND id IN (SELECT account_id FROM journal_entry_lines WHERE journal_entry_id = "
        "NEW.id AND {3});\n",
        derived_cents_of("l.debit_amount"), derived_cents_of("l.credit_amount"), totals_counted("l.id"),
        totals_counted("id"));
}

// Tables first (the triggers name them), in kLedgerTotalsObjects order.
//
// Every firing of a trigger sets up a frame as large as its program, even
// when its WHEN fails (an import's paused lines), so the located tables have
// no triggers of their own on the journal: the ledger's triggers put a line
// or entry with a location through their step tables, whose workers do the
// work.
std::vector<DerivedObject> totals_objects() {
    std::vector<DerivedObject> out;
    for (const auto& t : kTotalsTables) out.push_back({std::string(t.name), totals_table_sql(t)});
    for (const auto& t : kLocationTables) out.push_back({std::string(t.name), totals_table_sql(t)});
    out.push_back({std::string(kPendingTotals), totals_pending_table_sql()});
    out.push_back({std::string(kLocationLineStep),
                   fmt::format("CREATE TABLE {} (sign INTEGER NOT NULL, journal_entry_id, account_id, location_id, "
                               "debit_amount, credit_amount)",
                               kLocationLineStep)});
    out.push_back({std::string(kLocationEntryStep),
                   fmt::format("CREATE TABLE {} (entry_id, from_day, to_day)", kLocationEntryStep)});
    out.push_back({std::string(kEntryAddedStep), fmt::format("CREATE TABLE {} (id, entry_date)", kEntryAddedStep)});
    for (auto step : {kLineAddedStep, kLineRemovedStep})
        out.push_back({std::string(step), fmt::format("CREATE TABLE {} (journal_entry_id, account_id, location_id, "
                                                      "debit_amount, credit_amount)",
                                                      step)});
    const auto trigger = [&](std::string name, std::string head, std::string body) {
        out.push_back({name, "CREATE TRIGGER " + name + " " + head + " BEGIN\n" + body + "END"});
    };
    // A pending line (one written during a paused batch) is not in the totals
    // yet: adding, removing or changing it leaves them alone. A paused batch
    // writes many lines, each firing these and each turned away, and every
    // firing clears a frame as large as the trigger's program: so the two
    // are small gates that hand a counted line's columns to a one-row step
    // table, whose own trigger (NEW there has the line's columns) does the
    // work.
    const auto line_gate = [&](std::string_view event, std::string_view row, std::string_view step) {
        trigger(fmt::format("qv_perf_ledger_line_{}", event == "INSERT" ? "added" : "removed"),
                fmt::format("AFTER {} ON journal_entry_lines FOR EACH ROW WHEN {}", event,
                            totals_counted(std::string(row) + ".id")),
                fmt::format("INSERT INTO {0} (journal_entry_id, account_id, location_id, debit_amount, credit_amount) "
                            "VALUES ({1}.journal_entry_id, {1}.account_id, {1}.location_id, {1}.debit_amount, "
                            "{1}.credit_amount);\nDELETE FROM {0};\n",
                            step, row));
    };
    line_gate("INSERT", "NEW", kLineAddedStep);
    line_gate("DELETE", "OLD", kLineRemovedStep);
    trigger("qv_perf_ledger_line_changed",
            "AFTER UPDATE OF journal_entry_id, account_id, debit_amount, credit_amount ON journal_entry_lines "
            "FOR EACH ROW WHEN OLD.journal_entry_id IS NOT NEW.journal_entry_id OR OLD.account_id IS NOT "
            "NEW.account_id OR OLD.debit_amount IS NOT NEW.debit_amount OR OLD.credit_amount IS NOT NEW.credit_amount",
            totals_line_sql(kTotalsTables, "OLD", '-', totals_counted("OLD.id")) +
                totals_line_sql(kTotalsTables, "NEW", '+', totals_counted("NEW.id")));
    // Lines that name an entry id before the entry row exists (only possible
    // with foreign keys off) count under '' until it does. Every firing of a
    // trigger clears a frame as large as its whole program, even when its
    // WHEN turns it away, and every entry insert fires this one while almost
    // none lets it through: so this is a small gate that hands the entry's
    // id and date to a one-row step table, whose own trigger (NEW there has
    // the entry's `id` and its lines' day key as `entry_date`) moves the
    // lines: under its date, or (a draft) out of the totals.
    trigger("qv_perf_ledger_entry_added",
            "AFTER INSERT ON journal_entries FOR EACH ROW WHEN EXISTS (SELECT 1 FROM journal_entry_lines WHERE "
            "journal_entry_id = NEW.id)",
            fmt::format("INSERT INTO {0} (id, entry_date) VALUES (NEW.id, {1});\nDELETE FROM {0};\n",
                        kEntryAddedStep, totals_day_of_row("NEW")));
    // Before the row goes: its lines move under '' first (a draft's come in
    // there), so the cascade that deletes them (finding no entry any more)
    // takes them away from there; lines left behind with foreign keys off
    // stay counted under '', as the plain sum counts them.
    trigger("qv_perf_ledger_entry_removed", "BEFORE DELETE ON journal_entries FOR EACH ROW",
            totals_move_entry_sql(kTotalsTables, "OLD.id", totals_day_of_row("OLD"), "''") +
                totals_location_entry_step("OLD.id", totals_day_of_row("OLD"), "''"));
    // A new date or id, or the entry posted or back to a draft: its lines
    // leave their old place (none for a draft) for '', and come from there
    // to the new one (none for a draft). Posting or unposting also moves the
    // accounts' running balances by the lines, as posting a new entry does.
    trigger("qv_perf_ledger_entry_moved",
            "AFTER UPDATE OF id, entry_date, is_posted ON journal_entries FOR EACH ROW WHEN OLD.id IS NOT NEW.id OR "
            "OLD.entry_date IS NOT NEW.entry_date OR (OLD.is_posted IS 1) IS NOT (NEW.is_posted IS 1)",
            totals_move_entry_sql(kTotalsTables, "OLD.id", totals_day_of_row("OLD"), "''") +
                totals_move_entry_sql(kTotalsTables, "NEW.id", "''", totals_day_of_row("NEW")) +
                totals_location_entry_step("OLD.id", totals_day_of_row("OLD"), "''") +
                totals_location_entry_step("NEW.id", "''", totals_day_of_row("NEW")) + totals_posting_balances_sql());

    // A line's location changed (alone or with the rest), which the ledger's
    // own trigger does not look at.
    trigger("qv_perf_ledger_location_line_changed",
            "AFTER UPDATE OF journal_entry_id, account_id, debit_amount, credit_amount, location_id ON "
            "journal_entry_lines FOR EACH ROW WHEN (OLD.location_id IS NOT NULL OR NEW.location_id IS NOT NULL) AND "
            "(OLD.journal_entry_id IS NOT NEW.journal_entry_id OR OLD.account_id IS NOT NEW.account_id OR "
            "OLD.debit_amount IS NOT NEW.debit_amount OR OLD.credit_amount IS NOT NEW.credit_amount OR "
            "OLD.location_id IS NOT NEW.location_id)",
            totals_location_line_step("OLD", -1, totals_counted("OLD.id")) +
                totals_location_line_step("NEW", 1, totals_counted("NEW.id")));
    // The workers.
    trigger("qv_perf_ledger_on_line_added", fmt::format("AFTER INSERT ON {} FOR EACH ROW", kLineAddedStep),
            totals_line_sql(kTotalsTables, "NEW", '+') + totals_location_line_step("NEW", 1));
    trigger("qv_perf_ledger_on_line_removed", fmt::format("AFTER INSERT ON {} FOR EACH ROW", kLineRemovedStep),
            totals_line_sql(kTotalsTables, "NEW", '-') + totals_location_line_step("NEW", -1));
    trigger("qv_perf_ledger_location_on_line_added",
            fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NEW.sign > 0", kLocationLineStep),
            totals_line_sql(kLocationTables, "NEW", '+'));
    trigger("qv_perf_ledger_location_on_line_removed",
            fmt::format("AFTER INSERT ON {} FOR EACH ROW WHEN NEW.sign < 0", kLocationLineStep),
            totals_line_sql(kLocationTables, "NEW", '-'));
    trigger("qv_perf_ledger_on_entry_added", fmt::format("AFTER INSERT ON {} FOR EACH ROW", kEntryAddedStep),
            totals_move_entry_sql(kTotalsTables, "NEW.id", "''", "NEW.entry_date") +
                totals_location_entry_step("NEW.id", "''", "NEW.entry_date"));
    trigger("qv_perf_ledger_location_on_entry_moved", fmt::format("AFTER INSERT ON {} FOR EACH ROW", kLocationEntryStep),
            totals_move_entry_sql(kLocationTables, "NEW.entry_id", "NEW.from_day", "NEW.to_day"));
    return out;
}

// Lines counted by the totals against the journal lines on the books (all
// less the drafts', which qv_perf_journal_entries_drafts finds alone).
bool totals_counts_agree(Connection& conn) {
    auto lines = conn.query_row(
        "SELECT (SELECT COUNT(*) FROM journal_entry_lines) - (SELECT COUNT(*) FROM journal_entry_lines WHERE "
        "journal_entry_id IN " QV_SQL_DRAFT_ENTRY_IDS ")",
        [](Stmt& s) { return s.get_int64(0); });
    auto counted = conn.query_row("SELECT COALESCE(SUM(line_count), 0) FROM qv_perf_ledger_month_totals",
                                  [](Stmt& s) { return s.get_int64(0); });
    auto by_year = conn.query_row("SELECT COALESCE(SUM(line_count), 0) FROM qv_perf_ledger_year_totals",
                                  [](Stmt& s) { return s.get_int64(0); });
    return lines && counted && by_year && *lines == *counted && *by_year == *counted;
}


// The lines a table of `t`'s set counts (SQL on the line `l` and its entry
// `je`, LEFT JOINed: those on the books, and with a location when located),
// and its GROUP BY over the date and key columns.
std::string_view totals_lines_of(const TotalsTable& t) {
    return t.located ? QV_SQL_ENTRY_ON_BOOKS(je) " AND l.location_id IS NOT NULL" : QV_SQL_ENTRY_ON_BOOKS(je);
}
std::string_view totals_group_by(const TotalsTable& t) { return t.located ? "1, 2, 3" : "1, 2"; }

// Fills the day and month tables of a set (day first, month from day) from
// the lines.
std::string totals_fill_sql(const TotalsTable& day, const TotalsTable& month) {
    return fmt::format(
        "INSERT INTO {0} (entry_date, {2}, debit_cents, debit_rest, credit_cents, credit_rest, line_count) "
        "SELECT COALESCE(je.entry_date, ''), {3}, SUM({4}), TOTAL({5}), SUM({6}), TOTAL({7}), COUNT(*) "
        "FROM journal_entry_lines l LEFT JOIN journal_entries je ON je.id = l.journal_entry_id WHERE {8} "
        "GROUP BY {9};\n"
        "INSERT INTO {1} (month, {2}, debit_cents, debit_rest, credit_cents, credit_rest, line_count) "
        "SELECT substr(entry_date, 1, 7), {2}, SUM(debit_cents), TOTAL(debit_rest), SUM(credit_cents), "
        "TOTAL(credit_rest), SUM(line_count) FROM {0} GROUP BY {9};\n",
        day.name, month.name, totals_key_columns(day), totals_key_values(day, "l"), derived_cents_of("l.debit_amount"),
        derived_rest_of("l.debit_amount"), derived_cents_of("l.credit_amount"), derived_rest_of("l.credit_amount"),
        totals_lines_of(day), totals_group_by(day));
}

// The run memo's question for the open transaction's pause mark.
constexpr char kPauseMarkQuestion = 0;

// After the pending table was emptied by truncation (which the memo's
// update hook does not see): the transaction is no longer paused.
void remember_no_pause_mark(Connection& conn) {
    if (RunLookups* memo = run_lookups(conn); memo)
        memo->remember_text(&kPauseMarkQuestion, "", RunLookupAnswer{}, {{kPendingTotals, std::nullopt}});
}

DbResult<void> rebuild_totals(Connection& conn) {
    std::string sql;
    for (const auto* t : {&kTotalsTables[0], &kTotalsTables[1], &kTotalsTables[2], &kLocationTables[0],
                          &kLocationTables[1]})
        sql += fmt::format("DELETE FROM {};\n", t->name);
    sql += fmt::format("DELETE FROM {};\n", kPendingTotals);
    sql += totals_fill_sql(kTotalsTables[0], kTotalsTables[1]);
    sql += fmt::format(
        "INSERT INTO {0} (year, account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count) "
        "SELECT substr(month, 1, 4), account_id, SUM(debit_cents), TOTAL(debit_rest), SUM(credit_cents), "
        "TOTAL(credit_rest), SUM(line_count) FROM {1} GROUP BY 1, 2;\n",
        kYearTotals, kMonthTotals);
    sql += totals_fill_sql(kLocationTables[0], kLocationTables[1]);
    auto r = conn.exec_batch(sql);
    // The pending table was emptied by truncation, unseen by a run's memo.
    forget_run_lookups(conn);
    return r;
}

// Adds the lines after `after` to `t`, one row per key, each key's sums
// added to what the row holds (as the triggers add them, but in one pass).
std::string totals_flush_sql(const TotalsTable& t) {
    return fmt::format(
        "INSERT INTO {0} ({1}, {7}, debit_cents, debit_rest, credit_cents, credit_rest, line_count) "
        "SELECT {2}, {8}, SUM({3}), TOTAL({4}), SUM({5}), TOTAL({6}), COUNT(*) "
        "FROM journal_entry_lines l LEFT JOIN journal_entries je ON je.id = l.journal_entry_id "
        "WHERE l.id > ?1 AND {9} GROUP BY {10} "
        "ON CONFLICT ({1}, {7}) DO UPDATE SET debit_cents = debit_cents + excluded.debit_cents, "
        "debit_rest = debit_rest + excluded.debit_rest, credit_cents = credit_cents + excluded.credit_cents, "
        "credit_rest = credit_rest + excluded.credit_rest, line_count = line_count + excluded.line_count",
        t.name, t.key, t.key_of("COALESCE(je.entry_date, '')"), derived_cents_of("l.debit_amount"),
        derived_rest_of("l.debit_amount"), derived_cents_of("l.credit_amount"), derived_rest_of("l.credit_amount"),
        totals_key_columns(t), totals_key_values(t, "l"), totals_lines_of(t), totals_group_by(t));
}

// The batch's lines by the keys of each table and by account, read in one
// pass. Each line's cents and rest are worked out by the same SQL as the
// grouped statements; only the adding up is done here.
struct PendingLines {
    std::map<std::pair<std::string, std::int64_t>, DerivedSums> day, month, year;
    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, DerivedSums> location_day, location_month;
    std::map<std::int64_t, std::int64_t> balance_cents;  // debit less credit, by account
};

// None when a line's key is not a plain one (a date that is not text, an
// account that is not an integer, a location that is neither), or a sum
// would overflow: the grouped statements then do the work, keeping such
// values as stored and failing as SUM fails.
DbResult<std::optional<PendingLines>> read_pending_lines(Connection& conn, std::int64_t mark) {
    static const std::string sql = fmt::format(
        "SELECT COALESCE(je.entry_date, ''), substr(COALESCE(je.entry_date, ''), 1, 7), l.account_id, l.location_id, "
        "{0}, {1}, {2}, {3}, typeof(COALESCE(je.entry_date, '')) = 'text' AND typeof(l.account_id) = 'integer' AND "
        "typeof(l.location_id) IN ('integer', 'null'), substr(COALESCE(je.entry_date, ''), 1, 4) "
        "FROM journal_entry_lines l LEFT JOIN journal_entries je ON je.id = l.journal_entry_id WHERE l.id > ?1 AND "
        QV_SQL_ENTRY_ON_BOOKS(je),
        derived_cents_of("l.debit_amount"), derived_rest_of("l.debit_amount"), derived_cents_of("l.credit_amount"),
        derived_rest_of("l.credit_amount"));
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind(1, mark); !b) return std::unexpected(b.error());
    PendingLines out;
    for (;;) {
        auto row = st->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        if (st->get_int64(8) != 1) return std::optional<PendingLines>{};
        std::string day = st->get_text(0), month = st->get_text(1);
        const std::int64_t account = st->get_int64(2);
        const std::int64_t dc = st->get_int64(4), cc = st->get_int64(6);
        const double dr = st->get_double(5), cr = st->get_double(7);
        bool ok = add_derived_line(out.day[{day, account}], 1, dc, dr, cc, cr) &&
                  add_derived_line(out.month[{month, account}], 1, dc, dr, cc, cr) &&
                  add_derived_line(out.year[{st->get_text(9), account}], 1, dc, dr, cc, cr);
        if (ok && !st->is_null(3)) {
            const std::int64_t location = st->get_int64(3);
            ok = add_derived_line(out.location_day[{std::move(day), account, location}], 1, dc, dr, cc, cr) &&
                 add_derived_line(out.location_month[{std::move(month), account, location}], 1, dc, dr, cc, cr);
        }
        std::int64_t& balance = out.balance_cents[account];
        std::int64_t moved = 0;
        if (!ok || __builtin_sub_overflow(dc, cc, &moved) || __builtin_add_overflow(balance, moved, &balance))
            return std::optional<PendingLines>{};
    }
    return std::optional<PendingLines>(std::move(out));
}

std::string totals_upsert_sql(const TotalsTable& t) {
    return derived_upsert_sql(t.name, fmt::format("{}, {}", t.key, totals_key_columns(t)), t.located ? 3 : 2);
}

// The batch's lines added to the five tables and to their accounts' running
// balances from one read of the lines.
DbResult<void> flush_pending_lines(Connection& conn, const PendingLines& p) {
    static const std::string day_sql = totals_upsert_sql(kTotalsTables[0]);
    static const std::string month_sql = totals_upsert_sql(kTotalsTables[1]);
    static const std::string year_sql = totals_upsert_sql(kTotalsTables[2]);
    static const std::string location_day_sql = totals_upsert_sql(kLocationTables[0]);
    static const std::string location_month_sql = totals_upsert_sql(kLocationTables[1]);
    static const std::string balance_sql =
        "UPDATE accounts SET current_balance = ROUND(current_balance + ?2 / 100.0, 2), updated_at = datetime('now') "
        "WHERE id = ?1";
    if (auto r = upsert_derived_sums(conn, day_sql, p.day); !r) return r;
    if (auto r = upsert_derived_sums(conn, month_sql, p.month); !r) return r;
    if (auto r = upsert_derived_sums(conn, year_sql, p.year); !r) return r;
    if (auto r = upsert_derived_sums(conn, location_day_sql, p.location_day); !r) return r;
    if (auto r = upsert_derived_sums(conn, location_month_sql, p.location_month); !r) return r;
    for (const auto& [account, cents] : p.balance_cents)
        if (auto r = conn.execute(balance_sql, account, cents); !r) return std::unexpected(r.error());
    return {};
}

// A file whose totals were last kept by the triggers of a build that counted
// drafts (its entry trigger does not look at is_posted): that build's posting
// functions moved the accounts' running balances by drafts' lines too.
bool balances_hold_drafts(Connection& conn) {
    const auto stored = stored_derived_objects(conn, "qv_perf_ledger_entry_moved");
    return stored.size() == 1 && stored[0].sql.find("is_posted") == std::string::npos;
}

// Takes the drafts' lines out of their accounts' running balances, in whole
// cents, rounded to the cent as every posting rounds.
std::string drafts_out_of_balances_sql() {
    return fmt::format(
    "UPDATE accounts SET current_balance = ROUND(current_balance - (SELECT TOTAL({0} - {1}) FROM "
    "journal_entry_lines l WHERE l.account_id = accounts.id AND l.journal_entry_id IN " QV_SQL_DRAFT_ENTRY_IDS
    ") / 100.0, 2), updated_at = datetime('now') WHERE id IN (SELECT account_id FROM journal_entry_lines WHERE "
    "journal_entry_id IN " QV_SQL_DRAFT_ENTRY_IDS ")",
    derived_cents_of("l.debit_amount"), derived_cents_of("l.credit_amount"));
}

}  // namespace

bool rebuild_ledger_totals(Connection& conn) { return rebuild_totals(conn).has_value(); }

bool pause_ledger_totals(Connection& conn) {
    static const std::string sql = derived_pause_mark_sql(kPendingTotals);
    if (conn.autocommit()) return false;
    return conn.execute(sql).has_value();
}

DbResult<void> flush_ledger_totals(Connection& conn) {
    static const std::string day_sql = totals_flush_sql(kTotalsTables[0]);
    static const std::string month_sql = totals_flush_sql(kTotalsTables[1]);
    static const std::string year_sql = totals_flush_sql(kTotalsTables[2]);
    static const std::string location_day_sql = totals_flush_sql(kLocationTables[0]);
    static const std::string location_month_sql = totals_flush_sql(kLocationTables[1]);
    static const std::string clear_sql = fmt::format("DELETE FROM {}", kPendingTotals);
    // Each pending line's debit and credit in whole cents (a posted line has
    // no more), as the balance moves the posting functions left out.
    static const std::string balances_sql = fmt::format(
        "UPDATE accounts SET current_balance = ROUND(current_balance + (SELECT TOTAL({0} - {1}) FROM "
        "journal_entry_lines l WHERE l.account_id = accounts.id AND l.id > ?1 AND " QV_SQL_NOT_DRAFT(l.journal_entry_id)
        ") / 100.0, 2), updated_at = datetime('now') WHERE id IN (SELECT account_id FROM journal_entry_lines l "
        "WHERE l.id > ?1 AND " QV_SQL_NOT_DRAFT(l.journal_entry_id) ")",
        derived_cents_of("l.debit_amount"), derived_cents_of("l.credit_amount"));
    // No mark, or no pending table (totals not built in this file): nothing was paused.
    const auto mark = ledger_totals_pause_mark(conn);
    if (!mark) return {};
    auto pending = read_pending_lines(conn, *mark);
    if (!pending) return std::unexpected(pending.error());
    if (*pending) {
        if (auto r = flush_pending_lines(conn, **pending); !r) return r;
        if (auto r = conn.execute(clear_sql); !r) return std::unexpected(r.error());
        remember_no_pause_mark(conn);
        return {};
    }
    for (const std::string* sql : {&day_sql, &month_sql, &year_sql, &location_day_sql, &location_month_sql,
                                   &balances_sql})
        if (auto r = conn.execute(*sql, *mark); !r) return std::unexpected(r.error());
    if (auto r = conn.execute(clear_sql); !r) return std::unexpected(r.error());
    remember_no_pause_mark(conn);
    return {};
}

std::optional<std::int64_t> ledger_totals_pause_mark(Connection& conn) {
    static const std::string mark_sql = fmt::format("SELECT MIN(after_line_id) FROM {}", kPendingTotals);
    if (conn.autocommit()) return std::nullopt;
    // A run asks before every entry it posts: its memo holds the mark until
    // a row of the pending table changes (the pause's insert is reported;
    // the flush's and the rebuild's emptying, done by truncation, is not and
    // sets the answer itself: see remember_no_pause_mark).
    RunLookups* memo = run_lookups(conn);
    if (memo)
        if (const auto* known = memo->find_text(&kPauseMarkQuestion, ""); known) return known->number;
    auto mark = conn.query_row(mark_sql, [](Stmt& s) {
        return s.is_null(0) ? std::optional<std::int64_t>() : std::optional<std::int64_t>(s.get_int64(0));
    });
    if (!mark) return std::nullopt;
    if (memo) {
        RunLookupAnswer answer;
        answer.number = *mark;
        memo->remember_text(&kPauseMarkQuestion, "", std::move(answer), {{kPendingTotals, std::nullopt}});
    }
    return *mark;
}

bool create_ledger_totals(Connection& conn) {
    const auto want = totals_objects();
    const bool current = derived_objects_current(conn, kTotalsGlob, want);
    if (current && totals_counts_agree(conn)) return false;
    const bool drafts_in_balances = !current && balances_hold_drafts(conn);
    auto r = conn.exec_batch("BEGIN IMMEDIATE");
    if (r && drafts_in_balances) r = conn.exec_batch(drafts_out_of_balances_sql());
    if (r) r = remake_derived_objects(conn, kTotalsGlob, want);
    if (r) r = rebuild_totals(conn);
    if (r) r = conn.exec_batch("COMMIT");
    if (!r) {
        std::fprintf(stderr, "Ledger totals not built: %s\n", r.error().message.c_str());
        if (!conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
    }
    return current;
}

bool ledger_totals_ready(Connection& conn) { return derived_objects_ready(conn, kLedgerTotalsObjects); }

}  // namespace qv::db
