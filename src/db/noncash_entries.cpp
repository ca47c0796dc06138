#include "db/noncash_entries.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no row values, no
// WITH), so any SQLite that reads the file can run them.
constexpr std::string_view kNoncash = "qv_perf_noncash_entries";
constexpr std::string_view kNoncashPending = "qv_perf_noncash_pending";
constexpr std::string_view kNoncashGlob = "qv_perf_noncash_*";

// Account type ids: financing (long-term liabilities, equity, retained
// earnings) and investing (fixed assets). Any other type, NULL included, is
// an other account.
constexpr int kFinancingTypes[] = {9, 10, 11};
constexpr int kKeptTypes[] = {4, 9, 10, 11};

// True (SQL) when `type` is one of `ids`, NULL when `type` is NULL: the
// same answer as "type IN (ids)", written as equalities. SQLite builds a
// list of three or more constants into a temporary b-tree each time a
// trigger program runs, which would cost every journal line inserted a
// b-tree opened and closed; equalities cost a comparison each.
template <std::size_t N>
std::string noncash_type_in(std::string_view type, const int (&ids)[N]) {
    std::string out = "(";
    for (std::size_t i = 0; i < N; ++i) out += fmt::format("{}{} = {}", i ? " OR " : "", type, ids[i]);
    return out + ")";
}

// True (SQL) for the entry id `entry`: some line of it is on a financing
// account and none on an other account.
std::string noncash_qualifies(std::string_view entry) {
    return fmt::format(
        "EXISTS (SELECT 1 FROM journal_entry_lines fl JOIN accounts fa ON fa.id = fl.account_id WHERE "
        "fl.journal_entry_id = {0} AND {1}) AND NOT EXISTS (SELECT 1 FROM "
        "journal_entry_lines ol JOIN accounts oa ON oa.id = ol.account_id WHERE ol.journal_entry_id = {0} AND "
        "(oa.account_type_id IS NULL OR NOT {2}))",
        entry, noncash_type_in("fa.account_type_id", kFinancingTypes),
        noncash_type_in("oa.account_type_id", kKeptTypes));
}

// The entry row's date of the entry id `entry` (SQL), NULL without a row.
std::string noncash_date_of(std::string_view entry) {
    return fmt::format("(SELECT entry_date FROM journal_entries WHERE id = {})", entry);
}

// Works out the one entry `entry` (SQL) again: its row taken away, and put
// back when it qualifies as its lines stand.
std::string noncash_redo_entry_sql(std::string_view entry) {
    return fmt::format("DELETE FROM {0} WHERE entry_id = {1};\n"
                       "INSERT INTO {0} (entry_id, entry_date) SELECT {1}, {2} WHERE {3};\n",
                       kNoncash, entry, noncash_date_of(entry), noncash_qualifies(entry));
}

// Works out again every entry with a line on one of `accounts` (SQL: a
// comma-separated list of account ids).
std::string noncash_redo_accounts_sql(std::string_view accounts) {
    const std::string entries =
        fmt::format("SELECT DISTINCT journal_entry_id FROM journal_entry_lines WHERE account_id IN ({})", accounts);
    return fmt::format("DELETE FROM {0} WHERE entry_id IN ({1});\n"
                       "INSERT INTO {0} (entry_id, entry_date) SELECT x.journal_entry_id, {2} FROM ({1}) x WHERE {3};\n",
                       kNoncash, entries, noncash_date_of("x.journal_entry_id"),
                       noncash_qualifies("x.journal_entry_id"));
}

// The kind (SQL) of account type `type`: 2 financing, 1 investing, 0 other.
std::string noncash_kind_of(std::string_view type) {
    return fmt::format("(CASE WHEN {1} THEN 2 WHEN {0} = 4 THEN 1 ELSE 0 END)", type,
                       noncash_type_in(type, kFinancingTypes));
}

