#include "repositories/ledger/account_totals_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "db/posted_lines.hpp"
#include "repositories/ledger/account_totals_parts.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/id_list.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

using totals_parts::read_account_columns;
using totals_parts::read_account_type_columns;
using totals_parts::summary_range_bounds;
using totals_parts::totals_with_accounts;
using totals_parts::TotalsGroupFigures;
using totals_parts::TotalsLocationKey;
using totals_parts::TotalsLocationKeyHash;
using totals_parts::TotalsSummaryGroup;

namespace {

// Each account's sum of the `parts` rows (signed cents, rests and line
// counts), the accounts left with no line dropped, with the account columns.
#define QV_SUMMARY_TOTALS_SUMS                                                                                  \
    " sums AS (SELECT account_id, SUM(dc) AS dc, TOTAL(dr) AS dr, SUM(cc) AS cc, TOTAL(cr) AS cr, SUM(n) AS n"  \
    " FROM parts GROUP BY account_id HAVING SUM(n) > 0)"                                                       \
    " SELECT a.id, a.account_number, a.name, at.normal_balance, s.dc, s.dr, s.cc, s.cr, s.n,"                  \
    " a.account_type_id, at.name, at.category, a.system_role FROM sums s"                                      \
    " JOIN accounts a ON a.id = s.account_id LEFT JOIN account_types at ON at.id = a.account_type_id"          \
    " ORDER BY a.account_number, a.id"

// A part's columns: a totals table's sums as they are, or taken away.
#define QV_SUMMARY_ADDED " SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
#define QV_SUMMARY_TAKEN " SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"

// The `parts` rows themselves, in the order the sums above take them: each
// part in turn, each by its table's key (date, then account).
#define QV_SUMMARY_PARTS_ROWS " SELECT account_id, dc, dr, cc, cr, n FROM parts"

// ?1 the first date or NULL, ?2 the last date, ?3 1 when the last date is
// excluded, ?4 .. ?6 the last date's bounds (see summary_through_bounds). A
// month row counts whole when its month sorts before ?4: the last date's
// first seven characters (then every date in it sorts before the last date),
// or, when the last date lies late in its month, the month after them; the
// days from ?5 (that prefix) up to the last date come from the day rows, or
// those after the last date up to ?6 are taken away. The part before the
// first date is taken away the same way, so everything stays in whole cents.
// Read when there is no first date (or one too short for
// kRangeTotalsFromSummarySql).
#define QV_SUMMARY_AFTER_LAST " entry_date >= ?2 AND entry_date < ?6 AND (?3 = 1 OR entry_date <> ?2)"
#define QV_SUMMARY_PARTS                                                                                        \
    "WITH parts (account_id, dc, dr, cc, cr, n) AS ("                                                           \
    QV_SUMMARY_ADDED                                                                                            \
    " FROM qv_perf_ledger_month_totals WHERE month < ?4"                                                        \
    " UNION ALL" QV_SUMMARY_ADDED                                                                               \
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?5"                                                    \
    " AND entry_date <= ?2 AND (?3 = 0 OR entry_date < ?2)"                                                     \
    " UNION ALL" QV_SUMMARY_TAKEN                                                                               \
    " FROM qv_perf_ledger_day_totals WHERE" QV_SUMMARY_AFTER_LAST                                                \
    " UNION ALL" QV_SUMMARY_TAKEN                                                                               \
    " FROM qv_perf_ledger_month_totals WHERE month < substr(?1, 1, 7)"                                          \
    " UNION ALL" QV_SUMMARY_TAKEN                                                                               \
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= substr(?1, 1, 7) AND entry_date < ?1)"
constexpr std::string_view kTotalsFromSummarySql = QV_SUMMARY_PARTS "," QV_SUMMARY_TOTALS_SUMS;
constexpr std::string_view kPartsFromSummarySql = QV_SUMMARY_PARTS QV_SUMMARY_PARTS_ROWS;
// The same rows of the accounts in ?7 (a JSON array of ids) alone, in the same order.
constexpr std::string_view kAccountsPartsFromSummarySql =
    QV_SUMMARY_PARTS QV_SUMMARY_PARTS_ROWS " WHERE account_id IN (SELECT value FROM json_each(?7))";
#undef QV_SUMMARY_PARTS

// A range with a first date, read without what lies before its first
// date's month. ?1 the first date, ?2 the last date, ?3 1 when the last date
// is excluded, ?4 .. ?5 the months counted whole (from ?4, before ?5), ?6 the
// end of the first date's days added, ?7 the start of the last date's month
// days, ?8 the start of the first date's month days taken away, ?9 the end of
// the days after the last date taken away (see summary_range_bounds).
#define QV_SUMMARY_RANGE_PARTS                                                                                  \
    "WITH parts (account_id, dc, dr, cc, cr, n) AS ("                                                           \
    QV_SUMMARY_ADDED                                                                                            \
    " FROM qv_perf_ledger_month_totals WHERE month >= ?4 AND month < ?5"                                        \
    " UNION ALL" QV_SUMMARY_ADDED                                                                               \
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?1 AND entry_date < ?6"                                \
    " UNION ALL" QV_SUMMARY_TAKEN                                                                               \
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?8 AND entry_date < ?1"                                \
    " UNION ALL" QV_SUMMARY_ADDED                                                                               \
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?7"                                                    \
    " AND entry_date <= ?2 AND (?3 = 0 OR entry_date < ?2)"                                                     \
    " UNION ALL" QV_SUMMARY_TAKEN                                                                               \
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?2 AND entry_date < ?9 AND (?3 = 1 OR entry_date <> ?2))"
constexpr std::string_view kRangeTotalsFromSummarySql = QV_SUMMARY_RANGE_PARTS "," QV_SUMMARY_TOTALS_SUMS;
constexpr std::string_view kRangePartsFromSummarySql = QV_SUMMARY_RANGE_PARTS QV_SUMMARY_PARTS_ROWS;
constexpr std::string_view kAccountsRangePartsFromSummarySql =
    QV_SUMMARY_RANGE_PARTS QV_SUMMARY_PARTS_ROWS " WHERE account_id IN (SELECT value FROM json_each(?10))";
#undef QV_SUMMARY_RANGE_PARTS

#undef QV_SUMMARY_PARTS_ROWS
#undef QV_SUMMARY_AFTER_LAST
#undef QV_SUMMARY_ADDED
#undef QV_SUMMARY_TAKEN
#undef QV_SUMMARY_TOTALS_SUMS

// ?1..?3 as above, ?4 a class id or NULL, ?5 1 for posted entries only, ?6 1
// for posted adjusting entries only. A line whose entry row is missing counts
// as dated '' (before every date) and as neither posted nor adjusting. Each
// SUM adds its lines in the order the joins meet them, so the join order is
// held (CROSS JOIN): accounts, then each account's lines, whatever plan the
// planner's statistics would suggest.
#define QV_TOTALS_LINES_BODY                                                                                    \
    " FROM accounts a CROSS JOIN journal_entry_lines jel ON jel.account_id = a.id"                              \
    " LEFT JOIN account_types at ON at.id = a.account_type_id"                                                  \
    " LEFT JOIN journal_entries je ON je.id = jel.journal_entry_id"                                             \
    " WHERE (COALESCE(je.entry_date, '') < ?2 OR (?3 = 0 AND COALESCE(je.entry_date, '') = ?2))"                \
    " AND (?1 IS NULL OR COALESCE(je.entry_date, '') >= ?1) AND (?4 IS NULL OR jel.class_id = ?4)"             \
    " AND " QV_SQL_ENTRY_ON_BOOKS(je) " AND (?5 = 0 OR je.is_posted = 1) AND (?6 = 0 OR (je.is_posted = 1 AND je.is_adjusting = 1))"
#define QV_TOTALS_LINES_COLUMNS                                                                                 \
    "SELECT a.id, a.account_number, a.name, at.normal_balance, SUM(jel.debit_amount), SUM(jel.credit_amount),"  \
    " COUNT(*), a.account_type_id, at.name, at.category, a.system_role"

constexpr std::string_view kTotalsFromLinesSql =
    QV_TOTALS_LINES_COLUMNS ", NULL" QV_TOTALS_LINES_BODY " GROUP BY a.id ORDER BY a.account_number, a.id";
constexpr std::string_view kTotalsByLocationSql =
    QV_TOTALS_LINES_COLUMNS ", jel.location_id" QV_TOTALS_LINES_BODY
    " GROUP BY a.id, jel.location_id ORDER BY a.account_number, a.id, jel.location_id";
// With a first date a line whose entry row is missing (dated '') never
// counts, so the lines can be reached from the entries of the date range
// (their date index) instead of from every line of every account; the join
// order is held, the entries first, so each sum adds its lines by entry.
#define QV_TOTALS_ENTRIES_BODY                                                                                  \
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"               \
    " CROSS JOIN accounts a ON a.id = jel.account_id LEFT JOIN account_types at ON at.id = a.account_type_id"  \
    " WHERE je.entry_date >= ?1 AND (je.entry_date < ?2 OR (?3 = 0 AND je.entry_date = ?2))"                   \
    " AND (?4 IS NULL OR jel.class_id = ?4) AND " QV_SQL_ENTRY_POSTED(je)                                       \
    " AND (?5 = 0 OR je.is_posted = 1) AND (?6 = 0 OR (je.is_posted = 1 AND je.is_adjusting = 1))"
constexpr std::string_view kTotalsFromEntriesSql =
    QV_TOTALS_LINES_COLUMNS ", NULL" QV_TOTALS_ENTRIES_BODY " GROUP BY a.id ORDER BY a.account_number, a.id";
constexpr std::string_view kTotalsFromEntriesByLocationSql =
    QV_TOTALS_LINES_COLUMNS ", jel.location_id" QV_TOTALS_ENTRIES_BODY
    " GROUP BY a.id, jel.location_id ORDER BY a.account_number, a.id, jel.location_id";
// kTotalsFromEntriesSql for posted adjusting entries only, the flags written
// out so that qv_perf_journal_entries_adjusting (those entries by date, then
// id) finds them: the same rows reached in the same order as through the date
// index, so every sum adds its lines in the same order.
constexpr std::string_view kAdjustingTotalsFromEntriesSql =
    QV_TOTALS_LINES_COLUMNS ", NULL"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " CROSS JOIN accounts a ON a.id = jel.account_id LEFT JOIN account_types at ON at.id = a.account_type_id"
    " WHERE je.is_posted = 1 AND je.is_adjusting = 1"
    " AND je.entry_date >= ?1 AND (je.entry_date < ?2 OR (?3 = 0 AND je.entry_date = ?2))"
    " GROUP BY a.id ORDER BY a.account_number, a.id";
#undef QV_TOTALS_ENTRIES_BODY
#undef QV_TOTALS_LINES_BODY
#undef QV_TOTALS_LINES_COLUMNS

DbResult<AccountTotals> read_summary_totals_row(const db::Stmt& st) {
    rows::RowReader r(st);
    AccountTotals t;
    read_account_columns(r, t);
    const std::int64_t debit_cents = r.integer(4);
    const double debit_rest = r.real(5);
    const std::int64_t credit_cents = r.integer(6);
    const double credit_rest = r.real(7);
    t.line_count = r.integer(8);
    read_account_type_columns(r, t, 9);
    t.debit_total = from_cents(debit_cents) + debit_rest;
    t.credit_total = from_cents(credit_cents) + credit_rest;
    return r.finish(std::move(t));
}

DbResult<AccountTotals> read_line_totals_row(const db::Stmt& st) {
    rows::RowReader r(st);
    AccountTotals t;
    read_account_columns(r, t);
    t.debit_total = r.opt_real(4).value_or(0.0);
    t.credit_total = r.opt_real(5).value_or(0.0);
    t.line_count = r.integer(6);
    read_account_type_columns(r, t, 7);
    t.location_id = r.opt_integer(11);
    return r.finish(std::move(t));
}

// The lines of a range with a first date, in the order the entry-date reading
// above adds them (entries by date then id, each entry's lines by id), read
// from the date index and qv_perf_journal_lines_entry_amounts alone (and the
// drafts' index, to leave them out): no entry or line row, no sort. ?1..?3 as
// above.
constexpr std::string_view kRangeLinesInDateOrderSql =
    "SELECT jel.account_id, jel.location_id, jel.debit_amount, jel.credit_amount"
    " FROM journal_entries je JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " WHERE je.entry_date >= ?1 AND (je.entry_date < ?2 OR (?3 = 0 AND je.entry_date = ?2))"
    " AND " QV_SQL_NOT_DRAFT(je.id)
    " ORDER BY je.entry_date, je.id, jel.id";
// SUM() of SQLite as it adds one value after another: NULL is skipped, every
// other value is added to a double total in arrival order (an integer also
// to an exact integer total, which is the result when no value was anything
// else); no value at all is NULL, which the totals rows read as 0.
struct TotalsSqlSum {
    double real = 0.0;
    std::int64_t whole = 0;
    bool approximate = false;

