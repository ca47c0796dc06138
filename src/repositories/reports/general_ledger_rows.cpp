#include "repositories/reports/general_ledger_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/id_list.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// Only the lines of posted entries are on the books; drafts are left out.
// The reads through the entries' date state it with the condition of
// qv_perf_journal_entries_posted_heads, so that they find the posted entries
// of the range there (date, then id, with the columns their lines show)
// without reading an entry row each.
#define QV_GL_POSTED " je.is_posted = 1 AND (je.entry_date IS NULL OR je.entry_date IS NOT NULL)"
// And they find each entry's lines in report order, with the account, the
// amounts and the class, in qv_perf_journal_lines_entry_order_class (no line
// row, no sort) by stating its condition (true of every line).
#define QV_GL_LINES_IN_ORDER " AND (jel.line_order IS NULL OR jel.line_order IS NOT NULL)"

constexpr std::string_view kGeneralLedgerLinesSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), COALESCE(jel.debit_amount, 0),"
    " COALESCE(jel.credit_amount, 0), je.source_type, je.source_id, c.name, je.reverses_entry_id"
    " FROM journal_entry_lines jel JOIN journal_entries je ON je.id = jel.journal_entry_id"
    " LEFT JOIN classes c ON c.id = jel.class_id"
    " WHERE jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3 AND je.is_posted = 1"
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?5 OFFSET ?4";

// The same rows through the entries' date index: the range's entries, then
// each one's lines (the `+` keeps the account's index off the inner loop).
constexpr std::string_view kGeneralLedgerLinesByDateSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), COALESCE(jel.debit_amount, 0),"
    " COALESCE(jel.credit_amount, 0), je.source_type, je.source_id, c.name, je.reverses_entry_id"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " LEFT JOIN classes c ON c.id = jel.class_id"
    " WHERE +jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3 AND" QV_GL_POSTED QV_GL_LINES_IN_ORDER
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?5 OFFSET ?4";

// The range's posted entries with the columns their lines show, in entry
// date, then id order, from that index alone.
constexpr std::string_view kGeneralLedgerRangeEntriesSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), je.source_type, je.source_id,"
    " je.reverses_entry_id FROM journal_entries je"
    " WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND" QV_GL_POSTED " ORDER BY je.entry_date, je.id";

// Their lines in report order, from the two covering indexes alone: the
// entry id, account, amounts and the class (its id and name, none without
// one or when its row is missing).
constexpr std::string_view kGeneralLedgerRangeLineColumnsSql =
    "SELECT je.id, jel.account_id, COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0), c.id, c.name"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " LEFT JOIN classes c ON c.id = jel.class_id"
    " WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND" QV_GL_POSTED QV_GL_LINES_IN_ORDER
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id";

// The lines of the entries with ids ?1 through ?2 (the range's entries and
// those between them), by entry id, then line order and id, from the line
// index alone: one walk over neighbouring index rows instead of a search for
// each entry.
constexpr std::string_view kGeneralLedgerLinesOfEntryIdsSql =
    "SELECT jel.journal_entry_id, jel.account_id, COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0),"
    " c.id, c.name FROM journal_entry_lines jel LEFT JOIN classes c ON c.id = jel.class_id"
    " WHERE jel.journal_entry_id >= ?1 AND jel.journal_entry_id <= ?2" QV_GL_LINES_IN_ORDER
    " ORDER BY jel.journal_entry_id, jel.line_order, jel.id";

constexpr std::string_view kGeneralLedgerPrefixByDateSql =
    "SELECT COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0)"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " WHERE +jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3 AND" QV_GL_POSTED QV_GL_LINES_IN_ORDER
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?4";

constexpr std::string_view kGeneralLedgerPrefixSql =
    "SELECT COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0)"
    " FROM journal_entry_lines jel JOIN journal_entries je ON je.id = jel.journal_entry_id"
    " WHERE jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3 AND je.is_posted = 1"
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?4";

