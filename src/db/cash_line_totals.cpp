#include "db/cash_line_totals.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no WITH), so any
// SQLite that reads the file can run them.
constexpr std::string_view kCashDayTotals = "qv_perf_cash_line_day_totals";
constexpr std::string_view kCashMonthTotals = "qv_perf_cash_line_month_totals";
constexpr std::string_view kCashLineCount = "qv_perf_cash_line_count";

constexpr std::string_view kCashDirectSources =
    "('', 'manual', 'sales_receipt', 'bank_register', 'bank_transaction', 'deposit', 'returned_check', "
    "'returned_received_payment', 'mileage_reimbursement')";

// An amount in whole cents, and what it has beyond them; NULL counts as 0.
std::string cash_cents_of(std::string_view amount) {
    return fmt::format("CAST(ROUND(COALESCE({0}, 0) * 100) AS INTEGER)", amount);
}
std::string cash_rest_of(std::string_view amount) {
    return fmt::format("(COALESCE({0}, 0) - {1} / 100.0)", amount, cash_cents_of(amount));
}

// A source that moves cash directly.
std::string cash_listed_source(std::string_view source) {
    return fmt::format("({0} IS NULL OR {0} IN {1})", source, kCashDirectSources);
}

// The entry with these columns (`self` its id) moves cash directly by its
// source: a listed source, or a reversal of another entry with one (an entry
// reversing itself is a reversal of a reversal, which never counts).
std::string cash_source_ok(std::string_view row) {
    return fmt::format(
        "({0}.entry_date IS NOT NULL AND ({1} OR ({0}.source_type = 'reversal' AND {0}.reverses_entry_id IS NOT "
        "{0}.id AND EXISTS (SELECT 1 FROM journal_entries o WHERE o.id = {0}.reverses_entry_id AND {2}))))",
        row, cash_listed_source(std::string(row) + ".source_type"), cash_listed_source("o.source_type"));
}

// Point lookups of one account (a trigger runs them once per line written).
std::string cash_is_cash_account(std::string_view account) {
    return fmt::format("EXISTS (SELECT 1 FROM accounts ac WHERE ac.id = {} AND ac.account_type_id IN (1, 7))",
                       account);
}
std::string cash_is_income_or_expense(std::string_view account) {
    return fmt::format("EXISTS (SELECT 1 FROM accounts ai JOIN account_types ti ON ti.id = ai.account_type_id "
                       "WHERE ai.id = {} AND ti.category IN ('revenue', 'expense'))",
                       account);
}

// A line of this account can count, or decide whether its entry's lines
// count: a cash, card, income or expense account. Only these lines reach the
// triggers' statements and the line count.
std::string cash_counted_account(std::string_view account) {
    return fmt::format("EXISTS (SELECT 1 FROM accounts ar LEFT JOIN account_types tr ON tr.id = ar.account_type_id "
                       "WHERE ar.id = {} AND (ar.account_type_id IN (1, 7) OR tr.category IN ('revenue', "
                       "'expense')))",
                       account);
}
constexpr std::string_view kCashCountedLinesSql =
    "SELECT COUNT(*) FROM accounts a LEFT JOIN account_types t ON t.id = a.account_type_id JOIN "
    "journal_entry_lines l ON l.account_id = a.id WHERE a.account_type_id IN (1, 7) OR t.category IN ('revenue', "
    "'expense')";

// Whether entry `entry` has a cash or card line, the line with id `except`
// left out when given.
std::string cash_has_cash_line(std::string_view entry, std::string_view except = {}) {
    return fmt::format("EXISTS (SELECT 1 FROM journal_entry_lines lc WHERE lc.journal_entry_id = {}{} AND {})", entry,
                       except.empty() ? std::string() : " AND lc.id IS NOT " + std::string(except),
                       cash_is_cash_account("lc.account_id"));
}

struct CashTotalsTable {
    std::string_view name;
    std::string_view key;                    // the date column
    std::string (*key_of)(std::string day);  // day -> this table's key
};

std::string cash_same_day(std::string day) { return day; }
std::string cash_month_of_day(std::string day) { return "substr(" + day + ", 1, 7)"; }

