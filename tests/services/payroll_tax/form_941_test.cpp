#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "services/payroll_tax/form_941_adjustments.hpp"

namespace {

using qv::format_app_error;
using qv::models::Form941Figures;
namespace payroll_tax = qv::payroll_tax;

class Form941 : public qv::test::PayrollYearTest {
protected:
    std::int64_t ann = hire("Ann", "Zed");

    Form941Figures form(std::int32_t quarter, std::int32_t year = 2026) {
        auto r = payroll_tax::compute_form_941(db(), year, quarter);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : Form941Figures{};
    }
    // A processed run on `day` with one paycheck of Ann withholding `federal` only.
    void federal(const std::string& day, double federal) {
        paycheck(run(day), ann, ", gross_pay, federal_tax", ", 1000, " + std::to_string(federal));
    }
    void depositor(const std::string& status) {
        company.exec("UPDATE company_settings SET federal_depositor_status = '" + status + "'");
    }
};

TEST_F(Form941, QuarterOutsideOneToFourIsRefusedFirst) {
    company.exec("DROP TABLE payroll_items");
    for (int q : {0, 5, -1}) {
        auto r = payroll_tax::compute_form_941(db(), 2026, q);
        ASSERT_FALSE(r) << q;
        EXPECT_EQ(format_app_error(r.error()), "Validation error: Quarter must be 1–4") << q;
    }
}

TEST_F(Form941, AnEmptyQuarterIsZerosWithAZeroScheduleB) {
    depositor("semiweekly");
    const auto f = form(2);
    EXPECT_EQ(f.employee_count, 0);
    EXPECT_EQ(f.total_taxes_after, 0.0);
    EXPECT_EQ(f.balance_due, 0.0);
    EXPECT_EQ(f.monthly_liabilities, (std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(f.schedule_b);
    EXPECT_EQ(f.schedule_b->months.size(), 3u);
    EXPECT_EQ(f.schedule_b->months[2].size(), 31u);
    EXPECT_EQ(f.schedule_b->total, 0.0);
    EXPECT_EQ(f.prior_payroll_note, std::nullopt);
    EXPECT_EQ(f.adjustment_note, std::nullopt);
}

TEST_F(Form941, TheLastOfTheLargestMonthsTakesTheRoundingDifference) {
    federal("2026-01-15", 100);
    federal("2026-02-15", 200);
    federal("2026-03-31", 200);
    federal("2026-04-01", 999);
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 1, 0.03, 0, std::nullopt));
    const auto f = form(1);
    EXPECT_DOUBLE_EQ(f.total_taxes_before, 500.0);
    EXPECT_DOUBLE_EQ(f.sick_pay_adjustment, 0.03);
    EXPECT_DOUBLE_EQ(f.total_taxes_after, 500.03);
    EXPECT_EQ(f.monthly_liabilities, (std::vector<double>{100.0, 200.0, 200.03}));
    EXPECT_EQ(f.employee_count, 1);
    EXPECT_EQ(payroll_tax::index_of_largest({3, 1, 3}), 2u);
    EXPECT_EQ(payroll_tax::index_of_largest({}), 0u);
}

TEST_F(Form941, TaxLinesFractionsDepositsAndOverpayment) {
    const std::string cols =
        ", gross_pay, federal_tax, social_security, medicare, employer_social_security, employer_medicare, "
        "ss_taxable_wages, medicare_taxable_wages, tips";
    // SS 1000 x 12.4% = 124 (half 62, 61.99 withheld: -0.01); Medicare 29, employer 14.50; additional
    // Medicare 9 (employee 23.50 less employer 14.50) on 1000.00.
    paycheck(run("2026-08-01"), ann, cols, ", 1000, 50, 61.99, 23.5, 62, 14.5, 1000, 1000, 0");
    company.exec("INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES "
                 "('federal_941', '2026-08-15', 300, '2026-07-01', '2026-09-30'),"
                 "('futa_940', '2026-08-15', 50, '2026-07-01', '2026-09-30')");
    const auto f = form(3);
    EXPECT_DOUBLE_EQ(f.ss_tax, 124.0);
    EXPECT_DOUBLE_EQ(f.medicare_tax, 29.0);
    EXPECT_DOUBLE_EQ(f.addl_medicare_tax, 9.0);
    EXPECT_DOUBLE_EQ(f.addl_medicare_wages, 1000.0);
    EXPECT_DOUBLE_EQ(f.fractions_adjustment, -0.01);
    EXPECT_DOUBLE_EQ(f.total_taxes_before, 50 + 124 + 29 + 9);
    EXPECT_DOUBLE_EQ(f.total_taxes_after, 211.99);
    EXPECT_DOUBLE_EQ(f.total_deposits, 300.0);
    EXPECT_DOUBLE_EQ(f.overpayment, 300 - 211.99);
    EXPECT_EQ(f.balance_due, 0.0);
    EXPECT_EQ(f.schedule_b, std::nullopt);
}

TEST_F(Form941, FractionsOfCentsCarryBothSharesSoLine10IsTheBookedLiability) {
    // Each paycheck's shares rounded on their own: 10,737.21 withheld and 10,737.21 booked against
    // 12.4 % × 173,180.76 = 21,474.41; Medicare 1.45 % each of 2,000.04 is 29.00 twice against 58.00.
    const std::string cols =
        ", gross_pay, federal_tax, social_security, employer_social_security, medicare, employer_medicare, "
        "ss_taxable_wages, medicare_taxable_wages";
    paycheck(run("2026-10-15"), ann, cols, ", 86590.38, 9000, 5368.60, 5368.60, 14.50, 14.50, 86590.38, 1000.02");
    paycheck(run("2026-11-15"), ann, cols, ", 86590.38, 9000, 5368.61, 5368.61, 14.50, 14.50, 86590.38, 1000.02");
    const auto f = form(4);
    EXPECT_DOUBLE_EQ(f.ss_tax, 21474.41);
    EXPECT_DOUBLE_EQ(f.medicare_tax, 58.0);
    EXPECT_DOUBLE_EQ(f.fractions_adjustment, 0.01);
    const double booked = 18000 + 2 * (5368.60 + 5368.61) + 4 * 14.50;
    EXPECT_NEAR(f.total_taxes_after, booked, 1e-9);
    double months = 0.0;
    for (double m : f.monthly_liabilities) months += m;
    EXPECT_NEAR(months, booked, 1e-9);
}

TEST_F(Form941, TipsAboveSocialSecurityWagesAreCapped) {
    paycheck(run("2026-05-01"), ann, ", gross_pay, ss_taxable_wages, tips, cash_tips", ", 300, 300, 400, 100");
    const auto f = form(2);
    EXPECT_DOUBLE_EQ(f.ss_tips_wages, 300.0);
    EXPECT_DOUBLE_EQ(f.ss_wages, 0.0);
    EXPECT_DOUBLE_EQ(f.ss_tips_tax, 37.2);
}

TEST_F(Form941, ScheduleBOnlyForSemiweeklyAndTheLatestDayTakesTheDifference) {
    for (const char* day : {"2026-01-01", "2026-01-05", "2026-02-12", "2026-02-15", "2026-03-20"}) federal(day, 100);
    federal("2026-03-20", 10);
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 1, 0.07, 0, std::nullopt));
    depositor("Semiweekly");
    EXPECT_EQ(form(1).schedule_b, std::nullopt);
    depositor("semiweekly");
    const auto f = form(1);
    ASSERT_TRUE(f.schedule_b);
    const auto& s = *f.schedule_b;
    EXPECT_EQ(s.months[0][0], 100.0);
    EXPECT_EQ(s.months[0][4], 100.0);
    EXPECT_EQ(s.months[1][11], 100.0);
    EXPECT_EQ(s.months[1][14], 100.0);
    EXPECT_DOUBLE_EQ(s.months[2][19], 110.07);
    EXPECT_EQ(s.month_totals, (std::vector<double>{200.0, 200.0, 110.07}));
    EXPECT_DOUBLE_EQ(s.total, f.total_taxes_after);
    EXPECT_DOUBLE_EQ(s.total, 510.07);
}

