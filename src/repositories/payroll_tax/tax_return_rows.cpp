/*
 * Gathers the payroll figures for the federal employer returns and keeps the hand-entered Form 941
 * adjustments. Paychecks are joined to their pay runs and counted by pay date, only from processed
 * runs. Two shared SQL fragments hold the definitions of 941 liability and FUTA fringe benefits,
 * so the total and its daily split agree, as do the exempt sums and the quarterly wages. The
 * fragments use the table aliases pi and e, which a query has to provide.
 */
#include "repositories/payroll_tax/tax_return_rows.hpp"

#include "db/connection.hpp"
#include "repositories/payroll/payroll_form_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Each part has its own COALESCE because one NULL in a plain addition would make the whole
// paycheck's sum NULL, and SUM would then skip it.
constexpr std::string_view k941LiabilitySum =
    "COALESCE(pi.federal_tax, 0) + COALESCE(pi.social_security, 0) + COALESCE(pi.employer_social_security, 0) + "
    "COALESCE(pi.medicare, 0) + COALESCE(pi.employer_medicare, 0)";

// An item's payments exempt from FUTA as fringe benefits: pre-tax health
// premiums (when the employee's insurance is pre-tax), HSA and the owner's
// health insurance the company paid. The paycheck's FUTA wages leave out the same.
constexpr std::string_view kFutaFringe =
    "(CASE WHEN COALESCE(e.health_insurance_pretax, 0) <> 0 "
    "THEN COALESCE(pi.health_insurance, 0) + COALESCE(pi.dental_insurance, 0) + COALESCE(pi.vision_insurance, 0) "
    "ELSE 0 END) + COALESCE(pi.hsa_contribution, 0) + COALESCE(pi.shareholder_health, 0)";

// Puts `select` before the shared joins and conditions and `tail` after them. The first and last
// day are ?1 and ?2, so callers bind them in that order. Employees are not joined, so kFutaFringe
// cannot be used here.
std::string processed_items_between(std::string_view select, std::string_view tail = {}) {
    std::string sql(select);
    sql += " FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id "
           "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2";
    sql += tail;
    return sql;
}

}  // namespace

Result<double> sum_941_liability(db::Database& db, std::string_view first_day, std::string_view last_day) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row(
        processed_items_between("SELECT COALESCE(SUM(" + std::string(k941LiabilitySum) + "), 0)"),
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, first_day, last_day));
}

Result<std::vector<models::LiabilityDay>> list_941_liability_days(db::Database& db, std::string_view first_day,
                                                                  std::string_view last_day) {
    auto guard = db::lock_connection(db);
    // Grouping by day leaves out days without paychecks, so an empty span gives an empty list,
    // where sum_941_liability gives 0.
    return rows::mapped(guard->query_all(
        processed_items_between("SELECT pr.pay_date, SUM(" + std::string(k941LiabilitySum) + ")",
                          " GROUP BY pr.pay_date ORDER BY pr.pay_date"),
        read_liability_day_row, first_day, last_day));
}

