/*
 * Turns rows of pay runs, paychecks, voids, reissues and splits into model records, and runs the
 * queries that load one run, list runs or read a run's state. The wider rows are read by column
 * name through a ColumnLookup built from a name array, so the index into that array, not the order
 * of the SELECT, ties a column to its field; the narrow rows are read by position. Readers hand
 * back either a filled record or a database error, which the queries turn into the application's
 * Result. Queries hold the connection lock from their first statement to their return, so
 * load_pay_run reads a run and its paychecks under one lock.
 */
#include "repositories/payroll/pay_run_rows.hpp"

#include <string_view>

#include "db/connection.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The column names of a paycheck row in reading order: 16 required amounts
// after the keys, then created_at, 12 later amounts, work_state, 12 more
// amounts, the flag, and the later-step columns.
constexpr std::string_view kPayItemNames[] = {
    "id", "pay_run_id", "employee_id",
    // required amounts (3..18)
    "regular_hours", "overtime_hours", "regular_pay", "overtime_pay", "gross_pay", "federal_tax", "state_tax",
    "social_security", "medicare", "other_deductions", "total_deductions", "net_pay", "employer_social_security",
    "employer_medicare", "employer_futa", "employer_suta",
    "created_at",  // 19
    // later amounts (20..31)
    "retirement_employee", "retirement_employer", "health_insurance", "dental_insurance", "vision_insurance",
    "hsa_contribution", "double_time_hours", "double_time_pay", "vacation_hours", "vacation_pay", "sick_hours",
    "sick_pay",
    "work_state",  // 32
    // later amounts (33..44)
    "bonus_pay", "commission_pay", "employer_fringe_cost", "tips", "cash_tips", "ss_taxable_wages",
    "medicare_taxable_wages", "reimbursements", "advance_amount", "advance_repayment", "garnishment_amount",
    "shareholder_health",
    "supplemental_flat", "class_id", "check_number", "check_bank_account_id", "direct_deposit_file_id",
    "employee_name",  // 50
};

// Walks kPayItemNames with one running index, so the three pointer arrays must list their fields
// in exactly the order of the names. For example, c starts at 3 and gross_pay is the fifth
// required amount, so it reads cols[7], the eighth name. A field added or moved in one list only
// shifts every later column into the wrong field. The caller passes the lookup in, so a query of
// many rows can use one for all of them.
DbResult<models::PayrollItem> read_pay_item_with(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::PayrollItem p;
    p.id = r.integer(cols[0]);
    p.pay_run_id = r.opt_integer(cols[1]);
    p.employee_id = r.integer(cols[2]);
    double* required[] = {&p.regular_hours, &p.overtime_hours, &p.regular_pay, &p.overtime_pay, &p.gross_pay,
                          &p.federal_tax, &p.state_tax, &p.social_security, &p.medicare, &p.other_deductions,
                          &p.total_deductions, &p.net_pay, &p.employer_social_security, &p.employer_medicare,
                          &p.employer_futa, &p.employer_suta};
    std::size_t c = 3;
    // Plain real here, against opt_real in the two later loops: a NULL among these sixteen is an
    // error, not a zero.
    for (double* f : required) *f = r.real(cols[c++]);
    p.created_at = r.opt_text(cols[c++]);
    double* later[] = {&p.retirement_employee, &p.retirement_employer, &p.health_insurance, &p.dental_insurance,
                       &p.vision_insurance, &p.hsa_contribution, &p.double_time_hours, &p.double_time_pay,
                       &p.vacation_hours, &p.vacation_pay, &p.sick_hours, &p.sick_pay};
    for (double* f : later) *f = r.opt_real(cols[c++]).value_or(0.0);
    p.work_state = r.opt_text(cols[c++]);
    double* last[] = {&p.bonus_pay, &p.commission_pay, &p.employer_fringe_cost, &p.tips, &p.cash_tips,
                      &p.ss_taxable_wages, &p.medicare_taxable_wages, &p.reimbursements, &p.advance_amount,
                      &p.advance_repayment, &p.garnishment_amount, &p.shareholder_health};
    for (double* f : last) *f = r.opt_real(cols[c++]).value_or(0.0);
    // An empty optional does not equal 1, so NULL reads as false, just like 0 or 2.
    p.supplemental_flat = r.opt_integer(cols[c++]) == std::optional<std::int64_t>(1);
    p.class_id = r.opt_integer(cols[c++]);
    p.check_number = r.opt_text(cols[c++]);
    p.check_bank_account_id = r.opt_integer(cols[c++]);
    p.direct_deposit_file_id = r.opt_integer(cols[c++]);
    p.employee_name = r.opt_text(cols[c++]);
    // The reads above are not checked one by one; finish is where a column that could not be read
    // becomes the error of the whole row.
    return r.finish(std::move(p));
}

