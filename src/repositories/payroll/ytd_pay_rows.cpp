#include "repositories/payroll/ytd_pay_rows.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

constexpr const char* kYtdPayColumnNames[kYtdColumnCount] = {
    "regular_pay",      "overtime_pay",     "double_time_pay",     "vacation_pay",     "sick_pay",
    "bonus_pay",        "commission_pay",   "tips",                "cash_tips",        "gross_pay",
    "federal_tax",      "state_tax",        "social_security",     "medicare",         "other_deductions",
    "retirement_employee", "health_insurance", "dental_insurance", "vision_insurance", "hsa_contribution",
    "total_deductions", "reimbursements",   "advance_amount",      "advance_repayment", "garnishment_amount",
    "net_pay",          "shareholder_health"};

const std::string& ytd_pay_sql() {
    static const std::string sql = [] {
        std::string s = "SELECT ";
        for (std::size_t i = 0; i < kYtdColumnCount; ++i) {
            if (i) s += ", ";
            s += "COALESCE(SUM(pi." + std::string(kYtdPayColumnNames[i]) + "), 0)";
        }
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

Result<double> paycheck_employee_local_taxes(db::Database& db, std::int64_t payroll_item_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row(
        "SELECT COALESCE(SUM(tax_amount), 0) FROM payroll_local_taxes WHERE payroll_item_id = ?1 AND "
        "is_employer_paid = 0",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, payroll_item_id));
}

Result<double> year_to_date_employee_local_taxes(db::Database& db, std::int64_t employee_id, std::string_view year,
                                                 std::string_view through_pay_date) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row(
        "SELECT COALESCE(SUM(plt.tax_amount), 0) FROM payroll_local_taxes plt JOIN payroll_items pi ON "
        "pi.id = plt.payroll_item_id JOIN pay_runs pr ON pr.id = pi.pay_run_id WHERE pi.employee_id = ?1 AND "
        "pr.status = 'processed' AND substr(pr.pay_date, 1, 4) = ?2 AND pr.pay_date <= ?3 AND "
        "plt.is_employer_paid = 0",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, employee_id, year, through_pay_date));
}

}  // namespace qv::repo