    void add(const db::Stmt& st, int col) {
        switch (st.column_type(col)) {
            case db::ColumnType::Null: return;
            case db::ColumnType::Integer: {
                const std::int64_t v = st.get_int64(col);
                real += static_cast<double>(v);
                if (!approximate && __builtin_add_overflow(whole, v, &whole)) approximate = true;
                return;
            }
            default:
                real += st.get_double(col);
                approximate = true;
        }
    }
    double value() const { return approximate ? real : static_cast<double>(whole); }
};

struct TotalsLocationGroup {
    TotalsSqlSum debit, credit;
    std::int64_t line_count = 0;
};

// kTotalsFromEntriesByLocationSql without a class, posted or adjusting filter:
// the same groups, each line added in the same order, so every sum is the
// same to the last bit; folded here instead of through a sort of every line
// by account and location.
Result<std::vector<AccountTotals>> location_totals_in_date_order(db::Connection& conn, const AccountTotalsQuery& q,
                                                                 std::int64_t strict) {
    std::unordered_map<TotalsLocationKey, TotalsLocationGroup, TotalsLocationKeyHash> groups;
    auto folded = rows::query_fold(
        conn, kRangeLinesInDateOrderSql, 0,
        [&groups](int& n, const db::Stmt& st) -> DbResult<void> {
            auto location = rows::read_opt_integer(st, 1);
            if (!location) return std::unexpected(location.error());
            auto& g = groups[TotalsLocationKey{st.get_int64(0), *location}];
            g.debit.add(st, 2);
            g.credit.add(st, 3);
            ++g.line_count;
            ++n;
            return {};
        },
        *q.from_date, q.through_date, strict);
    if (!folded) return fail(AppError::from_sqlite(folded.error()));
    std::vector<TotalsGroupFigures> figures;
    figures.reserve(groups.size());
    for (const auto& [key, g] : groups)
        figures.push_back({key.first, key.second, g.debit.value(), g.credit.value(), g.line_count});
    return totals_with_accounts(conn, figures);
}

// The summary query `sums_sql` answered by folding the rows of `parts_sql`
// (each account's TotalsSummaryGroup adding them as the sums of
// QV_SUMMARY_TOTALS_SUMS do: SUM() of the cents and counts, TOTAL() of the
// rests)
// (its parts, in the order its sums take them) instead of sorting them by
// account: every sum the same to the last bit. None when a cents or count
// value is not an integer or a sum leaves 64 bits (the caller then asks
// `sums_sql` itself, which answers or fails as it always did).
template <class... A>
std::optional<Result<std::vector<TotalsGroupFigures>>> summary_totals_folded(db::Connection& conn,
                                                                             std::string_view parts_sql,
                                                                             const A&... args) {
    std::unordered_map<std::int64_t, TotalsSummaryGroup> groups;
    bool exotic = false;
    auto folded = rows::query_fold(
        conn, parts_sql, 0,
        [&](int& n, const db::Stmt& st) -> DbResult<void> {
            if (!totals_parts::add_summary_row(groups[st.get_int64(0)], st)) exotic = true;
            ++n;
            return {};
        },
        args...);
    if (!folded) return fail(AppError::from_sqlite(folded.error()));
    if (exotic) return std::nullopt;
    std::vector<TotalsGroupFigures> figures;
    figures.reserve(groups.size());
    for (const auto& [account_id, g] : groups)
        if (g.line_count > 0)  // HAVING SUM(n) > 0
            figures.push_back({account_id, std::nullopt, from_cents(g.debit_cents) + g.debit_rest,
                               from_cents(g.credit_cents) + g.credit_rest, g.line_count});
    return figures;
}

// The groups of an unfiltered query from the derived totals, which the
// caller found ready; none when summary_totals_folded gives none. With
// `accounts` (a JSON array of ids) only those accounts' rows are read.
std::optional<Result<std::vector<TotalsGroupFigures>>> kept_totals_figures(db::Connection& conn,
                                                                           const AccountTotalsQuery& q,
                                                                           const std::string* accounts = nullptr) {
    const std::int64_t strict = q.before_through ? 1 : 0;
    if (q.from_date)
        if (const auto b = summary_range_bounds(*q.from_date, q.through_date)) {
            if (accounts)
                return summary_totals_folded(conn, kAccountsRangePartsFromSummarySql, *q.from_date, q.through_date,
                                             strict, b->months_from, b->months_before, b->from_days_end,
                                             b->through_days_start, b->taken_days_start, b->through_taken_end,
                                             *accounts);
            return summary_totals_folded(conn, kRangePartsFromSummarySql, *q.from_date, q.through_date, strict,
                                         b->months_from, b->months_before, b->from_days_end, b->through_days_start,
                                         b->taken_days_start, b->through_taken_end);
        }
    const auto t = totals_parts::summary_through_bounds(q.through_date);
    if (accounts)
        return summary_totals_folded(conn, kAccountsPartsFromSummarySql, q.from_date, q.through_date, strict,
                                     t.months_before, t.days_start, t.taken_end, *accounts);
    return summary_totals_folded(conn, kPartsFromSummarySql, q.from_date, q.through_date, strict, t.months_before,
                                 t.days_start, t.taken_end);
}

bool account_totals_filtered(const AccountTotalsQuery& q) {
    return q.class_id.has_value() || q.by_location || q.posted_only || q.posted_adjusting_only;
}

}  // namespace