TEST_F(Form941, OpeningBalancesInTheQuarterGiveTheSplitOrTheWholeQuarterNote) {
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of) VALUES (" + std::to_string(ann) +
                 ", 2026, '2026-02-15')");
    EXPECT_EQ(form(2).prior_payroll_note, std::nullopt);
    auto alone = form(1).prior_payroll_note.value_or("");
    EXPECT_EQ(alone.find("Your previous payroll system covers this entire quarter (its last pay date was 2026-02-15, "
                         "and no payroll has been processed in Quorvane this quarter)."),
              0u)
        << alone;
    EXPECT_NE(alone.find("Q2 2026 is the first quarter this app's 941 covers in full."), std::string::npos);
    federal("2026-03-01", 10);
    auto split = form(1).prior_payroll_note.value_or("");
    EXPECT_EQ(split.find("This quarter is split across two systems: your previous system paid wages through "
                         "2026-02-15, and Quorvane processed payroll after that."),
              0u)
        << split;
    EXPECT_NE(split.find("add the previous system's figures for 2026-01-01 through 2026-02-15 to each line"),
              std::string::npos);
    EXPECT_NE(split.find("Q2 2026 is the first quarter"), std::string::npos);
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of) VALUES (" +
                 std::to_string(hire("Bob", "Ray")) + ", 2026, '2026-11-30')");
    EXPECT_NE(form(4).prior_payroll_note.value_or("").find("Q1 2027 is the first quarter"), std::string::npos);
}

TEST_F(Form941, AFailingReadFailsTheReturnInsteadOfGivingZeros) {
    federal("2026-02-01", 10);
    company.exec("ALTER TABLE prior_payroll RENAME COLUMN as_of TO as_of_day");
    auto r = payroll_tax::compute_form_941(db(), 2026, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Database);
    company.exec("ALTER TABLE prior_payroll RENAME COLUMN as_of_day TO as_of");
    company.exec("ALTER TABLE tax_payments RENAME COLUMN period_end TO period_last");
    r = payroll_tax::compute_form_941(db(), 2026, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Database);
}

TEST_F(Form941, AdjustmentsStoreRoundedAndZerosWithoutANoteDeleteTheRow) {
    auto stored = [&] { return scalar("SELECT COUNT(*) FROM form_941_adjustments"); };
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 2, 0.125, -3, std::string(" x ")));
    auto a = payroll_tax::load_941_adjustments(db(), 2026, 2);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->sick_pay, 0.13);
    EXPECT_DOUBLE_EQ(a->tips_gtl, -3.0);
    EXPECT_EQ(a->note, "x");
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 2, 0.004, 0, std::string("x")));
    a = payroll_tax::load_941_adjustments(db(), 2026, 2);
    EXPECT_EQ(a->sick_pay, 0.0);
    EXPECT_EQ(a->note, "x");
    EXPECT_EQ(stored(), 1);
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 2, 0.004, -0.004, std::string("   ")));
    EXPECT_EQ(stored(), 0);
    a = payroll_tax::load_941_adjustments(db(), 2026, 5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sick_pay, 0.0);
    EXPECT_EQ(a->note, std::nullopt);
    auto refused = payroll_tax::store_941_adjustments(db(), 2026, 5, 1, 1, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()), "Validation error: Quarter must be 1–4");
    EXPECT_EQ(stored(), 0);
}

}  // namespace
