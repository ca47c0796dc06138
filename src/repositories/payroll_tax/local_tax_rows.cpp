/*
 * Stores local tax definitions, their brackets, the employees assigned to them and the amounts on
 * paychecks, and sums those amounts for a date range. Most reads select whole rows and pick
 * columns by name through a shared helper; the summary reads by position. Writes turn database
 * errors into AppError, and most treat a statement that matches no row as success. Each function
 * takes the connection lock itself and opens no transaction, so work that spans several calls
 * needs one from the caller.
 */
#include "repositories/payroll_tax/local_tax_rows.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Used when a filter gives a page but no page size.
constexpr std::int64_t kDefaultPageSize = 50;

// The subquery counts brackets per definition, so one without any still appears, with 0. There is
// no trailing space: whatever is appended must begin with one.
constexpr std::string_view kDefinitionSelect =
    "SELECT d.*, (SELECT COUNT(*) FROM local_tax_brackets WHERE local_tax_id = d.id) as bracket_count "
    "FROM local_tax_definitions d";

// Looks the column up by name and keeps the name with it. This lets the readers work on SELECT *,
// where a column added to the table would shift positions.
rows::Column named(const db::Stmt& st, std::string_view name) {
    return rows::Column::named(rows::find_column(st, name), name);
}

DbResult<models::LocalTaxDefinition> read_definition_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::LocalTaxDefinition d;
    // Only the exact text "graduated" gives Graduated; any other stored text reads as Flat.
    d.tax_type = r.text(named(st, "tax_type")) == "graduated" ? models::LocalTaxType::Graduated
                                                                : models::LocalTaxType::Flat;
    d.id = r.integer(named(st, "id"));
    d.name = r.text(named(st, "name"));
    d.description = r.opt_text(named(st, "description"));
    d.jurisdiction = r.opt_text(named(st, "jurisdiction"));
    d.default_rate = r.real(named(st, "default_rate"));
    d.wage_base_limit = r.opt_real(named(st, "wage_base_limit"));
    d.is_employer_paid = r.int64_is_one(named(st, "is_employer_paid"));
    d.is_active = r.int64_is_one(named(st, "is_active"));
    d.display_order = r.int32(named(st, "display_order"));
    d.created_at = r.opt_text(named(st, "created_at"));
    d.updated_at = r.opt_text(named(st, "updated_at"));
    // Comes from the alias in kDefinitionSelect, not from a table column, so this reader fits only
    // queries built on that select.
    d.bracket_count = r.opt_int32(named(st, "bracket_count"));
    return r.finish(std::move(d));
}

DbResult<models::LocalTaxBracket> read_bracket_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::LocalTaxBracket b;
    b.id = r.integer(named(st, "id"));
    b.local_tax_id = r.integer(named(st, "local_tax_id"));
    b.min_income = r.real(named(st, "min_income"));
    // Optional, so a bracket can be stored without an upper limit.
    b.max_income = r.opt_real(named(st, "max_income"));
    b.rate = r.real(named(st, "rate"));
    b.flat_amount = r.real(named(st, "flat_amount"));
    b.display_order = r.int32(named(st, "display_order"));
    return r.finish(std::move(b));
}

DbResult<models::EmployeeLocalTax> read_assignment_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::EmployeeLocalTax a;
    a.id = r.integer(named(st, "id"));
    a.employee_id = r.integer(named(st, "employee_id"));
    a.local_tax_id = r.integer(named(st, "local_tax_id"));
    a.rate_override = r.opt_real(named(st, "rate_override"));
    a.is_active = r.int64_is_one(named(st, "is_active"));
    a.effective_date = r.opt_text(named(st, "effective_date"));
    a.end_date = r.opt_text(named(st, "end_date"));
    a.created_at = r.opt_text(named(st, "created_at"));
    // The next three come from the joined definition. The query selects them one by one and not as
    // d.*, which would bring a second id and is_active into the row and make lookup by name
    // ambiguous.
    a.tax_name = r.opt_text(named(st, "name"));
    a.tax_jurisdiction = r.opt_text(named(st, "jurisdiction"));
    a.default_rate = r.opt_real(named(st, "default_rate"));
    return r.finish(std::move(a));
}

