/*
 * Lists the states and local taxes an employer may hold an ID with, gives the stored IDs as lookup
 * maps, and writes or removes a single ID. A stored row is keyed by either a state code or a local
 * tax id, and the functions branch on which of the two is set. The listing starts from the places
 * and joins the IDs to them, so a place without an ID still appears.
 */
#include "repositories/payroll_tax/employer_tax_id_rows.hpp"

#include "db/connection.hpp"
#include "repositories/payroll/paycheck_state_sql.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// UNION removes duplicates, so a state found in several sources is listed once. An active employee
// counts under the work state, or the home state when that is blank: work_state ' ' with state
// 'ny' gives 'NY'. Stored codes are joined exactly as kept, so they must be upper case to meet the
// codes derived here.
constexpr std::string_view kStatesSql =
    "WITH s(code) AS ("
    " SELECT UPPER(TRIM(state)) FROM company_settings WHERE id = 1"
    " UNION SELECT " QV_PAYCHECK_STATE_SQL " FROM payroll_items pi JOIN employees e ON e.id = pi.employee_id"
    " UNION SELECT UPPER(TRIM(work_state)) FROM payroll_wage_allocations"
    " UNION SELECT UPPER(TRIM(COALESCE(NULLIF(TRIM(work_state), ''), state))) FROM employees WHERE is_active = 1"
    " UNION SELECT state_code FROM employer_tax_ids WHERE state_code IS NOT NULL)"
    " SELECT s.code, t.employer_id FROM s LEFT JOIN employer_tax_ids t ON t.state_code = s.code"
    " WHERE s.code IS NOT NULL AND s.code NOT IN ('', 'XX') ORDER BY s.code";

// An inactive tax stays listed while an ID is kept for it, so that ID remains visible.
constexpr std::string_view kLocalsSql =
    "SELECT d.id, d.name, t.employer_id FROM local_tax_definitions d"
    " LEFT JOIN employer_tax_ids t ON t.local_tax_id = d.id"
    " WHERE d.is_active = 1 OR t.id IS NOT NULL ORDER BY d.name, d.id";

}  // namespace

Result<std::vector<models::EmployerTaxId>> list_employer_tax_ids(db::Database& db) {
    // One lock spans both queries, so no other holder of it can write between the state and the
    // local half.
    auto g = db::lock_connection(db);
    auto states = rows::mapped(g->query_all(kStatesSql, [](const db::Stmt& st) -> DbResult<models::EmployerTaxId> {
        rows::RowReader r(st);
        models::EmployerTaxId t;
        t.state_code = r.text(0);
        // A state has no separate name in this query, so its code doubles as the name.
        t.name = *t.state_code;
        t.employer_id = r.opt_text(1);
        return r.finish(std::move(t));
    }));
    if (!states) return states;
    auto locals = rows::mapped(g->query_all(kLocalsSql, [](const db::Stmt& st) -> DbResult<models::EmployerTaxId> {
        rows::RowReader r(st);
        models::EmployerTaxId t;
        t.local_tax_id = r.integer(0);
        t.name = r.text(1);
        t.employer_id = r.opt_text(2);
        return r.finish(std::move(t));
    }));
    if (!locals) return locals;
    // Appending keeps the states ahead of the local taxes, each half in its own query's order.
    states->insert(states->end(), locals->begin(), locals->end());
    return states;
}

Result<EmployerTaxIdMaps> employer_tax_id_maps(db::Database& db) {
    auto g = db::lock_connection(db);
    struct Row {
        std::optional<std::string> state;
        std::optional<std::int64_t> local;
        std::string id;
    };
    auto found = rows::mapped(g->query_all(
        "SELECT state_code, local_tax_id, employer_id FROM employer_tax_ids", [](const db::Stmt& st) -> DbResult<Row> {
            rows::RowReader r(st);
            Row row{r.opt_text(0), r.opt_integer(1), r.text(2)};
            return r.finish(std::move(row));
        }));
    if (!found) return fail(found.error());
    EmployerTaxIdMaps maps;
    for (auto& row : *found) {
        // The state is tested first, so a row carrying both keys would go under its state only; a
        // row with neither is passed over.
        if (row.state) maps.by_state[*row.state] = row.id;
        else if (row.local) maps.by_local_tax[*row.local] = row.id;
    }
    return maps;
}

Status set_employer_id(db::Database& db, const EmployerTaxKey& key, const std::string& employer_id) {
    // The key's column, one of two names written here (never outside input); its value is bound.
    const std::string column = std::holds_alternative<std::string>(key) ? "state_code" : "local_tax_id";
    auto g = db::lock_connection(db);
    // The visitor binds the key in its own type, text for a state and integer for a local tax,
    // matching the column chosen above.
    auto done = std::visit(
        [&](const auto& value) {
            // ON CONFLICT needs a unique constraint or index on the chosen column, for state_code
            // as well as local_tax_id. Deleting an ID that was not kept matches no row and still
            // succeeds.
            return employer_id.empty()
                       ? g->execute("DELETE FROM employer_tax_ids WHERE " + column + " = ?1", value)
                       : g->execute("INSERT INTO employer_tax_ids (" + column + ", employer_id) VALUES (?1, ?2) "
                                    "ON CONFLICT(" + column + ") DO UPDATE SET employer_id = excluded.employer_id, "
                                    "updated_at = datetime('now')",
                                    value, employer_id);
        },
        key);
    if (!done) return fail(AppError::from_sqlite(done.error()));
    return {};
}

}  // namespace qv::repo