constexpr CashTotalsTable kCashTables[] = {
    {kCashDayTotals, "entry_date", &cash_same_day},
    {kCashMonthTotals, "month", &cash_month_of_day},
};

std::string cash_table_sql(const CashTotalsTable& t) {
    // location_key has no type, so a location id keeps the type it was
    // stored with and groups as GROUP BY groups the lines.
    return fmt::format(
        "CREATE TABLE {0} ({1} TEXT NOT NULL, account_id INTEGER NOT NULL, located INTEGER NOT NULL, "
        "location_key NOT NULL, debit_cents INTEGER NOT NULL, debit_rest REAL NOT NULL, credit_cents INTEGER NOT "
        "NULL, credit_rest REAL NOT NULL, line_count INTEGER NOT NULL, PRIMARY KEY ({1}, account_id, located, "
        "location_key)) WITHOUT ROWID",
        t.name, t.key);
}

// Adds (sign '+') or takes away (sign '-') the lines `lines` gives, a SELECT
// of d (the day), a (the account), loc (the location), dr and cr (the
// amounts).
std::string cash_lines_sql(const CashTotalsTable& t, const std::string& lines, char sign) {
    const std::string keyed = fmt::format(
        "SELECT {0} AS k, s.a AS a, s.loc IS NOT NULL AS located, COALESCE(s.loc, 0) AS lk, s.dr AS dr, s.cr AS cr "
        "FROM ({1}) s",
        t.key_of("s.d"), lines);
    const std::string keys = fmt::format("({0}, account_id, located, location_key) IN (SELECT k, a, located, lk FROM ({1}))",
                                         t.key, keyed);
    const auto sum_of = [&](const std::string& expr) {
        return fmt::format("(SELECT TOTAL({0}) FROM ({1}) g WHERE g.k = {2}.{3} AND g.a = {2}.account_id AND "
                           "g.located = {2}.located AND g.lk = {2}.location_key)",
                           expr, keyed, t.name, t.key);
    };
    std::string sql;
    if (sign == '+')
        sql += fmt::format("INSERT OR IGNORE INTO {0} ({1}, account_id, located, location_key, debit_cents, "
                           "debit_rest, credit_cents, credit_rest, line_count) SELECT DISTINCT k, a, located, lk, 0, "
                           "0, 0, 0, 0 FROM ({2});\n",
                           t.name, t.key, keyed);
    // TOTAL() is a REAL; the cent sums are whole numbers well inside 2^53.
    sql += fmt::format(
        "UPDATE {0} SET debit_cents = debit_cents {1} CAST({2} AS INTEGER), debit_rest = debit_rest {1} {3}, "
        "credit_cents = credit_cents {1} CAST({4} AS INTEGER), credit_rest = credit_rest {1} {5}, "
        "line_count = line_count {1} CAST({6} AS INTEGER) WHERE {7};\n",
        t.name, sign, sum_of(cash_cents_of("g.dr")), sum_of(cash_rest_of("g.dr")), sum_of(cash_cents_of("g.cr")),
        sum_of(cash_rest_of("g.cr")), sum_of("1"), keys);
    if (sign == '-') sql += fmt::format("DELETE FROM {0} WHERE line_count = 0 AND {1};\n", t.name, keys);
    return sql;
}

std::string cash_both_tables(const std::string& lines, char sign) {
    std::string sql;
    for (const auto& t : kCashTables) sql += cash_lines_sql(t, lines, sign);
    return sql;
}