DbResult<models::PayrollLocalTax> read_paycheck_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PayrollLocalTax p;
    p.id = r.integer(named(st, "id"));
    p.payroll_item_id = r.integer(named(st, "payroll_item_id"));
    p.local_tax_id = r.integer(named(st, "local_tax_id"));
    p.taxable_wages = r.real(named(st, "taxable_wages"));
    p.tax_amount = r.real(named(st, "tax_amount"));
    p.is_employer_paid = r.int64_is_one(named(st, "is_employer_paid"));
    p.tax_name = r.opt_text(named(st, "name"));
    return r.finish(std::move(p));
}

// Reads by position, so the indexes must follow the SELECT list in local_tax_summary.
DbResult<models::LocalTaxSummaryRow> read_summary_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::LocalTaxSummaryRow s;
    s.local_tax_id = r.integer(0);
    s.tax_name = r.text(1);
    s.jurisdiction = r.opt_text(2);
    s.is_employer_paid = r.int64_is_one(3);
    s.total_taxable_wages = r.real(4);
    s.total_tax_amount = r.real(5);
    return r.finish(std::move(s));
}

// Drops whatever a successful statement returns and keeps only the error. The number of rows
// touched is therefore lost, and an update or delete that matches nothing reports success.
template <class T>
Status done(DbResult<T> r) {
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace

// display_order is the position written by replace_local_tax_brackets, so the list comes back in
// the order it was saved; min_income only settles ties.
Result<std::vector<models::LocalTaxBracket>> load_local_tax_brackets(db::Database& db, std::int64_t local_tax_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT * FROM local_tax_brackets WHERE local_tax_id = ?1 ORDER BY display_order, min_income",
        read_bracket_row, local_tax_id));
}

// The given list becomes the whole set, and an empty list leaves the tax without brackets. The
// delete and each insert are separate statements, so all-or-nothing replacement depends on a
// transaction held by the caller.
Status replace_local_tax_brackets(db::Database& db, std::int64_t local_tax_id,
                                  const std::vector<models::LocalTaxBracket>& brackets) {
    auto guard = db::lock_connection(db);
    if (auto d = guard->execute("DELETE FROM local_tax_brackets WHERE local_tax_id = ?1", local_tax_id); !d)
        return fail(AppError::from_sqlite(d.error()));
    // Numbers the brackets by place in the list: three of them get 0, 1 and 2. The id,
    // local_tax_id and display_order inside each bracket are ignored.
    std::int64_t position = 0;
    for (const models::LocalTaxBracket& b : brackets) {
        auto ins = guard->execute(
            "INSERT INTO local_tax_brackets (local_tax_id, min_income, max_income, rate, flat_amount, display_order)\n"
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            local_tax_id, b.min_income, b.max_income, b.rate, b.flat_amount, position++);
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
    }
    return {};
}

// Ignores the record's id and returns the one the database assigns. Brackets are not written here;
// they need replace_local_tax_brackets with the new id.
Result<std::int64_t> insert_local_tax_definition(db::Database& db, const models::LocalTaxDefinition& d) {
    auto guard = db::lock_connection(db);
    auto ins = guard->execute(
        "INSERT INTO local_tax_definitions (\nname, description, jurisdiction, tax_type, default_rate,\n"
        "wage_base_limit, is_employer_paid, is_active, display_order\n) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        d.name, d.description, d.jurisdiction,
        std::string_view(d.tax_type == models::LocalTaxType::Graduated ? "graduated" : "flat"), d.default_rate,
        d.wage_base_limit, std::int64_t{d.is_employer_paid ? 1 : 0}, std::int64_t{d.is_active ? 1 : 0},
        std::int64_t{d.display_order});
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    return guard->last_insert_rowid();
}

Status remove_local_tax_definition(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return db::delete_row(guard.conn(), "local_tax_definitions", id, "Local tax definition");
}