// The fill of the entries whose ids `only` (SQL on the line `l`'s
// journal_entry_id, and on the table's entry_id) holds for, every entry's
// lines once, in entry order: all of them when empty.
std::string noncash_fill_sql(std::string_view only_lines = {}, std::string_view only_rows = {}) {
    return fmt::format(
        "DELETE FROM {0}{4};\n"
        "INSERT INTO {0} (entry_id, entry_date) SELECT e.id, {1} FROM (SELECT l.journal_entry_id AS id FROM "
        "journal_entry_lines l JOIN accounts a ON a.id = l.account_id{5} GROUP BY l.journal_entry_id "
        "HAVING MAX({2}) = 1 AND "
        "MAX(a.account_type_id IS NULL OR NOT {3}) = 0) e;\n",
        kNoncash, noncash_date_of("e.id"), noncash_type_in("a.account_type_id", kFinancingTypes),
        noncash_type_in("a.account_type_id", kKeptTypes),
        only_rows.empty() ? std::string() : " WHERE " + std::string(only_rows),
        only_lines.empty() ? std::string() : " WHERE " + std::string(only_lines));
}

std::string noncash_rebuild_sql() { return fmt::format("DELETE FROM {};\n", kNoncashPending) + noncash_fill_sql(); }

std::vector<DerivedObject> noncash_objects() {
    std::vector<DerivedObject> out;
    out.push_back({std::string(kNoncash),
                   fmt::format("CREATE TABLE {} (entry_id INTEGER PRIMARY KEY, entry_date TEXT)", kNoncash)});
    // The cash flow reads a period's rows by date.
    out.push_back({"qv_perf_noncash_entries_date",
                   fmt::format("CREATE INDEX qv_perf_noncash_entries_date ON {} (entry_date, entry_id)", kNoncash)});
    out.push_back({std::string(kNoncashPending), derived_pending_table_sql(kNoncashPending)});
    const auto trigger = [&](std::string_view name, std::string_view head, std::string_view when,
                             const std::string& body) {
        out.push_back({fmt::format("qv_perf_noncash_{}", name),
                       fmt::format("CREATE TRIGGER qv_perf_noncash_{} {} FOR EACH ROW WHEN {} BEGIN\n{}END", name,
                                   head, when, body)});
    };
    // A line: only one on a financing account can make its entry qualify,
    // and only an entry with a row can stop qualifying by a new line. A
    // line of an entry above a paused batch's mark (see
    // pause_noncash_entries) waits for the flush, which works that entry out
    // again as it then stands.
    trigger("line_added", "AFTER INSERT ON journal_entry_lines",
            fmt::format("NOT {2} AND (EXISTS (SELECT 1 FROM accounts WHERE id = NEW.account_id AND {0}) OR "
                        "EXISTS (SELECT 1 FROM {1} WHERE entry_id = NEW.journal_entry_id))",
                        noncash_type_in("account_type_id", kFinancingTypes), kNoncash,
                        derived_pending_above(kNoncashPending, "NEW.journal_entry_id")),
            noncash_redo_entry_sql("NEW.journal_entry_id"));
    // A line going can take an entry with a row out (its last financing
    // line), or let one in: its last other line, when a financing line
    // stays. Any other line going moves nothing.
    trigger("line_removed", "AFTER DELETE ON journal_entry_lines",
            fmt::format("EXISTS (SELECT 1 FROM {0} WHERE entry_id = OLD.journal_entry_id) OR (EXISTS (SELECT 1 FROM "
                        "accounts WHERE id = OLD.account_id AND (account_type_id IS NULL OR NOT {2})) AND EXISTS "
                        "(SELECT 1 FROM journal_entry_lines fl JOIN accounts fa ON fa.id = fl.account_id WHERE "
                        "fl.journal_entry_id = OLD.journal_entry_id AND {1}))",
                        kNoncash, noncash_type_in("fa.account_type_id", kFinancingTypes),
                        noncash_type_in("account_type_id", kKeptTypes)),
            noncash_redo_entry_sql("OLD.journal_entry_id"));
    trigger("line_moved", "AFTER UPDATE OF journal_entry_id, account_id ON journal_entry_lines",
            "OLD.journal_entry_id IS NOT NEW.journal_entry_id OR OLD.account_id IS NOT NEW.account_id",
            noncash_redo_entry_sql("OLD.journal_entry_id") + noncash_redo_entry_sql("NEW.journal_entry_id"));
    // An account that lines name (with foreign keys off, lines may name an
    // id before its account is there, or after it is gone).
    trigger("account_added", "AFTER INSERT ON accounts",
            "EXISTS (SELECT 1 FROM journal_entry_lines WHERE account_id = NEW.id)",
            noncash_redo_accounts_sql("NEW.id"));
    trigger("account_removed", "AFTER DELETE ON accounts",
            "EXISTS (SELECT 1 FROM journal_entry_lines WHERE account_id = OLD.id)",
            noncash_redo_accounts_sql("OLD.id"));
    trigger("account_changed", "AFTER UPDATE OF id, account_type_id ON accounts",
            fmt::format("OLD.id IS NOT NEW.id OR {} IS NOT {}", noncash_kind_of("OLD.account_type_id"),
                        noncash_kind_of("NEW.account_type_id")),
            noncash_redo_accounts_sql("OLD.id, NEW.id"));
    // An entry row: only its date is kept.
    trigger("entry_added", "AFTER INSERT ON journal_entries",
            fmt::format("EXISTS (SELECT 1 FROM {} WHERE entry_id = NEW.id)", kNoncash),
            fmt::format("UPDATE {} SET entry_date = NEW.entry_date WHERE entry_id = NEW.id;\n", kNoncash));
    trigger("entry_moved", "AFTER UPDATE OF id, entry_date ON journal_entries",
            "OLD.id IS NOT NEW.id OR OLD.entry_date IS NOT NEW.entry_date",
            fmt::format("UPDATE {0} SET entry_date = NULL WHERE entry_id = OLD.id;\n"
                        "UPDATE {0} SET entry_date = NEW.entry_date WHERE entry_id = NEW.id;\n",
                        kNoncash));
    trigger("entry_removed", "AFTER DELETE ON journal_entries",
            fmt::format("EXISTS (SELECT 1 FROM {} WHERE entry_id = OLD.id)", kNoncash),
            fmt::format("UPDATE {} SET entry_date = NULL WHERE entry_id = OLD.id;\n", kNoncash));
    return out;
}

}  // namespace