// Adds or takes away the line `row` (NEW or OLD) alone, when its entry moves
// cash directly, its account is an income or expense one and `condition`
// holds; plain single-row statements, as a trigger runs them for every line.
std::string cash_one_line_sql(const CashTotalsTable& t, std::string_view row, const std::string& condition,
                              char sign) {
    const std::string r(row);
    const std::string key = t.key_of("(SELECT entry_date FROM journal_entries WHERE id = " + r + ".journal_entry_id)");
    const std::string counts = fmt::format(
        "EXISTS (SELECT 1 FROM journal_entries je WHERE je.id = {0}.journal_entry_id AND {1}) AND {2} AND {3}", r,
        cash_source_ok("je"), cash_is_income_or_expense(r + ".account_id"), condition);
    const std::string where = fmt::format(
        "{0} = {1} AND account_id = {2}.account_id AND located = ({2}.location_id IS NOT NULL) AND location_key = "
        "COALESCE({2}.location_id, 0)",
        t.key, key, r);
    std::string sql;
    if (sign == '+')
        sql += fmt::format("INSERT OR IGNORE INTO {0} ({1}, account_id, located, location_key, debit_cents, "
                           "debit_rest, credit_cents, credit_rest, line_count) SELECT {2}, {3}.account_id, "
                           "{3}.location_id IS NOT NULL, COALESCE({3}.location_id, 0), 0, 0, 0, 0, 0 WHERE {4};\n",
                           t.name, t.key, key, r, counts);
    sql += fmt::format(
        "UPDATE {0} SET debit_cents = debit_cents {1} {2}, debit_rest = debit_rest {1} {3}, credit_cents = "
        "credit_cents {1} {4}, credit_rest = credit_rest {1} {5}, line_count = line_count {1} 1 WHERE {6} AND {7};\n",
        t.name, sign, cash_cents_of(r + ".debit_amount"), cash_rest_of(r + ".debit_amount"),
        cash_cents_of(r + ".credit_amount"), cash_rest_of(r + ".credit_amount"), where, counts);
    if (sign == '-') sql += fmt::format("DELETE FROM {0} WHERE {1} AND line_count = 0;\n", t.name, where);
    return sql;
}

std::string cash_one_line(std::string_view row, const std::string& condition, char sign) {
    std::string sql;
    for (const auto& t : kCashTables) sql += cash_one_line_sql(t, row, condition, sign);
    return sql;
}

// The income and expense lines of entry `entry` (the line `except` left out
// when given), when the entry moves cash directly by its source and
// `condition` holds.
std::string cash_entry_lines(std::string_view entry, std::string_view except, const std::string& condition) {
    return fmt::format(
        "SELECT je.entry_date AS d, l.account_id AS a, l.location_id AS loc, l.debit_amount AS dr, "
        "l.credit_amount AS cr FROM journal_entries je JOIN journal_entry_lines l ON l.journal_entry_id = je.id "
        "WHERE je.id = {0}{1} AND {2} AND {3} AND {4}",
        entry, except.empty() ? std::string() : " AND l.id IS NOT " + std::string(except), cash_source_ok("je"),
        cash_is_income_or_expense("l.account_id"), condition);
}

// The direct-cash lines of the entry whose row is `row` (NEW or OLD), its
// columns taken from `row` rather than from its stored row.
std::string cash_entry_of_row(std::string_view row) {
    return fmt::format(
        "SELECT {0}.entry_date AS d, l.account_id AS a, l.location_id AS loc, l.debit_amount AS dr, "
        "l.credit_amount AS cr FROM journal_entry_lines l WHERE l.journal_entry_id = {0}.id AND {1} AND {2} AND {3}",
        row, cash_source_ok(row), cash_is_income_or_expense("l.account_id"), cash_has_cash_line(std::string(row) + ".id"));
}

// The direct-cash lines of the reversals of the entry whose row is `row`
// (they count when its source is listed), the entry row itself (id `self`)
// left out.
std::string cash_reversals_of_row(std::string_view row, std::string_view self) {
    return fmt::format(
        "SELECT r.entry_date AS d, l.account_id AS a, l.location_id AS loc, l.debit_amount AS dr, "
        "l.credit_amount AS cr FROM journal_entries r JOIN journal_entry_lines l ON l.journal_entry_id = r.id "
        "WHERE r.reverses_entry_id = {0}.id AND r.source_type = 'reversal' AND r.id IS NOT {1} AND "
        "r.entry_date IS NOT NULL AND {2} AND {3} AND {4}",
        row, self, cash_listed_source(std::string(row) + ".source_type"), cash_is_income_or_expense("l.account_id"),
        cash_has_cash_line("r.id"));
}

// The row is made when missing (a copy that emptied every table then counts
// the lines as they are copied in).
std::string cash_count_lines_sql(const std::string& change) {
    return fmt::format("INSERT OR IGNORE INTO {0} (id, line_count) VALUES (1, 0);\n"
                       "UPDATE {0} SET line_count = line_count + {1};\n",
                       kCashLineCount, change);
}

