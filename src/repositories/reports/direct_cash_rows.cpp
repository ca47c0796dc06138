// The direct-cash lines of the cash basis: income and expense lines of the
// period's entries that move cash directly (see read_direct_cash_entry_lines_from_lines).
#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "db/cash_totals.hpp"
#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/id_list.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The direct-cash reading, in four statements: every account with its type
// and category; the period's entries in the order of the date index (date,
// then id) from qv_perf_journal_entries_date_source; the source of each
// entry a reversal among them reverses; and the lines of runs of nearby
// entry ids, each run in the order of qv_perf_journal_lines_entry_amounts
// (entry, then line id) without reading a line row.
constexpr std::string_view kDirectCashAccountsSql =
    "SELECT a.id, a.account_number, a.name, a.account_type_id, t.category FROM accounts a"
    " LEFT JOIN account_types t ON t.id = a.account_type_id";
constexpr std::string_view kDirectCashEntriesSql =
    "SELECT id, source_type, reverses_entry_id FROM journal_entries WHERE entry_date >= ?1 AND entry_date <= ?2"
    " AND " QV_SQL_NOT_DRAFT(id) " ORDER BY entry_date, id";
constexpr std::string_view kDirectCashReversedSql =
    "SELECT id, source_type FROM journal_entries WHERE id IN (SELECT value FROM json_each(?1))";
constexpr std::string_view kDirectCashLineRunSql =
    "SELECT journal_entry_id, account_id, location_id, debit_amount, credit_amount FROM journal_entry_lines"
    " WHERE journal_entry_id >= ?1 AND journal_entry_id <= ?2 ORDER BY journal_entry_id, id";

// What an account is to the direct-cash reading: a cash and bank (type 1) or
// credit card (type 7) account, and an income or expense account (its type's
// category "revenue" or "expense", with its number, name and category).
struct DirectCashAccount {
    std::int64_t id = 0;
    bool cash = false;
    bool income_or_expense = false;
    std::string number;
    std::string name;
    std::string category;
};

// The accounts that are either, found by id: through a table by id when the
// ids are dense (as the file gives them), else through a hash map.
class DirectCashAccounts {
public:
    void add(DirectCashAccount a) { list_.push_back(std::move(a)); }
    void index() {
        std::int64_t top = -1;
        bool dense = true;
        for (const auto& a : list_) {
            if (a.id < 0) dense = false;
            top = std::max(top, a.id);
        }
        dense = dense && top < static_cast<std::int64_t>(4 * list_.size() + 4096);
        if (dense) table_.assign(static_cast<std::size_t>(top + 1), -1);
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (dense) table_[static_cast<std::size_t>(list_[i].id)] = static_cast<std::int32_t>(i);
            else map_.emplace(list_[i].id, i);
        }
        dense_ = dense;
    }
    // The account's position in list(), or -1.
    std::int64_t find(std::int64_t id) const {
        if (dense_) return id >= 0 && id < static_cast<std::int64_t>(table_.size()) ? table_[id] : -1;
        const auto it = map_.find(id);
        return it == map_.end() ? -1 : static_cast<std::int64_t>(it->second);
    }
    const std::vector<DirectCashAccount>& list() const { return list_; }

private:
    std::vector<DirectCashAccount> list_;
    bool dense_ = false;
    std::vector<std::int32_t> table_;
    std::unordered_map<std::int64_t, std::size_t> map_;
};

// The text of a TEXT column, none for any other class.
std::optional<std::string_view> direct_cash_text(const db::Stmt& st, int col) {
    if (st.column_type(col) != db::ColumnType::Text) return std::nullopt;
    return st.text_view(col);
}

DbResult<DirectCashAccounts> read_direct_cash_accounts(db::Connection& conn) {
    DirectCashAccounts out;
    auto folded = rows::query_fold(conn, kDirectCashAccountsSql, 0, [&out](int& acc, const db::Stmt& st) -> DbResult<void> {
        rows::RowReader r(st);
        const std::int64_t id = r.integer(0);
        if (r.failed()) return std::unexpected(*r.error());
        DirectCashAccount a;
        a.id = id;
        if (st.column_type(3) == db::ColumnType::Integer) {
            const std::int64_t type = st.get_int64(3);
            a.cash = type == 1 || type == 7;
        }
        const auto category = direct_cash_text(st, 4);
        a.income_or_expense = category && (*category == "revenue" || *category == "expense");
        if (a.income_or_expense) {
            a.number = r.text(1);
            a.name = r.text(2);
            a.category = std::string(*category);
            if (r.failed()) return std::unexpected(*r.error());
        }
        if (a.cash || a.income_or_expense) out.add(std::move(a));
        ++acc;
        return {};
    });
    if (!folded) return std::unexpected(folded.error());
    out.index();
    return out;
}

// Sources of entries that move cash directly, in the order of the source
// index (BINARY). NULL counts too, and a reversal of such an entry.
using db::kDirectCashSources;
constexpr int kDirectCashNoSource = 0;
constexpr int kDirectCashReversal = 1 + static_cast<int>(std::size(kDirectCashSources));

