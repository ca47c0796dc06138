/*
 * Writes and deletes pay runs, their paychecks and the wage allocations under them, and answers
 * the year-to-date and already-paid questions asked of that data. A run starts as a draft with
 * zero totals; paychecks are inserted or overwritten under it, and refresh_pay_run_totals then
 * brings the run's totals in line with them. Only delete_payroll_item calls that refresh itself,
 * so after an insert or an overwrite it is up to the caller. Functions here take the connection
 * lock for their own statements and begin no transaction, so changes that belong together need one
 * around them.
 */
#include "repositories/payroll/payroll_item_store.hpp"

#include <charconv>
#include <chrono>

#include "db/connection.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

std::string item_not_found_text(std::int64_t pay_run_id, std::int64_t employee_id) {
    return "Payroll item not found for employee " + std::to_string(employee_id) + " in pay run " +
           std::to_string(pay_run_id);
}

// Reads the single sum that the year-to-date queries select.
DbResult<double> item_store_read_real(const db::Stmt& st) { return rows::read_real(st, 0); }

// The sums as the database adds them, before rounding; the fields follow the order of the selected
// columns.
struct PayRunTotalsRow {
    double gross = 0, deductions = 0, net = 0, employer = 0;
};

}  // namespace

// Status and totals of the given record are ignored: a new run is stored as a draft with four
// zeros, whatever the record holds. Only the number, the three dates and the run type are taken
// from it.
Result<std::int64_t> insert_pay_run_row(db::Database& db, const models::PayRun& run) {
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status, "
        "total_gross_pay, total_deductions, total_net_pay, total_employer_taxes, run_type) "
        "VALUES (?1, ?2, ?3, ?4, 'draft', 0, 0, 0, 0, ?5)",
        run.pay_run_number, run.pay_period_start, run.pay_period_end, run.pay_date, run.run_type);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // Read while the guard from the insert is still held; another insert on the same connection in
    // between would make this the id of a different row.
    return guard->last_insert_rowid();
}

// Recomputes the totals from the stored paychecks instead of adjusting the old ones, so it can be
// repeated without harm. Employer-paid local taxes are added by a subquery and not by a join:
// joined, a paycheck of 1000.00 with two local tax rows would count as 2000.00 gross. A run
// without paychecks gets zeros, because COALESCE replaces the NULL that SUM gives for no rows.
Status refresh_pay_run_totals(db::Database& db, std::int64_t pay_run_id) {
    auto guard = db::lock_connection(db);
    auto sums = guard->query_row(
        "SELECT COALESCE(SUM(gross_pay), 0), COALESCE(SUM(total_deductions), 0), COALESCE(SUM(net_pay), 0), "
        "COALESCE(SUM(employer_social_security + employer_medicare + employer_futa + employer_suta), 0) + "
        "(SELECT COALESCE(SUM(lt.tax_amount), 0) FROM payroll_local_taxes lt JOIN payroll_items i "
        "ON i.id = lt.payroll_item_id WHERE i.pay_run_id = ?1 AND lt.is_employer_paid = 1) "
        "FROM payroll_items WHERE pay_run_id = ?1",
        [](const db::Stmt& st) -> DbResult<PayRunTotalsRow> {
            rows::RowReader r(st);
            PayRunTotalsRow t{r.real(0), r.real(1), r.real(2), r.real(3)};
            return r.finish(t);
        },
        pay_run_id);
    if (!sums) return fail(AppError::from_sqlite(sums.error()));
    // Each total rounded once: a sum of whole cents drifts in binary doubles.
    return rows::written(guard->execute(
        "UPDATE pay_runs SET total_gross_pay = ?1, total_deductions = ?2, total_net_pay = ?3, "
        "total_employer_taxes = ?4, updated_at = datetime('now') WHERE id = ?5",
        round_cents(sums->gross), round_cents(sums->deductions), round_cents(sums->net),
        round_cents(sums->employer), pay_run_id));
}

// Finds a paycheck by run and employee, the pair that callers know, and gives the id under which
// its local taxes and wage allocations are stored. The not-found error names both.
Result<std::int64_t> find_payroll_item_id(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    return rows::found_or(
        guard->query_optional("SELECT id FROM payroll_items WHERE pay_run_id = ?1 AND employee_id = ?2",
                              [](const db::Stmt& st) { return rows::read_integer(st, 0); }, pay_run_id,
                              employee_id),
        item_not_found_text(pay_run_id, employee_id));
}

