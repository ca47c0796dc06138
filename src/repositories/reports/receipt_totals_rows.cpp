// The customer receipts of the cash basis read from the kept totals
// (db/receipt_totals.hpp).
#include <cstdint>

#include "db/connection.hpp"
#include "db/receipt_totals.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "repositories/reports/kept_period.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// ?1 the first date, ?2 the last; the months in [?3, ?4) from the month
// rows, the days in [?1, ?5) and [?6, ?2] from the day rows (see
// kept_period_parts). The income account of a service or product is read
// here, so a change to one moves nothing kept.
constexpr std::string_view kReceiptTotalsRangeSql =
    "SELECT g.income_kind, a.account_number, a.name, g.location_key, g.cents, g.rest, g.parts FROM ("
    "SELECT income_kind, income_ref, location_key, SUM(amount_cents) AS cents, TOTAL(amount_rest) AS rest,"
    " SUM(part_count) AS parts FROM ("
    "SELECT income_kind, income_ref, location_key, amount_cents, amount_rest, part_count"
    " FROM qv_perf_receipt_month_totals WHERE month >= ?3 AND month < ?4"
    " UNION ALL SELECT income_kind, income_ref, location_key, amount_cents, amount_rest, part_count"
    " FROM qv_perf_receipt_day_totals WHERE receipt_date >= ?1 AND receipt_date < ?5"
    " UNION ALL SELECT income_kind, income_ref, location_key, amount_cents, amount_rest, part_count"
    " FROM qv_perf_receipt_day_totals WHERE receipt_date >= ?6 AND receipt_date <= ?2)"
    " GROUP BY 1, 2, 3) g LEFT JOIN accounts a ON a.id = CASE g.income_kind"
    " WHEN 1 THEN (SELECT income_account_id FROM services WHERE id = g.income_ref)"  // kReceiptService
    " WHEN 2 THEN (SELECT income_account_id FROM products WHERE id = g.income_ref) END"  // kReceiptProduct
    " ORDER BY 1, 2, 4";

}  // namespace

// The result has three outcomes to tell apart: an error when the read fails, an empty optional
// when the kept totals aren't ready and so can't answer, and a vector, perhaps with no groups,
// when they can.
Result<std::optional<std::vector<CashReceiptGroup>>> read_cash_receipt_totals(db::Connection& conn,
                                                                              std::string_view from,
                                                                              std::string_view through) {
    if (!db::receipt_totals_ready(conn)) return std::optional<std::vector<CashReceiptGroup>>();
    std::vector<CashReceiptGroup> out;
    // A reversed period is answered here with no groups, so kept_period_parts is only given a
    // `from` that is not after `through`.
    if (from > through) return std::optional<std::vector<CashReceiptGroup>>(std::move(out));
    const KeptPeriodParts p = kept_period_parts(from, through);
    // The groups are gathered in `out` through the capture. The fold's own value merely counts
    // rows, and the code below looks only at whether it failed.
    auto folded = rows::mapped(rows::query_fold(
        conn, kReceiptTotalsRangeSql, 0,
        [&out](int& acc, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            CashReceiptGroup g;
            g.kind = static_cast<int>(r.integer(0));
            // Number and name stay unset when the LEFT JOIN finds no account: for a kind other
            // than 1 or 2, or a service or product without an income account.
            g.account_number = r.opt_text(1);
            g.account_name = r.opt_text(2);
            // The reader holds its failure until asked, and the reads below go around it, so it
            // has to be checked here or a bad column would pass into the list.
            if (r.failed()) return std::unexpected(*r.error());
            auto location = rows::read_opt_integer(st, 3);
            if (!location) return std::unexpected(location.error());
            // The key -1 stands for no location and must not reach the caller as an id;
            // location_id is then left as it was built.
            if (*location != -1) g.location_id = *location;
            // Whole cents are summed as integers and divided once, so they gather no rounding
            // error; the rest is added after. With 12345 cents and a rest of 0.004 the amount is
            // 123.454.
            g.amount = static_cast<double>(st.get_int64(4)) / 100.0 + st.get_double(5);
            g.count = st.get_int64(6);
            out.push_back(std::move(g));
            ++acc;
            return {};
        },
        from, through, p.months_from, p.months_before, p.first_days_end, p.last_days_start));
    if (!folded) return fail(folded.error());
    return std::optional<std::vector<CashReceiptGroup>>(std::move(out));
}

}  // namespace qv::repo