namespace totals_parts {

bool add_summary_row(TotalsSummaryGroup& g, const db::Stmt& st) {
    bool whole = true;
    const auto add_whole = [&whole, &st](std::int64_t& sum, int col) {
        if (st.column_type(col) != db::ColumnType::Integer || __builtin_add_overflow(sum, st.get_int64(col), &sum))
            whole = false;
    };
    const auto add_rest = [&st](double& sum, int col) {
        if (st.column_type(col) != db::ColumnType::Null) sum += st.get_double(col);
    };
    add_whole(g.debit_cents, 1);
    add_rest(g.debit_rest, 2);
    add_whole(g.credit_cents, 3);
    add_rest(g.credit_rest, 4);
    add_whole(g.line_count, 5);
    return whole;
}

// The bounds of kTotalsFromSummarySql's last date. With T the last date's
// seven characters and T' T with its last character raised (every text
// starting with T sorts in [T, T')): when the last date is a date late in
// its month (day 16 on), T's month counts whole and the days after the last
// date, in [last, T'), are taken away (fewer day rows than the days up to
// it); else the months before T count whole and T's days up to the last date
// are added.
SummaryThroughBounds summary_through_bounds(std::string_view through) {
    const std::string month(through.substr(0, 7));
    const bool late = through.size() >= 10 && through[7] == '-' && through.substr(7) >= "-16" &&
                      static_cast<unsigned char>(through[6]) != 0xFF;
    if (!late) return {month, month, std::string()};
    std::string raised = month;
    raised[6] = static_cast<char>(static_cast<unsigned char>(raised[6]) + 1);
    return {raised, raised, raised};
}

// The bounds of kRangeTotalsFromSummarySql. With F the first date's seven
// characters, F' F with its last character raised (every text starting with F
// sorts in [F, F'), and a month sorts after F exactly when it sorts at or
// after F') and T the last date's seven characters: a date d of the range
// either starts with F (then first <= d < min(F', T)), or its month lies in
// [F', T), or it sorts at or after T (then max(T, first) <= d <= last). The
// first date's days come one of two ways: added from the first date on, or,
// when it lies early in its month and T is a later month, the whole month F
// counted and its days before the first date ([F, first)) taken away, which
// reads fewer day rows. The last date's days likewise: added up to the last
// date, or, when it lies late in its month (summary_through_bounds), the
// whole month T counted and the days after the last date taken away. When F
// and T are one month, that month counts whole only when both dates allow
// it. None when the first date is shorter than seven characters or its
// seventh cannot be raised: the caller reads the plain way.
std::optional<SummaryRangeBounds> summary_range_bounds(std::string_view from, std::string_view through) {
    if (from.size() < 7 || static_cast<unsigned char>(from[6]) == 0xFF) return std::nullopt;
    const std::string first(from), from_month(from.substr(0, 7)), through_month(through.substr(0, 7));
    std::string raised = from_month;
    raised[6] = static_cast<char>(static_cast<unsigned char>(raised[6]) + 1);
    const SummaryThroughBounds last = summary_through_bounds(through);
    const bool early = from.substr(7) < "-16";
    const bool late = !last.taken_end.empty();
    const bool whole_first = early && (from_month < through_month || (from_month == through_month && late));
    const bool whole_last = late && (from_month < through_month || whole_first);
    SummaryRangeBounds b;
    b.months_before = whole_last ? last.months_before : through_month;
    b.through_days_start = whole_last ? last.days_start : std::max(through_month, first);
    b.through_taken_end = whole_last ? last.taken_end : std::string();
    if (whole_first) {
        b.months_from = from_month;
        b.from_days_end = first;  // nothing added
        b.taken_days_start = from_month;
    } else {
        b.months_from = raised;
        b.from_days_end = std::min(raised, through_month);
        b.taken_days_start = first;  // nothing taken away
    }
    return b;
}

}  // namespace totals_parts