// Empties the tables and fills them from the journal lines, the line count
// with them.
std::string cash_fill_sql() {
    return fmt::format(
        "DELETE FROM {0}; DELETE FROM {1};\n"
        "INSERT INTO {0} (entry_date, account_id, located, location_key, debit_cents, debit_rest, credit_cents, "
        "credit_rest, line_count) SELECT je.entry_date, l.account_id, l.location_id IS NOT NULL, "
        "COALESCE(l.location_id, 0), SUM({2}), TOTAL({3}), SUM({4}), TOTAL({5}), COUNT(*) FROM journal_entries je "
        "JOIN journal_entry_lines l ON l.journal_entry_id = je.id WHERE {6} AND {7} AND {8} GROUP BY 1, 2, 3, 4;\n"
        "INSERT INTO {1} (month, account_id, located, location_key, debit_cents, debit_rest, credit_cents, "
        "credit_rest, line_count) SELECT substr(entry_date, 1, 7), account_id, located, location_key, "
        "SUM(debit_cents), TOTAL(debit_rest), SUM(credit_cents), TOTAL(credit_rest), SUM(line_count) FROM {0} "
        "GROUP BY 1, 2, 3, 4;\n"
        "DELETE FROM {9}; INSERT INTO {9} (id, line_count) SELECT 1, ({10});\n",
        kCashDayTotals, kCashMonthTotals, cash_cents_of("l.debit_amount"), cash_rest_of("l.debit_amount"),
        cash_cents_of("l.credit_amount"), cash_rest_of("l.credit_amount"), cash_source_ok("je"),
        cash_is_income_or_expense("l.account_id"), cash_has_cash_line("je.id"), kCashLineCount,
        kCashCountedLinesSql);
}

struct CashObject {
    std::string name;
    std::string sql;
};

