/*
 * Checks the yearly payroll tax summary and the federal return figures computed from stored
 * paychecks and deposits. The database tests hire an employee, create a run, add a paycheck that
 * ties the two together, then call the computation and compare it with totals worked out by hand.
 * Figures are read anew at each call, so a test can change rows and compute again. The last tests
 * use no rows: they hand structs or text straight to the JSON writer, the return's line
 * calculation and the note wrapper.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "services/payroll/form_note.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll_tax/form_941_lines.hpp"

namespace {

using qv::format_app_error;
using qv::models::TaxLiabilitySummary;
namespace payroll = qv::payroll;

class TaxLiability : public qv::test::PayrollYearTest {
protected:
    // GoogleTest's ASSERT macros return void, which this function can't, so a failed call is
    // recorded with EXPECT and an empty summary handed back.
    TaxLiabilitySummary summary(std::int32_t year = 2026) {
        auto r = payroll::compute_tax_liability_summary(db(), year);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : TaxLiabilitySummary{};
    }
    // period_start is fixed; the tax type, period end and payment date are what a test varies to
    // put a deposit inside or outside the return.
    void deposit(const std::string& type, double amount, const std::string& period_end,
                 const std::string& payment_date = "2026-06-01") {
        company.exec("INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES ('" +
                     type + "', '" + payment_date + "', " + std::to_string(amount) + ", '2026-01-01', '" +
                     period_end + "')");
    }
};

TEST_F(TaxLiability, AYearWithoutPayrollIsFourQuartersAndAYearOfZeros) {
    const auto e = hire("Ann", "Zed");
    // The draft run holds 100 of gross pay in the first quarter, so the zeros below show that
    // drafts are left out, not merely that there was nothing to add.
    paycheck(run("2026-02-01", "draft"), e, ", gross_pay", ", 100");
    auto s = summary();
    ASSERT_EQ(s.quarters.size(), 4u);
    const char* labels[] = {"2026-Q1", "2026-Q2", "2026-Q3", "2026-Q4"};
    const char* ends[] = {"2026-03-31", "2026-06-30", "2026-09-30", "2026-12-31"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.quarters[i].period, labels[i]);
        EXPECT_EQ(s.quarters[i].period_end, ends[i]);
        EXPECT_EQ(s.quarters[i].pay_run_count, 0);
        EXPECT_EQ(s.quarters[i].total_liability, 0.0);
    }
    EXPECT_EQ(s.ytd_totals.period, "2026 YTD");
    EXPECT_EQ(s.ytd_totals.period_start, "2026-01-01");
    EXPECT_EQ(s.ytd_totals.total_gross_wages, 0.0);
}

TEST_F(TaxLiability, QuarterBoundariesAndTheDerivedTotals) {
    const auto e = hire("Ann", "Zed");
    // Columns and values are matched by position, and both strings begin with a comma because they
    // continue lists the helper has started.
    const std::string cols =
        ", gross_pay, federal_tax, state_tax, social_security, medicare, employer_social_security, "
        "employer_medicare, employer_futa, employer_suta";
    // The dates sit on either side of the boundary: March 31 belongs to the first quarter, April 1
    // to the second. The voided run shares April 1 and must add neither a run nor wages, so the
    // second quarter stays at 1 run and 1,000.
    paycheck(run("2026-03-31"), e, cols, ", 1000, 100, 300, 62, 14.5, 62, 14.5, 6, 120");
    paycheck(run("2026-04-01"), e, cols, ", 1000, 100, 0, 62, 14.5, 62, 14.5, 0, 0");
    paycheck(run("2026-04-01", "void"), e, cols, ", 1000, 100, 0, 62, 14.5, 62, 14.5, 0, 0");
    auto s = summary();
    const auto& q1 = s.quarters[0];
    EXPECT_EQ(q1.pay_run_count, 1);
    EXPECT_DOUBLE_EQ(q1.total_state_liability, 420.0);
    // 62 + 14.50 + 6 + 120. The employer's share cuts across the federal and state totals, so it
    // isn't added again in total_liability, which is 679.00 and not 881.50.
    EXPECT_DOUBLE_EQ(q1.total_employer_taxes, 202.5);
    EXPECT_DOUBLE_EQ(q1.total_federal_liability, 62 + 14.5 + 62 + 14.5 + 100 + 6);
    // Federal (941 and FUTA) and state (withholding and SUTA): every tax the quarter leaves owed.
    EXPECT_DOUBLE_EQ(q1.total_liability, 259.0 + 300.0 + 120.0);
    EXPECT_DOUBLE_EQ(q1.total_liability, q1.total_federal_liability + q1.total_state_liability);
    EXPECT_EQ(s.quarters[1].pay_run_count, 1);
    EXPECT_DOUBLE_EQ(s.quarters[1].total_gross_wages, 1000.0);
    EXPECT_EQ(s.ytd_totals.pay_run_count, 2);
    EXPECT_DOUBLE_EQ(s.ytd_totals.total_gross_wages, 2000.0);
}

// The flag is the employee's, not the paycheck's, and NULL counts as not pre-tax. One employee's
// three premiums make 80; the HSA's 5 counts for each of the three whatever the flag, 95 together.
TEST_F(TaxLiability, Section125CountsPremiumsOnlyWhenPretaxIsTrue) {
    const std::string cols = ", gross_pay, health_insurance, dental_insurance, vision_insurance, hsa_contribution";
    paycheck(run("2026-05-01"), hire("Pre", "Tax", ", health_insurance_pretax", ", 1"), cols, ", 1000, 50, 20, 10, 5");
    paycheck(run("2026-05-01"), hire("Null", "Tax", ", health_insurance_pretax", ", NULL"), cols,
             ", 1000, 50, 20, 10, 5");
    paycheck(run("2026-05-01"), hire("Post", "Tax", ", health_insurance_pretax", ", 0"), cols, ", 1000, 50, 20, 10, 5");
    EXPECT_DOUBLE_EQ(summary().ytd_totals.sec125, 80.0 + 5 + 5 + 5);
}

TEST_F(TaxLiability, AFailingPeriodQueryFailsTheCall) {
    paycheck(run("2026-05-01"), hire("Ann", "Zed"), ", gross_pay", ", 100");
    // Renamed after the paycheck is stored, so the rows exist and reading pay_date is what fails.
    // Both calls must pass the database error on; zeros would look like a year without payroll.
    company.exec("ALTER TABLE pay_runs RENAME COLUMN pay_date TO paid_on");
    auto s = payroll::compute_tax_liability_summary(db(), 2026);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind(), qv::AppError::Kind::Database);
    auto f = payroll::compute_form_94x(db(), 2026);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().kind(), qv::AppError::Kind::Database);
}

TEST_F(TaxLiability, AnnualReturnFiguresAndDeposits) {
    const auto e = hire("Ann", "Zed");
    // Federal tax 2,500 + 680; SS 10,000 x 12.4% = 1,240; Medicare 10,000 x 2.9% = 290. Ann's Medicare
    // withheld holds 90 of additional Medicare, which her 10,000 of wages for the year don't reach: line 5d
    // is 0 and the 90 withheld stands as the fractions line, 4,710.00 + 90.00.
    const std::string cols =
        ", gross_pay, federal_tax, social_security, medicare, employer_social_security, employer_medicare, "
        "ss_taxable_wages, medicare_taxable_wages, retirement_employee";
    // The 235 of Medicare is 145, equal to the employer's share, plus the 90. The 500 of
    // retirement is in the gross pay but leaves the two taxable-wage columns at 10,000.
    paycheck(run("2026-02-01"), e, cols, ", 10000, 2500, 620, 235, 620, 145, 10000, 10000, 500");
    paycheck(run("2026-11-01"), hire("Bob", "Adams"), ", gross_pay, federal_tax", ", 1000, 680");
    // The first two deposits make the 5,000 expected below. The 999s belong to a period ending in
    // the next year and to another tax; letting one in would show as 5,999.
    deposit("federal_941", 3000, "2026-03-31");
    deposit("federal_941", 2000, "", "2026-12-15");
    deposit("federal_941", 999, "2027-01-31");
    deposit("futa_940", 999, "2026-12-31");

    auto f = payroll::compute_form_94x(db(), 2026);
    ASSERT_TRUE(f) << format_app_error(f.error());
    // Without a quarter argument the figures cover the whole year, marked as quarter 0.
    EXPECT_EQ(f->quarter, 0);
    EXPECT_EQ(f->ein, "");
    EXPECT_EQ(f->employee_count, 2);
    // (10,000 - 500) + 1,000: retirement contributions come out of these wages.
    EXPECT_DOUBLE_EQ(f->wages, 10500.0);
    EXPECT_DOUBLE_EQ(f->federal_income_tax, 3180.0);
    EXPECT_DOUBLE_EQ(f->ss_tax, 1240.0);
    EXPECT_DOUBLE_EQ(f->medicare_tax, 290.0);
    EXPECT_DOUBLE_EQ(f->addl_medicare_tax, 0.0);
    EXPECT_DOUBLE_EQ(f->addl_medicare_wages, 0.0);
    EXPECT_DOUBLE_EQ(f->fractions_adjustment, 90.0);
    EXPECT_DOUBLE_EQ(f->total_taxes_after, 4800.0);
    EXPECT_DOUBLE_EQ(f->total_deposits, 5000.0);
    // Deposits exceed the 4,800 of tax by 200. The excess goes to overpayment, and balance_due
    // stops at 0 instead of turning negative.
    EXPECT_DOUBLE_EQ(f->balance_due, 0.0);
    EXPECT_DOUBLE_EQ(f->overpayment, 200.0);
    EXPECT_EQ(f->prior_payroll_note, std::nullopt);
    EXPECT_EQ(f->monthly_liabilities.size(), 3u);
    const std::string json = qv::models::form_941_figures_json(*f);
    // A position of 0 pins the opening keys and their order. The next check wants unset optional
    // values written as null, not dropped.
    EXPECT_EQ(json.find(R"({"year":2026,"quarter":0,"company_name":)"), 0u) << json;
    EXPECT_NE(json.find(R"("prior_payroll_note":null,"schedule_b":null})"), std::string::npos) << json;

    // 200,000 of Medicare wages paid by the previous system put all of the February paycheck above the
    // threshold: 10,000.00 x 0.9 % = 90.00 on line 5d and no fractions left.
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, medicare_taxable_wages) VALUES (" +
                 std::to_string(e) + ", 2026, '2026-01-15', 200000)");
    company.exec("UPDATE company_settings SET tax_id = '12-3456789'");
    f = payroll::compute_form_94x(db(), 2026);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ein, "12-3456789");
    EXPECT_DOUBLE_EQ(f->addl_medicare_wages, 10000.0);
    EXPECT_DOUBLE_EQ(f->addl_medicare_tax, 90.0);
    EXPECT_DOUBLE_EQ(f->fractions_adjustment, 0.0);
    EXPECT_DOUBLE_EQ(f->total_taxes_after, 4800.0);
    // ASSERT stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(f->prior_payroll_note);
    EXPECT_EQ(f->prior_payroll_note->find("Prior-system payroll exists for 2026. "), 0u);
}

TEST_F(TaxLiability, ScheduleBIsShapedWhenWritten) {
    qv::models::Form941Figures f;
    // Just the first month has a value; the other two must still be written, as 0.0, so the array
    // keeps three entries.
    f.schedule_b = qv::models::ScheduleBEntry{2026, 1, {{1.0}}, {1.0}, 1.0};
    const std::string json = qv::models::form_941_figures_json(f);
    auto parsed = qv::json::parse(json);
    ASSERT_TRUE(parsed);
    EXPECT_NE(json.find(R"("month_totals":[1.0,0.0,0.0])"), std::string::npos) << json;
}

TEST(Form941TaxLines, TipsComeOutOfSocialSecurityWagesAndFractionsAreKept) {
    qv::models::TaxLiabilityPeriod p;
    // The odd 0.004 tests the rounding: 1,000.004 less 200 of tips has to come out as 800.00. At
    // 12.4 % that gives 99.20 on wages and 24.80 on tips, and 2.9 % of 1,000 adds 29.00, for
    // 153.00.
    p.ss_taxable_wages = 1000.004;
    p.tips = 200;
    p.medicare_taxable_wages = 1000;
    p.employee_social_security = 62.01;
    p.social_security = 62.0;
    p.employee_medicare = 14.5;
    p.medicare = 14.5;
    const auto l = qv::payroll_tax::compute_941_tax_lines(p, 0.0, 2026);
    EXPECT_DOUBLE_EQ(l.ss_tips_wages, 200.0);
    EXPECT_DOUBLE_EQ(l.ss_wages, 800.0);
    EXPECT_DOUBLE_EQ(l.ss_tax, 99.2);
    EXPECT_DOUBLE_EQ(l.ss_tips_tax, 24.8);
    EXPECT_DOUBLE_EQ(l.addl_medicare_tax, 0.0);
    EXPECT_DOUBLE_EQ(l.addl_medicare_wages, 0.0);
    EXPECT_DOUBLE_EQ(l.total_ss_medicare, 153.0);
    // The four recorded amounts add up to 62.01 + 62.00 + 14.50 + 14.50 = 153.01, a cent more than
    // the rates give; that cent is kept as the adjustment.
    EXPECT_DOUBLE_EQ(l.fractions_adjustment, 0.01);
}

TEST(FormNote, LinesStayUnder106Characters) {
    std::string note;
    while (note.size() < 250) note += "word ";
    // 250 characters are 50 words of four letters and a space. 21 words take 104 characters and a
    // 22nd would make 109, so the lines hold 21, 21 and 8 words.
    note.resize(250);
    const auto lines = qv::payroll::form_note_lines(note);
    EXPECT_EQ(lines.size(), 3u);
    for (const auto& l : lines) EXPECT_LE(l.size(), 105u);
    EXPECT_TRUE(qv::payroll::form_note_lines("  \n ").empty());
    // A word longer than the limit isn't split: it gets a line of its own at its full 120
    // characters, with the short words on the lines before and after.
    const auto long_word = qv::payroll::form_note_lines("a " + std::string(120, 'x') + " b");
    ASSERT_EQ(long_word.size(), 3u);
    EXPECT_EQ(long_word[1].size(), 120u);
}

}  // namespace
