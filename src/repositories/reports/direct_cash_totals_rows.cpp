// The direct-cash lines of the cash basis read from the kept totals
// (db/cash_totals.hpp) when the file has them, else from the lines.
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "db/cash_totals.hpp"
#include "db/connection.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "repositories/reports/kept_period.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The kept rows of a period, summed per account and location: ?1 the first
// date, ?2 the last; the months in [?3, ?4) from the month rows, the days in
// [?1, ?5) and [?6, ?2] from the day rows (see kept_period_parts).
constexpr std::string_view kCashTotalsRangeSql =
    "SELECT account_id, location_key, SUM(dc), TOTAL(dr), SUM(cc), TOTAL(cr) FROM ("
    "SELECT account_id, location_key, debit_cents AS dc, debit_rest AS dr, credit_cents AS cc, credit_rest AS cr"
    " FROM qv_perf_cash_month_totals WHERE month >= ?3 AND month < ?4"
    " UNION ALL SELECT account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest"
    " FROM qv_perf_cash_day_totals WHERE entry_date >= ?1 AND entry_date < ?5"
    " UNION ALL SELECT account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest"
    " FROM qv_perf_cash_day_totals WHERE entry_date >= ?6 AND entry_date <= ?2)"
    " GROUP BY account_id, location_key";

constexpr std::string_view kCashIncomeAccountsSql =
    "SELECT a.id, a.account_number, a.name, t.category FROM accounts a JOIN account_types t"
    " ON t.id = a.account_type_id WHERE t.category IN ('revenue', 'expense') ORDER BY a.id";

struct CashIncomeAccount {
    std::string number, name, category;
};

Result<std::vector<CashEntryLineGroup>> read_direct_cash_from_totals(db::Connection& conn, std::string_view from,
                                                                     std::string_view through) {
    std::unordered_map<std::int64_t, CashIncomeAccount> accounts;
    auto read_accounts = rows::mapped(rows::query_fold(
        conn, kCashIncomeAccountsSql, 0, [&accounts](int& acc, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            const std::int64_t id = r.integer(0);
            CashIncomeAccount a{r.text(1), r.text(2), r.text(3)};
            if (r.failed()) return std::unexpected(*r.error());
            accounts.emplace(id, std::move(a));
            ++acc;
            return {};
        }));
    if (!read_accounts) return fail(read_accounts.error());
    std::vector<CashEntryLineGroup> out;
    if (from > through) return out;
    const KeptPeriodParts p = kept_period_parts(from, through);
    auto folded = rows::mapped(rows::query_fold(
        conn, kCashTotalsRangeSql, 0,
        [&](int& acc, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            const std::int64_t account_id = r.integer(0);
            if (r.failed()) return std::unexpected(*r.error());
            // A location that is no integer fails the reading, as it does
            // reading the lines.
            auto location = rows::read_opt_integer(st, 1);
            if (!location) return std::unexpected(location.error());
            const auto it = accounts.find(account_id);
            if (it == accounts.end()) return {};
            CashEntryLineGroup g;
            g.account_number = it->second.number;
            g.account_name = it->second.name;
            g.category = it->second.category;
            if (*location != -1) g.location_id = *location;
            g.debits = static_cast<double>(st.get_int64(2)) / 100.0 + st.get_double(3);
            g.credits = static_cast<double>(st.get_int64(4)) / 100.0 + st.get_double(5);
            out.push_back(std::move(g));
            ++acc;
            return {};
        },
        from, through, p.months_from, p.months_before, p.first_days_end, p.last_days_start));
    if (!folded) return fail(folded.error());
    // Rows come by account id then location; the reading from the lines
    // gives them by account number, then location (none first).
    std::stable_sort(out.begin(), out.end(), [](const CashEntryLineGroup& a, const CashEntryLineGroup& b) {
        if (a.account_number != b.account_number) return a.account_number < b.account_number;
        return a.location_id < b.location_id;
    });
    return out;
}

}  // namespace

Result<std::vector<CashEntryLineGroup>> read_direct_cash_entry_lines(db::Connection& conn, std::string_view from,
                                                                     std::string_view through) {
    if (!db::cash_totals_ready(conn)) return read_direct_cash_entry_lines_from_lines(conn, from, through);
    return read_direct_cash_from_totals(conn, from, through);
}

}  // namespace qv::repo