// The range's lines of the accounts asked for in report order, account,
// line id and amounts alone, from the same two indexes.
constexpr std::string_view kGeneralLedgerRangeWalkSql =
    "SELECT jel.account_id, jel.id, COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0)"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND" QV_GL_POSTED
    " AND jel.account_id IN (SELECT value FROM json_each(?3))" QV_GL_LINES_IN_ORDER
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id";

// The full rows of the lines whose ids are given, in no order.
constexpr std::string_view kGeneralLedgerLinesByIdSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), COALESCE(jel.debit_amount, 0),"
    " COALESCE(jel.credit_amount, 0), je.source_type, je.source_id, c.name, je.reverses_entry_id, jel.id"
    " FROM journal_entry_lines jel JOIN journal_entries je ON je.id = jel.journal_entry_id"
    " LEFT JOIN classes c ON c.id = jel.class_id WHERE jel.id IN (SELECT value FROM json_each(?1))";

// The range's posted entries in report order, their ids alone.
constexpr std::string_view kGeneralLedgerRangeEntryIdsSql =
    "SELECT je.id FROM journal_entries je WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND" QV_GL_POSTED
    " ORDER BY je.entry_date, je.id";

// One account's lines of the entries with ids ?2 through ?3, by entry, then
// line order and id, from qv_perf_journal_lines_account_order alone (its
// condition, true of every line, stated so that it is the one read).
constexpr std::string_view kGeneralLedgerAccountLinesSql =
    "SELECT jel.journal_entry_id, jel.id, COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0), jel.class_id"
    " FROM journal_entry_lines jel WHERE jel.account_id = ?1 AND jel.journal_entry_id >= ?2"
    " AND jel.journal_entry_id <= ?3 AND (jel.credit_amount IS NULL OR jel.credit_amount IS NOT NULL)"
    " ORDER BY jel.journal_entry_id, jel.line_order, jel.id";

// The columns every line of the entries whose ids are given shows, in no
// order (the columns of kGeneralLedgerRangeEntriesSql).
constexpr std::string_view kGeneralLedgerEntryHeadsByIdSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), je.source_type, je.source_id,"
    " je.reverses_entry_id FROM journal_entries je WHERE je.id IN (SELECT value FROM json_each(?1))";

// The names of the classes whose ids are given.
constexpr std::string_view kGeneralLedgerClassNamesSql =
    "SELECT c.id, c.name FROM classes c WHERE c.id IN (SELECT value FROM json_each(?1))";

#undef QV_GL_POSTED
#undef QV_GL_LINES_IN_ORDER

DbResult<GeneralLedgerLineRow> read_general_ledger_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    GeneralLedgerLineRow row;
    row.entry_id = r.integer(0);
    row.entry_date = r.text(1);
    row.entry_number = r.text(2);
    row.description = r.text(3);
    row.debit = r.real(4);
    row.credit = r.real(5);
    row.source_type = r.opt_text(6);
    row.source_id = r.opt_integer(7);
    row.class_name = r.opt_text(8);
    row.reverses_entry_id = r.opt_integer(9);
    return r.finish(std::move(row));
}

}  // namespace

Result<std::vector<GeneralLedgerLineRow>> read_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                                    std::string_view from_date,
                                                                    std::string_view through_date, std::int64_t skip,
                                                                    std::optional<std::int64_t> take,
                                                                    GeneralLedgerRoute route) {
    const std::int64_t limit = take.value_or(-1);  // SQLite: a negative LIMIT has no upper bound
    const auto sql = route == GeneralLedgerRoute::ByDate ? kGeneralLedgerLinesByDateSql : kGeneralLedgerLinesSql;
    return rows::mapped(
        conn.query_all(sql, read_general_ledger_line_row, account_id, from_date, through_date, skip, limit));
}

