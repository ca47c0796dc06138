/*
 * Sums debits and credits per month and account category by one of two routes that return the same
 * row type. When the derived totals are ready, the stored month rows are added up as integer cents
 * plus a fractional rest; otherwise the journal lines are summed directly. Each query has its own
 * row reader, since their columns differ, and both order by month then category.
 */
#include "repositories/ledger/month_totals_rows.hpp"

#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "db/posted_lines.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// SUM keeps the cents as integers, while TOTAL gives the rests as a real that is 0.0 rather than
// NULL when there is nothing to add.
constexpr std::string_view kMonthTotalsFromSummarySql =
    "SELECT m.month, at.category, SUM(m.debit_cents), TOTAL(m.debit_rest), SUM(m.credit_cents), "
    "TOTAL(m.credit_rest) FROM qv_perf_ledger_month_totals m JOIN accounts a ON a.id = m.account_id "
    "JOIN account_types at ON at.id = a.account_type_id WHERE m.month >= ?1 AND m.month <= ?2 "
    "GROUP BY m.month, at.category ORDER BY m.month, at.category";

// ?1 / ?2 the months; the entries from the first month's first day on
// (their date index), cut at the last month by its seven characters.
constexpr std::string_view kMonthTotalsFromLinesSql =
    "SELECT substr(je.entry_date, 1, 7) AS month, at.category, SUM(jel.debit_amount), SUM(jel.credit_amount) "
    "FROM journal_entries je JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id "
    "JOIN accounts a ON a.id = jel.account_id JOIN account_types at ON at.id = a.account_type_id "
    "WHERE je.entry_date >= ?1 AND substr(je.entry_date, 1, 7) <= ?2 AND " QV_SQL_ENTRY_POSTED(je) " "
    "GROUP BY month, at.category ORDER BY month, at.category";

DbResult<CategoryMonthTotals> read_summary_month_row(const db::Stmt& st) {
    rows::RowReader r(st);
    CategoryMonthTotals t;
    t.month = r.text(0);
    t.category = r.text(1);
    const std::int64_t debit_cents = r.integer(2);
    const double debit_rest = r.real(3);
    const std::int64_t credit_cents = r.integer(4);
    const double credit_rest = r.real(5);
    t.debit_total = from_cents(debit_cents) + debit_rest;
    t.credit_total = from_cents(credit_cents) + credit_rest;
    return r.finish(std::move(t));
}

// SUM is NULL when each amount in the group is NULL; such a total reads as 0.
DbResult<CategoryMonthTotals> read_line_month_row(const db::Stmt& st) {
    rows::RowReader r(st);
    CategoryMonthTotals t;
    t.month = r.text(0);
    t.category = r.text(1);
    t.debit_total = r.opt_real(2).value_or(0.0);
    t.credit_total = r.opt_real(3).value_or(0.0);
    return r.finish(std::move(t));
}

}  // namespace

Result<std::vector<CategoryMonthTotals>> category_month_totals(db::Connection& conn, std::string_view first_month,
                                                               std::string_view last_month) {
    if (db::ledger_totals_ready(conn))
        return rows::mapped(
            conn.query_all(kMonthTotalsFromSummarySql, read_summary_month_row, first_month, last_month));
    // A full date sorts after its own month prefix, so "2024-01-01" >= "2024-01" holds and the
    // first day is kept. At the other end "2024-03-15" <= "2024-03" would be false, which is why
    // that side compares only seven characters.
    return rows::mapped(conn.query_all(kMonthTotalsFromLinesSql, read_line_month_row, first_month, last_month));
}

}  // namespace qv::repo