// Tables first (the triggers name them), in kCashLineTotalsObjects order.
std::vector<CashObject> cash_objects() {
    std::vector<CashObject> out;
    for (const auto& t : kCashTables) out.push_back({std::string(t.name), cash_table_sql(t)});
    out.push_back({std::string(kCashLineCount), fmt::format("CREATE TABLE {} (id INTEGER PRIMARY KEY CHECK (id = 1), line_count INTEGER NOT NULL)",
                                                 kCashLineCount)});
    const auto trigger = [&](std::string name, std::string head, std::string body) {
        out.push_back({name, "CREATE TRIGGER " + name + " " + head + " BEGIN\n" + body + "END"});
    };
    // A new line counts alone when its entry already has a cash line (or is
    // one); a first cash line brings in the entry's other lines.
    trigger("qv_perf_cash_line_added",
            "AFTER INSERT ON journal_entry_lines FOR EACH ROW WHEN " + cash_counted_account("NEW.account_id"),
            cash_count_lines_sql("1") +
                cash_one_line("NEW", cash_has_cash_line("NEW.journal_entry_id"), '+') +
                cash_both_tables(cash_entry_lines("NEW.journal_entry_id", "NEW.id",
                                                  cash_is_cash_account("NEW.account_id") + " AND NOT " +
                                                      cash_has_cash_line("NEW.journal_entry_id", "NEW.id")),
                                 '+'));
    // The last cash line taking the entry's other lines with it.
    trigger("qv_perf_cash_line_removed",
            "AFTER DELETE ON journal_entry_lines FOR EACH ROW WHEN " + cash_counted_account("OLD.account_id"),
            cash_count_lines_sql("-1") +
                cash_one_line("OLD", "(" + cash_has_cash_line("OLD.journal_entry_id") + " OR " +
                                            cash_is_cash_account("OLD.account_id") + ")",
                              '-') +
                cash_both_tables(cash_entry_lines("OLD.journal_entry_id", "",
                                                  cash_is_cash_account("OLD.account_id") + " AND NOT " +
                                                      cash_has_cash_line("OLD.journal_entry_id")),
                                 '-'));
    // A change is the old line taken away (the book as it was without it:
    // the changed row, now id NEW.id, left out) and the new one added.
    trigger("qv_perf_cash_line_changed",
            "AFTER UPDATE OF journal_entry_id, account_id, location_id, debit_amount, credit_amount ON "
            "journal_entry_lines FOR EACH ROW WHEN (OLD.journal_entry_id IS NOT NEW.journal_entry_id OR "
            "OLD.account_id IS NOT NEW.account_id OR OLD.location_id IS NOT NEW.location_id OR OLD.debit_amount IS "
            "NOT NEW.debit_amount OR OLD.credit_amount IS NOT NEW.credit_amount) AND (" +
                cash_counted_account("OLD.account_id") + " OR " + cash_counted_account("NEW.account_id") + ")",
            cash_count_lines_sql(cash_counted_account("NEW.account_id") + " - " +
                                 cash_counted_account("OLD.account_id")) +
                cash_one_line("OLD", "(" + cash_has_cash_line("OLD.journal_entry_id", "NEW.id") + " OR " +
                                        cash_is_cash_account("OLD.account_id") + ")",
                          '-') +
                cash_both_tables(cash_entry_lines("OLD.journal_entry_id", "NEW.id",
                                                  cash_is_cash_account("OLD.account_id") + " AND NOT " +
                                                      cash_has_cash_line("OLD.journal_entry_id", "NEW.id")),
                                 '-') +
                cash_one_line("NEW", cash_has_cash_line("NEW.journal_entry_id"), '+') +
                cash_both_tables(cash_entry_lines("NEW.journal_entry_id", "NEW.id",
                                                  cash_is_cash_account("NEW.account_id") + " AND NOT " +
                                                      cash_has_cash_line("NEW.journal_entry_id", "NEW.id")),
                                 '+'));
    // Lines written before their entry row (foreign keys off), and reversals
    // of an entry id that did not exist, count from when it does.
    trigger("qv_perf_cash_line_entry_added",
            "AFTER INSERT ON journal_entries FOR EACH ROW WHEN EXISTS (SELECT 1 FROM journal_entry_lines WHERE "
            "journal_entry_id = NEW.id) OR EXISTS (SELECT 1 FROM journal_entries WHERE reverses_entry_id = NEW.id)",
            cash_both_tables(cash_entry_of_row("NEW"), '+') +
                cash_both_tables(cash_reversals_of_row("NEW", "NEW.id"), '+'));
    // Before the row goes, with its lines still there; the cascade that then
    // deletes the lines finds no entry and takes nothing more away.
    trigger("qv_perf_cash_line_entry_removed", "BEFORE DELETE ON journal_entries FOR EACH ROW",
            cash_both_tables(cash_entry_of_row("OLD"), '-') +
                cash_both_tables(cash_reversals_of_row("OLD", "OLD.id"), '-'));
    trigger("qv_perf_cash_line_entry_changed",
            "AFTER UPDATE OF id, entry_date, source_type, reverses_entry_id ON journal_entries FOR EACH ROW WHEN "
            "OLD.id IS NOT NEW.id OR OLD.entry_date IS NOT NEW.entry_date OR OLD.source_type IS NOT NEW.source_type "
            "OR OLD.reverses_entry_id IS NOT NEW.reverses_entry_id",
            cash_both_tables(cash_entry_of_row("OLD"), '-') +
                cash_both_tables(cash_reversals_of_row("OLD", "NEW.id"), '-') +
                cash_both_tables(cash_entry_of_row("NEW"), '+') +
                cash_both_tables(cash_reversals_of_row("NEW", "NEW.id"), '+'));
    // Which lines count follows every account's type and every type's
    // category: a change there (rare) fills the tables again.
    const std::string fill = cash_fill_sql();
    const auto lines_of = [](std::string_view account) {
        return fmt::format("EXISTS (SELECT 1 FROM journal_entry_lines WHERE account_id = {})", account);
    };
    trigger("qv_perf_cash_line_account_added",
            "AFTER INSERT ON accounts FOR EACH ROW WHEN " + lines_of("NEW.id"), fill);
    trigger("qv_perf_cash_line_account_removed",
            "AFTER DELETE ON accounts FOR EACH ROW WHEN " + lines_of("OLD.id"), fill);
    trigger("qv_perf_cash_line_account_changed",
            "AFTER UPDATE OF id, account_type_id ON accounts FOR EACH ROW WHEN (OLD.id IS NOT NEW.id OR "
            "OLD.account_type_id IS NOT NEW.account_type_id) AND (" +
                lines_of("OLD.id") + " OR " +
                lines_of("NEW.id") + ")",
            fill);
    const auto accounts_of = [](std::string_view type) {
        return fmt::format("EXISTS (SELECT 1 FROM accounts WHERE account_type_id = {})", type);
    };
    trigger("qv_perf_cash_line_type_added",
            "AFTER INSERT ON account_types FOR EACH ROW WHEN " + accounts_of("NEW.id"),
            fill);
    trigger("qv_perf_cash_line_type_removed",
            "AFTER DELETE ON account_types FOR EACH ROW WHEN " + accounts_of("OLD.id"),
            fill);
    trigger("qv_perf_cash_line_type_changed",
            "AFTER UPDATE OF id, category ON account_types FOR EACH ROW WHEN OLD.id IS NOT NEW.id OR OLD.category IS "
            "NOT NEW.category",
            fill);
    return out;
}