// Status comes first here although query_pay_runs selects it sixth. That is fine because columns
// are found by name, but the indexes in read_run_list_with follow this array and must change with
// it.
constexpr std::string_view kRunListNames[] = {
    "status", "id", "pay_run_number", "pay_period_start", "pay_period_end", "pay_date", "total_gross_pay",
    "total_net_pay", "employee_count",
};

// Stricter than read_run_row: the status, both totals and the count must be present, so a NULL in
// one of them fails the list.
DbResult<models::PayRunSummary> read_run_list_with(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::PayRunSummary s;
    s.status = models::pay_run_status_from_text(r.text(cols[0]));
    s.id = r.integer(cols[1]);
    s.pay_run_number = r.text(cols[2]);
    s.pay_period_start = r.text(cols[3]);
    s.pay_period_end = r.text(cols[4]);
    s.pay_date = r.text(cols[5]);
    s.total_gross_pay = r.real(cols[6]);
    s.total_net_pay = r.real(cols[7]);
    s.employee_count = r.int32(cols[8]);
    return r.finish(std::move(s));
}

// The run row of "SELECT * FROM pay_runs", columns by name.
constexpr std::string_view kRunNames[] = {
    "id", "pay_run_number", "pay_period_start", "pay_period_end", "pay_date", "status", "total_gross_pay",
    "total_deductions", "total_net_pay", "total_employer_taxes", "journal_entry_id", "approved_at", "approved_by",
    "processed_at", "run_type", "posting_version", "voided_at", "void_reason", "voids_run_id", "created_at",
    "updated_at",
};

// More lenient than the list reader: NULL totals read as 0 and a NULL status goes through the
// status mapping as an empty text. Only the id, the run number and the three dates are required.
// The indexes follow kRunNames, so a new column belongs at the end of that array, or every index
// after it has to move.
DbResult<models::PayRun> read_run_row(const db::Stmt& st) {
    rows::ColumnLookup cols(kRunNames);
    cols.resolve(st);
    rows::RowReader r(st);
    models::PayRun run;
    run.id = r.integer(cols[0]);
    run.pay_run_number = r.text(cols[1]);
    run.pay_period_start = r.text(cols[2]);
    run.pay_period_end = r.text(cols[3]);
    run.pay_date = r.text(cols[4]);
    run.status = models::pay_run_status_from_text(r.opt_text(cols[5]).value_or(""));
    run.total_gross_pay = r.opt_real(cols[6]).value_or(0.0);
    run.total_deductions = r.opt_real(cols[7]).value_or(0.0);
    run.total_net_pay = r.opt_real(cols[8]).value_or(0.0);
    run.total_employer_taxes = r.opt_real(cols[9]).value_or(0.0);
    run.journal_entry_id = r.opt_integer(cols[10]);
    run.approved_at = r.opt_text(cols[11]);
    run.approved_by = r.opt_text(cols[12]);
    run.processed_at = r.opt_text(cols[13]);
    // A run stored without a type counts as a regular one.
    run.run_type = r.opt_text(cols[14]).value_or("regular");
    run.posting_version = r.opt_integer(cols[15]);
    run.voided_at = r.opt_text(cols[16]);
    run.void_reason = r.opt_text(cols[17]);
    run.voids_run_id = r.opt_integer(cols[18]);
    run.created_at = r.opt_text(cols[19]);
    run.updated_at = r.opt_text(cols[20]);
    return r.finish(std::move(run));
}

}  // namespace

DbResult<models::PayrollItem> read_payroll_item_row(const db::Stmt& st) {
    rows::ColumnLookup cols(kPayItemNames);
    return read_pay_item_with(st, cols);
}

DbResult<models::PayRunSummary> read_pay_run_summary_row(const db::Stmt& st) {
    rows::ColumnLookup cols(kRunListNames);
    return read_run_list_with(st, cols);
}

// Unlike in the paycheck reader, the employee's name is required, so the calling query has to
// supply one even for an employee whose row is gone.
DbResult<models::VoidedPaycheck> read_voided_paycheck_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::VoidedPaycheck v;
    v.employee_id = r.integer(0);
    v.employee_name = r.text(1);
    v.gross_pay = r.real(2);
    v.net_pay = r.real(3);
    v.check_number = r.opt_text(4);
    v.voided_at = r.opt_text(5);
    v.void_reason = r.opt_text(6);
    return r.finish(std::move(v));
}