// The run comes from the argument, not from the record's own pay_run_id. Columns, placeholders and
// arguments must keep the same order: run and employee are ?1 and ?2, and the paycheck's 42 values
// follow up to ?44. The class and the check and deposit columns are not written here, so what the
// record holds for them is not stored.
Result<std::int64_t> insert_payroll_item(db::Database& db, std::int64_t pay_run_id, const models::PayrollItem& p) {
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "INSERT INTO payroll_items (pay_run_id, employee_id, regular_hours, overtime_hours, regular_pay, "
        "overtime_pay, gross_pay, federal_tax, state_tax, social_security, medicare, other_deductions, "
        "total_deductions, net_pay, employer_social_security, employer_medicare, employer_futa, employer_suta, "
        "retirement_employee, retirement_employer, health_insurance, dental_insurance, vision_insurance, "
        "hsa_contribution, double_time_hours, double_time_pay, vacation_hours, vacation_pay, sick_hours, sick_pay, "
        "work_state, bonus_pay, commission_pay, employer_fringe_cost, tips, cash_tips, ss_taxable_wages, "
        "medicare_taxable_wages, reimbursements, advance_amount, advance_repayment, garnishment_amount, "
        "shareholder_health, supplemental_flat) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
        "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, "
        "?35, ?36, ?37, ?38, ?39, ?40, ?41, ?42, ?43, ?44)",
        pay_run_id, p.employee_id, p.regular_hours, p.overtime_hours, p.regular_pay, p.overtime_pay, p.gross_pay,
        p.federal_tax, p.state_tax, p.social_security, p.medicare, p.other_deductions, p.total_deductions,
        p.net_pay, p.employer_social_security, p.employer_medicare, p.employer_futa, p.employer_suta,
        p.retirement_employee, p.retirement_employer, p.health_insurance, p.dental_insurance, p.vision_insurance,
        p.hsa_contribution, p.double_time_hours, p.double_time_pay, p.vacation_hours, p.vacation_pay,
        p.sick_hours, p.sick_pay, p.work_state, p.bonus_pay, p.commission_pay, p.employer_fringe_cost, p.tips,
        p.cash_tips, p.ss_taxable_wages, p.medicare_taxable_wages, p.reimbursements, p.advance_amount,
        p.advance_repayment, p.garnishment_amount, p.shareholder_health, p.supplemental_flat);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return guard->last_insert_rowid();
}

// Overwrites the calculated values of an existing paycheck and keeps its id, so rows that refer to
// it stay attached; class, check and deposit columns keep their values too. The numbering is not
// in reading order: the run and the employee are ?33 and ?34, between employer_fringe_cost (?32)
// and tips (?35). The arguments follow the numbers, so a new column is best added as ?45 with its
// value at the end.
Status store_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id,
                          const models::PayrollItem& p) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "UPDATE payroll_items SET regular_hours = ?1, overtime_hours = ?2, regular_pay = ?3, overtime_pay = ?4, "
        "gross_pay = ?5, federal_tax = ?6, state_tax = ?7, social_security = ?8, medicare = ?9, "
        "other_deductions = ?10, total_deductions = ?11, net_pay = ?12, employer_social_security = ?13, "
        "employer_medicare = ?14, employer_futa = ?15, employer_suta = ?16, retirement_employee = ?17, "
        "retirement_employer = ?18, health_insurance = ?19, dental_insurance = ?20, vision_insurance = ?21, "
        "hsa_contribution = ?22, double_time_hours = ?23, double_time_pay = ?24, vacation_hours = ?25, "
        "vacation_pay = ?26, sick_hours = ?27, sick_pay = ?28, work_state = ?29, bonus_pay = ?30, "
        "commission_pay = ?31, employer_fringe_cost = ?32, tips = ?35, cash_tips = ?36, ss_taxable_wages = ?37, "
        "medicare_taxable_wages = ?38, reimbursements = ?39, advance_amount = ?40, advance_repayment = ?41, "
        "garnishment_amount = ?42, shareholder_health = ?43, supplemental_flat = ?44 "
        "WHERE pay_run_id = ?33 AND employee_id = ?34",
        p.regular_hours, p.overtime_hours, p.regular_pay, p.overtime_pay, p.gross_pay, p.federal_tax, p.state_tax,
        p.social_security, p.medicare, p.other_deductions, p.total_deductions, p.net_pay,
        p.employer_social_security, p.employer_medicare, p.employer_futa, p.employer_suta, p.retirement_employee,
        p.retirement_employer, p.health_insurance, p.dental_insurance, p.vision_insurance, p.hsa_contribution,
        p.double_time_hours, p.double_time_pay, p.vacation_hours, p.vacation_pay, p.sick_hours, p.sick_pay,
        p.work_state, p.bonus_pay, p.commission_pay, p.employer_fringe_cost, pay_run_id, employee_id, p.tips,
        p.cash_tips, p.ss_taxable_wages, p.medicare_taxable_wages, p.reimbursements, p.advance_amount,
        p.advance_repayment, p.garnishment_amount, p.shareholder_health, p.supplemental_flat));
}