bool rebuild_noncash_entries(Connection& conn) { return conn.exec_batch(noncash_rebuild_sql()).has_value(); }

void create_noncash_entries(Connection& conn, bool refill) {
    keep_derived_objects(conn, kNoncashGlob, noncash_objects(), noncash_rebuild_sql(), refill,
                         "Cash flow noncash entries");
}

bool noncash_entries_ready(Connection& conn) { return derived_objects_ready(conn, kNoncashEntriesObjects); }

bool pause_noncash_entries(Connection& conn) {
    static const std::string sql = derived_pause_mark_sql(kNoncashPending, "after_id", "journal_entries");
    if (conn.autocommit()) return false;
    return conn.execute(sql).has_value();
}

DbResult<void> flush_noncash_entries(Connection& conn) {
    const auto mark = derived_pending_mark(conn, kNoncashPending);
    if (!mark) return {};
    // Every entry id above the mark worked out again from its lines as they
    // now stand (a row of one may have come meanwhile by a moved line or a
    // changed account).
    return conn.exec_batch(noncash_fill_sql(fmt::format("l.journal_entry_id > {}", *mark),
                                            fmt::format("entry_id > {}", *mark)) +
                           fmt::format("DELETE FROM {};\n", kNoncashPending));
}

}  // namespace qv::db
