/*
 * Lists the posted journal lines between two dates, optionally for one account or one source type,
 * with debit and credit totals. The filters extend a fixed SELECT with numbered parameters, the
 * rows are collected under the connection lock, and a last pass labels and sums them. Grouping
 * only sets each row's label; rows stay in date order.
 */
#include <utility>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/reports/management_reports.hpp"

namespace qv::reports {

namespace {

// ct_read_row reads these columns by position, so the two change together. The text ends inside
// its WHERE clause so that filters can be appended with AND. The LEFT JOIN keeps lines that have
// no class.
constexpr std::string_view kCtBaseSql =
    "SELECT je.entry_date, a.account_number, a.name, "
    "COALESCE(NULLIF(l.description, ''), NULLIF(je.description, ''), '') AS descr, "
    "COALESCE(NULLIF(je.source_type, ''), 'manual') AS src, l.debit_amount, l.credit_amount, cl.name "
    "FROM journal_entry_lines l JOIN journal_entries je ON je.id = l.journal_entry_id "
    "JOIN accounts a ON a.id = l.account_id LEFT JOIN classes cl ON cl.id = l.class_id "
    "WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND " QV_SQL_ENTRY_POSTED(je);

DbResult<models::CustomTransactionRow> ct_read_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CustomTransactionRow row;
    row.entry_date = r.text(0);
    row.account_number = r.text(1);
    row.account_name = r.text(2);
    row.description = r.text(3);
    row.source_type = r.text(4);
    row.debit = r.real(5);
    row.credit = r.real(6);
    row.class_name = r.opt_text(7);
    return r.finish(std::move(row));
}

// Grouped by "month", an entry dated 2024-03-15 gets "2024-03"; an unknown grouping gives an empty
// label, not an error.
std::string ct_group_label(const models::CustomTransactionRow& row, std::string_view group_by) {
    if (group_by == "month") return row.entry_date.substr(0, 7);
    if (group_by == "account") return row.account_number + " " + row.account_name;
    return "";
}

}  // namespace

Result<models::CustomTransactionReport> compute_custom_transaction_report(
    db::Database& db, std::string_view start_date, std::string_view end_date,
    std::optional<std::int64_t> account_id, const std::optional<std::string>& source_type,
    const std::optional<std::string>& group_by) {
    // Parameter numbers follow the filters given: the account is ?3, the
    // source ?3 without an account filter and ?4 with one.
    std::string sql(kCtBaseSql);
    if (account_id) sql += " AND l.account_id = ?3";
    // An empty source type means no filter.
    const bool by_source = source_type && !source_type->empty();
    // The same COALESCE as in the SELECT lets a filter of 'manual' also find entries whose source
    // is null or empty.
    if (by_source) sql += account_id ? " AND COALESCE(NULLIF(je.source_type, ''), 'manual') = ?4"
                                     : " AND COALESCE(NULLIF(je.source_type, ''), 'manual') = ?3";
    // Entry id and line order keep the lines of one entry together when several share a date.
    sql += " ORDER BY je.entry_date, je.id, l.line_order";

    auto g = db::lock_connection(db);
    auto st = g.conn().prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    DbResult<void> bound = st->bind(1, start_date);
    // Each bind runs only if those before it succeeded, so `bound` keeps the first error.
    if (bound) bound = st->bind(2, end_date);
    int next = 3;
    if (bound && account_id) bound = st->bind(next++, *account_id);
    if (bound && by_source) bound = st->bind(next, std::string_view(*source_type));
    if (!bound) return fail(AppError::from_sqlite(bound.error()));
    auto rows = rows::mapped(rows::collect_rows(*st, &ct_read_row));
    if (!rows) return fail(rows.error());

    models::CustomTransactionReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    const std::string_view grouping = group_by ? std::string_view(*group_by) : std::string_view("none");
    for (auto& row : *rows) {
        row.group = ct_group_label(row, grouping);
        r.total_debit += row.debit;
        r.total_credit += row.credit;
    }
    r.rows = std::move(*rows);
    return r;
}

}  // namespace qv::reports