Result<std::vector<AccountTotals>> account_totals(db::Connection& conn, std::optional<std::string_view> from_date,
                                                  std::string_view through_date) {
    return account_totals(conn, AccountTotalsQuery::range(from_date, through_date));
}

Result<std::vector<AccountTotals>> account_totals(db::Connection& conn, const AccountTotalsQuery& q) {
    if (account_totals_filtered(q) || !db::ledger_totals_ready(conn)) {
        if (q.by_location && !q.class_id && !q.posted_only && !q.posted_adjusting_only && db::ledger_totals_ready(conn))
            if (auto kept = totals_parts::location_totals_from_summary(conn, q)) return std::move(*kept);
        return account_totals_from_lines(conn, q);
    }
    if (auto figures = kept_totals_figures(conn, q)) {
        if (!*figures) return fail(figures->error());
        return totals_with_accounts(conn, **figures);
    }
    // A stored value the fold cannot take (see summary_totals_folded): the
    // sums as SQLite makes them, which answer or fail as they always did.
    const std::int64_t strict = q.before_through ? 1 : 0;
    if (q.from_date) {
        if (const auto b = summary_range_bounds(*q.from_date, q.through_date))
            return rows::mapped(conn.query_all(kRangeTotalsFromSummarySql, read_summary_totals_row, *q.from_date,
                                               q.through_date, strict, b->months_from, b->months_before,
                                               b->from_days_end, b->through_days_start, b->taken_days_start,
                                               b->through_taken_end));
    }
    const auto t = totals_parts::summary_through_bounds(q.through_date);
    return rows::mapped(conn.query_all(kTotalsFromSummarySql, read_summary_totals_row, q.from_date, q.through_date,
                                       strict, t.months_before, t.days_start, t.taken_end));
}

