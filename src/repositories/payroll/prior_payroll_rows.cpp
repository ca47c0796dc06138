/*
 * Reads and saves opening balances, one row per employee and tax year. Rows come back through a
 * lookup by column name and a RowReader, with the name table's positions serving as the indexes.
 * The upsert works the other way, binding the record's fields by position to the numbered SQL
 * parameters. The paycheck count is a separate query that changes nothing, so a caller who relies
 * on it before saving must run both in one transaction.
 */
#include "repositories/payroll/prior_payroll_rows.hpp"

#include <array>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The position of a name is the index used in prior_payroll_row_with: cols[4] is gross_wages and
// cols[16] employer_futa. A new column belongs at the end, or every later index there must shift
// with it.
constexpr std::array<std::string_view, 17> kPriorPayrollColumns = {
    "id",          "employee_id",      "tax_year",        "as_of",
    "gross_wages", "box1_wages",       "federal_tax",     "state_tax",
    "state_wages", "ss_taxable_wages", "employee_ss_tax", "medicare_taxable_wages",
    "employee_medicare_tax", "ss_tips", "employer_ss_tax", "employer_medicare_tax",
    "employer_futa"};

DbResult<models::PriorPayroll> prior_payroll_row_with(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::PriorPayroll p;
    p.id = r.integer(cols[0]);
    p.employee_id = r.integer(cols[1]);
    p.tax_year = r.int32(cols[2]);
    p.as_of = r.text(cols[3]);
    p.gross_wages = r.real(cols[4]);
    p.box1_wages = r.real(cols[5]);
    p.federal_tax = r.real(cols[6]);
    p.state_tax = r.real(cols[7]);
    p.state_wages = r.real(cols[8]);
    p.ss_taxable_wages = r.real(cols[9]);
    p.employee_ss_tax = r.real(cols[10]);
    p.medicare_taxable_wages = r.real(cols[11]);
    p.employee_medicare_tax = r.real(cols[12]);
    p.ss_tips = r.real(cols[13]);
    p.employer_ss_tax = r.real(cols[14]);
    p.employer_medicare_tax = r.real(cols[15]);
    p.employer_futa = r.real(cols[16]);
    return r.finish(std::move(p));
}

// Must select each name in kPriorPayrollColumns, since the reader looks for all of them; the order
// within the SELECT is free because the lookup goes by name.
constexpr std::string_view kPriorPayrollSelect =
    "SELECT id, employee_id, tax_year, as_of, gross_wages, box1_wages, federal_tax, state_tax, state_wages, "
    "ss_taxable_wages, employee_ss_tax, medicare_taxable_wages, employee_medicare_tax, ss_tips, employer_ss_tax, "
    "employer_medicare_tax, employer_futa FROM prior_payroll WHERE employee_id = ?1 ORDER BY tax_year DESC";

}  // namespace

DbResult<models::PriorPayroll> read_prior_payroll_row(const db::Stmt& st) {
    rows::ColumnLookup cols(kPriorPayrollColumns);
    return prior_payroll_row_with(st, cols);
}

Result<std::vector<models::PriorPayroll>> list_prior_payroll(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    // One lookup is shared by all rows of the query, captured by reference; it lives until
    // query_all has returned.
    rows::ColumnLookup cols(kPriorPayrollColumns);
    return rows::mapped(guard->query_all(
        kPriorPayrollSelect, [&cols](const db::Stmt& st) { return prior_payroll_row_with(st, cols); },
        employee_id));
}

Result<std::int64_t> count_live_paychecks_in_year(db::Database& db, std::int64_t employee_id, std::string_view year) {
    auto guard = db::lock_connection(db);
    // COUNT(*) yields a row even when nothing matches, so an employee without paychecks gives 0
    // rather than a missing-row error. Draft runs count too, as only 'void' is excluded. The year
    // is bound as text because substr returns text: '2024-03-15' gives '2024', which SQLite would
    // not find equal to the integer 2024.
    return rows::mapped(guard->query_row(
        "SELECT COUNT(*) FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pi.employee_id = ?1 AND pr.status != 'void' AND substr(pr.pay_date, 1, 4) = ?2",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, employee_id, year));
}

Result<std::int64_t> upsert_prior_payroll(db::Database& db, const models::PriorPayroll& p) {
    auto guard = db::lock_connection(db);
    // ON CONFLICT needs a unique constraint on exactly (employee_id, tax_year). RETURNING gives
    // one row on either path, which is why a write runs through query_row: if employee 7 already
    // has a 2024 row with id 3, that row is updated and 3 comes back. The arguments after the
    // lambda bind to ?1 through ?16 in order, so a new amount needs its place in the column list,
    // VALUES, the SET list and the arguments.
    return rows::mapped(guard->query_row(
        "INSERT INTO prior_payroll (employee_id, tax_year, as_of, gross_wages, box1_wages, federal_tax, state_tax, "
        "state_wages, ss_taxable_wages, employee_ss_tax, medicare_taxable_wages, employee_medicare_tax, ss_tips, "
        "employer_ss_tax, employer_medicare_tax, employer_futa) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
        "ON CONFLICT(employee_id, tax_year) DO UPDATE SET as_of = excluded.as_of, "
        "gross_wages = excluded.gross_wages, box1_wages = excluded.box1_wages, "
        "federal_tax = excluded.federal_tax, state_tax = excluded.state_tax, state_wages = excluded.state_wages, "
        "ss_taxable_wages = excluded.ss_taxable_wages, employee_ss_tax = excluded.employee_ss_tax, "
        "medicare_taxable_wages = excluded.medicare_taxable_wages, "
        "employee_medicare_tax = excluded.employee_medicare_tax, ss_tips = excluded.ss_tips, "
        "employer_ss_tax = excluded.employer_ss_tax, employer_medicare_tax = excluded.employer_medicare_tax, "
        "employer_futa = excluded.employer_futa, updated_at = datetime('now') RETURNING id",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, p.employee_id, p.tax_year, p.as_of,
        p.gross_wages, p.box1_wages, p.federal_tax, p.state_tax, p.state_wages, p.ss_taxable_wages,
        p.employee_ss_tax, p.medicare_taxable_wages, p.employee_medicare_tax, p.ss_tips, p.employer_ss_tax,
        p.employer_medicare_tax, p.employer_futa));
}

}  // namespace qv::repo
