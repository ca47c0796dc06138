/*
 * Follows the state side of a paycheck: choosing the primary state and filing status, splitting
 * wages among work states, taxing each share, and the employer's unemployment tax. The plain tests
 * build their tables by hand and call the functions directly. The fixture tests load rates and
 * tables from a company database, where year, active flag and pay date decide which figures apply.
 * A state without a loaded table is taxed at a fallback rate.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/payroll/employee.hpp"
#include "models/payroll/paycheck.hpp"
#include "services/payroll_tax/paycheck_state.hpp"
#include "support/company_db.hpp"

namespace {

using qv::models::Employee;
using qv::models::FilingStatus;
using qv::models::PayrollInput;
using qv::models::StateTaxTable;
using qv::models::StateTaxType;
using qv::models::WageAllocationInput;
using qv::payroll::LoadedStateTaxTable;
using qv::payroll::StateTaxTables;
namespace pt = qv::payroll_tax;

// Everything else keeps its default, including a standard deduction of 0, so the tax is simply
// wages times rate.
StateTaxTable paycheck_flat_table(const char* code, double rate) {
    StateTaxTable t;
    t.state_code = code;
    t.tax_year = 2026;
    t.tax_type = StateTaxType::FlatRate;
    t.flat_rate = rate;
    return t;
}

// With nullopt the line belongs to the paycheck's primary state.
WageAllocationInput allocation(double hours, double rate, std::optional<std::string> state) {
    WageAllocationInput a;
    a.hours = hours;
    a.base_rate = rate;
    a.work_state = std::move(state);
    return a;
}

TEST(PaycheckState, PrimaryStateAndFilingStatus) {
    // The order tested is the input's work state, the employee's work state, the home state, and
    // last "XX".
    Employee e;
    e.state = "NJ";
    e.work_state = "NY";
    PayrollInput in;
    EXPECT_EQ(pt::paycheck_primary_state(e, in), "NY");
    in.work_state = "PA";
    EXPECT_EQ(pt::paycheck_primary_state(e, in), "PA");
    in.work_state = "  ";  // blank counts as absent
    EXPECT_EQ(pt::paycheck_primary_state(e, in), "NY");
    e.work_state.reset();
    EXPECT_EQ(pt::paycheck_primary_state(e, in), "NJ");
    e.state.reset();
    EXPECT_EQ(pt::paycheck_primary_state(e, in), "XX");

    e.filing_status = FilingStatus::HeadOfHousehold;
    EXPECT_EQ(pt::state_filing_status_of(e), FilingStatus::HeadOfHousehold);
    // The state status overrides the federal one and is trimmed before it is matched.
    e.state_filing_status = " married ";
    EXPECT_EQ(pt::state_filing_status_of(e), FilingStatus::MarriedFilingJointly);
    // Two incomes are withheld at the single rate although the couple is married.
    e.state_filing_status = "married_two_incomes";
    EXPECT_EQ(pt::state_filing_status_of(e), FilingStatus::Single);
    // An unrecognised value falls back to the federal status set above, head of household.
    e.state_filing_status = "Married";  // lower case only
    EXPECT_EQ(pt::state_filing_status_of(e), FilingStatus::HeadOfHousehold);
}

TEST(PaycheckState, WagesSplitAcrossWorkStates) {
    StateTaxTables tables;
    tables.emplace("OR", LoadedStateTaxTable{paycheck_flat_table("OR", 0.10), {}});
    tables.emplace("ID", LoadedStateTaxTable{paycheck_flat_table("ID", 0.01), {}});
    Employee e;
    e.state = "ID";
    PayrollInput in;
    in.wage_allocations = {allocation(10, 30, "OR"), allocation(20, 30, std::nullopt)};
    // OR 300 x 10 % = 30.00; ID 600 + the remainder 300 = 900 x 1 % = 9.00.
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(tables, e, in, 1200, 1200), 39.00);

    // Added once to the paycheck's total, not once per state: 39.00 + 5.
    e.state_extra_withholding = 5;
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(tables, e, in, 1200, 1200), 44.00);
    // Exempt: only the other state, without the extra.
    e.state_withholding_exempt = true;
    // The exemption covers Idaho, the primary state; its 9.00 and the extra 5.00 go, and Oregon's
    // 30.00 stays.
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(tables, e, in, 1200, 1200), 30.00);
    // Without lines all wages belong to the exempt primary state.
    in.wage_allocations.clear();
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(tables, e, in, 1200, 1200), 0.0);
}

// A state's wages are the paycheck's one state-wage figure, gross pay less
// the pre-tax deductions, with allocation lines or without: two Ohio jobs of
// 2,634.00 with a 200.00 pre-tax premium are taxed on 2,434.00, as box 16
// counts them; jobs in two states share the deductions by their pay.
TEST(PaycheckState, AllocationLinesAreTaxedOnTheWagesLessPreTaxDeductions) {
    StateTaxTables tables;
    tables.emplace("OH", LoadedStateTaxTable{paycheck_flat_table("OH", 0.10), {}});
    tables.emplace("KY", LoadedStateTaxTable{paycheck_flat_table("KY", 0.01), {}});
    Employee e;
    e.state = "OH";
    e.pay_frequency = qv::models::PayFrequency::Monthly;
    PayrollInput in;
    in.wage_allocations = {allocation(40, 40, "OH"), allocation(34, 30.4117647, "OH")};  // 1,600.00 + 1,034.00
    // Gross pay comes before the state wages here, while paycheck_state_tax takes them the other
    // way round; swapping them compiles without a complaint. Two lines of one state merge into one
    // entry.
    const auto one = pt::paycheck_state_wages(e, in, 2634, 2434);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, "OH");
    EXPECT_DOUBLE_EQ(one[0].second, 2434.00);
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(tables, e, in, 2434, 2634), 243.40);
    // Without allocation lines: the same figure.
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(tables, e, PayrollInput{}, 2434, 2634), 243.40);

    // 1,000.00 in KY, 1,000.00 in OH and 500.00 of other pay (OH), 250.00 of
    // pre-tax deductions: KY 900.00, OH 1,350.00, adding up to 2,250.00.
    in.wage_allocations = {allocation(25, 40, "KY"), allocation(25, 40, std::nullopt)};
    // Each state keeps 2,250 / 2,500 = 90 % of its pay: 1,000 becomes 900.00 and 1,500 becomes
    // 1,350.00.
    const auto two = pt::paycheck_state_wages(e, in, 2500, 2250);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].first, "KY");
    EXPECT_DOUBLE_EQ(two[0].second, 900.00);
    EXPECT_EQ(two[1].first, "OH");
    EXPECT_DOUBLE_EQ(two[1].second, 1350.00);
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(tables, e, in, 2250, 2500), 144.00);  // 9.00 + 135.00
    // Thirds that do not fall on cents: the primary state takes the cent.
    in.wage_allocations = {allocation(1, 1, "KY"), allocation(1, 1, "IN"), allocation(1, 1, "OH")};
    // The result is ordered by state code, not by line. Each third rounds to 0.33, and Ohio gets
    // the rest, 1.00 - 0.66 = 0.34, so the shares still add up to the wages.
    const auto thirds = pt::paycheck_state_wages(e, in, 3, 1);
    ASSERT_EQ(thirds.size(), 3u);
    EXPECT_DOUBLE_EQ(thirds[0].second, 0.33);  // IN
    EXPECT_DOUBLE_EQ(thirds[1].second, 0.33);  // KY
    EXPECT_DOUBLE_EQ(thirds[2].second, 0.34);  // OH
}

TEST(PaycheckState, HomeAndWorkStatesAndConnecticutReduction) {
    const StateTaxTables none;  // fallback rates: NY 6.5 %, NJ 5.5 %, PA 3.07 %, CT 6.99 %
    Employee e;
    e.state = "NJ";
    e.work_state = "NY";
    PayrollInput in;
    // The work state is taxed and the home state is not: 6.5 % of 1,000 for New York, nothing for
    // New Jersey.
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(none, e, in, 1000, 1000), 65.00);
    in.work_state = "PA";
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(none, e, in, 1000, 1000), 30.70);

    Employee ct;
    ct.work_state = "CT";
    // The reduction stops at 0 before the extra is added; taking it from 69.90 + 7 would give 0
    // instead of 7.00.
    ct.state_reduced_withholding = 100;  // more than the 69.90 computed
    ct.state_extra_withholding = 7;
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(none, ct, PayrollInput{}, 1000, 1000), 7.00);
    // 69.90 - 9.90 + 7 = 67.00.
    ct.state_reduced_withholding = 9.90;
    EXPECT_DOUBLE_EQ(pt::paycheck_state_tax(none, ct, PayrollInput{}, 1000, 1000), 67.00);
}

TEST(PaycheckState, GeorgiaFiguresBeforeTheMayChange) {
    // The lower-case code checks that the state is matched without regard to case.
    StateTaxTable ga = paycheck_flat_table("ga", 0.0499);
    // The adjustment changes the table in place, so each date works on its own copy.
    StateTaxTable before = ga;
    pt::adjust_georgia_table(before, "2026-05-10");
    EXPECT_DOUBLE_EQ(*before.flat_rate, 0.0519);
    EXPECT_DOUBLE_EQ(*before.supplemental_rate, 0.0519);
    EXPECT_DOUBLE_EQ(before.standard_deduction_married, 24000);
    EXPECT_DOUBLE_EQ(before.allowance_value, 4000);
    StateTaxTable from = ga;
    // The first day of the new figures: the table must come back unchanged.
    pt::adjust_georgia_table(from, "2026-05-11");
    EXPECT_DOUBLE_EQ(*from.flat_rate, 0.0499);
    EXPECT_DOUBLE_EQ(from.standard_deduction_married, 0);
    StateTaxTable other_year = ga;
    // The date alone is not enough; a table of another tax year is left as it is.
    other_year.tax_year = 2025;
    pt::adjust_georgia_table(other_year, "2026-01-01");
    EXPECT_DOUBLE_EQ(*other_year.flat_rate, 0.0499);
}

TEST(PaycheckState, SutaAmountRules) {
    const pt::SutaRateInForce standard;  // 2.7 % of the first 7000
    // Only 7,000 - 6,900 = 100 of the 500 is still under the base, and 2.7 % of 100 is 2.70.
    EXPECT_DOUBLE_EQ(pt::employer_suta_amount(standard, false, 500, 6900), 2.70);
    EXPECT_DOUBLE_EQ(pt::employer_suta_amount(standard, false, 500, 7000), 0.0);
    // The true flag gives 0 even with the whole base still open.
    EXPECT_DOUBLE_EQ(pt::employer_suta_amount(standard, true, 500, 0), 0.0);
    EXPECT_DOUBLE_EQ(pt::employer_suta_amount(standard, false, 1000, 0), 27.00);
}

class PaycheckStateBooks : public ::testing::Test {
protected:
    qv::test::CompanyDb company;
};

TEST_F(PaycheckStateBooks, NewestNoticeNotAfterTheYear) {
    // There is no row for 2026, so the lookup must go back to 2025 and ignore the later 2027 rate.
    company.exec(
        "INSERT INTO employer_suta_rates (state_code, tax_year, rate, wage_base) VALUES ('OH', 2025, 0.01, 9000), "
        "('OH', 2027, 0.05, 20000)");
    auto r2026 = pt::employer_suta_rate_in_force(company.db(), "oh", 2026);
    ASSERT_TRUE(r2026) << r2026.error().message();
    EXPECT_DOUBLE_EQ(r2026->rate, 0.01);
    EXPECT_DOUBLE_EQ(r2026->wage_base, 9000);
    // Both rows are later than 2024, which leaves the standard 2.7 % of 7,000.
    auto r2024 = pt::employer_suta_rate_in_force(company.db(), "OH", 2024);
    ASSERT_TRUE(r2024);
    EXPECT_DOUBLE_EQ(r2024->rate, 0.027);
    EXPECT_DOUBLE_EQ(r2024->wage_base, 7000);
    // A state without rows is not an error; it gets the standard rate too.
    auto none = pt::employer_suta_rate_in_force(company.db(), "XX", 2026);
    ASSERT_TRUE(none);
    EXPECT_DOUBLE_EQ(none->rate, 0.027);
}

TEST_F(PaycheckStateBooks, TablesOfThePaycheckStates) {
    // Removes rows the database may already hold, so the expectations rest on the inserts below.
    company.exec("DELETE FROM state_tax_tables WHERE state_code IN ('GA', 'OR', 'MT')");
    company.exec(
        "INSERT INTO state_tax_tables (state_code, tax_year, tax_type, flat_rate) VALUES "
        "('GA', 2026, 'flat_rate', 0.0499), ('OR', 2025, 'flat_rate', 0.08), ('OR', 2026, 'flat_rate', 0.09)");
    // With the 2026 row inactive, Oregon falls back to its 2025 table.
    company.exec("UPDATE state_tax_tables SET is_active = 0 WHERE state_code = 'OR' AND tax_year = 2026");
    Employee e;
    e.work_state = "GA";
    PayrollInput in;
    // Georgia is both the work state and an allocation state, yet appears once in the result.
    in.wage_allocations = {allocation(1, 10, "OR"), allocation(1, 10, "MT"), allocation(1, 10, "GA")};
    auto tables = pt::collect_paycheck_state_tables(company.db(), e, in, "2026-05-10");
    ASSERT_TRUE(tables) << tables.error().message();
    ASSERT_EQ(tables->size(), 2u);  // MT has no table
    // Loading applies the Georgia adjustment for the pay date, so 0.0499 in the table is read as
    // 0.0519.
    EXPECT_DOUBLE_EQ(*tables->at("GA").table.flat_rate, 0.0519);
    EXPECT_EQ(tables->at("OR").table.tax_year, 2025);

    // The remaining tables are flat, but the failed bracket read must still surface as an error
    // rather than pass for a state without a table.
    company.exec("DROP TABLE state_tax_brackets");
    auto failed = pt::collect_paycheck_state_tables(company.db(), e, in, "2026-05-10");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), qv::AppError::Kind::Database);
}

}  // namespace