std::vector<CashObject> stored_cash_objects(Connection& conn) {
    auto rows = conn.query_all("SELECT name, sql FROM sqlite_master WHERE name GLOB 'qv_perf_cash_line_*'",
                               [](Stmt& s) { return CashObject{s.get_text(0), s.get_text(1)}; });
    return rows ? *rows : std::vector<CashObject>{};
}

bool cash_objects_current(Connection& conn, const std::vector<CashObject>& want) {
    const auto have = stored_cash_objects(conn);
    if (have.size() != want.size()) return false;
    for (const auto& w : want) {
        bool found = false;
        for (const auto& h : have) found = found || (h.name == w.name && h.sql == w.sql);
        if (!found) return false;
    }
    return true;
}

// The lines the triggers counted against the journal lines themselves.
bool cash_counts_agree(Connection& conn) {
    auto lines = conn.query_row(kCashCountedLinesSql, [](Stmt& s) { return s.get_int64(0); });
    auto counted = conn.query_row(fmt::format("SELECT COALESCE(SUM(line_count), -1) FROM {}", kCashLineCount),
                                  [](Stmt& s) { return s.get_int64(0); });
    return lines && counted && *lines == *counted;
}

DbResult<void> remake_cash_objects(Connection& conn, const std::vector<CashObject>& want) {
    for (const auto& h : stored_cash_objects(conn)) {
        const bool table = h.sql.starts_with("CREATE TABLE");
        if (table) continue;
        if (auto r = conn.exec_batch("DROP TRIGGER IF EXISTS " + h.name); !r) return r;
    }
    for (const auto& h : stored_cash_objects(conn))
        if (auto r = conn.exec_batch("DROP TABLE IF EXISTS " + h.name); !r) return r;
    for (const auto& o : want)
        if (auto r = conn.exec_batch(o.sql); !r) return r;
    return {};
}

DbResult<void> rebuild_cash(Connection& conn) { return conn.exec_batch(cash_fill_sql()); }

}  // namespace

bool rebuild_cash_line_totals(Connection& conn) { return rebuild_cash(conn).has_value(); }

void create_cash_line_totals(Connection& conn) {
    const auto want = cash_objects();
    if (cash_objects_current(conn, want) && cash_counts_agree(conn)) return;
    auto r = conn.exec_batch("BEGIN IMMEDIATE");
    if (r) r = remake_cash_objects(conn, want);
    if (r) r = rebuild_cash(conn);
    if (r) r = conn.exec_batch("COMMIT");
    if (!r) {
        std::fprintf(stderr, "Cash line totals not built: %s\n", r.error().message.c_str());
        if (!conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
    }
}

bool cash_line_totals_ready(Connection& conn) {
    std::string names;
    for (auto n : kCashLineTotalsObjects) names += std::string(names.empty() ? "'" : ", '") + std::string(n) + "'";
    auto n = conn.query_row("SELECT COUNT(*) FROM sqlite_master WHERE name IN (" + names + ")",
                            [](Stmt& s) { return s.get_int64(0); });
    return n && *n == static_cast<std::int64_t>(std::size(kCashLineTotalsObjects));
}

}  // namespace qv::db
