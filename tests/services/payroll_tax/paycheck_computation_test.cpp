/*
 * Checks paycheck figures twice: from a table of cases with the books given in memory, and against
 * a company database. Each case starts from the same salaried employee, alters the employee or the
 * input in its setup function and lists just the fields it is about. Checks shared by the cases
 * then tie net pay to gross pay, deductions, tips and the owner's insurance. The database tests
 * call compute_paycheck, which takes the entity type and the state unemployment rate from the
 * tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "models/payroll/employee.hpp"
#include "models/payroll/paycheck.hpp"
#include "services/payroll_tax/paycheck_computation.hpp"
#include "support/company_db.hpp"

namespace {

using qv::models::Employee;
using qv::models::PayFrequency;
using qv::models::PayrollInput;
using qv::models::PayrollItem;
using qv::models::PayType;
namespace pt = qv::payroll_tax;

using PaycheckField = double PayrollItem::*;

// Expected values are pairs of a member pointer and an amount, so a case can name any double field
// of PayrollItem. Year and entity stand last with defaults, which lets a case leave them out.
struct PaycheckCase {
    const char* name;
    std::function<void(Employee&, PayrollInput&)> setup;
    std::vector<std::pair<PaycheckField, double>> expected;
    int year = 2026;
    const char* entity = "sole_proprietorship";
};

// A salaried employee at 52,000 a year paid biweekly in Texas (no state tax).
Employee paycheck_salaried() {
    // 52,000 over 26 checks is 2,000.00, the gross behind most figures below. Pay type and
    // frequency are not set here and keep the defaults of Employee.
    Employee e;
    e.id = 7;
    e.first_name = "Ada";
    e.last_name = "Lovelace";
    e.pay_rate = 52000;
    e.work_state = "TX";
    return e;
}

// Gives 80 x 20 = 1,600.00 of regular pay unless wage allocations are added.
void hourly_at_20(Employee& e, PayrollInput& in) {
    e.pay_type = PayType::Hourly;
    e.pay_rate = 20;
    in.regular_hours = 80;
}

// The year-to-date cases work from what is left of a limit. In 2026, 184,000 leaves 500 under the
// base, and 6.2 % of it is 31.00; in 2025, 175,000 leaves 1,100, giving 68.20. With 199,000 the
// check passes 200,000 by 1,000, so the employee's Medicare is 29.00 + 0.9 % x 1,000 = 38.00.
TEST(PaycheckFigures, GrossToNetByCase) {
    // In the first case the 8 vacation hours are carved out of the salary, not added: 2,000 / 80 =
    // 25 an hour, so 200.00 is vacation and 1,800.00 regular pay. The unemployment taxes are 0.6 %
    // and 2.7 % of 2,000.
    const PaycheckCase cases[] = {
        {"salary with vacation hours",
         [](Employee&, PayrollInput& in) { in.vacation_hours = 8; },
         {{&PayrollItem::regular_pay, 1800.00},
          {&PayrollItem::vacation_pay, 200.00},
          {&PayrollItem::gross_pay, 2000.00},
          {&PayrollItem::federal_tax, 156.15},
          {&PayrollItem::social_security, 124.00},
          {&PayrollItem::medicare, 29.00},
          {&PayrollItem::total_deductions, 309.15},
          {&PayrollItem::net_pay, 1690.85},
          {&PayrollItem::employer_futa, 12.00},
          {&PayrollItem::employer_suta, 54.00}}},
        {"off-cycle salary without hours pays only the bonus",
         [](Employee&, PayrollInput& in) {
             // With no hours given, the off-cycle flag suppresses the salary, and gross is 500 +
             // 100.
             in.off_cycle = true;
             in.bonus = 500;
             in.commission = 100;
         },
         {{&PayrollItem::regular_pay, 0.0}, {&PayrollItem::gross_pay, 600.00}}},
        {"overtime at one and a half",
         [](Employee& e, PayrollInput& in) {
             hourly_at_20(e, in);
             // 10 x 20 x 1.5 = 300.00 on top of the 1,600.00.
             in.overtime_hours = 10;
         },
         {{&PayrollItem::regular_pay, 1600.00}, {&PayrollItem::overtime_pay, 300.00}, {&PayrollItem::gross_pay, 1900.00}}},
        {"5 % retirement lowers federal wages, not FICA wages",
         [](Employee& e, PayrollInput&) {
             e.retirement_plan_type = "401k";
             e.retirement_contribution_type = "percent";
             // 5 % of 2,000 is 100.00. Federal tax falls by 12 % of that, from 156.15 to 144.15,
             // while Medicare wages stay whole.
             e.retirement_contribution_value = 5;
         },
         {{&PayrollItem::retirement_employee, 100.00},
          {&PayrollItem::federal_tax, 144.15},
          {&PayrollItem::medicare_taxable_wages, 2000.00}}},
        {"supplemental bonus at the flat rate",
         [](Employee&, PayrollInput& in) {
             in.bonus = 1000;
             // The bonus is taxed apart from the salary: 156.15 + 22 % x 1,000 = 376.15.
             in.supplemental_flat = true;
         },
         {{&PayrollItem::gross_pay, 3000.00}, {&PayrollItem::federal_tax, 376.15}}},
        {"Social Security stops at the 2026 base",
         [](Employee&, PayrollInput& in) { in.ytd_fica_wages = 184000; },
         {{&PayrollItem::ss_taxable_wages, 500.00},
          {&PayrollItem::social_security, 31.00},
          {&PayrollItem::employer_social_security, 31.00},
          {&PayrollItem::employer_futa, 0.0}}},
        {"the 2025 base is 176,100",
         [](Employee&, PayrollInput& in) { in.ytd_fica_wages = 175000; },
         {{&PayrollItem::ss_taxable_wages, 1100.00}, {&PayrollItem::social_security, 68.20}},
         2025},
        {"additional Medicare above 200,000 for the employee only",
         [](Employee&, PayrollInput& in) { in.ytd_fica_wages = 199000; },
         {{&PayrollItem::medicare, 38.00}, {&PayrollItem::employer_medicare, 29.00}}},
        {"FICA exempt",
         [](Employee& e, PayrollInput&) { e.fica_exempt = true; },
         {{&PayrollItem::social_security, 0.0},
          {&PayrollItem::medicare, 0.0},
          {&PayrollItem::employer_social_security, 0.0},
          {&PayrollItem::employer_medicare, 0.0},
          {&PayrollItem::ss_taxable_wages, 0.0},
          {&PayrollItem::medicare_taxable_wages, 0.0}}},
        {"S corporation owner's health insurance",
         [](Employee& e, PayrollInput&) {
             e.pay_rate = 48000;
             // 24 checks a year: 48,000 / 24 = 2,000.00.
             e.pay_frequency = PayFrequency::Semimonthly;
             e.is_shareholder_owner = true;
             // A monthly amount: 600 x 12 / 24 = 300.00 per check. It raises gross to 2,300.00 but
             // stays out of the Social Security and Medicare wages.
             e.shareholder_health_insurance = 600;
         },
         {{&PayrollItem::shareholder_health, 300.00},
          {&PayrollItem::gross_pay, 2300.00},
          {&PayrollItem::medicare_taxable_wages, 2000.00},
          {&PayrollItem::social_security, 124.00}},
         2026,
         "s_corp"},
        {"owner's insurance ignored outside an S corporation",
         [](Employee& e, PayrollInput&) {
             e.is_shareholder_owner = true;
             // The entity stays at the default sole proprietorship, so the ownership flag alone
             // adds nothing.
             e.shareholder_health_insurance = 600;
         },
         {{&PayrollItem::shareholder_health, 0.0}, {&PayrollItem::gross_pay, 2000.00}}},
        {"cash tips in gross and FICA wages",
         [](Employee& e, PayrollInput& in) {
             hourly_at_20(e, in);
             in.cash_tips = 50;
         },
         {{&PayrollItem::gross_pay, 1650.00}, {&PayrollItem::medicare_taxable_wages, 1650.00}}},
        {"pre-tax premiums and HSA leave both wage bases",
         [](Employee& e, PayrollInput&) {
             e.health_insurance_premium = 100;
             // 2,000 - 100 - 50 = 1,850 for both bases. Federal tax drops by 12 % of 150 to
             // 138.15, and FICA is 114.70 and 26.83.
             e.hsa_contribution = 50;
         },
         {{&PayrollItem::medicare_taxable_wages, 1850.00},
          {&PayrollItem::health_insurance, 100.00},
          {&PayrollItem::total_deductions, 150.00 + 138.15 + 114.70 + 26.83}}},
        {"deductions above pay give a net of 0",
         [](Employee& e, PayrollInput&) {
             e.health_insurance_premium = 5000;
             // Taken after tax, 5,000 exceeds the whole check, so net pay stops at 0 instead of
             // going negative.
             e.health_insurance_pretax = false;
         },
         {{&PayrollItem::net_pay, 0.0}}},
        {"wage allocations with a fringe paid to a plan",
         [](Employee& e, PayrollInput& in) {
             hourly_at_20(e, in);
             qv::models::WageAllocationInput a;
             a.hours = 10;
             a.base_rate = 40;
             a.health_welfare_rate = 5;
             a.pension_rate = 3;
             // Pension paid as cash joins the wages: 10 x (40 + 3) = 430.00. The health and
             // welfare part, 10 x 5 = 50.00, remains an employer cost.
             a.pension_as_cash = true;
             // Allocation lines replace the hourly figure; the 80 hours at 20 set above do not
             // count towards regular pay.
             in.wage_allocations = {a};
         },
         {{&PayrollItem::regular_pay, 430.00}, {&PayrollItem::employer_fringe_cost, 50.00}}},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one setup cannot leak into the next.
        Employee e = paycheck_salaried();
        PayrollInput in;
        c.setup(e, in);
        pt::PaycheckBooks books;
        books.entity_type = c.entity;
        const PayrollItem item = pt::paycheck_figures(e, in, c.year, books);
        // The tolerance is far below a cent, so a figure left unrounded fails.
        for (const auto& [field, value] : c.expected) EXPECT_NEAR(item.*field, value, 1e-9) << c.name;
        EXPECT_GE(item.net_pay, 0.0) << c.name;
        // Cash tips and the owner's insurance leave the check.
        EXPECT_NEAR(item.net_pay,
                    std::max(item.gross_pay - item.total_deductions - item.cash_tips - item.shareholder_health, 0.0),
                    0.005)
            << c.name;
        EXPECT_EQ(item.employee_id, 7) << c.name;
        EXPECT_EQ(item.employee_name, "Ada Lovelace") << c.name;
        EXPECT_EQ(item.work_state, "TX") << c.name;
    }
}

class PaycheckBooksTest : public ::testing::Test {
protected:
    qv::test::CompanyDb company;
};

TEST_F(PaycheckBooksTest, ReadsTheBooksAndWritesNothing) {
    // This entity type must count as an S corporation just as "s_corp" does in the table above.
    company.exec("UPDATE company_settings SET entity_type = 'llc_s_corp' WHERE id = 1");
    // The employer's own rate replaces the standard 2.7 %: 1 % x 2,000 = 20.00 instead of 54.00.
    company.exec("INSERT INTO employer_suta_rates (state_code, tax_year, rate, wage_base) VALUES ('TX', 2026, 0.01, 9000)");
    Employee e = paycheck_salaried();
    e.is_shareholder_owner = true;
    e.shareholder_health_insurance = 650;
    auto item = pt::compute_paycheck(company.db(), e, PayrollInput{}, 2026, "2026-03-13");
    ASSERT_TRUE(item) << item.error().message();
    // 650 x 12 / 26 = 300.00 for a biweekly check.
    EXPECT_DOUBLE_EQ(item->shareholder_health, 300.00);
    EXPECT_DOUBLE_EQ(item->employer_suta, 20.00);
    // The result is a computed item, not a stored row, so it has neither id.
    EXPECT_FALSE(item->id.has_value());
    EXPECT_FALSE(item->pay_run_id.has_value());
}

TEST_F(PaycheckBooksTest, UnreadableSettingsFailTheComputation) {
    // Without the settings row the entity type is unknown; the call must return an error, not a
    // paycheck worked out on defaults.
    company.exec("DELETE FROM company_settings");
    auto item = pt::compute_paycheck(company.db(), paycheck_salaried(), PayrollInput{}, 2026, "2026-03-13");
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error().kind(), qv::AppError::Kind::Database);
}

}  // namespace
