#include "repositories/reports/general_ledger_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

constexpr std::string_view kGeneralLedgerLinesSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), COALESCE(jel.debit_amount, 0),"
    " COALESCE(jel.credit_amount, 0), je.source_type, je.source_id, c.name, je.reverses_entry_id"
    " FROM journal_entry_lines jel JOIN journal_entries je ON je.id = jel.journal_entry_id"
    " LEFT JOIN classes c ON c.id = jel.class_id"
    " WHERE jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3"
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?5 OFFSET ?4";

// The same rows through the entries' date index: the range's entries, then
// each one's lines (the `+` keeps the account's index off the inner loop).
constexpr std::string_view kGeneralLedgerLinesByDateSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), COALESCE(jel.debit_amount, 0),"
    " COALESCE(jel.credit_amount, 0), je.source_type, je.source_id, c.name, je.reverses_entry_id"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " LEFT JOIN classes c ON c.id = jel.class_id"
    " WHERE +jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3"
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?5 OFFSET ?4";

constexpr std::string_view kGeneralLedgerRangeSql =
    "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), COALESCE(jel.debit_amount, 0),"
    " COALESCE(jel.credit_amount, 0), je.source_type, je.source_id, c.name, je.reverses_entry_id, jel.account_id"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " LEFT JOIN classes c ON c.id = jel.class_id"
    " WHERE je.entry_date >= ?1 AND je.entry_date <= ?2"
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id";

constexpr std::string_view kGeneralLedgerPrefixByDateSql =
    "SELECT COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0)"
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
    " WHERE +jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3"
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?4";

constexpr std::string_view kGeneralLedgerPrefixSql =
    "SELECT COALESCE(jel.debit_amount, 0), COALESCE(jel.credit_amount, 0)"
    " FROM journal_entry_lines jel JOIN journal_entries je ON je.id = jel.journal_entry_id"
    " WHERE jel.account_id = ?1 AND je.entry_date >= ?2 AND je.entry_date <= ?3"
    " ORDER BY je.entry_date, je.id, jel.line_order, jel.id LIMIT ?4";

DbResult<GeneralLedgerLineRow> read_general_ledger_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    GeneralLedgerLineRow row;
    row.entry_id = r.integer(0);
    row.entry_date = r.text(1);
    row.entry_number = r.text(2);
    row.description = r.text(3);
    row.debit = r.real(4);
    row.credit = r.real(5);
    row.source_type = r.opt_text(6);
    row.source_id = r.opt_integer(7);
    row.class_name = r.opt_text(8);
    row.reverses_entry_id = r.opt_integer(9);
    return r.finish(std::move(row));
}

}  // namespace

Result<std::vector<GeneralLedgerLineRow>> read_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                                    std::string_view from_date,
                                                                    std::string_view through_date, std::int64_t skip,
                                                                    std::optional<std::int64_t> take,
                                                                    GeneralLedgerRoute route) {
    const std::int64_t limit = take.value_or(-1);  // SQLite: a negative LIMIT has no upper bound
    const auto sql = route == GeneralLedgerRoute::ByDate ? kGeneralLedgerLinesByDateSql : kGeneralLedgerLinesSql;
    return rows::mapped(
        conn.query_all(sql, read_general_ledger_line_row, account_id, from_date, through_date, skip, limit));
}

Result<std::unordered_map<std::int64_t, std::vector<GeneralLedgerLineRow>>> read_general_ledger_range_lines(
    db::Connection& conn, std::string_view from_date, std::string_view through_date,
    const std::unordered_map<std::int64_t, std::int64_t>& expected) {
    using Lines = std::unordered_map<std::int64_t, std::vector<GeneralLedgerLineRow>>;
    Lines sized;
    sized.reserve(expected.size());
    for (const auto& [account, count] : expected)
        if (count > 0) sized[account].reserve(static_cast<std::size_t>(count));
    return rows::mapped(rows::query_fold(
        conn, kGeneralLedgerRangeSql, std::move(sized),
        [](Lines& acc, const db::Stmt& st) -> DbResult<void> {
            auto row = read_general_ledger_line_row(st);
            if (!row) return std::unexpected(row.error());
            auto account = rows::read_integer(st, 10);
            if (!account) return std::unexpected(account.error());
            acc[*account].push_back(std::move(*row));
            return {};
        },
        from_date, through_date));
}

Result<std::int64_t> net_cents_of_first_general_ledger_lines(db::Connection& conn, std::int64_t account_id,
                                                             std::string_view from_date,
                                                             std::string_view through_date, std::int64_t count,
                                                             GeneralLedgerRoute route) {
    if (count <= 0) return std::int64_t{0};
    return rows::mapped(rows::query_fold(
        conn, route == GeneralLedgerRoute::ByDate ? kGeneralLedgerPrefixByDateSql : kGeneralLedgerPrefixSql,
        std::int64_t{0},
        [](std::int64_t& acc, const db::Stmt& st) -> DbResult<void> {
            auto d = rows::read_real(st, 0);
            if (!d) return std::unexpected(d.error());
            auto c = rows::read_real(st, 1);
            if (!c) return std::unexpected(c.error());
            acc += to_cents(*d) - to_cents(*c);
            return {};
        },
        account_id, from_date, through_date, count));
}

}  // namespace qv::repo