// Looks at paychecks of any run, processed or not, and EXISTS can stop at the first one found.
Result<bool> local_tax_used_on_paychecks(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row(
        "SELECT EXISTS (SELECT 1 FROM payroll_local_taxes WHERE local_tax_id = ?1)",
        [](db::Stmt& st) { return rows::read_nonzero_flag(st, 0); }, id));
}

// Rewrites every editable column, so the caller must pass a complete record: an empty optional is
// stored as NULL rather than left as it was. Brackets and created_at are not touched.
Status amend_local_tax_definition(db::Database& db, const models::LocalTaxDefinition& d) {
    // Checked before the lock is taken, and needed because the id is dereferenced in the bindings
    // below.
    if (!d.id) return fail(AppError::validation("Local tax ID required"));
    auto guard = db::lock_connection(db);
    return done(guard->execute(
        "UPDATE local_tax_definitions SET\nname = ?1, description = ?2, jurisdiction = ?3, tax_type = ?4,\n"
        "default_rate = ?5, wage_base_limit = ?6, is_employer_paid = ?7,\n"
        "is_active = ?8, display_order = ?9, updated_at = datetime('now')\nWHERE id = ?10",
        d.name, d.description, d.jurisdiction,
        std::string_view(d.tax_type == models::LocalTaxType::Graduated ? "graduated" : "flat"), d.default_rate,
        d.wage_base_limit, std::int64_t{d.is_employer_paid ? 1 : 0}, std::int64_t{d.is_active ? 1 : 0},
        std::int64_t{d.display_order}, *d.id));
}

// Only the assignment's own is_active is tested. An inactive definition is still returned, and
// effective_date and end_date are handed back without being compared with any date, so a caller
// that cares must check them.
Result<std::vector<models::EmployeeLocalTax>> load_employee_local_taxes(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT et.*, d.name, d.jurisdiction, d.default_rate\nFROM employee_local_taxes et\n"
        "JOIN local_tax_definitions d ON d.id = et.local_tax_id\n"
        "WHERE et.employee_id = ?1 AND et.is_active = 1\nORDER BY d.display_order, d.name",
        read_assignment_row, employee_id));
}

Result<std::vector<models::LocalTaxDefinition>> list_local_tax_definitions(db::Database& db,
                                                                           const models::LocalTaxFilter& filter) {
    std::string sql(kDefinitionSelect);
    // An always-true condition lets each optional filter add its text starting with AND, whichever
    // of them are set.
    sql += " WHERE 1=1";
    // An unset filter adds nothing, so active and inactive definitions both come back.
    if (filter.is_active) sql += *filter.is_active ? " AND d.is_active = 1" : " AND d.is_active = 0";
    if (filter.is_employer_paid)
        sql += *filter.is_employer_paid ? " AND d.is_employer_paid = 1" : " AND d.is_employer_paid = 0";
    sql += " ORDER BY d.display_order, d.name";
    // Without either paging field the whole list is returned. Setting one is enough to page, with
    // page 1 or the default size standing in for the other.
    if (filter.page || filter.per_page) {
        // Raised to at least 1, so a per_page of 0 or below gives one row per page; a negative
        // LIMIT would mean no limit in SQLite.
        const std::int64_t size = std::max<std::int64_t>(1, filter.per_page.value_or(kDefaultPageSize));
        const std::int64_t page = filter.page.value_or(1);
        // Pages count from 1: page 3 at size 20 skips 40 rows. Page 0 or a negative page is
        // treated as the first.
        const std::int64_t offset = page >= 2 ? (page - 1) * size : 0;
        sql += " LIMIT " + std::to_string(size) + " OFFSET " + std::to_string(offset);
    }
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(sql, read_definition_row));
}

Result<models::LocalTaxDefinition> load_local_tax_definition(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return rows::found_or(guard->query_optional(std::string(kDefinitionSelect) + " WHERE d.id = ?1",
                                                read_definition_row, id),
                          "Local tax definition " + std::to_string(id) + " not found");
}