// Both check numbers and the reissue date are required; only the reason may be NULL.
DbResult<models::PaycheckReissue> read_paycheck_reissue_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PaycheckReissue v;
    v.payroll_item_id = r.integer(0);
    v.employee_id = r.integer(1);
    v.old_check_number = r.text(2);
    v.new_check_number = r.text(3);
    v.reissued_on = r.text(4);
    v.reason = r.opt_text(5);
    return r.finish(std::move(v));
}

// Reads one split per call. Class and account may both be empty: a split can be stored without an
// account until complete_pay_run_splits fills it in.
DbResult<models::PayrollItemSplit> read_item_split_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PayrollItemSplit s;
    s.class_id = r.opt_integer(0);
    s.account_id = r.opt_integer(1);
    s.hours = r.real(2);
    return r.finish(std::move(s));
}

// Three steps in a fixed order: the run row, its paychecks, then the cost figures. A missing run
// returns before the paychecks are queried, and a single unreadable paycheck fails the whole load
// rather than giving a run with some of them left out.
Result<models::PayRun> load_pay_run(db::Database& db, std::int64_t pay_run_id) {
    auto guard = db::lock_connection(db);
    auto run = rows::found_or(guard->query_optional("SELECT * FROM pay_runs WHERE id = ?1", read_run_row, pay_run_id),
                              "Pay run " + std::to_string(pay_run_id) + " not found");
    if (!run) return run;
    // Declared outside the row callback so that all paychecks of the run share one lookup.
    rows::ColumnLookup cols(kPayItemNames);
    // The LEFT JOIN keeps a paycheck whose employee row is gone; its name is then NULL and stays
    // empty. The alias employee_name must match the last entry of kPayItemNames.
    auto items = guard->query_all(
        "SELECT pi.*, e.first_name || ' ' || e.last_name AS employee_name FROM payroll_items pi "
        "LEFT JOIN employees e ON e.id = pi.employee_id WHERE pi.pay_run_id = ?1 ORDER BY pi.id",
        [&](const db::Stmt& st) { return read_pay_item_with(st, cols); }, pay_run_id);
    if (!items) return fail(AppError::from_sqlite(items.error()));
    run->items = std::move(*items);
    // Must come after the paychecks are moved in, since until then the run has none to work from.
    models::fill_pay_run_cost(*run);
    return run;
}

Result<std::vector<models::PayRunSummary>> query_pay_runs(db::Database& db, const models::PayRunFilter& filter) {
    // The fixed WHERE condition lets each filter below start with AND, whichever of them are set.
    // The count is a subquery, so a run without paychecks is still listed, with 0.
    rows::BuiltQuery q(
        "SELECT pr.id, pr.pay_run_number, pr.pay_period_start, pr.pay_period_end, pr.pay_date, pr.status, "
        "pr.total_gross_pay, pr.total_net_pay, "
        "(SELECT COUNT(*) FROM payroll_items pi WHERE pi.pay_run_id = pr.id) AS employee_count "
        "FROM pay_runs pr WHERE pr.voids_run_id IS NULL");
    // Both dates are inclusive. With status and date_to set but no date_from, the text gains two
    // conditions and two parameters, the status as ?1 and the date as ?2.
    if (filter.status) q.add(" AND pr.status = ?", *filter.status);
    if (filter.date_from) q.add(" AND pr.pay_date >= ?", *filter.date_from);
    if (filter.date_to) q.add(" AND pr.pay_date <= ?", *filter.date_to);
    // The id settles ties between runs paid on the same day; without it such runs could change
    // places between pages. The order has to be appended before the page clause, which SQL expects
    // last.
    q.append(" ORDER BY pr.pay_date DESC, pr.id DESC");
    q.append(rows::pagination_clause(filter.page, filter.per_page));
    auto guard = db::lock_connection(db);
    rows::ColumnLookup cols(kRunListNames);
    return rows::mapped(q.query_all(guard.conn(), [&](const db::Stmt& st) { return read_run_list_with(st, cols); }));
}

// Two kinds of "none" meet here: an empty result means there is no such run, while an empty
// voids_run_id inside a result means the run exists and voids no other.
Result<std::optional<PayRunState>> read_pay_run_state(db::Database& db, std::int64_t pay_run_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_optional(
        "SELECT status, voids_run_id FROM pay_runs WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<PayRunState> {
            rows::RowReader r(st);
            PayRunState s;
            s.status = models::pay_run_status_from_text(r.opt_text(0).value_or(""));
            s.voids_run_id = r.opt_integer(1);
            return r.finish(s);
        },
        pay_run_id));
}

}  // namespace qv::repo