// The place of an entry's source (column `col`) among those that move cash
// directly: kDirectCashNoSource for NULL, 1 + its index for a listed one,
// else -1 (a reversal is told apart by the caller).
int direct_cash_source_rank(const db::Stmt& st, int col) {
    if (st.column_type(col) == db::ColumnType::Null) return kDirectCashNoSource;
    const auto source = direct_cash_text(st, col);
    if (!source) return -1;
    const auto it = std::find(std::begin(kDirectCashSources), std::end(kDirectCashSources), *source);
    return it == std::end(kDirectCashSources) ? -1 : 1 + static_cast<int>(it - std::begin(kDirectCashSources));
}

// One entry of the period whose source moves cash directly, and the range of
// its income and expense lines in the line list.
struct DirectCashEntry {
    std::int64_t id = 0;
    std::size_t first_line = 0;
    std::size_t end_line = 0;
    bool has_cash_line = false;
};

// An income or expense line: its account, location and amounts (a NULL
// amount adds nothing, as SUM skips it).
struct DirectCashLine {
    std::int64_t location = 0;  // when has_location; when bad_location, its failure's index
    double debit = 0.0;         // when has_debit
    double credit = 0.0;        // when has_credit
    std::int32_t account = 0;   // its position in DirectCashAccounts::list()
    bool has_location = false;
    bool bad_location = false;  // a location no integer column read gives (see bad_locations)
    bool has_debit = false;
    bool has_credit = false;
};

// The period's entries with a direct-cash source, in the order the grouped
// statement this reading replaced met them on a file without planner
// statistics, where it took them through the source index, one term of its
// condition after the other: those without a source, then those of each
// listed source (by source as the index orders it), then the reversals;
// each by date, then id. The order is fixed here, so statistics that would
// choose another plan change no sum.
DbResult<std::vector<DirectCashEntry>> read_direct_cash_entries(db::Connection& conn, std::string_view from,
                                                                std::string_view through) {
    struct Read {
        std::int64_t id;
        std::int64_t reverses;  // for a reversal
        int rank;               // direct_cash_source_rank, or kDirectCashReversal
    };
    std::vector<Read> read;
    auto st = conn.prepare(kDirectCashEntriesSql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind_all(from, through); !b) return std::unexpected(b.error());
    for (;;) {
        auto has = st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        if (st->column_type(0) != db::ColumnType::Integer) return std::unexpected(rows::read_integer(*st, 0).error());
        const std::int64_t id = st->get_int64(0);
        const int rank = direct_cash_source_rank(*st, 1);
        if (rank >= 0) read.push_back(Read{id, 0, rank});
        else if (direct_cash_text(*st, 1) == "reversal" && st->column_type(2) == db::ColumnType::Integer)
            read.push_back(Read{id, st->get_int64(2), kDirectCashReversal});
    }
    std::vector<std::int64_t> reversed;
    for (const auto& e : read)
        if (e.rank == kDirectCashReversal) reversed.push_back(e.reverses);
    std::unordered_set<std::int64_t> direct_reversed;
    if (!reversed.empty()) {
        auto found = rows::query_fold(
            conn, kDirectCashReversedSql, 0,
            [&direct_reversed](int& acc, const db::Stmt& st) -> DbResult<void> {
                rows::RowReader r(st);
                const std::int64_t id = r.integer(0);
                if (r.failed()) return std::unexpected(*r.error());
                if (direct_cash_source_rank(st, 1) >= 0) direct_reversed.insert(id);
                ++acc;
                return {};
            },
            rows::id_list(reversed));
        if (!found) return std::unexpected(found.error());
    }
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.rank < b.rank; });
    std::vector<DirectCashEntry> out;
    out.reserve(read.size());
    for (const auto& e : read)
        if (e.rank != kDirectCashReversal || direct_reversed.contains(e.reverses)) out.push_back(DirectCashEntry{e.id});
    return out;
}

// Entry ids at most this far apart share one run of the line reading: the
// few lines of the entries between (another period's or another source's)
// cost less to pass over than another statement start.
constexpr std::int64_t kDirectCashRunGap = 4;

