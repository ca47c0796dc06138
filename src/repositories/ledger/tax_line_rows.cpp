/*
 * Reads and writes the tax return line stored for an account under a form code. One query lists
 * accounts with their line, if any, for a mapping view; the other returns only the stored pairs as
 * a map. Writes are single statements keyed by account and form, so lines for other forms stay
 * untouched.
 */
#include "repositories/ledger/tax_line_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

Result<std::vector<TaxLineMappingRow>> read_tax_line_mapping_rows(db::Connection& conn, std::string_view form) {
    // The form test sits in the LEFT JOIN condition, not in WHERE: an account with a line only for
    // another form still gives a row, with a NULL line. In WHERE the test would drop that account.
    return rows::mapped(conn.query_all(
        "SELECT a.id, a.account_number, a.name, at.category, a.account_type_id, t.line "
        "FROM accounts a JOIN account_types at ON at.id = a.account_type_id "
        "LEFT JOIN account_tax_lines t ON t.account_id = a.id AND t.form = ?1 "
        "WHERE at.category IN ('revenue', 'expense') ORDER BY a.account_number",
        [](const db::Stmt& st) -> DbResult<TaxLineMappingRow> {
            rows::RowReader r(st);
            TaxLineMappingRow row;
            row.mapping.account_id = r.integer(0);
            row.mapping.account_number = r.text(1);
            row.mapping.account_name = r.text(2);
            row.mapping.category = r.text(3);
            row.account_type_id = r.integer(4);
            row.mapping.line = r.opt_text(5);
            return r.finish(std::move(row));
        },
        form));
}

Result<std::map<std::int64_t, std::string>> read_account_tax_lines(db::Connection& conn, std::string_view form) {
    auto pairs = rows::mapped(conn.query_all(
        "SELECT account_id, line FROM account_tax_lines WHERE form = ?1",
        [](const db::Stmt& st) -> DbResult<std::pair<std::int64_t, std::string>> {
            rows::RowReader r(st);
            std::pair<std::int64_t, std::string> p;
            p.first = r.integer(0);
            p.second = r.text(1);
            return r.finish(std::move(p));
        },
        form));
    // A failed query is passed on before the pairs are touched; no stored lines is a success with
    // an empty map.
    if (!pairs) return fail(pairs.error());
    return std::map<std::int64_t, std::string>(pairs->begin(), pairs->end());
}

Status upsert_account_tax_line(db::Connection& conn, std::int64_t account_id, std::string_view form,
                               std::string_view line) {
    // The conflict clause relies on a unique key over (account_id, form). Storing a second line
    // for the same pair overwrites the first, so the call can be repeated.
    return rows::written(conn.execute(
        "INSERT INTO account_tax_lines (account_id, form, line) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (account_id, form) DO UPDATE SET line = excluded.line",
        account_id, form, line));
}

Status delete_account_tax_line(db::Connection& conn, std::int64_t account_id, std::string_view form) {
    return rows::written(
        conn.execute("DELETE FROM account_tax_lines WHERE account_id = ?1 AND form = ?2", account_id, form));
}

}  // namespace qv::repo
