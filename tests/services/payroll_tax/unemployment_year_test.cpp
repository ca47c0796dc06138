// A textbook year of weekly payroll through the pay-run service: three
// employees at 422, 510 and 695 a week for 26 weeks, FUTA at 0.6 % and the
// state at 5.4 %, both on the first 7,000. The employer's taxes are worked on
// the year to date, so each employee's year is exactly 7,000 × the rate, and
// Form 940 is worked from the wages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/payroll/pay_run_company.hpp"
#include "services/payroll_tax/form_940.hpp"
#include "util/dates.hpp"

namespace {

class UnemploymentYear : public qv::test::PayRunCompanyTest {
protected:
    std::vector<std::int64_t> staff;

    void SetUp() override {
        company.exec("INSERT INTO employer_suta_rates (state_code, tax_year, rate, wage_base) "
                     "VALUES ('TX', 2026, 0.054, 7000)");
        for (const double weekly : {422.0, 510.0, 695.0}) {
            const auto id = hire("Weekly", std::to_string(static_cast<int>(weekly)), ", state", ", 'TX'");
            company.exec("UPDATE employees SET pay_type = 'salary', pay_rate = " + std::to_string(weekly * 52) +
                         " WHERE id = " + std::to_string(id));
            staff.push_back(id);
        }
        const auto first_friday = *qv::dates::parse_civil_date("2026-01-02");  // 13 paydays in each of Q1 and Q2
        for (int week = 0; week < 26; ++week)
            processed_run(run_args(qv::dates::format_civil_date(*qv::dates::add_weeks(first_friday, week))));
    }

    double employer(const std::string& column, std::int64_t employee, const std::string& first,
                    const std::string& last) {
        return real("SELECT ROUND(SUM(pi." + column + "), 2) FROM payroll_items pi JOIN pay_runs pr ON "
                    "pr.id = pi.pay_run_id WHERE pi.employee_id = " + std::to_string(employee) +
                    " AND pr.pay_date BETWEEN '" + first + "' AND '" + last + "'");
    }
};

TEST_F(UnemploymentYear, Form940IsWorkedFromTheWagesToTheCent) {
    auto f = qv::payroll_tax::compute_form_940(db(), 2026);
    ASSERT_TRUE(f) << qv::format_app_error(f.error());
    EXPECT_DOUBLE_EQ(f->total_payments, 42302.00);
    EXPECT_DOUBLE_EQ(f->excess_payments, 21302.00);
    EXPECT_DOUBLE_EQ(f->subtotal, 21302.00);
    EXPECT_DOUBLE_EQ(f->taxable_futa_wages, 21000.00);
    EXPECT_DOUBLE_EQ(f->futa_tax, 126.00);
    EXPECT_DOUBLE_EQ(f->total_futa_after, 126.00);
    EXPECT_EQ(f->quarterly_futa, (std::vector<double>{114.70, 11.30, 0.0, 0.0}));
}

TEST_F(UnemploymentYear, EachEmployeesYearIsTheWageBaseTimesTheRate) {
    // 422 × 0.006 = 2.532 a week: the paycheck that reaches 7,000 takes up the cents.
    for (std::size_t i = 0; i < staff.size(); ++i) {
        SCOPED_TRACE("employee " + std::to_string(i));
        EXPECT_DOUBLE_EQ(employer("employer_futa", staff[i], "2026-01-01", "2026-12-31"), 42.00);
        EXPECT_DOUBLE_EQ(employer("employer_suta", staff[i], "2026-01-01", "2026-12-31"), 378.00);
    }
    // The first quarter: 13 weeks of 422 (5,486), of 510 (6,630) and 7,000 of 695's.
    const std::vector<std::pair<std::string, std::vector<double>>> quarter1 = {
        {"employer_futa", {32.92, 39.78, 42.00}}, {"employer_suta", {296.24, 358.02, 378.00}}};
    double suta_q1 = 0.0;
    for (const auto& [column, amounts] : quarter1)
        for (std::size_t i = 0; i < staff.size(); ++i) {
            const double amount = employer(column, staff[i], "2026-01-01", "2026-03-31");
            EXPECT_DOUBLE_EQ(amount, amounts[i]) << column << " of employee " << i;
            if (column == "employer_suta") suta_q1 += amount;
        }
    EXPECT_NEAR(suta_q1, 1032.26, 1e-9);  // 19,116 × 5.4 %
}

}  // namespace