Result<std::vector<AccountTotals>> account_totals_of(db::Connection& conn, const AccountTotalsQuery& q,
                                                     std::span<const std::int64_t> account_ids) {
    if (account_ids.empty()) return std::vector<AccountTotals>{};
    if (!account_totals_filtered(q) && db::ledger_totals_ready(conn)) {
        const std::string accounts = rows::id_list(std::vector<std::int64_t>(account_ids.begin(), account_ids.end()));
        if (auto figures = kept_totals_figures(conn, q, &accounts)) {
            if (!*figures) return fail(figures->error());
            return totals_with_accounts(conn, **figures);
        }
    }
    auto all = account_totals(conn, q);
    if (!all) return all;
    std::erase_if(*all, [&](const AccountTotals& t) {
        return std::find(account_ids.begin(), account_ids.end(), t.account_id) == account_ids.end();
    });
    return all;
}

Result<std::vector<std::vector<AccountTotals>>> account_totals_each(db::Connection& conn,
                                                                    std::span<const AccountTotalsQuery> queries) {
    std::vector<std::vector<TotalsGroupFigures>> columns;
    const bool kept = db::ledger_totals_ready(conn);
    for (const auto& q : queries) {
        if (!kept || account_totals_filtered(q)) break;
        auto figures = kept_totals_figures(conn, q);
        if (!figures) break;
        if (!*figures) return fail(figures->error());
        columns.push_back(std::move(**figures));
    }
    if (columns.size() == queries.size()) return totals_parts::totals_with_accounts_each(conn, columns);
    std::vector<std::vector<AccountTotals>> out;
    out.reserve(queries.size());
    for (const auto& q : queries) {
        auto rows = account_totals(conn, q);
        if (!rows) return fail(rows.error());
        out.push_back(std::move(*rows));
    }
    return out;
}