// Splits an hourly rate into the part paid in cash, which is taxable, and the part the employer
// pays into plans. For example, 10 hours at base 30.00 with health and welfare 5.00 as cash and
// pension 4.00 to a plan give a rate of 39.00 and an amount of 390.00, of which 350.00 is taxable
// and 40.00 is employer fringe.
Result<std::int64_t> insert_wage_allocation(db::Database& db, std::int64_t payroll_item_id,
                                            const models::WageAllocationInput& a) {
    const double rate = a.base_rate + a.health_welfare_rate + a.pension_rate + a.training_rate + a.other_fringe_rate;
    double cash_rate = a.base_rate;
    double plan_rate = 0.0;
    const std::pair<double, bool> fringes[] = {{a.health_welfare_rate, a.health_welfare_as_cash},
                                                {a.pension_rate, a.pension_as_cash},
                                                {a.training_rate, a.training_as_cash},
                                                {a.other_fringe_rate, a.other_fringe_as_cash}};
    // Each fringe goes to exactly one side, so the cash and plan rates together make up the full
    // rate. The base rate is cash from the start.
    for (const auto& [fringe, as_cash] : fringes) (as_cash ? cash_rate : plan_rate) += fringe;
    auto guard = db::lock_connection(db);
    // The three products are stored as computed, without rounding to cents, so 7.5 hours at 33.33
    // are kept as about 249.975.
    auto r = guard->execute(
        "INSERT INTO payroll_wage_allocations (payroll_item_id, project_id, description, hours, rate, amount, "
        "work_state, base_rate, health_welfare_rate, health_welfare_as_cash, pension_rate, pension_as_cash, "
        "training_rate, training_as_cash, other_fringe_rate, other_fringe_as_cash, taxable_amount, "
        "employer_fringe_amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
        "?17, ?18)",
        payroll_item_id, a.project_id, a.description, a.hours, rate, a.hours * rate, a.work_state, a.base_rate,
        a.health_welfare_rate, a.health_welfare_as_cash, a.pension_rate, a.pension_as_cash, a.training_rate,
        a.training_as_cash, a.other_fringe_rate, a.other_fringe_as_cash, a.hours * cash_rate, a.hours * plan_rate);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return guard->last_insert_rowid();
}

// Removes all allocations of the paycheck at once; a paycheck that has none is no error.
Status delete_wage_allocations(db::Database& db, std::int64_t payroll_item_id) {
    auto guard = db::lock_connection(db);
    return rows::written(
        guard->execute("DELETE FROM payroll_wage_allocations WHERE payroll_item_id = ?1", payroll_item_id));
}

// Looks up the id first, so an unknown paycheck ends here with nothing deleted. The local taxes
// and allocations go before the paycheck they point to, and the totals are refreshed last because
// they are summed from the rows that remain. The first failing step ends the sequence.
Status delete_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id) {
    auto id = find_payroll_item_id(db, pay_run_id, employee_id);
    if (!id) return fail(id.error());
    if (auto s = delete_payroll_item_local_taxes(db, *id); !s) return s;
    if (auto s = delete_wage_allocations(db, *id); !s) return s;
    {
        // The block limits this lock to the one delete; the refresh below takes its own.
        auto guard = db::lock_connection(db);
        if (auto s = rows::written(guard->execute("DELETE FROM payroll_items WHERE id = ?1", *id)); !s) return s;
    }
    return refresh_pay_run_totals(db, pay_run_id);
}

// Deletes the run's own row and nothing else; this statement does not touch its paychecks.
Status delete_pay_run_row(db::Database& db, std::int64_t pay_run_id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute("DELETE FROM pay_runs WHERE id = ?1", pay_run_id));
}

