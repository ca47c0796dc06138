/*
 * Checks the quarterly payroll tax return, from the refusal of a bad quarter to the cents that
 * make its parts agree. Most tests write paychecks, deposits, opening balances or stored
 * adjustments to the database and compute the return through form(); the last one calls the tax
 * line calculation directly. Taxes worked from wage totals can differ by cents from the sum of the
 * paychecks, so many tests check where that difference goes: to the fractions line, a month, a day
 * of Schedule B or the balance due. The depositor status decides whether there is a Schedule B at
 * all.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "services/payroll_tax/form_941_adjustments.hpp"
#include "services/payroll_tax/form_941_lines.hpp"

namespace {

using qv::format_app_error;
using qv::models::Form941Figures;
namespace payroll_tax = qv::payroll_tax;

class Form941 : public qv::test::PayrollYearTest {
protected:
    // Initialized while the fixture is constructed, before SetUp and the test body, so the base
    // class must already be able to hire by then.
    std::int64_t ann = hire("Ann", "Zed");

    // Takes the quarter first, while compute_form_941 takes the year first. Both are plain
    // integers, so swapped arguments would compile.
    Form941Figures form(std::int32_t quarter, std::int32_t year = 2026) {
        auto r = payroll_tax::compute_form_941(db(), year, quarter);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : Form941Figures{};
    }
    // A processed run on `day` with one paycheck of Ann withholding `federal` only.
    void federal(const std::string& day, double federal) {
        // No Social Security or Medicare wages are given, so the taxes of the return come to the
        // sum of the federal amounts and the expected totals stay easy to follow.
        paycheck(run(day), ann, ", gross_pay, federal_tax", ", 1000, " + std::to_string(federal));
    }
    // The text is stored as given, which lets a test write a status the computation does not
    // recognize.
    void depositor(const std::string& status) {
        company.exec("UPDATE company_settings SET federal_depositor_status = '" + status + "'");
    }
};

TEST_F(Form941, QuarterOutsideOneToFourIsRefusedFirst) {
    // With the paycheck table gone, any read of it would give a database error. Getting the
    // validation message instead shows that the quarter is checked before the paychecks are read.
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
    // The third month is June, which has 30 days: a month has 31 entries whatever its length, so
    // the day of the month less one is the index.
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
    // The three months hold 100 + 200 + 200 = 500, but the return comes to 500.03. February and
    // March tie as the largest, and the later one takes the 0.03. The April 1 paycheck belongs to
    // the next quarter.
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 1, 0.03, 0, std::nullopt));
    const auto f = form(1);
    EXPECT_DOUBLE_EQ(f.total_taxes_before, 500.0);
    EXPECT_DOUBLE_EQ(f.sick_pay_adjustment, 0.03);
    EXPECT_DOUBLE_EQ(f.total_taxes_after, 500.03);
    EXPECT_EQ(f.monthly_liabilities, (std::vector<double>{100.0, 200.0, 200.03}));
    EXPECT_EQ(f.employee_count, 0);  // no run's pay period holds March 12
    EXPECT_EQ(payroll_tax::index_of_largest({3, 1, 3}), 2u);
    // An empty list also gives 0, so a caller must know the list has entries before it uses the
    // result as an index.
    EXPECT_EQ(payroll_tax::index_of_largest({}), 0u);
}

TEST_F(Form941, TaxLinesFractionsDepositsAndOverpayment) {
    const std::string cols =
        ", gross_pay, federal_tax, social_security, medicare, employer_social_security, employer_medicare, "
        "ss_taxable_wages, medicare_taxable_wages, tips";
    // SS 1000 x 12.4% = 124 (half 62, 61.99 withheld: -0.01); Medicare 29, half 14.50, and additional
    // Medicare 9 on the 1000.00 above the 200,000 Ann was paid in January: 23.50 withheld, no fraction.
    paycheck(run("2026-01-15"), ann, ", medicare_taxable_wages", ", 200000");
    paycheck(run("2026-08-01"), ann, cols, ", 1000, 50, 61.99, 23.5, 62, 14.5, 1000, 1000, 0");
    // The futa_940 payment covers the same quarter but pays another tax; counting it would make
    // the deposits 350 instead of 300.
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
    // The fractions line is added with its sign: 212.00 - 0.01 = 211.99, which leaves 88.01 of the
    // 300 deposited as overpayment.
    EXPECT_DOUBLE_EQ(f.total_taxes_after, 211.99);
    EXPECT_DOUBLE_EQ(f.total_deposits, 300.0);
    EXPECT_DOUBLE_EQ(f.overpayment, 300 - 211.99);
    EXPECT_EQ(f.balance_due, 0.0);
    EXPECT_EQ(f.schedule_b, std::nullopt);
}

TEST_F(Form941, FractionsOfCentsFollowTheEmployeeShareAndTheMonthsAddUpToLine12) {
    // Each paycheck's shares rounded on their own: 10,737.21 withheld and 10,737.21 booked against
    // 12.4 % x 173,180.76 = 21,474.41, whose half rounds to 10,737.21; Medicare 1.45 % of 1,000.02 is
    // 14.50 a paycheck, 29.00 withheld against half of 58.00. Line 7 is 0: the employer's booked cent is
    // not the employee share and shows in the balance due instead.
    const std::string cols =
        ", gross_pay, federal_tax, social_security, employer_social_security, medicare, employer_medicare, "
        "ss_taxable_wages, medicare_taxable_wages";
    paycheck(run("2026-10-15"), ann, cols, ", 86590.38, 9000, 5368.60, 5368.60, 14.50, 14.50, 86590.38, 1000.02");
    paycheck(run("2026-11-15"), ann, cols, ", 86590.38, 9000, 5368.61, 5368.61, 14.50, 14.50, 86590.38, 1000.02");
    company.exec("INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES "
                 "('federal_941', '2026-12-15', 39532.40, '2026-10-01', '2026-12-31')");
    depositor("semiweekly");
    const auto f = form(4);
    EXPECT_DOUBLE_EQ(f.ss_tax, 21474.41);
    EXPECT_DOUBLE_EQ(f.medicare_tax, 58.0);
    EXPECT_DOUBLE_EQ(f.fractions_adjustment, 0.0);
    EXPECT_NEAR(f.total_taxes_after, 18000 + 21474.41 + 58, 1e-9);
    EXPECT_NEAR(f.balance_due, 0.01, 1e-9);
    double months = 0.0;
    for (double m : f.monthly_liabilities) months += m;
    EXPECT_NEAR(months, f.total_taxes_after, 1e-9);
    ASSERT_TRUE(f.schedule_b);
    EXPECT_NEAR(f.schedule_b->total, f.total_taxes_after, 1e-9);
}

TEST_F(Form941, TipsAboveSocialSecurityWagesAreCapped) {
    // Tips of 400 exceed the 300 of Social Security wages, so 300 count as tips and nothing is
    // left for the wage line. The tax is 300 x 12.4 % = 37.20; without the cap the wage line would
    // be -100.
    paycheck(run("2026-05-01"), ann, ", gross_pay, ss_taxable_wages, tips, cash_tips", ", 300, 300, 400, 100");
    const auto f = form(2);
    EXPECT_DOUBLE_EQ(f.ss_tips_wages, 300.0);
    EXPECT_DOUBLE_EQ(f.ss_wages, 0.0);
    EXPECT_DOUBLE_EQ(f.ss_tips_tax, 37.2);
}

TEST_F(Form941, ScheduleBOnlyForSemiweeklyAndTheLatestDayTakesTheDifference) {
    for (const char* day : {"2026-01-01", "2026-01-05", "2026-02-12", "2026-02-15", "2026-03-20"}) federal(day, 100);
    // A second run on the same day: the day's entry must add both, 110 in all, and not keep just
    // one of them.
    federal("2026-03-20", 10);
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 1, 0.07, 0, std::nullopt));
    // The status is matched by exact case, so the capital letter means no Schedule B.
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
    // Index 19 is March 20. The 0.07 goes to the latest day with a liability although March is the
    // smallest month, whereas the monthly liabilities give their difference to the largest month.
    EXPECT_DOUBLE_EQ(s.months[2][19], 110.07);
    EXPECT_EQ(s.month_totals, (std::vector<double>{200.0, 200.0, 110.07}));
    EXPECT_DOUBLE_EQ(s.total, f.total_taxes_after);
    EXPECT_DOUBLE_EQ(s.total, 510.07);
}

TEST_F(Form941, OpeningBalancesInTheQuarterGiveTheSplitOrTheWholeQuarterNote) {
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of) VALUES (" + std::to_string(ann) +
                 ", 2026, '2026-02-15')");
    EXPECT_EQ(form(2).prior_payroll_note, std::nullopt);
    // Must be read before the March paycheck is written: with no payroll of its own in the quarter
    // the return gets the whole-quarter wording, and one processed run changes it to the split
    // wording.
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
    // A last pay date in the fourth quarter makes the first full quarter roll over into the next
    // year.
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
    // The column gets its name back so that the second failure can come from the deposits alone.
    company.exec("ALTER TABLE prior_payroll RENAME COLUMN as_of_day TO as_of");
    company.exec("ALTER TABLE tax_payments RENAME COLUMN period_end TO period_last");
    r = payroll_tax::compute_form_941(db(), 2026, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Database);
}

TEST_F(Form941, AdjustmentsStoreRoundedAndZerosWithoutANoteDeleteTheRow) {
    // Counts the rows of the whole table, so it shows both that a second store replaced the row
    // and that a row was deleted.
    auto stored = [&] { return scalar("SELECT COUNT(*) FROM form_941_adjustments"); };
    // 0.125 has an exact binary value, so this is a true half cent and shows that halves round up
    // to 0.13. Negative amounts are kept, and the note loses its outer spaces.
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 2, 0.125, -3, std::string(" x ")));
    auto a = payroll_tax::load_941_adjustments(db(), 2026, 2);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->sick_pay, 0.13);
    EXPECT_DOUBLE_EQ(a->tips_gtl, -3.0);
    EXPECT_EQ(a->note, "x");
    // The amount rounds to zero, but the note is enough to keep the row.
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 2, 0.004, 0, std::string("x")));
    a = payroll_tax::load_941_adjustments(db(), 2026, 2);
    EXPECT_EQ(a->sick_pay, 0.0);
    EXPECT_EQ(a->note, "x");
    EXPECT_EQ(stored(), 1);
    // Rounding comes before the test for zero, and a note of spaces counts as no note. Nothing is
    // left to store, so the row goes.
    ASSERT_TRUE(payroll_tax::store_941_adjustments(db(), 2026, 2, 0.004, -0.004, std::string("   ")));
    EXPECT_EQ(stored(), 0);
    // Loading does not refuse a quarter out of range: it finds no row and gives zeros, as for a
    // quarter without adjustments. Storing does refuse it.
    a = payroll_tax::load_941_adjustments(db(), 2026, 5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sick_pay, 0.0);
    EXPECT_EQ(a->note, std::nullopt);
    auto refused = payroll_tax::store_941_adjustments(db(), 2026, 5, 1, 1, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()), "Validation error: Quarter must be 1–4");
    EXPECT_EQ(stored(), 0);
}


TEST_F(Form941, LineOneCountsThosePaidForThePeriodHoldingTheTwelfth) {
    const auto bob = hire("Bob", "Ray"), cy = hire("Cy", "Low"), dee = hire("Dee", "Voe");
    auto period_run = [&](const std::string& start, const std::string& end, const std::string& pay_date) {
        const auto id = run(pay_date);
        company.exec("UPDATE pay_runs SET pay_period_start = '" + start + "', pay_period_end = '" + end +
                     "' WHERE id = " + std::to_string(id));
        return id;
    };
    // Cy is paid through October 31 and let go; Dee's December paycheck is voided.
    for (const auto& [start, end, day] : {std::tuple{"2026-10-01", "2026-10-15", "2026-10-20"},
                                          std::tuple{"2026-10-16", "2026-10-31", "2026-11-05"}})
        for (auto e : {ann, bob, cy}) paycheck(period_run(start, end, day), e, ", gross_pay", ", 1000");
    // One run shared by the three, because the voiding run below refers to a single run id.
    const auto december = period_run("2026-12-01", "2026-12-15", "2026-12-18");
    for (auto e : {ann, bob, dee}) paycheck(december, e, ", gross_pay", ", 1000");
    const auto voiding = run("2026-12-19");
    company.exec("UPDATE pay_runs SET voids_run_id = " + std::to_string(december) + " WHERE id = " +
                 std::to_string(voiding));
    paycheck(voiding, dee, ", gross_pay", ", -1000");
    // A bonus run paid in the quarter for a period that ends before the 12th counts no one.
    paycheck(period_run("2026-12-01", "2026-12-11", "2026-12-11"), cy, ", gross_pay", ", 500");
    // The fourth quarter counts at December 12: Ann and Bob remain, as Dee's pay is voided and
    // Cy's last period there ends on the 11th. Counting at October 12 would give three.
    EXPECT_EQ(form(4).employee_count, 2);
    EXPECT_EQ(form(3).employee_count, 0);
}

TEST_F(Form941, AdditionalMedicareWagesAreTheWagesAboveTheThresholdNotTheTaxWorkedBack) {
    // 190,000 paid by September; the fourth quarter pays 20,000, 10,123.45, 10,000 and 10,000, of which
    // 10,000 + 10,123.45 + 10,000 + 10,000 = 40,123.45 lie above 200,000: x 0.9 % = 361.11. Each paycheck
    // withheld 1.45 % of its wages and 0.9 % of its part above: 380.00, 237.90, 235.00, 235.00 = 1,087.90,
    // exactly half of 5c (1,453.58 / 2 = 726.79) and 5d, so line 7 is 0.00 (361.11 / 0.009 would say 40,123.33).
    const std::string cols = ", gross_pay, medicare, employer_medicare, medicare_taxable_wages";
    // Outside the fourth quarter, yet it uses up 190,000 of the 200,000, so just 10,000 of the
    // October 15 pay stays below the threshold. Starting afresh each quarter would find no
    // additional wages.
    paycheck(run("2026-09-30"), ann, ", gross_pay, medicare_taxable_wages", ", 190000, 190000");
    paycheck(run("2026-10-15"), ann, cols, ", 20000, 380.00, 290.00, 20000");
    paycheck(run("2026-10-30"), ann, cols, ", 10123.45, 237.90, 146.79, 10123.45");
    paycheck(run("2026-11-15"), ann, cols, ", 10000, 235.00, 145.00, 10000");
    paycheck(run("2026-12-15"), ann, cols, ", 10000, 235.00, 145.00, 10000");
    const auto f = form(4);
    EXPECT_DOUBLE_EQ(f.medicare_wages, 50123.45);
    EXPECT_DOUBLE_EQ(f.medicare_tax, 1453.58);
    EXPECT_DOUBLE_EQ(f.addl_medicare_wages, 40123.45);
    EXPECT_DOUBLE_EQ(f.addl_medicare_tax, 361.11);
    EXPECT_DOUBLE_EQ(f.total_ss_medicare, 1814.69);
    EXPECT_DOUBLE_EQ(f.fractions_adjustment, 0.0);
    // 190,000 is below the threshold, so the third quarter has none, whatever is paid later in the
    // year.
    EXPECT_DOUBLE_EQ(form(3).addl_medicare_wages, 0.0);
}

TEST(Form941TaxLinesFractions, LineSevenIsTheEmployeeShareWithheldLessItsShareOfTheLines) {
    struct Case {
        const char* name;
        // The wages above the threshold are passed to the calculation as an argument of their own,
        // apart from the period's totals.
        double ss_wages, medicare_wages, addl_wages;
        double employee_ss, employee_medicare, employer_ss, employer_medicare;
        double fractions;
    };
    // SS 35,503.47 x 12.4 % = 4,402.43 (half 2,201.215 -> 2,201.22); Medicare 35,503.47 x 2.9 % = 1,029.60
    // (half 514.80).
    const Case cases[] = {
        {"withheld a cent short", 35503.47, 35503.47, 0, 2201.21, 514.80, 2201.21, 514.80, -0.01},
        {"the employer's booked cent plays no part", 35503.47, 35503.47, 0, 2201.22, 514.80, 2201.21, 514.79, 0.0},
        {"additional Medicare is all the employee's", 0, 10000, 10000, 0, 235.01, 0, 145.00, 0.01},
        {"nothing paid", 0, 0, 0, 0, 0, 0, 0, 0.0},
        // 71,893.32 x 12.4 % = 8,914.77 and x 2.9 % = 2,084.91 end in half a cent when halved; together
        // their half is 5,499.84 against 5,499.81 withheld (each half rounded would say 5,499.85).
        {"two half cents are one cent", 71893.32, 71893.32, 0, 4457.37, 1042.44, 4457.37, 1042.44, -0.03},
    };
    for (const Case& c : cases) {
        qv::models::TaxLiabilityPeriod p;
        p.ss_taxable_wages = c.ss_wages;
        p.medicare_taxable_wages = c.medicare_wages;
        p.employee_social_security = c.employee_ss;
        p.employee_medicare = c.employee_medicare;
        // The two fields without a prefix take the employer's amounts. Swapping them with the
        // employee's would break the second case, where the two sides differ by a cent.
        p.social_security = c.employer_ss;
        p.medicare = c.employer_medicare;
        const auto l = payroll_tax::compute_941_tax_lines(p, c.addl_wages, 2026);
        // Differences of cents are not exact in binary, so a tolerance far below a cent is
        // allowed.
        EXPECT_NEAR(l.fractions_adjustment, c.fractions, 1e-9) << c.name;
    }
}

}  // namespace