Result<std::vector<AccountTotals>> account_totals_from_lines(db::Connection& conn,
                                                             std::optional<std::string_view> from_date,
                                                             std::string_view through_date) {
    return account_totals_from_lines(conn, AccountTotalsQuery::range(from_date, through_date));
}

Result<std::vector<AccountTotals>> account_totals_from_lines(db::Connection& conn, const AccountTotalsQuery& q) {
    const std::int64_t strict = q.before_through ? 1 : 0;
    const std::int64_t posted = q.posted_only ? 1 : 0;
    const std::int64_t adjusting = q.posted_adjusting_only ? 1 : 0;
    const bool by_entries = q.from_date && !q.from_date->empty();
    if (by_entries && q.by_location && !q.class_id && !q.posted_only && !q.posted_adjusting_only)
        return location_totals_in_date_order(conn, q, strict);
    if (by_entries && q.posted_adjusting_only && !q.class_id && !q.by_location)
        return rows::mapped(
            conn.query_all(kAdjustingTotalsFromEntriesSql, read_line_totals_row, q.from_date, q.through_date, strict));
    const std::string_view sql = by_entries ? (q.by_location ? kTotalsFromEntriesByLocationSql : kTotalsFromEntriesSql)
                                             : (q.by_location ? kTotalsByLocationSql : kTotalsFromLinesSql);
    return rows::mapped(conn.query_all(sql,
                                       read_line_totals_row, q.from_date, q.through_date, strict, q.class_id, posted,
                                       adjusting));
}

}  // namespace qv::repo
