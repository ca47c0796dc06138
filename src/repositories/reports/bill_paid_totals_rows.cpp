// What bills cost in cash in a period, read from the kept totals
// (db/bill_payment_totals.hpp).
#include <cstdint>

#include "db/bill_payment_totals.hpp"
#include "db/connection.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "repositories/reports/kept_period.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// ?1 the first date, ?2 the last; the months in [?3, ?4) from the month
// rows, the days in [?1, ?5) and [?6, ?2] from the day rows (see
// kept_period_parts). Only expense accounts' groups, and the settlements'
// count (account 0); an account's number, name and type are read here, so a
// change to one moves nothing kept.
constexpr std::string_view kBillPaidTotalsRangeSql =
    "SELECT g.account_id, a.account_number, a.name, g.location_key, g.cents, g.rest, g.parts FROM ("
    "SELECT account_id, location_key, SUM(amount_cents) AS cents, TOTAL(amount_rest) AS rest,"
    " SUM(part_count) AS parts FROM ("
    "SELECT account_id, location_key, amount_cents, amount_rest, part_count"
    " FROM qv_perf_billpaid_month_totals WHERE month >= ?3 AND month < ?4"
    " UNION ALL SELECT account_id, location_key, amount_cents, amount_rest, part_count"
    " FROM qv_perf_billpaid_day_totals WHERE paid_date >= ?1 AND paid_date < ?5"
    " UNION ALL SELECT account_id, location_key, amount_cents, amount_rest, part_count"
    " FROM qv_perf_billpaid_day_totals WHERE paid_date >= ?6 AND paid_date <= ?2)"
    " GROUP BY 1, 2) g LEFT JOIN accounts a ON a.id = g.account_id"
    " LEFT JOIN account_types t ON t.id = a.account_type_id"
    " WHERE g.account_id = 0 OR t.category = 'expense' ORDER BY 1, 4";

}  // namespace

Result<std::optional<std::vector<CashBillPaidGroup>>> read_cash_bill_paid_totals(db::Connection& conn,
                                                                                 std::string_view from,
                                                                                 std::string_view through) {
    if (!db::bill_paid_totals_ready(conn)) return std::optional<std::vector<CashBillPaidGroup>>();
    std::vector<CashBillPaidGroup> out;
    if (from > through) return std::optional<std::vector<CashBillPaidGroup>>(std::move(out));
    const KeptPeriodParts p = kept_period_parts(from, through);
    auto folded = rows::mapped(rows::query_fold(
        conn, kBillPaidTotalsRangeSql, 0,
        [&out](int& acc, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            CashBillPaidGroup g;
            g.settlements = r.integer(0) == 0;
            g.account_number = r.opt_text(1).value_or("");
            g.account_name = r.opt_text(2).value_or("");
            if (r.failed()) return std::unexpected(*r.error());
            auto location = rows::read_opt_integer(st, 3);
            if (!location) return std::unexpected(location.error());
            if (*location != -1) g.location_id = *location;
            g.amount = static_cast<double>(st.get_int64(4)) / 100.0 + st.get_double(5);
            g.count = st.get_int64(6);
            out.push_back(std::move(g));
            ++acc;
            return {};
        },
        from, through, p.months_from, p.months_before, p.first_days_end, p.last_days_start));
    if (!folded) return fail(folded.error());
    return std::optional<std::vector<CashBillPaidGroup>>(std::move(out));
}

}  // namespace qv::repo
