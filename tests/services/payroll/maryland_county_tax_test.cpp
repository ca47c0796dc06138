// The built-in Maryland county tax on the state formula's taxable income:
// three semi-monthly paychecks worked by hand at Montgomery County's 3.20 %,
// one with a 401(k) deferral, beside a city tax that keeps gross wages, and
// the W-2's local wages beside its state wages.
#include <gtest/gtest.h>

#include <string>

#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll/w2_figures.hpp"
#include "services/payroll_tax/builtin_state_tables.hpp"
#include "services/payroll_tax/default_tax_tables.hpp"

namespace {

using namespace qv;

// Fixture for employees who owe the county tax. SetUp has to run before salaried(), because the
// link row that salaried() writes carries the id stored in county.
class MarylandCountyTax : public test::PayRunCompanyTest {
protected:
    void SetUp() override {
        // Seeding comes before the lookup because the county tax is found by its name constant. If
        // seeding fails, the assertion leaves SetUp and county stays 0.
        ASSERT_TRUE(payroll_tax::seed_builtin_tax_tables(db()));
        county = scalar("SELECT id FROM local_tax_definitions WHERE name = '" +
                        std::string(payroll_tax::kMarylandCountyTaxName) + "'");
    }
    // A salaried semi-monthly Maryland employee paid `annual` a year.
    std::int64_t salaried(const std::string& first, double annual, const std::string& columns = "",
                          const std::string& values = "") {
        const auto id = hire(first, "Md", ", state, work_state, hire_date" + columns,
                             ", 'MD', 'MD', '2026-01-01'" + values);
        // hire() has already written hourly, 25 and weekly, so the pay terms are changed by an
        // update; naming those columns again in the insert would repeat them. Semi-monthly means
        // 24 paychecks a year, so 240,000 comes to 10,000.00 each.
        company.exec("UPDATE employees SET pay_type = 'salary', pay_frequency = 'semimonthly', pay_rate = " +
                     std::to_string(annual) + " WHERE id = " + std::to_string(id));
        // The override is a fraction, 0.032 for 3.2 %, and the county amounts expected in these
        // tests are worked with it.
        company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id, rate_override) VALUES (" +
                     std::to_string(id) + ", " + std::to_string(county) + ", 0.032)");
        return id;
    }
    // Reads one figure of one tax on one employee's paycheck in one run. The column name goes into
    // the SQL as it stands, so it has to be a column of the joined tables.
    double local(std::int64_t run, std::int64_t employee, std::int64_t tax, const char* column) {
        return real(std::string("SELECT ") + column + " FROM payroll_local_taxes lt JOIN payroll_items pi ON "
                    "pi.id = lt.payroll_item_id WHERE pi.pay_run_id = " + std::to_string(run) +
                    " AND pi.employee_id = " + std::to_string(employee) + " AND lt.local_tax_id = " +
                    std::to_string(tax));
    }
    std::int64_t county = 0;
};

