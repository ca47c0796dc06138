// The direct-cash lines of the cash basis read from the kept totals
// (db/cash_totals.hpp) when the file has them, else from the lines.
#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "db/cash_totals.hpp"
#include "db/connection.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "repositories/reports/kept_period.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The kept rows of a period: ?1 the first date, ?2 the last; the months in
// [?3, ?4) from the month rows, the days in [?1, ?5) and [?6, ?2] from the
// day rows (see kept_period_parts). They are summed per account and
// location here, as they come (each table in its key order), rather than
// sorted for a GROUP BY.
constexpr std::string_view kCashTotalsRangeSql =
    "SELECT account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest"
    " FROM qv_perf_cash_month_totals WHERE month >= ?3 AND month < ?4"
    " UNION ALL SELECT account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest"
    " FROM qv_perf_cash_day_totals WHERE entry_date >= ?1 AND entry_date < ?5"
    " UNION ALL SELECT account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest"
    " FROM qv_perf_cash_day_totals WHERE entry_date >= ?6 AND entry_date <= ?2";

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
    // (account, location key) -> whole cents and rests, in key order (the
    // order the groups were read in before they are put in number order).
    struct KeptSums {
        std::int64_t debit_cents = 0, credit_cents = 0;
        double debit_rest = 0.0, credit_rest = 0.0;
    };
    std::map<std::pair<std::int64_t, std::int64_t>, KeptSums> sums;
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
            if (!accounts.contains(account_id)) return {};
            auto& sum = sums[{account_id, location->value_or(-1)}];
            if (__builtin_add_overflow(sum.debit_cents, st.get_int64(2), &sum.debit_cents) ||
                __builtin_add_overflow(sum.credit_cents, st.get_int64(4), &sum.credit_cents))
                return std::unexpected(DbError{1, "integer overflow", false});
            sum.debit_rest += st.get_double(3);
            sum.credit_rest += st.get_double(5);
            ++acc;
            return {};
        },
        from, through, p.months_from, p.months_before, p.first_days_end, p.last_days_start));
    if (!folded) return fail(folded.error());
    out.reserve(sums.size());
    for (const auto& [key, sum] : sums) {
        const auto& account = accounts.at(key.first);
        CashEntryLineGroup g;
        g.account_number = account.number;
        g.account_name = account.name;
        g.category = account.category;
        if (key.second != -1) g.location_id = key.second;
        g.debits = static_cast<double>(sum.debit_cents) / 100.0 + sum.debit_rest;
        g.credits = static_cast<double>(sum.credit_cents) / 100.0 + sum.credit_rest;
        out.push_back(std::move(g));
    }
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