// Reads the income and expense lines of `entries` (any order) into `lines`,
// setting each entry's range and whether it has a cash or card line; the
// failure of each line whose location is not an integer into `bad_locations`.
DbResult<void> read_direct_cash_lines(db::Connection& conn, const DirectCashAccounts& accounts,
                                      std::vector<DirectCashEntry>& entries, std::vector<DirectCashLine>& lines,
                                      std::vector<DbError>& bad_locations) {
    std::vector<std::size_t> by_id(entries.size());
    for (std::size_t i = 0; i < by_id.size(); ++i) by_id[i] = i;
    std::sort(by_id.begin(), by_id.end(), [&](std::size_t a, std::size_t b) { return entries[a].id < entries[b].id; });
    auto st = conn.prepare(kDirectCashLineRunSql);
    if (!st) return std::unexpected(st.error());
    std::size_t next = 0;  // the first entry (in id order) whose lines are not read yet
    while (next < by_id.size()) {
        std::size_t last = next;
        // The ids ascend, so their distance is exact in unsigned arithmetic.
        while (last + 1 < by_id.size() && static_cast<std::uint64_t>(entries[by_id[last + 1]].id) -
                                                  static_cast<std::uint64_t>(entries[by_id[last]].id) <=
                                              static_cast<std::uint64_t>(kDirectCashRunGap))
            ++last;
        st->reset();
        if (auto b = st->bind_all(entries[by_id[next]].id, entries[by_id[last]].id); !b)
            return std::unexpected(b.error());
        std::size_t at = next;  // the entry the current line may belong to
        for (;;) {
            auto has = st->step();
            if (!has) return std::unexpected(has.error());
            if (!*has) break;
            const std::int64_t entry_id = st->get_int64(0);
            while (at <= last && entries[by_id[at]].id < entry_id) ++at;
            if (at > last || entries[by_id[at]].id != entry_id) continue;  // an entry between those of the period
            if (st->column_type(1) != db::ColumnType::Integer) continue;  // equals no account id
            const std::int64_t account = accounts.find(st->get_int64(1));
            if (account < 0) continue;
            const DirectCashAccount& a = accounts.list()[static_cast<std::size_t>(account)];
            DirectCashEntry& entry = entries[by_id[at]];
            if (a.cash) entry.has_cash_line = true;
            if (!a.income_or_expense) continue;
            if (entry.end_line != lines.size()) entry.first_line = entry.end_line = lines.size();
            DirectCashLine line;
            line.account = static_cast<std::int32_t>(account);
            if (auto location = rows::read_opt_integer(*st, 2); !location) {
                line.bad_location = true;  // fails the reading only if its entry counts
                line.location = static_cast<std::int64_t>(bad_locations.size());
                bad_locations.push_back(std::move(location.error()));
            } else {
                line.has_location = location->has_value();
                line.location = location->value_or(0);
            }
            line.has_debit = st->column_type(3) != db::ColumnType::Null;
            if (line.has_debit) line.debit = st->get_double(3);
            line.has_credit = st->column_type(4) != db::ColumnType::Null;
            if (line.has_credit) line.credit = st->get_double(4);
            lines.push_back(line);
            entry.end_line = lines.size();
        }
        next = last + 1;
    }
    return {};
}

}  // namespace

// The grouped statement this replaces summed each group's lines in the order
// its plan met them (SQLite's sorter keeps that order among equal keys): the
// entries as read_direct_cash_entries orders them, each entry's lines by id.
// The lines are added here in that very order, so every sum is the same to
// the last bit.
Result<std::vector<CashEntryLineGroup>> read_direct_cash_entry_lines_from_lines(db::Connection& conn,
                                                                                std::string_view from,
                                                                                std::string_view through) {
    auto accounts = rows::mapped(read_direct_cash_accounts(conn));
    if (!accounts) return fail(accounts.error());
    auto entries = rows::mapped(read_direct_cash_entries(conn, from, through));
    if (!entries) return fail(entries.error());
    std::vector<DirectCashLine> lines;
    lines.reserve(entries->size() * 2);
    std::vector<DbError> bad_locations;
    if (auto s = rows::mapped(read_direct_cash_lines(conn, *accounts, *entries, lines, bad_locations)); !s)
        return fail(s.error());
    // Each account's groups by location, in the order first met.
    struct Sum {
        std::optional<std::int64_t> location_id;
        double credits = 0.0;
        double debits = 0.0;
    };
    std::vector<std::vector<Sum>> sums(accounts->list().size());
    for (const auto& entry : *entries) {
        if (!entry.has_cash_line) continue;
        for (std::size_t i = entry.first_line; i < entry.end_line; ++i) {
            const auto& line = lines[i];
            // The grouped statement failed reading such a group's location.
            if (line.bad_location)
                return rows::mapped(DbResult<std::vector<CashEntryLineGroup>>(
                    std::unexpected(bad_locations[static_cast<std::size_t>(line.location)])));
            auto& groups = sums[static_cast<std::size_t>(line.account)];
            const std::optional<std::int64_t> location =
                line.has_location ? std::optional<std::int64_t>(line.location) : std::nullopt;
            auto sum = std::find_if(groups.begin(), groups.end(),
                                    [&](const Sum& g) { return g.location_id == location; });
            if (sum == groups.end()) sum = groups.insert(groups.end(), Sum{location});
            if (line.has_credit) sum->credits += line.credit;
            if (line.has_debit) sum->debits += line.debit;
        }
    }
    std::vector<CashEntryLineGroup> out;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const auto& a = accounts->list()[i];
        for (const auto& g : sums[i])
            out.push_back(CashEntryLineGroup{a.number, a.name, a.category, g.location_id, g.credits, g.debits});
    }
    std::stable_sort(out.begin(), out.end(), [](const CashEntryLineGroup& a, const CashEntryLineGroup& b) {
        if (a.account_number != b.account_number) return a.account_number < b.account_number;
        return a.location_id < b.location_id;
    });
    return out;
}

}  // namespace qv::repo
