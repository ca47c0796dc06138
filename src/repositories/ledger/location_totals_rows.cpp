// Account totals by line location from the derived ledger totals: the plain
// tables give each account's sums over all its lines, the located tables its
// sums per location over the lines that have one, and the lines without a
// location are what the first leave beyond the second.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/ledger/account_totals_parts.hpp"
#include "repositories/rows/collect.hpp"
#include "util/money.hpp"

namespace qv::repo::totals_parts {

namespace {

// Which tables a part row comes from: kLocatedPlain rows hold an account's
// sums over all its lines (location NULL), kLocatedByPlace ones its sums over
// the lines of one location.
constexpr int kLocatedPlain = 0;
constexpr int kLocatedByPlace = 1;

struct LocatedTables {
    std::string_view day, month;
    int kind;
    std::string_view location;  // the location column as read
};
constexpr LocatedTables kLocatedTables[] = {
    {"qv_perf_ledger_day_totals", "qv_perf_ledger_month_totals", kLocatedPlain, "NULL"},
    {"qv_perf_ledger_location_day_totals", "qv_perf_ledger_location_month_totals", kLocatedByPlace, "location_id"},
};

// One part: the rows of `table` where `where`, as they are or taken away.
std::string located_piece(const LocatedTables& t, bool month, bool taken, std::string_view where) {
    const std::string_view s = taken ? "-" : "";
    return fmt::format(" SELECT {0}, account_id, {1}, {2}debit_cents, {2}debit_rest, {2}credit_cents, {2}credit_rest, "
                       "{2}line_count FROM {3} WHERE {4}",
                       t.kind, t.location, s, month ? t.month : t.day, where);
}

// The parts of a range, from both sets of tables: with `bounded` the
// bindings of summary_range_bounds (?1 the first date, ?2 the last, ?3 1
// when the last is excluded, ?4 .. ?9 the bounds), else ?1 the first date or
// NULL, ?2, ?3 and ?4 .. ?6 those of summary_through_bounds (whole months
// before ?4, the days from ?5 up to the last date added and those after it
// up to ?6 taken away, less the same before the first date). The pieces as
// account_totals reads the plain tables.
std::string located_parts_sql(bool bounded) {
    std::string sql;
    for (const auto& t : kLocatedTables) {
        const auto add = [&](bool month, bool taken, std::string_view where) {
            sql += (sql.empty() ? "" : " UNION ALL") + located_piece(t, month, taken, where);
        };
        if (bounded) {
            add(true, false, "month >= ?4 AND month < ?5");
            add(false, false, "entry_date >= ?1 AND entry_date < ?6");
            add(false, true, "entry_date >= ?8 AND entry_date < ?1");
            add(false, false, "entry_date >= ?7 AND entry_date <= ?2 AND (?3 = 0 OR entry_date < ?2)");
            add(false, true, "entry_date >= ?2 AND entry_date < ?9 AND (?3 = 1 OR entry_date <> ?2)");
        } else {
            add(true, false, "month < ?4");
            add(false, false, "entry_date >= ?5 AND entry_date <= ?2 AND (?3 = 0 OR entry_date < ?2)");
            add(false, true, "entry_date >= ?2 AND entry_date < ?6 AND (?3 = 1 OR entry_date <> ?2)");
            add(true, true, "month < substr(?1, 1, 7)");
            add(false, true, "entry_date >= substr(?1, 1, 7) AND entry_date < ?1");
        }
    }
    return sql;
}

}  // namespace

std::optional<Result<std::vector<AccountTotals>>> location_totals_from_summary(db::Connection& conn,
                                                                               const AccountTotalsQuery& q) {
    static const std::string bounded_sql = located_parts_sql(true);
    static const std::string plain_sql = located_parts_sql(false);
    std::unordered_map<TotalsLocationKey, TotalsSummaryGroup, TotalsLocationKeyHash> groups;
    bool exotic = false;
    const auto whole = [&exotic](const db::Stmt& st, int col) -> std::int64_t {
        if (st.column_type(col) != db::ColumnType::Integer) exotic = true;
        return exotic ? 0 : st.get_int64(col);
    };
    const auto rest = [](const db::Stmt& st, int col) {
        return st.column_type(col) == db::ColumnType::Null ? 0.0 : st.get_double(col);
    };
    // Adds a part to `g`, or (sign -1) takes it away.
    const auto add_to = [&exotic](TotalsSummaryGroup& g, int sign, std::int64_t dc, double dr, std::int64_t cc, double cr,
                                  std::int64_t n) {
        if (__builtin_add_overflow(g.debit_cents, sign * dc, &g.debit_cents) ||
            __builtin_add_overflow(g.credit_cents, sign * cc, &g.credit_cents) ||
            __builtin_add_overflow(g.line_count, sign * n, &g.line_count))
            exotic = true;
        g.debit_rest += sign * dr;
        g.credit_rest += sign * cr;
    };
    const auto fold = [&](int&, const db::Stmt& st) -> DbResult<void> {
        const std::int64_t account = st.get_int64(1);
        const std::int64_t dc = whole(st, 3), cc = whole(st, 5), n = whole(st, 7);
        const double dr = rest(st, 4), cr = rest(st, 6);
        if (st.get_int64(0) == kLocatedPlain) {
            add_to(groups[TotalsLocationKey{account, std::nullopt}], 1, dc, dr, cc, cr, n);
            return {};
        }
        // A located part counts under its location and leaves the lines
        // without one.
        const std::int64_t location = whole(st, 2);
        add_to(groups[TotalsLocationKey{account, location}], 1, dc, dr, cc, cr, n);
        add_to(groups[TotalsLocationKey{account, std::nullopt}], -1, dc, dr, cc, cr, n);
        return {};
    };
    const std::int64_t strict = q.before_through ? 1 : 0;
    DbResult<int> read = 0;
    const auto b = q.from_date ? summary_range_bounds(*q.from_date, q.through_date) : std::nullopt;
    if (b) {
        read = rows::query_fold(conn, bounded_sql, 0, fold, *q.from_date, q.through_date, strict, b->months_from,
                                b->months_before, b->from_days_end, b->through_days_start, b->taken_days_start,
                                b->through_taken_end);
    } else {
        const auto t = summary_through_bounds(q.through_date);
        read = rows::query_fold(conn, plain_sql, 0, fold, q.from_date, q.through_date, strict, t.months_before,
                                t.days_start, t.taken_end);
    }
    if (!read) return Result<std::vector<AccountTotals>>(fail(AppError::from_sqlite(read.error())));
    if (exotic) return std::nullopt;
    std::vector<TotalsGroupFigures> figures;
    figures.reserve(groups.size());
    for (const auto& [key, g] : groups)
        if (g.line_count > 0)
            figures.push_back({key.first, key.second, from_cents(g.debit_cents) + g.debit_rest,
                               from_cents(g.credit_cents) + g.credit_rest, g.line_count});
    return totals_with_accounts(conn, figures);
}

}  // namespace qv::repo::totals_parts
