/*
 * Brings the tables and triggers whose names match a GLOB pattern in line with a wanted list of
 * CREATE texts, and builds the SQL that sums amounts into such tables. keep_derived_objects
 * compares the stored schema with the list, then remakes and fills the objects in one transaction,
 * so a failure leaves the old state. Readers ask derived_objects_ready first, which goes by names
 * alone. The functions that return SQL run nothing and paste their arguments in unquoted, so each
 * has to be valid SQL as it stands.
 */
#include "db/derived_objects.hpp"

#include <cstdint>
#include <cstdio>

#include <fmt/format.h>

#include "db/connection.hpp"

namespace qv::db {

std::vector<DerivedObject> stored_derived_objects(Connection& conn, std::string_view glob) {
    auto rows = conn.query_all("SELECT name, sql FROM sqlite_master WHERE name GLOB ?1",
                               [](Stmt& s) { return DerivedObject{s.get_text(0), s.get_text(1)}; }, glob);
    // A failed read looks the same as no match: an empty list.
    return rows ? *rows : std::vector<DerivedObject>{};
}

namespace {

constexpr std::string_view kVirtualTable = "CREATE VIRTUAL TABLE";

// True when `name` is one of the tables SQLite keeps for a full-text table
// of `want` (its "_data", "_idx", "_content", "_docsize" and "_config"):
// they come and go with that table, so they are neither compared nor
// dropped by name.
bool shadow_of_wanted(std::string_view name, const std::vector<DerivedObject>& want) {
    for (const auto& w : want) {
        if (!w.sql.starts_with(kVirtualTable) || !name.starts_with(w.name) || name.size() <= w.name.size() ||
            name[w.name.size()] != '_')
            continue;
        // For a wanted full-text table "notes", "notes_data" leaves "data" and is skipped, while
        // "notes_extra" leaves "extra" and still counts as an object of its own.
        const auto suffix = name.substr(w.name.size() + 1);
        for (std::string_view s : {"data", "idx", "content", "docsize", "config"})
            if (suffix == s) return true;
    }
    return false;
}

}  // namespace

bool derived_objects_current(Connection& conn, std::string_view glob, const std::vector<DerivedObject>& want) {
    auto have = stored_derived_objects(conn, glob);
    std::erase_if(have, [&](const DerivedObject& h) { return shadow_of_wanted(h.name, want); });
    // With equal counts, finding each wanted object below also proves that no leftover one exists.
    // The order of the lists does not matter, but the SQL text has to match to the letter.
    if (have.size() != want.size()) return false;
    for (const auto& w : want) {
        bool found = false;
        for (const auto& h : have) found = found || (h.name == w.name && h.sql == w.sql);
        if (!found) return false;
    }
    return true;
}

DbResult<void> remake_derived_objects(Connection& conn, std::string_view glob, const std::vector<DerivedObject>& want) {
    // A full-text table first: dropping it drops the tables it keeps, which
    // are never dropped one by one. Then what is left, read again.
    for (const auto& h : stored_derived_objects(conn, glob))
        if (h.sql.starts_with(kVirtualTable))
            if (auto r = conn.exec_batch(fmt::format("DROP TABLE IF EXISTS {}", h.name)); !r) return r;
    // Indexes are passed over because they go with their table. So do a table's triggers, which
    // may still be in this list by then, hence IF EXISTS.
    for (const auto& h : stored_derived_objects(conn, glob)) {
        const bool table = h.sql.starts_with("CREATE TABLE");
        if (!table && !h.sql.starts_with("CREATE TRIGGER")) continue;
        if (auto r = conn.exec_batch(fmt::format("DROP {} IF EXISTS {}", table ? "TABLE" : "TRIGGER", h.name)); !r)
            return r;
    }
    // Runs in list order, so a table has to come before the triggers on it.
    for (const auto& o : want)
        if (auto r = conn.exec_batch(o.sql); !r) return r;
    return {};
}

// Call this outside a transaction, as BEGIN fails inside one. Failure goes to stderr only; the
// caller gets no result. When the objects are current and only `refill` is set, nothing is
// dropped, so `fill_sql` meets the rows already there.
void keep_derived_objects(Connection& conn, std::string_view glob, const std::vector<DerivedObject>& want,
                          const std::string& fill_sql, bool refill, std::string_view what) {
    const bool current = derived_objects_current(conn, glob, want);
    if (current && !refill) return;
    auto r = conn.exec_batch("BEGIN IMMEDIATE");
    if (r && !current) r = remake_derived_objects(conn, glob, want);
    if (r) r = conn.exec_batch(fill_sql);
    if (r) r = conn.exec_batch("COMMIT");
    if (!r) {
        std::fprintf(stderr, "%.*s not built: %s\n", static_cast<int>(what.size()), what.data(),
                     r.error().message.c_str());
        // No transaction is open when BEGIN itself failed, or when SQLite has already rolled back
        // on its own.
        if (!conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
    }
}

// The answer is remembered under the address of the names, so each set needs an array that stays
// in place and unchanged. The names have to be distinct: IN counts a repeated one once, and the
// total would fall short.
bool derived_objects_ready(Connection& conn, std::span<const std::string_view> names) {
    // Asked before every read of a set's tables: the schema is read again
    // only after it changed.
    if (auto known = conn.schema_answer(names.data())) return *known;
    std::string list;
    for (auto n : names) list += std::string(list.empty() ? "'" : ", '") + std::string(n) + "'";
    auto n = conn.query_row("SELECT COUNT(*) FROM sqlite_master WHERE name IN (" + list + ")",
                            [](Stmt& s) { return s.get_int64(0); });
    const bool ready = n && *n == static_cast<std::int64_t>(names.size());
    // A failed query is not remembered, so the next call asks again.
    if (n) conn.remember_schema_answer(names.data(), ready);
    return ready;
}

std::string derived_cents_of(std::string_view amount) {
    return fmt::format("CAST(ROUND(COALESCE({0}, 0) * 100) AS INTEGER)", amount);
}

// What rounding to cents leaves over: 12.344 gives 1234 cents and a rest of about 0.004. Dividing
// by 100.0 keeps the fraction, which integer division would cut off.
std::string derived_rest_of(std::string_view amount) {
    return fmt::format("(COALESCE({0}, 0) - {1} / 100.0)", amount, derived_cents_of(amount));
}

// `key_count` has to equal the number of columns in `key_columns`, which need a unique index for
// ON CONFLICT. With two keys the parameters run from ?1 to ?7: the keys first, then the five sums
// in column order.
std::string derived_upsert_sql(std::string_view table, std::string_view key_columns, int key_count) {
    std::string values;
    for (int i = 1; i <= key_count + 5; ++i) values += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return fmt::format(
        "INSERT INTO {0} ({1}, debit_cents, debit_rest, credit_cents, credit_rest, line_count) VALUES ({2}) "
        "ON CONFLICT ({1}) DO UPDATE SET debit_cents = debit_cents + excluded.debit_cents, "
        "debit_rest = debit_rest + excluded.debit_rest, credit_cents = credit_cents + excluded.credit_cents, "
        "credit_rest = credit_rest + excluded.credit_rest, line_count = line_count + excluded.line_count",
        table, key_columns, values);
}

// Only the sign of `sign` counts: positive adds the line, negative takes it away, zero does
// nothing. False means a cents sum overflowed; `s` is then partly changed and no longer usable.
bool add_derived_line(DerivedSums& s, int sign, std::int64_t debit_cents, double debit_rest,
                      std::int64_t credit_cents, double credit_rest) {
    if (sign == 0) return true;
    const auto move = [sign](std::int64_t& sum, std::int64_t by) {
        // Subtracts instead of adding a negated value, since the smallest int64 has no positive
        // counterpart.
        return sign > 0 ? !__builtin_add_overflow(sum, by, &sum) : !__builtin_sub_overflow(sum, by, &sum);
    };
    if (!move(s.debit_cents, debit_cents) || !move(s.credit_cents, credit_cents)) return false;
    s.debit_rest += sign > 0 ? debit_rest : -debit_rest;
    s.credit_rest += sign > 0 ? credit_rest : -credit_rest;
    s.lines += sign > 0 ? 1 : -1;
    return true;
}

std::string derived_pause_mark_sql(std::string_view pending_table) {
    return derived_pause_mark_sql(pending_table, "after_line_id", "journal_entry_lines");
}

// Marks the highest id given out so far: with a sequence at 120 and a largest remaining id of 118,
// the mark is 120. An existing mark is kept. MAX with two arguments is no aggregate, so a false
// WHERE yields no row at all. sqlite_sequence exists only once the database has had an
// AUTOINCREMENT table.
std::string derived_pause_mark_sql(std::string_view pending_table, std::string_view column,
                                   std::string_view source_table) {
    return fmt::format(
        "INSERT INTO {0} ({1}) SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = "
        "'{2}'), 0), COALESCE((SELECT MAX(id) FROM {2}), 0)) "
        "WHERE NOT EXISTS (SELECT 1 FROM {0})",
        pending_table, column, source_table);
}

std::string derived_pending_table_sql(std::string_view pending_table) {
    return fmt::format("CREATE TABLE {} (after_id INTEGER NOT NULL)", pending_table);
}

// With a mark of 120, id 121 is pending and 120 is not; with no mark, nothing is.
std::string derived_pending_above(std::string_view pending_table, std::string_view id) {
    return fmt::format("EXISTS (SELECT 1 FROM {} WHERE after_id < {})", pending_table, id);
}

std::optional<std::int64_t> derived_pending_mark(Connection& conn, std::string_view pending_table) {
    if (conn.autocommit()) return std::nullopt;
    auto mark = conn.query_row(fmt::format("SELECT MIN(after_id) FROM {}", pending_table), [](Stmt& s) {
        // MIN over an empty table still returns one row, holding NULL.
        return s.is_null(0) ? std::optional<std::int64_t>() : std::optional<std::int64_t>(s.get_int64(0));
    });
    return mark ? *mark : std::nullopt;
}

}  // namespace qv::db