TEST_F(MarylandCountyTax, CountyRateOnTheStateFormulasTaxableIncome) {
    // A 10,000.00 a paycheck: (240,000 - 3,400) x 3.2 % / 24 = 315.47 (not 320.00 on gross).
    // B 1,800.00 less a 5 % deferral of 90.00: (41,040 - 3,400) x 3.2 % / 24 = 50.19 (not 57.60).
    // C 1,500.00: (36,000 - 3,400) x 3.2 % / 24 = 43.47 (not 48.00).
    const auto a = salaried("A", 240000), c = salaried("C", 36000);
    // B earns 43,200 / 24 = 1,800.00 a paycheck. The 5 % deferral takes 90.00, and the remaining
    // 1,710.00 x 24 gives the 41,040 in the sum above.
    const auto b = salaried("B", 43200, ", retirement_plan_type, retirement_contribution_type, "
                            "retirement_contribution_value", ", '401k', 'percent', 5");
    company.exec("INSERT INTO local_tax_definitions (name, tax_type, default_rate, is_employer_paid, is_active, "
                 "display_order) VALUES ('City wage tax', 'flat', 0.01, 0, 1, 1)");
    const auto city = scalar("SELECT MAX(id) FROM local_tax_definitions");
    // No rate_override here, so B's city tax comes from the definition's default rate of 0.01.
    company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (" + std::to_string(b) + ", " +
                 std::to_string(city) + ")");
    auto args = run_args("2026-01-15");
    // run_args() puts all three dates on the pay date. Moving the start makes the period January 1
    // to 15.
    args.pay_period_start = "2026-01-01";
    const auto run = processed_run(args);

    struct Want {
        std::int64_t employee;
        double tax, wages;
    };
    // The stored taxable wages are the paycheck's own wages after the deferral, before the 3,400
    // comes off: 1,710.00 for B, although the tax is worked on less.
    for (const Want& w : {Want{a, 315.47, 10000.00}, Want{b, 50.19, 1710.00}, Want{c, 43.47, 1500.00}}) {
        EXPECT_DOUBLE_EQ(local(run, w.employee, county, "tax_amount"), w.tax) << w.employee;
        EXPECT_DOUBLE_EQ(local(run, w.employee, county, "taxable_wages"), w.wages) << w.employee;
    }
    // A city tax on gross wages keeps them: 1 % of 1,800.00.
    EXPECT_DOUBLE_EQ(local(run, b, city, "tax_amount"), 18.00);
    // The same paycheck therefore holds two wage bases, 1,800.00 for the city and 1,710.00 for the
    // county.
    EXPECT_DOUBLE_EQ(local(run, b, city, "taxable_wages"), 1800.00);
    // B's deductions hold both local taxes.
    EXPECT_DOUBLE_EQ(real("SELECT gross_pay - total_deductions - net_pay FROM payroll_items WHERE employee_id = " +
                          std::to_string(b)),
                     0.0);

    auto w2 = payroll::build_w2_data(db(), 2026, nullptr);
    ASSERT_TRUE(w2) << format_app_error(w2.error());
    // A and C have the county tax alone, so their local wages can be held against their state
    // wages. B also has the city tax, on a different base.
    for (const auto& e : w2->employees)
        if (e.employee_id == a || e.employee_id == c) {
            EXPECT_DOUBLE_EQ(e.box18_local_wages, e.box16_state_wages) << e.employee_id;
        }
}

TEST_F(MarylandCountyTax, StateExemptionsComeOffAndAnExemptEmployeeOwesNone) {
    // Two MW507 exemptions of 3,200: (60,000 - 3,400 - 6,400) x 3.2 % / 24 = 66.93.
    const auto d = salaried("D", 60000, ", state_allowances", ", 2");
    // E earns the same as D but is exempt from state withholding, which has to switch off the
    // county tax as well.
    const auto e = salaried("E", 60000, ", state_withholding_exempt", ", 1");
    const auto run = processed_run(run_args("2026-01-15"));
    EXPECT_DOUBLE_EQ(local(run, d, county, "tax_amount"), 66.93);
    // An exempt employee gets no local tax row at all, not a row of 0.00, so the rows are counted
    // instead of read through local().
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM payroll_local_taxes lt JOIN payroll_items pi ON pi.id = "
                     "lt.payroll_item_id WHERE pi.employee_id = " + std::to_string(e)),
              0);
}

TEST_F(MarylandCountyTax, TheStateLiabilityHoldsTheCountyTaxPaidWithIt) {
    const auto a = salaried("A", 240000);
    company.exec("INSERT INTO local_tax_definitions (name, tax_type, default_rate, is_employer_paid, is_active, "
                 "display_order) VALUES ('City wage tax', 'flat', 0.01, 0, 1, 1)");
    company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (" + std::to_string(a) +
                 ", (SELECT MAX(id) FROM local_tax_definitions))");
    // One paycheck falls in the first quarter and one in the second. January has to be processed
    // first, since a run dated before a processed run of the same year is refused.
    processed_run(run_args("2026-01-15"));
    processed_run(run_args("2026-04-15"));
    auto s = payroll::compute_tax_liability_summary(db(), 2026);
    ASSERT_TRUE(s) << format_app_error(s.error());
    // 315.47 a paycheck to the state with its withholding; the city's 100.00 is not the state's.
    EXPECT_DOUBLE_EQ(s->quarters[0].employee_county_tax, 315.47);
    // Two paychecks of 315.47.
    EXPECT_DOUBLE_EQ(s->ytd_totals.employee_county_tax, 630.94);
    const auto& y = s->ytd_totals;
    // The city tax would add 200.00 over the two paychecks, so counting it here would break the
    // equality. The sums are of doubles, hence the tolerance.
    EXPECT_NEAR(y.total_state_liability, y.employee_state_tax + 630.94 + y.suta, 1e-9);
    EXPECT_NEAR(y.total_liability, y.total_federal_liability + y.total_state_liability, 1e-9);
}

}  // namespace
