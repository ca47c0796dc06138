/*
 * Reads every account that has a type row in one query and maps each result row by position.
 */
#include "repositories/purchases/form_1099_account_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

Result<std::vector<Form1099AccountCandidate>> read_form_1099_account_candidates(db::Connection& conn) {
    // The inner join leaves out an account whose type row is missing. COALESCE turns a NULL flag
    // into 1 before column 4 is read, so such an account counts as active.
    return rows::mapped(conn.query_all(
        "SELECT a.id, a.account_number, a.name, at.category, COALESCE(a.is_active, 1) "
        "FROM accounts a JOIN account_types at ON at.id = a.account_type_id ORDER BY a.account_number",
        [](const db::Stmt& st) -> DbResult<Form1099AccountCandidate> {
            rows::RowReader r(st);
            Form1099AccountCandidate c;
            c.account_id = r.integer(0);
            c.account_number = r.text(1);
            c.account_name = r.text(2);
            c.category = r.text(3);
            c.is_active = r.nonzero_flag(4);
            return r.finish(std::move(c));
        }));
}

}  // namespace qv::repo