// Keeps one row per employee and tax, which relies on a unique constraint over that pair. An
// existing row has all four other fields overwritten, so an empty rate_override clears the earlier
// one, and is_active set to true revives a deactivated assignment.
Result<std::int64_t> upsert_employee_local_tax(db::Database& db, const models::EmployeeLocalTax& a) {
    auto guard = db::lock_connection(db);
    auto up = guard->execute(
        "INSERT INTO employee_local_taxes (employee_id, local_tax_id, rate_override, is_active, effective_date, "
        "end_date)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6)\nON CONFLICT(employee_id, local_tax_id) DO UPDATE SET\n"
        "rate_override = ?3, is_active = ?4, effective_date = ?5, end_date = ?6",
        a.employee_id, a.local_tax_id, a.rate_override, std::int64_t{a.is_active ? 1 : 0}, a.effective_date,
        a.end_date);
    if (!up) return fail(AppError::from_sqlite(up.error()));
    // The upsert's row id is not reported for the update branch: read it by the pair.
    return rows::mapped(guard->query_row(
        "SELECT id FROM employee_local_taxes WHERE employee_id = ?1 AND local_tax_id = ?2",
        [](db::Stmt& st) { return rows::read_integer(st, 0); }, a.employee_id, a.local_tax_id));
}

// The query has no ORDER BY, so callers cannot count on the order of the lines.
Result<std::vector<models::PayrollLocalTax>> load_payroll_item_local_taxes(db::Database& db,
                                                                           std::int64_t payroll_item_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT pt.*, d.name\nFROM payroll_local_taxes pt\nJOIN local_tax_definitions d ON d.id = pt.local_tax_id\n"
        "WHERE pt.payroll_item_id = ?1",
        read_paycheck_row, payroll_item_id));
}

// Keeps the row with its rate and dates and only hides it from load_employee_local_taxes;
// upsert_employee_local_tax can switch it on again.
Status deactivate_employee_local_tax(db::Database& db, std::int64_t employee_id, std::int64_t local_tax_id) {
    auto guard = db::lock_connection(db);
    return done(guard->execute("UPDATE employee_local_taxes SET is_active = 0 WHERE employee_id = ?1 AND local_tax_id = ?2",
                               employee_id, local_tax_id));
}

// Removes all local tax lines of one paycheck, employee-paid and employer-paid alike.
Status delete_payroll_item_local_taxes(db::Database& db, std::int64_t payroll_item_id) {
    auto guard = db::lock_connection(db);
    return done(guard->execute("DELETE FROM payroll_local_taxes WHERE payroll_item_id = ?1", payroll_item_id));
}

Result<std::vector<models::LocalTaxSummaryRow>> local_tax_summary(db::Database& db, const std::string& start_date,
                                                                  const std::string& end_date) {
    // The range and status sit in the joins, so a definition whose rows all
    // lie outside the range is still listed, with zeros.
    auto guard = db::lock_connection(db);
    // A tax line outside the range still passes the first two joins and only lacks its pay run, so
    // the CASE on pr.id must keep its amount out of the sum. With 30 on a processed run in the
    // range and 50 on an unprocessed one, the total is 30; without the CASE it would be 80.
    // Inactive definitions are listed as well.
    return rows::mapped(guard->query_all(
        "SELECT d.id, d.name, d.jurisdiction, d.is_employer_paid,\n"
        "COALESCE(SUM(CASE WHEN pr.id IS NOT NULL THEN plt.taxable_wages END), 0), "
        "COALESCE(SUM(CASE WHEN pr.id IS NOT NULL THEN plt.tax_amount END), 0)\n"
        "FROM local_tax_definitions d\n"
        "LEFT JOIN payroll_local_taxes plt ON plt.local_tax_id = d.id\n"
        "LEFT JOIN payroll_items pi ON pi.id = plt.payroll_item_id\n"
        "LEFT JOIN pay_runs pr ON pr.id = pi.pay_run_id AND pr.status = 'processed' "
        "AND pr.pay_date >= ?1 AND pr.pay_date <= ?2\n"
        "GROUP BY d.id\nORDER BY d.display_order, d.name",
        read_summary_row, start_date, end_date));
}

}  // namespace qv::repo