double ytd_gross_wages_of(db::Database& db, std::int64_t employee_id, std::string_view year) {
    auto guard = db::lock_connection(db);
    auto paid = guard->query_row(
        "SELECT COALESCE(SUM(pi.gross_pay - CASE WHEN e.health_insurance_pretax = 1 THEN "
        "COALESCE(pi.health_insurance, 0) + COALESCE(pi.dental_insurance, 0) + COALESCE(pi.vision_insurance, 0) "
        "ELSE 0 END - COALESCE(pi.hsa_contribution, 0)), 0) FROM payroll_items pi "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
        "WHERE pi.employee_id = ?1 AND pr.status = 'processed' AND strftime('%Y', pr.pay_date) = ?2",
        item_store_read_real, employee_id, year);
    auto prior = guard->query_row(
        "SELECT COALESCE(SUM(gross_wages), 0) FROM prior_payroll WHERE employee_id = ?1 AND tax_year = ?2",
        item_store_read_real, employee_id, year);
    return paid.value_or(0.0) + prior.value_or(0.0);
}

// Adds up the Medicare wages stored on each paycheck, rather than working them out from gross pay
// and deductions as ytd_gross_wages_of does. The rules on processed runs and the pay date's year
// are the same.
Result<double> ytd_fica_wages_of(db::Database& db, std::int64_t employee_id, std::string_view year) {
    auto guard = db::lock_connection(db);
    auto paid = guard->query_row(
        "SELECT COALESCE(SUM(pi.medicare_taxable_wages), 0) FROM payroll_items pi "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pi.employee_id = ?1 AND pr.status = 'processed' AND strftime('%Y', pr.pay_date) = ?2",
        item_store_read_real, employee_id, year);
    if (!paid) return fail(AppError::from_sqlite(paid.error()));
    auto prior = guard->query_row(
        "SELECT COALESCE(SUM(medicare_taxable_wages), 0) FROM prior_payroll WHERE employee_id = ?1 "
        "AND tax_year = ?2",
        item_store_read_real, employee_id, year);
    return *paid + prior.value_or(0.0);
}

// Takes the year from the first four characters, so "2024-03-15" gives 2024. All of them must be
// digits: "03/15/2024" starts with "03/1", where parsing stops at the slash, and falls back to the
// current year, as an empty text does.
std::int32_t pay_date_year(std::string_view pay_date) {
    std::int32_t year = 0;
    const std::string_view head = pay_date.substr(0, 4);
    auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), year);
    // Checking the end pointer matters because from_chars also succeeds on a mere leading number.
    if (ec == std::errc{} && end == head.data() + head.size() && !head.empty()) return year;
    // The system clock counts in UTC, so around New Year the fallback year can differ from the
    // local one.
    const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const auto today = std::chrono::year_month_day(now);
    return static_cast<std::int32_t>(static_cast<int>(today.year()));
}

// MAX without matching rows still returns one row holding NULL. That is why this uses query_row
// with an optional text, and a year without processed runs gives none instead of an error.
Result<std::optional<std::string>> latest_processed_pay_date(db::Database& db, std::string_view year) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row(
        "SELECT MAX(pay_date) FROM pay_runs WHERE status = 'processed' AND substr(pay_date, 1, 4) = ?1",
        [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, year));
}

// Two periods overlap when each starts no later than the other ends, and a shared day is enough: a
// run for March 1 to 15 is found when asking for March 15 to 31. Only processed regular runs
// count. A run is passed over when another run voids it and holds a paycheck for this same
// employee, so a void that covers other employees only does not free this one. Of several matches,
// the one with the earliest period start is returned.
Result<std::optional<PaidPeriod>> processed_run_paying(db::Database& db, std::int64_t employee_id,
                                                       std::string_view start, std::string_view end) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_optional(
        "SELECT r.pay_run_number, r.pay_period_start, r.pay_period_end, r.pay_date FROM pay_runs r "
        "JOIN payroll_items i ON i.pay_run_id = r.id "
        "WHERE r.status = 'processed' AND r.run_type = 'regular' AND i.employee_id = ?1 "
        "AND r.pay_period_start <= ?3 AND r.pay_period_end >= ?2 "
        "AND NOT EXISTS (SELECT 1 FROM pay_runs v JOIN payroll_items vi ON vi.pay_run_id = v.id "
        "WHERE v.voids_run_id = r.id AND vi.employee_id = i.employee_id) "
        "ORDER BY r.pay_period_start, r.id LIMIT 1",
        [](const db::Stmt& st) {
            return PaidPeriod{std::string(st.text_view(0)), std::string(st.text_view(1)), std::string(st.text_view(2)),
                              std::string(st.text_view(3))};
        },
        employee_id, start, end));
}

// Works like latest_processed_pay_date: the year is matched on the first four characters of the
// date, and a year without records gives none.
Result<std::optional<std::string>> latest_prior_payroll_as_of(db::Database& db, std::string_view year) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row("SELECT MAX(as_of) FROM prior_payroll WHERE substr(as_of, 1, 4) = ?1",
                                         [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, year));
}

}  // namespace qv::repo