Result<std::optional<std::string>> latest_prior_payroll_as_of(db::Database& db, std::string_view first_day,
                                                              std::string_view last_day) {
    auto guard = db::lock_connection(db);
    // MAX without GROUP BY returns one row even when nothing matches, with NULL in it. That is why
    // query_row is enough and the value is read as optional.
    return rows::mapped(guard->query_row("SELECT MAX(as_of) FROM prior_payroll WHERE as_of >= ?1 AND as_of <= ?2",
                                         [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, first_day,
                                         last_day));
}

Result<FutaExemptSums> sum_futa_exempt_payments(db::Database& db, std::int32_t year) {
    auto guard = db::lock_connection(db);
    // An employee counts in one of the two sums, not both. With pre-tax health of 50 and HSA of
    // 20, a non-exempt employee adds 70 to the first; an exempt one with gross pay of 800 adds 800
    // to the second and no fringe. A NULL futa_exempt counts as not exempt.
    return rows::mapped(guard->query_row(
        "SELECT COALESCE(SUM(CASE WHEN COALESCE(e.futa_exempt, 0) = 0 THEN " + std::string(kFutaFringe) +
            " ELSE 0 END), 0), "
            "COALESCE(SUM(CASE WHEN e.futa_exempt = 1 THEN pi.gross_pay ELSE 0 END), 0) "
            "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
            "WHERE pr.status = 'processed' AND substr(pr.pay_date, 1, 4) = ?1",
        [](const db::Stmt& st) -> DbResult<FutaExemptSums> {
            rows::RowReader r(st);
            FutaExemptSums s;
            s.fringe_benefits = r.real(0);
            s.exempt_employees = r.real(1);
            return r.finish(std::move(s));
        },
        std::to_string(year)));
}

Result<std::vector<FutaWagesRow>> list_futa_wages_by_quarter(db::Database& db, std::int32_t year) {
    auto guard = db::lock_connection(db);
    // Integer division turns the month into a quarter: March (3 + 2) / 3 = 1, April 6 / 3 = 2,
    // December 14 / 3 = 4. The brackets around the fringe matter: gross 1000 with 50 and 20 gives
    // 930, without them 970. The final ORDER BY covers both halves of the union, so an employee's
    // opening balance, as quarter 0, comes before the real quarters.
    return rows::mapped(guard->query_all(
        "SELECT pi.employee_id, (CAST(substr(pr.pay_date, 6, 2) AS INTEGER) + 2) / 3, "
        "SUM(pi.gross_pay - (" + std::string(kFutaFringe) + ")) "
            "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
            "WHERE pr.status = 'processed' AND substr(pr.pay_date, 1, 4) = ?1 AND COALESCE(e.futa_exempt, 0) = 0 "
            "GROUP BY 1, 2 "
            "UNION ALL SELECT employee_id, 0, SUM(COALESCE(medicare_taxable_wages, 0)) FROM prior_payroll "
            "WHERE tax_year = ?2 GROUP BY 1 ORDER BY 1, 2",
        [](const db::Stmt& st) -> DbResult<FutaWagesRow> {
            rows::RowReader r(st);
            FutaWagesRow row;
            row.employee_id = r.integer(0);
            row.quarter = static_cast<std::int32_t>(r.integer(1));
            row.wages = r.real(2);
            return r.finish(std::move(row));
        },
        std::to_string(year), std::int64_t{year}));
}

Result<std::optional<models::Form941Adjustments>> find_941_adjustments(db::Database& db, std::int32_t year,
                                                                       std::int32_t quarter) {
    auto guard = db::lock_connection(db);
    // No row gives an empty optional, which callers can tell apart from stored adjustments of
    // zero.
    return rows::mapped(guard->query_optional(
        "SELECT sick_pay, tips_gtl, note FROM form_941_adjustments WHERE year = ?1 AND quarter = ?2",
        [](const db::Stmt& st) -> DbResult<models::Form941Adjustments> {
            rows::RowReader r(st);
            models::Form941Adjustments a;
            a.sick_pay = r.real(0);
            a.tips_gtl = r.real(1);
            a.note = r.opt_text(2);
            return r.finish(std::move(a));
        },
        year, quarter));
}

Status upsert_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter,
                              const models::Form941Adjustments& a) {
    auto guard = db::lock_connection(db);
    // Needs a unique key over year and quarter. All three values are replaced together, so a
    // caller changing one has to pass the other two as they were.
    return rows::written(guard->execute(
        "INSERT INTO form_941_adjustments (year, quarter, sick_pay, tips_gtl, note) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (year, quarter) DO UPDATE SET sick_pay = excluded.sick_pay, tips_gtl = excluded.tips_gtl, "
        "note = excluded.note",
        year, quarter, a.sick_pay, a.tips_gtl, a.note));
}

Status delete_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter) {
    auto guard = db::lock_connection(db);
    return rows::written(
        guard->execute("DELETE FROM form_941_adjustments WHERE year = ?1 AND quarter = ?2", year, quarter));
}

}  // namespace qv::repo
