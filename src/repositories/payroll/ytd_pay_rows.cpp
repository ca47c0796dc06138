/*
 * Sums an employee's paychecks for a pay stub: once over the fixed list of pay columns, once
 * grouped by local tax. The column query is assembled from a table of names, so a figure's place
 * in the result vector is its place in that table, and the row reader walks the same positions.
 * Both statements use one year-to-date test (run processed, pay date in the year, pay date not
 * after the limit), which has to change in both together so that the stub's figures cover the same
 * paychecks.
 */
#include "repositories/payroll/ytd_pay_rows.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Must follow the order of YtdPayColumn, because the enum names positions in the result: gross_pay
// is entry 9 here and kYtdGrossPay is 9 there. An extra name fails to compile, but too few leave
// null pointers at the end.
constexpr const char* kYtdPayColumnNames[kYtdColumnCount] = {
    "regular_pay",      "overtime_pay",     "double_time_pay",     "vacation_pay",     "sick_pay",
    "bonus_pay",        "commission_pay",   "tips",                "cash_tips",        "gross_pay",
    "federal_tax",      "state_tax",        "social_security",     "medicare",         "other_deductions",
    "retirement_employee", "health_insurance", "dental_insurance", "vision_insurance", "hsa_contribution",
    "total_deductions", "reimbursements",   "advance_amount",      "advance_repayment", "garnishment_amount",
    "net_pay",          "shareholder_health"};

// Built on the first call and kept, since the names never change; the text holds no caller input.
const std::string& ytd_pay_sql() {
    static const std::string sql = [] {
        std::string s = "SELECT ";
        for (std::size_t i = 0; i < kYtdColumnCount; ++i) {
            if (i) s += ", ";
            // SUM over no rows is NULL; COALESCE makes an employee with no matching paychecks read
            // as zeros.
            s += "COALESCE(SUM(pi." + std::string(kYtdPayColumnNames[i]) + "), 0)";
        }
        // With '2024' and '2024-03-15', a run paid 2024-03-15 counts, while 2024-03-29 and
        // 2023-12-29 do not.
        s += " FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id WHERE pi.employee_id = ?1 AND "
             "pr.status = 'processed' AND substr(pr.pay_date, 1, 4) = ?2 AND pr.pay_date <= ?3";
        return s;
    }();
    return sql;
}

}  // namespace

DbResult<std::vector<double>> read_year_to_date_pay_figures(const db::Stmt& st) {
    std::vector<double> out;
    out.reserve(kYtdColumnCount);
    for (std::size_t i = 0; i < kYtdColumnCount; ++i) {
        auto v = rows::read_real(st, static_cast<int>(i));
        if (!v) return std::unexpected(v.error());
        out.push_back(*v);
    }
    return out;
}

Result<std::vector<double>> year_to_date_pay_figures(db::Database& db, std::int64_t employee_id,
                                                     std::string_view year, std::string_view through_pay_date) {
    auto g = db::lock_connection(db);
    return rows::mapped(
        g->query_row(ytd_pay_sql(), read_year_to_date_pay_figures, employee_id, year, through_pay_date));
}

Result<std::vector<StubLocalTax>> stub_local_taxes(db::Database& db, std::int64_t employee_id,
                                                   std::int64_t payroll_item_id, std::string_view year,
                                                   std::string_view through_pay_date) {
    auto g = db::lock_connection(db);
    // The WHERE admits a tax line that is on this paycheck or in the year-to-date set, and the two
    // CASE sums then separate them. With 100 on earlier processed runs and 40 on this paycheck in
    // an unprocessed run, current is 40 and ytd 100; once that run is processed and within the
    // limit, ytd is 140.
    return rows::mapped(g->query_all(
        "SELECT ltd.id, COALESCE(ltd.name, ''), "
        "COALESCE(SUM(CASE WHEN plt.payroll_item_id = ?4 THEN plt.tax_amount ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN pr.status = 'processed' AND substr(pr.pay_date, 1, 4) = ?2 AND pr.pay_date <= ?3 "
        "THEN plt.tax_amount ELSE 0 END), 0) "
        "FROM payroll_local_taxes plt JOIN payroll_items pi ON pi.id = plt.payroll_item_id "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN local_tax_definitions ltd ON ltd.id = plt.local_tax_id "
        "WHERE pi.employee_id = ?1 AND plt.is_employer_paid = 0 AND (plt.payroll_item_id = ?4 OR "
        "(pr.status = 'processed' AND substr(pr.pay_date, 1, 4) = ?2 AND pr.pay_date <= ?3)) "
        "GROUP BY ltd.id ORDER BY MIN(ltd.display_order), MIN(ltd.name), ltd.id",
        [](const db::Stmt& st) -> DbResult<StubLocalTax> {
            rows::RowReader r(st);
            StubLocalTax t{r.integer(0), r.text(1), r.real(2), r.real(3)};
            return r.finish(std::move(t));
        },
        employee_id, year, through_pay_date, payroll_item_id));
}

}  // namespace qv::repo