namespace {

DbResult<GeneralLedgerEntryHead> read_general_ledger_entry_head(const db::Stmt& st) {
    rows::RowReader r(st);
    GeneralLedgerEntryHead e;
    e.entry_id = r.integer(0);
    e.entry_date = r.text(1);
    e.entry_number = r.text(2);
    e.description = r.text(3);
    e.source_type = r.opt_text(4);
    e.source_id = r.opt_integer(5);
    e.reverses_entry_id = r.opt_integer(6);
    return r.finish(std::move(e));
}

// Lines whose entry is not among the range's entries read just before (the
// books changed between the two statements): the read fails rather than
// give a line without its entry.
DbError general_ledger_range_out_of_step() {
    return DbError{1, "The books changed while the general ledger was read; open the report again.", false};
}

// A line's columns as both line statements give them: entry id, account,
// amounts, class id and name. The class's place in out.class_names is taken
// from `classes` (class id -> place), its name read at its first line.
DbResult<std::int64_t> read_range_line(const db::Stmt& st, GeneralLedgerRange& out,
                                       std::unordered_map<std::int64_t, std::size_t>& classes,
                                       GeneralLedgerRangeLineRef& line) {
    rows::RowReader r(st);
    const std::int64_t entry_id = r.integer(0);
    line.account_id = r.integer(1);
    line.debit = r.real(2);
    line.credit = r.real(3);
    line.class_name = 0;
    const std::optional<std::int64_t> class_id = r.opt_integer(4);
    if (class_id) {
        auto it = classes.find(*class_id);
        if (it == classes.end()) {
            out.class_names.push_back(r.opt_text(5));
            it = classes.emplace(*class_id, out.class_names.size() - 1).first;
        }
        line.class_name = it->second;
    }
    return r.finish(entry_id);
}

// The lines through the entries' date index, matched to the entries in step
// (both in entry date, then id, order).
DbResult<void> range_lines_by_date(db::Connection& conn, std::string_view from_date, std::string_view through_date,
                                   GeneralLedgerRange& out, std::unordered_map<std::int64_t, std::size_t>& classes) {
    std::size_t at = 0;  // the entry of the current line
    auto st = conn.prepare(kGeneralLedgerRangeLineColumnsSql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind_all(from_date, through_date); !b) return std::unexpected(b.error());
    for (;;) {
        auto has = st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        GeneralLedgerRangeLineRef line;
        auto entry_id = read_range_line(*st, out, classes, line);
        if (!entry_id) return std::unexpected(entry_id.error());
        while (at < out.entries.size() && out.entries[at].entry_id != *entry_id) ++at;
        if (at == out.entries.size()) return std::unexpected(general_ledger_range_out_of_step());
        line.entry = at;
        out.lines.push_back(line);
    }
    return {};
}

// Entry ids of the range closer than this to the next are read as one run of
// ids (the lines of the few entries between, of other dates or drafts, are
// read and passed over); a run is read when it holds this many of the
// range's entries on average, each run costing a statement's run.
constexpr std::int64_t kRunGap = 4;
constexpr std::size_t kEntriesPerRun = 8;

struct IdRun {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// The runs of `ids` (ascending); none when they would hold fewer than
// kEntriesPerRun entries on average.
std::optional<std::vector<IdRun>> id_runs(const std::vector<std::pair<std::int64_t, std::size_t>>& ids) {
    std::vector<IdRun> runs;
    for (const auto& [id, place] : ids) {
        (void)place;
        if (!runs.empty() && id - runs.back().last <= kRunGap) runs.back().last = id;
        else runs.push_back({id, id});
    }
    if (runs.size() * kEntriesPerRun > ids.size()) return std::nullopt;
    return runs;
}

// The lines through runs of neighbouring entry ids: read in id order, then
// put in report order (each entry's lines, in line order, at its entry's
// place in date order).
DbResult<void> range_lines_by_runs(db::Connection& conn, const std::vector<IdRun>& runs,
                                   const std::vector<std::pair<std::int64_t, std::size_t>>& ids,
                                   GeneralLedgerRange& out, std::unordered_map<std::int64_t, std::size_t>& classes) {
    std::vector<GeneralLedgerRangeLineRef> by_id;
    by_id.reserve(out.lines.capacity());
    std::vector<std::size_t> per_entry(out.entries.size() + 1, 0);
    std::size_t at = 0;  // the place in `ids` of the current line's entry
    auto st = conn.prepare(kGeneralLedgerLinesOfEntryIdsSql);
    if (!st) return std::unexpected(st.error());
    for (const auto& run : runs) {
        st->reset();
        if (auto b = st->bind_all(run.first, run.last); !b) return std::unexpected(b.error());
        for (;;) {
            auto has = st->step();
            if (!has) return std::unexpected(has.error());
            if (!*has) break;
            GeneralLedgerRangeLineRef line;
            auto entry_id = read_range_line(*st, out, classes, line);
            if (!entry_id) return std::unexpected(entry_id.error());
            while (at < ids.size() && ids[at].first < *entry_id) ++at;
            if (at == ids.size() || ids[at].first != *entry_id) continue;  // an entry between the range's
            line.entry = ids[at].second;
            ++per_entry[line.entry + 1];
            by_id.push_back(line);
        }
    }
    for (std::size_t e = 1; e < per_entry.size(); ++e) per_entry[e] += per_entry[e - 1];
    out.lines.resize(by_id.size());
    for (const auto& line : by_id) out.lines[per_entry[line.entry]++] = line;
    return {};
}

DbResult<GeneralLedgerRange> range_kept(db::Connection& conn, std::string_view from_date,
                                        std::string_view through_date) {
    GeneralLedgerRange out;
    auto entries = conn.query_all(kGeneralLedgerRangeEntriesSql, read_general_ledger_entry_head, from_date,
                                  through_date);
    if (!entries) return std::unexpected(entries.error());
    out.entries = std::move(*entries);
    out.class_names.emplace_back();  // no class
    // Class id -> its place in out.class_names, each name read at its first line.
    std::unordered_map<std::int64_t, std::size_t> classes;
    // About three lines an entry; grown as needed past that.
    out.lines.reserve(out.entries.size() * 4);
    // The entries by id, with their places in date order.
    std::vector<std::pair<std::int64_t, std::size_t>> ids;
    ids.reserve(out.entries.size());
    for (std::size_t i = 0; i < out.entries.size(); ++i) ids.emplace_back(out.entries[i].entry_id, i);
    std::sort(ids.begin(), ids.end());
    const auto runs = id_runs(ids);
    auto read = runs ? range_lines_by_runs(conn, *runs, ids, out, classes)
                     : range_lines_by_date(conn, from_date, through_date, out, classes);
    if (!read) return std::unexpected(read.error());
    return out;
}

}  // namespace

Result<GeneralLedgerRange> read_general_ledger_range_kept(db::Connection& conn, std::string_view from_date,
                                                          std::string_view through_date) {
    return rows::mapped(range_kept(conn, from_date, through_date));
}

Result<void> read_general_ledger_range(db::Connection& conn, std::string_view from_date,
                                       std::string_view through_date, const GeneralLedgerLineSink& sink) {
    auto range = read_general_ledger_range_kept(conn, from_date, through_date);
    if (!range) return fail(range.error());
    GeneralLedgerRangeLine line;
    for (const auto& l : range->lines) {
        line.account_id = l.account_id;
        line.entry = &range->entries[l.entry];
        line.debit = l.debit;
        line.credit = l.credit;
        line.class_name = &range->class_names[l.class_name];
        if (auto taken = sink(line); !taken) return taken;
    }
    return {};
}

Result<std::unordered_map<std::int64_t, std::vector<GeneralLedgerLineRow>>> read_general_ledger_range_lines(
    db::Connection& conn, std::string_view from_date, std::string_view through_date,
    const std::unordered_map<std::int64_t, std::int64_t>& expected) {
    std::unordered_map<std::int64_t, std::vector<GeneralLedgerLineRow>> out;
    out.reserve(expected.size());
    for (const auto& [account, count] : expected)
        if (count > 0) out[account].reserve(static_cast<std::size_t>(count));
    std::int64_t last_account = 0;
    std::vector<GeneralLedgerLineRow>* last_lines = nullptr;
    auto read = read_general_ledger_range(conn, from_date, through_date,
                                          [&](const GeneralLedgerRangeLine& l) -> Result<void> {
                                              if (!last_lines || last_account != l.account_id) {
                                                  last_lines = &out[l.account_id];
                                                  last_account = l.account_id;
                                              }
                                              const auto& e = *l.entry;
                                              last_lines->push_back(GeneralLedgerLineRow{
                                                  e.entry_id, e.entry_date, e.entry_number, e.description, l.debit,
                                                  l.credit, e.source_type, e.source_id, *l.class_name,
                                                  e.reverses_entry_id});
                                              return {};
                                          });
    if (!read) return fail(read.error());
    return out;
}

namespace {

using SliceLines = std::unordered_map<std::int64_t, GeneralLedgerSliceLines>;

// The full rows of the lines `ids` into their places (`placed`: line id ->
// account, place in its slice's lines).
DbResult<void> fill_slice_lines(db::Connection& conn,
                                const std::unordered_map<std::int64_t, std::pair<std::int64_t, std::size_t>>& placed,
                                const std::vector<std::int64_t>& ids, SliceLines& out) {
    if (ids.empty()) return {};
    auto filled = rows::query_fold(
        conn, kGeneralLedgerLinesByIdSql, 0,
        [&](int& acc, const db::Stmt& st) -> DbResult<void> {
            auto row = read_general_ledger_line_row(st);
            if (!row) return std::unexpected(row.error());
            auto id = rows::read_integer(st, 10);
            if (!id) return std::unexpected(id.error());
            const auto p = placed.find(*id);
            if (p == placed.end()) return {};
            out[p->second.first].lines[p->second.second] = std::move(*row);
            ++acc;
            return {};
        },
        rows::id_list(ids));
    if (!filled) return std::unexpected(filled.error());
    return {};
}

DbResult<SliceLines> range_slices(db::Connection& conn, std::string_view from_date, std::string_view through_date,
                                  const std::unordered_map<std::int64_t, GeneralLedgerSlice>& slices) {
    std::unordered_map<std::int64_t, GeneralLedgerSliceLines> out;
    struct Walk {
        GeneralLedgerSlice slice;
        std::int64_t seen = 0;
        GeneralLedgerSliceLines* into = nullptr;
    };
    std::unordered_map<std::int64_t, Walk> walks;
    std::vector<std::int64_t> accounts;
    std::size_t open = 0;  // slices not yet complete
    for (const auto& [account, slice] : slices) {
        auto& o = out[account];
        if (slice.take <= 0) continue;
        walks[account] = Walk{slice, 0, &o};
        accounts.push_back(account);
        ++open;
    }
    if (open == 0) return out;
    // Line id -> (account, place in its slice), for putting the full rows in order.
    std::unordered_map<std::int64_t, std::pair<std::int64_t, std::size_t>> placed;
    std::vector<std::int64_t> ids;
    {
        auto st = conn.prepare(kGeneralLedgerRangeWalkSql);
        if (!st) return std::unexpected(st.error());
        const std::string account_list = rows::id_list(accounts);
        if (auto b = st->bind_all(from_date, through_date, account_list); !b) return std::unexpected(b.error());
        while (open > 0) {
            auto has = st->step();
            if (!has) return std::unexpected(has.error());
            if (!*has) break;
            rows::RowReader r(*st);
            const std::int64_t account = r.integer(0);
            const std::int64_t id = r.integer(1);
            const double debit = r.real(2);
            const double credit = r.real(3);
            if (auto done = r.finish(0); !done) return std::unexpected(done.error());
            auto w = walks.find(account);
            if (w == walks.end()) continue;
            auto& walk = w->second;
            const std::int64_t at = walk.seen++;
            if (at < walk.slice.skip) {
                walk.into->net_cents_before += to_cents(debit) - to_cents(credit);
            } else if (at < walk.slice.skip + walk.slice.take) {
                placed[id] = {account, walk.into->lines.size()};
                walk.into->lines.emplace_back();
                ids.push_back(id);
                if (at + 1 == walk.slice.skip + walk.slice.take) --open;
            }
        }
    }
    if (auto filled = fill_slice_lines(conn, placed, ids, out); !filled) return std::unexpected(filled.error());
    return out;
}
// The range's posted entries by id, each with its place in report order.
DbResult<std::vector<std::pair<std::int64_t, std::uint32_t>>> range_entry_places(db::Connection& conn,
                                                                                std::string_view from_date,
                                                                                std::string_view through_date) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> ids;
    auto read = rows::query_fold(
        conn, kGeneralLedgerRangeEntryIdsSql, 0,
        [&](int&, const db::Stmt& st) -> DbResult<void> {
            auto id = rows::read_integer(st, 0);
            if (!id) return std::unexpected(id.error());
            ids.emplace_back(*id, static_cast<std::uint32_t>(ids.size()));
            return {};
        },
        from_date, through_date);
    if (!read) return std::unexpected(read.error());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The slices' lines made whole from what an account's index gave of them:
// their entries' columns and their classes' names read once each.
struct AccountLine {
    std::uint32_t place = 0;  // the entry's place in report order
    std::int64_t entry_id = 0;
    std::int64_t id = 0;
    double debit = 0.0;
    double credit = 0.0;
    std::optional<std::int64_t> class_id;
};

DbResult<void> fill_account_lines(db::Connection& conn,
                                  const std::vector<std::pair<std::int64_t, std::vector<AccountLine>>>& taken,
                                  SliceLines& out) {
    std::vector<std::int64_t> entry_ids, class_ids;
    for (const auto& [account, lines] : taken)
        for (const auto& l : lines) {
            entry_ids.push_back(l.entry_id);
            if (l.class_id) class_ids.push_back(*l.class_id);
        }
    if (entry_ids.empty()) return {};
    const auto unique = [](std::vector<std::int64_t>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(entry_ids);
    unique(class_ids);
    std::unordered_map<std::int64_t, GeneralLedgerEntryHead> heads;
    heads.reserve(entry_ids.size());
    auto read = rows::query_fold(
        conn, kGeneralLedgerEntryHeadsByIdSql, 0,
        [&](int&, const db::Stmt& st) -> DbResult<void> {
            auto head = read_general_ledger_entry_head(st);
            if (!head) return std::unexpected(head.error());
            const std::int64_t id = head->entry_id;
            heads.emplace(id, std::move(*head));
            return {};
        },
        rows::id_list(entry_ids));
    if (!read) return std::unexpected(read.error());
    // No name for a class whose row is missing, as the plain read's join gives.
    std::unordered_map<std::int64_t, std::optional<std::string>> classes;
    if (!class_ids.empty()) {
        auto named = rows::query_fold(
            conn, kGeneralLedgerClassNamesSql, 0,
            [&](int&, const db::Stmt& st) -> DbResult<void> {
                rows::RowReader r(st);
                const std::int64_t id = r.integer(0);
                auto name = r.opt_text(1);
                if (auto done = r.finish(0); !done) return std::unexpected(done.error());
                classes.emplace(id, std::move(name));
                return {};
            },
            rows::id_list(class_ids));
        if (!named) return std::unexpected(named.error());
    }
    for (const auto& [account, lines] : taken) {
        auto& into = out[account].lines;
        into.reserve(lines.size());
        for (const auto& l : lines) {
            const auto h = heads.find(l.entry_id);
            if (h == heads.end()) return std::unexpected(general_ledger_range_out_of_step());
            const auto& e = h->second;
            std::optional<std::string> class_name;
            if (l.class_id)
                if (const auto c = classes.find(*l.class_id); c != classes.end()) class_name = c->second;
            into.push_back(GeneralLedgerLineRow{e.entry_id, e.entry_date, e.entry_number, e.description, l.debit,
                                                l.credit, e.source_type, e.source_id, std::move(class_name),
                                                e.reverses_entry_id});
        }
    }
    return {};
}

DbResult<SliceLines> account_slices(db::Connection& conn, std::string_view from_date, std::string_view through_date,
                                    const std::unordered_map<std::int64_t, GeneralLedgerSlice>& slices) {
    SliceLines out;
    std::vector<std::pair<std::int64_t, GeneralLedgerSlice>> asked;
    for (const auto& [account, slice] : slices) {
        out[account];
        if (slice.take > 0) asked.emplace_back(account, slice);
    }
    if (asked.empty()) return out;
    auto entries = range_entry_places(conn, from_date, through_date);
    if (!entries) return std::unexpected(entries.error());
    if (entries->empty()) return out;
    const auto& places = *entries;
    std::vector<AccountLine> lines;
    std::vector<std::pair<std::int64_t, std::vector<AccountLine>>> taken;
    auto st = conn.prepare(kGeneralLedgerAccountLinesSql);
    if (!st) return std::unexpected(st.error());
    for (const auto& [account, slice] : asked) {
        lines.clear();
        st->reset();
        if (auto b = st->bind_all(account, places.front().first, places.back().first); !b)
            return std::unexpected(b.error());
        std::size_t at = 0;  // the first of the range's entries not before the current line's
        for (;;) {
            auto has = st->step();
            if (!has) return std::unexpected(has.error());
            if (!*has) break;
            // The entry first: most lines of a long history are of other dates.
            auto entry_id = rows::read_integer(*st, 0);
            if (!entry_id) return std::unexpected(entry_id.error());
            while (at < places.size() && places[at].first < *entry_id) ++at;
            if (at == places.size()) break;
            if (places[at].first != *entry_id) continue;  // a draft's line, or of another date
            rows::RowReader r(*st);
            AccountLine line;
            line.place = places[at].second;
            line.entry_id = *entry_id;
            line.id = r.integer(1);
            line.debit = r.real(2);
            line.credit = r.real(3);
            line.class_id = r.opt_integer(4);
            if (auto done = r.finish(0); !done) return std::unexpected(done.error());
            lines.push_back(line);
        }
        // Into report order; an entry's lines keep their line order.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const AccountLine& a, const AccountLine& b) { return a.place < b.place; });
        const auto n = std::ssize(lines);
        const auto skip = static_cast<std::size_t>(std::min<std::int64_t>(slice.skip, n));
        const auto end = static_cast<std::size_t>(std::min<std::int64_t>(slice.skip + slice.take, n));
        auto& into = out[account];
        for (std::size_t i = 0; i < skip; ++i)
            into.net_cents_before += to_cents(lines[i].debit) - to_cents(lines[i].credit);
        taken.emplace_back(account, std::vector<AccountLine>(lines.begin() + static_cast<std::ptrdiff_t>(skip),
                                                             lines.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    if (auto filled = fill_account_lines(conn, taken, out); !filled) return std::unexpected(filled.error());
    return out;
}

}  // namespace

Result<std::unordered_map<std::int64_t, GeneralLedgerSliceLines>> read_general_ledger_range_slices(
    db::Connection& conn, std::string_view from_date, std::string_view through_date,
    const std::unordered_map<std::int64_t, GeneralLedgerSlice>& slices) {
    return rows::mapped(range_slices(conn, from_date, through_date, slices));
}

Result<std::unordered_map<std::int64_t, GeneralLedgerSliceLines>> read_general_ledger_account_slices(
    db::Connection& conn, std::string_view from_date, std::string_view through_date,
    const std::unordered_map<std::int64_t, GeneralLedgerSlice>& slices) {
    return rows::mapped(account_slices(conn, from_date, through_date, slices));
}

Result<std::int64_t> net_cents_of_first_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                             std::string_view from_date,
                                                             std::string_view through_date, std::int64_t count,
                                                             GeneralLedgerRoute route) {
    if (count <= 0) return std::int64_t{0};
    return rows::mapped(rows::query_fold(
        conn, route == GeneralLedgerRoute::ByDate ? kGeneralLedgerPrefixByDateSql : kGeneralLedgerPrefixSql,
        std::int64_t{0},
        [](std::int64_t& acc, const db::Stmt& st) -> DbResult<void> {
            auto d = rows::read_real(st, 0);
            if (!d) return std::unexpected(d.error());
            auto c = rows::read_real(st, 1);
            if (!c) return std::unexpected(c.error());
            acc += to_cents(*d) - to_cents(*c);
            return {};
        },
        account_id, from_date, through_date, count));
}

}  // namespace qv::repo
