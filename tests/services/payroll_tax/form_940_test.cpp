/*
 * Checks the annual unemployment tax return against paychecks, opening balances and deposits that
 * each test writes to a fresh company's database. The form() helper computes the whole return from
 * those rows, and the tests compare its lines. The lines depend on each other: total payments less
 * exempt and excess payments leave the taxable wages, which give the tax, its split by quarter and
 * the balance against deposits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll_tax/form_940.hpp"

namespace {

using qv::format_app_error;
using qv::models::Form940Figures;

class Form940 : public qv::test::PayrollYearTest {
protected:
    // A failed computation is recorded as a test failure with its message, and empty figures are
    // returned so that the test can go on without reading a missing value.
    Form940Figures form(std::int32_t year = 2026) {
        auto r = qv::payroll_tax::compute_form_940(db(), year);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : Form940Figures{};
    }
};

TEST_F(Form940, AYearWithoutPayrollIsZerosAndFourQuarters) {
    const auto f = form();
    // The comparison covers the length too, so a year without payroll must still give four entries
    // and not an empty list.
    EXPECT_EQ(f.quarterly_futa, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(f.total_payments, 0.0);
    EXPECT_EQ(f.prior_payroll_note, std::nullopt);
}

TEST_F(Form940, TaxableWagesAreEachEmployeesFirst7000AndTheTaxIsWorkedFromThem) {
    // The tax the paychecks booked is not read back: line 7 is the wages, line 8 line 7 × 0.6 %.
    const auto ann = hire("Ann", "Zed");
    // February alone passes the 7,000 base, so Ann's 42.00 falls in the first quarter and November
    // adds no tax. The 300 and 120 booked here would make 420 if they were read back.
    paycheck(run("2026-02-01"), ann, ", gross_pay, employer_futa", ", 60000, 300");
    paycheck(run("2026-11-01"), ann, ", gross_pay, employer_futa, hsa_contribution", ", 40000, 120, 5000");
    // Bob's previous system paid 5,000 of the year: 2,000 of his 4,000 here is under the base.
    const auto bob = hire("Bob", "Yew");
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, medicare_taxable_wages) VALUES (" +
                 std::to_string(bob) + ", 2026, '2026-06-30', 5000)");
    paycheck(run("2026-08-01"), bob, ", gross_pay", ", 4000");
    // The second payment's period begins in 2026, but its end and its payment date are in 2027. It
    // is left out, so deposits are 500 and the overpayment is 500 - 54 = 446.
    company.exec("INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES "
                 "('futa_940', '2026-04-30', 500, '2026-01-01', '2026-03-31'),"
                 "('futa_940', '2027-01-30', 70, '2026-10-01', '2027-01-02')");
    const auto f = form();
    EXPECT_DOUBLE_EQ(f.taxable_futa_wages, 9000.0);
    EXPECT_DOUBLE_EQ(f.futa_tax, 54.0);
    EXPECT_DOUBLE_EQ(f.total_futa_after, 54.0);
    EXPECT_DOUBLE_EQ(f.total_payments, 104000.0);
    EXPECT_DOUBLE_EQ(f.exempt_payments, 5000.0);
    // What is left of the 104,000 after 5,000 exempt and 9,000 taxable: Ann's 88,000 and Bob's
    // 2,000 above the base.
    EXPECT_DOUBLE_EQ(f.excess_payments, 90000.0);
    EXPECT_DOUBLE_EQ(f.subtotal, 95000.0);
    EXPECT_DOUBLE_EQ(f.deposits, 500.0);
    EXPECT_DOUBLE_EQ(f.overpayment, 446.0);
    EXPECT_EQ(f.balance_due, 0.0);
    EXPECT_EQ(f.quarterly_futa, (std::vector<double>{42, 0, 12, 0}));
}

TEST_F(Form940, QuartersAddUpToLine12WhenTheWagesCarryFractionsOfACent) {
    // Three employees of 5,486.00 in one quarter: 16,458 × 0.6 % = 98.748, one rounding for the return,
    // the next quarter's 1,542.00 each bring the year to 21,000 × 0.6 % = 126.00.
    for (const char* name : {"A", "B", "C"}) {
        const auto e = hire(name, "Staff");
        // With May each employee reaches 7,028, so 1,514 of the 1,542 is taxable and 28 is excess.
        // Rounding per employee would give 3 x 32.92 = 98.76 for the first quarter instead of
        // 98.75.
        paycheck(run("2026-03-01"), e, ", gross_pay", ", 5486");
        paycheck(run("2026-05-01"), e, ", gross_pay", ", 1542");
    }
    const auto f = form();
    EXPECT_DOUBLE_EQ(f.taxable_futa_wages, 21000.0);
    EXPECT_DOUBLE_EQ(f.futa_tax, 126.0);
    EXPECT_EQ(f.quarterly_futa, (std::vector<double>{98.75, 27.25, 0, 0}));
}

TEST_F(Form940, ExemptPaymentsByEmployee) {
    const std::string cols = ", gross_pay, health_insurance, dental_insurance, vision_insurance, hsa_contribution";
    // An exempt employee's whole 1,000 goes to the other exempt payments. Adding the insurance and
    // HSA amounts as well would exempt the same pay twice.
    paycheck(run("2026-05-01"), hire("Exempt", "One", ", futa_exempt", ", 1"), cols, ", 1000, 50, 20, 10, 5");
    paycheck(run("2026-05-01"), hire("Pre", "Tax", ", health_insurance_pretax", ", 1"), cols, ", 1000, 50, 20, 10, 5");
    // Without the pretax flag health, dental and vision stay taxable, and the HSA contribution of
    // 7 is still exempt. The flagged employee above has 50 + 20 + 10 + 5 = 85 exempt.
    paycheck(run("2026-05-01"), hire("Post", "Tax", ", health_insurance_pretax", ", 0"), cols, ", 1000, 50, 20, 10, 7");
    // Neither this paycheck, paid a day before the year begins, nor the one in the draft run below
    // may add to any line.
    paycheck(run("2025-12-31"), hire("Last", "Year", ", futa_exempt", ", 1"), cols, ", 900, 0, 0, 0, 0");
    paycheck(run("2026-06-01", "draft"), hire("Draft", "Run", ", futa_exempt", ", 1"), cols, ", 800, 0, 0, 0, 0");
    const auto f = form();
    EXPECT_DOUBLE_EQ(f.exempt_fringe_benefits, 85.0 + 7.0);  // the exempt employee's health is not counted
    EXPECT_DOUBLE_EQ(f.exempt_other, 1000.0);
    EXPECT_DOUBLE_EQ(f.exempt_payments, 1092.0);
    EXPECT_DOUBLE_EQ(f.taxable_futa_wages, 915.0 + 993.0);  // each employee's pay less the exempt fringe
    EXPECT_DOUBLE_EQ(f.excess_payments, 0.0);
}

TEST_F(Form940, PriorPayrollNoteNamesTheYearAndFailuresFailTheReturn) {
    // The row carries no wages: that an opening balance exists for the year is enough to bring up
    // the note, and 2025, which has none, gets no note.
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of) VALUES (" +
                 std::to_string(hire("Ann", "Zed")) + ", 2026, '2026-01-31')");
    const auto note = form().prior_payroll_note.value_or("");
    EXPECT_EQ(note,
              "Prior-system payroll exists for 2026. This annual return covers only payroll processed in Quorvane — "
              "combine it with the previous system's 2026 figures before filing. (The 2026 W-2s from this app ARE "
              "whole: the opening balances are already merged into them.)");
    EXPECT_EQ(form(2025).prior_payroll_note, std::nullopt);
    for (const char* broken : {"ALTER TABLE employees RENAME COLUMN futa_exempt TO futa_free",
                               "ALTER TABLE tax_payments RENAME COLUMN amount TO paid"}) {
        company.exec(broken);
        auto r = qv::payroll_tax::compute_form_940(db(), 2026);
        ASSERT_FALSE(r) << broken;
        EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Database) << broken;
    }
}

}  // namespace
