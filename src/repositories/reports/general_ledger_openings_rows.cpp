#include "repositories/reports/general_ledger_openings_rows.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "repositories/ledger/account_totals_parts.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// The kept rows whose sum is everything dated before ?4. ?1 the last month counted whole is before (the
// first date's month, or the month after it when the first date lies late
// in its month; see summary_through_bounds), ?2 the start of the first
// date's days added, ?3 the end of the days from the first date on taken
// away ('' when none). Years before ?1's year come whole; that year's months
// before ?1 one by one: together exactly the months before ?1, since a
// month's first four characters are its year's key.
constexpr std::string_view kHistoryPartsSql =
    "SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_year_totals WHERE year < substr(?1, 1, 4)"
    " UNION ALL SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_month_totals WHERE month >= substr(?1, 1, 4) AND month < ?1"
    " UNION ALL SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?2 AND entry_date < ?4"
    " UNION ALL SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?4 AND entry_date < ?3";

using HistoryGroup = totals_parts::TotalsSummaryGroup;

// Sums whose parts below the cent are this small, and whose amounts are
// well inside the range where to_cents still rounds to the cent, give the
// same whole cents in any order of adding: each partial sum of those parts
// then stays far below half a cent from a whole number of cents.
constexpr double kRestBound = 0.001;
constexpr double kTotalBound = 1e12;
bool history_in_whole_cents(const HistoryGroup& g) {
    return std::fabs(g.debit_rest) < kRestBound && std::fabs(g.credit_rest) < kRestBound &&
           std::fabs(from_cents(g.debit_cents)) < kTotalBound && std::fabs(from_cents(g.credit_cents)) < kTotalBound;
}

// None when a cents or count value is not a whole number or a sum leaves
// 64 bits.
DbResult<std::optional<std::unordered_map<std::int64_t, HistoryGroup>>> history_groups(
    db::Connection& conn, std::string_view before, const std::unordered_set<std::int64_t>& wanted) {
    const auto b = totals_parts::summary_through_bounds(before);
    std::unordered_map<std::int64_t, HistoryGroup> groups;
    bool exotic = false;
    auto folded = rows::query_fold(
        conn, kHistoryPartsSql, 0,
        [&](int& n, const db::Stmt& st) -> DbResult<void> {
            if (!wanted.contains(st.get_int64(0))) return {};
            if (!totals_parts::add_summary_row(groups[st.get_int64(0)], st)) exotic = true;
            ++n;
            return {};
        },
        b.months_before, b.days_start, b.taken_end, before);
    if (!folded) return std::unexpected(folded.error());
    if (exotic) return std::optional<std::unordered_map<std::int64_t, HistoryGroup>>{};
    return std::optional(std::move(groups));
}

// The same figures through account_totals_of.
Result<void> history_by_months(db::Connection& conn, std::string_view before, std::span<const std::int64_t> accounts,
                               std::unordered_map<std::int64_t, HistoryTotals>& out) {
    if (accounts.empty()) return {};
    auto totals = account_totals_of(conn, AccountTotalsQuery::dated_before(before), accounts);
    if (!totals) return fail(totals.error());
    for (const auto& t : *totals) out[t.account_id] = {t.debit_total, t.credit_total, t.line_count};
    return {};
}

}  // namespace

Result<std::unordered_map<std::int64_t, HistoryTotals>> general_ledger_history_before(
    db::Connection& conn, std::string_view before, std::span<const std::int64_t> account_ids) {
    std::unordered_map<std::int64_t, HistoryTotals> out;
    if (account_ids.empty()) return out;
    if (!db::ledger_totals_ready(conn)) {
        if (auto r = history_by_months(conn, before, account_ids, out); !r) return fail(r.error());
        return out;
    }
    const std::unordered_set<std::int64_t> wanted(account_ids.begin(), account_ids.end());
    auto groups = history_groups(conn, before, wanted);
    if (!groups) return fail(AppError::from_sqlite(groups.error()));
    if (!*groups) {
        if (auto r = history_by_months(conn, before, account_ids, out); !r) return fail(r.error());
        return out;
    }
    std::vector<std::int64_t> by_months;
    for (const auto& [account, g] : **groups) {
        if (!history_in_whole_cents(g)) {
            by_months.push_back(account);
            continue;
        }
        if (g.line_count > 0)  // as the kept totals' sums leave out an account with no line
            out[account] = {from_cents(g.debit_cents) + g.debit_rest, from_cents(g.credit_cents) + g.credit_rest,
                            g.line_count};
    }
    if (auto r = history_by_months(conn, before, by_months, out); !r) return fail(r.error());
    return out;
}

Result<std::optional<std::int64_t>> general_ledger_kept_line_count(db::Connection& conn,
                                                                   std::span<const std::int64_t> account_ids) {
    if (!db::ledger_totals_ready(conn)) return std::optional<std::int64_t>{};
    const std::unordered_set<std::int64_t> wanted(account_ids.begin(), account_ids.end());
    return rows::mapped(rows::query_fold(
        conn, "SELECT account_id, line_count FROM qv_perf_ledger_year_totals", std::optional<std::int64_t>{0},
        [&](std::optional<std::int64_t>& n, const db::Stmt& st) -> DbResult<void> {
            if (wanted.contains(st.get_int64(0))) *n += std::max<std::int64_t>(st.get_int64(1), 0);
            return {};
        }));
}

}  // namespace qv::repo
