#include "repositories/ledger/account_totals_rows.hpp"

#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// ?1 the first date or NULL, ?2 the last date. A month row counts whole when
// its month sorts before the last date's first seven characters (then every
// date in it sorts before the last date); the days from that prefix through
// the last date come from the day rows. The part before the first date is
// taken away the same way, so everything stays in whole cents.
constexpr std::string_view kTotalsFromSummarySql =
    "WITH parts (account_id, dc, dr, cc, cr, n) AS ("
    " SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_month_totals WHERE month < substr(?2, 1, 7)"
    " UNION ALL SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= substr(?2, 1, 7) AND entry_date <= ?2"
    " UNION ALL SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"
    " FROM qv_perf_ledger_month_totals WHERE month < substr(?1, 1, 7)"
    " UNION ALL SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= substr(?1, 1, 7) AND entry_date < ?1),"
    " sums AS (SELECT account_id, SUM(dc) AS dc, TOTAL(dr) AS dr, SUM(cc) AS cc, TOTAL(cr) AS cr, SUM(n) AS n"
    " FROM parts GROUP BY account_id HAVING SUM(n) > 0)"
    " SELECT a.id, a.account_number, a.name, at.normal_balance, s.dc, s.dr, s.cc, s.cr, s.n FROM sums s"
    " JOIN accounts a ON a.id = s.account_id LEFT JOIN account_types at ON at.id = a.account_type_id"
    " ORDER BY a.account_number, a.id";

// A line whose entry row is missing counts as dated '' (before every date).
constexpr std::string_view kTotalsFromLinesSql =
    "SELECT a.id, a.account_number, a.name, at.normal_balance, SUM(jel.debit_amount), SUM(jel.credit_amount),"
    " COUNT(*) FROM accounts a LEFT JOIN account_types at ON at.id = a.account_type_id"
    " JOIN journal_entry_lines jel ON jel.account_id = a.id"
    " LEFT JOIN journal_entries je ON je.id = jel.journal_entry_id"
    " WHERE COALESCE(je.entry_date, '') <= ?2 AND (?1 IS NULL OR COALESCE(je.entry_date, '') >= ?1)"
    " GROUP BY a.id ORDER BY a.account_number, a.id";

DbResult<AccountTotals> read_summary_totals_row(const db::Stmt& st) {
    rows::RowReader r(st);
    AccountTotals t;
    t.account_id = r.integer(0);
    t.account_number = r.text(1);
    t.account_name = r.text(2);
    t.normal_balance = r.text(3);
    const std::int64_t debit_cents = r.integer(4);
    const double debit_rest = r.real(5);
    const std::int64_t credit_cents = r.integer(6);
    const double credit_rest = r.real(7);
    t.line_count = r.integer(8);
    t.debit_total = from_cents(debit_cents) + debit_rest;
    t.credit_total = from_cents(credit_cents) + credit_rest;
    return r.finish(std::move(t));
}

DbResult<AccountTotals> read_line_totals_row(const db::Stmt& st) {
    rows::RowReader r(st);
    AccountTotals t;
    t.account_id = r.integer(0);
    t.account_number = r.text(1);
    t.account_name = r.text(2);
    t.normal_balance = r.text(3);
    t.debit_total = r.opt_real(4).value_or(0.0);
    t.credit_total = r.opt_real(5).value_or(0.0);
    t.line_count = r.integer(6);
    return r.finish(std::move(t));
}

}  // namespace

Result<std::vector<AccountTotals>> account_totals(db::Connection& conn, std::optional<std::string_view> from_date,
                                                  std::string_view through_date) {
    if (!db::ledger_totals_ready(conn)) return account_totals_from_lines(conn, from_date, through_date);
    return rows::mapped(conn.query_all(kTotalsFromSummarySql, read_summary_totals_row, from_date, through_date));
}

Result<std::vector<AccountTotals>> account_totals_from_lines(db::Connection& conn,
                                                             std::optional<std::string_view> from_date,
                                                             std::string_view through_date) {
    return rows::mapped(conn.query_all(kTotalsFromLinesSql, read_line_totals_row, from_date, through_date));
}

}  // namespace qv::repo
