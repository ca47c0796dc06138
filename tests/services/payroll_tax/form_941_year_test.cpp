// A 2026 payroll year of a Maryland company through the pay-run services:
// 24 semi-monthly runs (the 1st-15th paid on the 15th, the 16th-last paid
// on the last day), single W-4s with nothing else claimed.
//   A  salaried 240,000 (10,000.00 a paycheck), a 123.45 bonus on November 30;
//      past the Social Security base 184,500 on October 15 and the 200,000
//      Additional Medicare threshold on October 31.
//   B  hourly 23.15, 80 hours a run and 7.5 hours of overtime on each 15th,
//      a 5 % 401(k) deferral.
//   C  salaried 52,000 (2,166.67 a paycheck), hired July 1, let go October 31.
// Each quarter's deposit is what the books owe: the income tax, the shares
// withheld and the employer's shares as each paycheck booked them.
//
// The paychecks, by the 2026 percentage method (annual wages less 16,100):
//   A      10,000.00: (240,000 - 16,100 - 201,775) x 32 % + 41,024 = 48,104 / 24 = 2,004.33;
//          SS 620.00, Medicare 145.00.
//   A bonus 10,123.45: (242,962.80 - 16,100 - 201,775) x 32 % + 41,024 = 49,052.096 / 24 = 2,043.84;
//          Medicare 146.79.
//   B OT   80 x 23.15 + 7.5 x 34.725 = 1,852.00 + 260.44 = 2,112.44, 401(k) 105.62, wages 2,006.82:
//          (48,163.68 - 16,100 - 12,400) x 12 % + 1,240 = 3,599.6416 / 24 = 149.99; SS 130.97, Med 30.63.
//   B      1,852.00, 401(k) 92.60, wages 1,759.40:
//          (42,225.60 - 16,100 - 12,400) x 12 % + 1,240 = 2,887.072 / 24 = 120.29; SS 114.82, Med 26.85.
//   C      2,166.67: (52,000.08 - 16,100 - 12,400) x 12 % + 1,240 = 4,060.0096 / 24 = 169.17;
//          SS 134.33, Med 31.42.
// B's quarter: gross 3 x 2,112.44 + 3 x 1,852.00 = 11,893.32, 401(k) 594.66, income tax 810.84,
// SS 737.37, Medicare 172.44.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/termination_service.hpp"
#include "services/payroll/w2_figures.hpp"
#include "services/payroll_tax/builtin_state_tables.hpp"
#include "services/payroll_tax/default_tax_tables.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "services/payroll_tax/tax_payments.hpp"

namespace {

using qv::format_app_error;

// One quarter's lines as the return prints them.
struct Quarter941 {
    std::int64_t line1;
    double line2, line3, ss_wages, ss_tax, medicare_wages, medicare_tax, addl_wages, addl_tax, line5e, line6,
        line7, line10, line13, line14;
};

// Q1 and Q2: A 6 x 10,000; B's quarter.
//   2  60,000 + 11,893.32 - 594.66 = 71,298.66      3  6 x 2,004.33 + 810.84 = 12,836.82
//   5a 71,893.32 x 12.4 % = 8,914.77                5c 71,893.32 x 2.9 % = 2,084.91     5e 10,999.68
//   6  23,836.50
//   7  withheld 6 x 620 + 737.37 + 6 x 145 + 172.44 = 5,499.81 less half of 5e 5,499.84 = -0.03
//   10 23,836.47 = 12; deposited 12,836.82 + 2 x 5,499.81 = 23,836.44; 14: 0.03, the employer's cents.
// Q3: C's six paychecks join (13,000.02 gross, 1,015.02 income tax, SS 805.98, Medicare 188.52); A is
// at 180,000 by September 30.
//   2  84,893.34 - 594.66 = 84,298.68               3  12,025.98 + 810.84 + 1,015.02 = 13,851.84
//   5a 84,893.34 x 12.4 % = 10,526.77               5c 84,893.34 x 2.9 % = 2,461.91     5e 12,988.68
//   6  26,840.52
//   7  withheld 3,720 + 737.37 + 805.98 + 870 + 172.44 + 188.52 = 6,494.31 less 6,494.34 = -0.03
//   10 26,840.49; deposited 13,851.84 + 2 x 6,494.31 = 26,840.46; 14: 0.03.
// Q4: A 60,123.45, of it 4,500 for Social Security (SS 279.00) and 10,000 + 10,123.45 + 10,000 + 10,000
// above 200,000 (0.9 %: 90.00 + 91.11 + 90.00 + 90.00); income tax 5 x 2,004.33 + 2,043.84 = 12,065.49,
// Medicare 5 x 145 + 146.79 = 871.79. C's two paychecks: 4,333.34, income tax 338.34, SS 268.66,
// Medicare 62.84. Line 1: C was paid through October 31 only.
//   2  76,350.11 - 594.66 = 75,755.45               3  12,065.49 + 810.84 + 338.34 = 13,214.67
//   5a (4,500 + 11,893.32 + 4,333.34 =) 20,726.66 x 12.4 % = 2,570.11
//   5c 76,350.11 x 2.9 % = 2,214.15                 5d 40,123.45 x 0.9 % = 361.11     5e 5,145.37
//   6  18,360.04
//   7  withheld 279 + 737.37 + 268.66 + 871.79 + 361.11 + 172.44 + 62.84 = 2,753.21 less
//      (2,570.11 + 2,214.15) / 2 + 361.11 = 2,753.24: -0.03
//   10 18,360.01; deposited 13,214.67 + 2,753.21 + 1,285.03 + 1,107.07 = 18,359.98; 14: 0.03.
constexpr std::array<Quarter941, 4> kQuarters = {{
    {2, 71298.66, 12836.82, 71893.32, 8914.77, 71893.32, 2084.91, 0, 0, 10999.68, 23836.50, -0.03, 23836.47,
     23836.44, 0.03},
    {2, 71298.66, 12836.82, 71893.32, 8914.77, 71893.32, 2084.91, 0, 0, 10999.68, 23836.50, -0.03, 23836.47,
     23836.44, 0.03},
    {3, 84298.68, 13851.84, 84893.34, 10526.77, 84893.34, 2461.91, 0, 0, 12988.68, 26840.52, -0.03, 26840.49,
     26840.46, 0.03},
    {2, 75755.45, 13214.67, 20726.66, 2570.11, 76350.11, 2214.15, 40123.45, 361.11, 5145.37, 18360.04, -0.03,
     18360.01, 18359.98, 0.03},
}};

class Form941Year : public qv::test::PayRunCompanyTest {
protected:
    std::int64_t a = 0, b = 0, c = 0;

    std::int64_t maryland(const std::string& first, const std::string& type, double rate,
                          const std::string& columns = "", const std::string& values = "") {
        const auto id = hire(first, "Year", ", state, work_state, hire_date" + columns,
                             ", 'MD', 'MD', '2026-01-01'" + values);
        company.exec("UPDATE employees SET pay_type = '" + type + "', pay_frequency = 'semimonthly', pay_rate = " +
                     std::to_string(rate) + " WHERE id = " + std::to_string(id));
        company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id, rate_override) SELECT " +
                     std::to_string(id) + ", id, 0.032 FROM local_tax_definitions WHERE name = '" +
                     std::string(qv::payroll_tax::kMarylandCountyTaxName) + "'");
        return id;
    }

    void pay(int month, bool second_half) {
        static constexpr std::array<int, 12> kLast = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        char start[16], end[16];
        std::snprintf(start, sizeof start, "2026-%02d-%02d", month, second_half ? 16 : 1);
        std::snprintf(end, sizeof end, "2026-%02d-%02d", month, second_half ? kLast[month - 1] : 15);
        auto args = run_args(end);
        args.pay_period_start = start;
        const auto id = create_run(args);
        ASSERT_TRUE(qv::payroll::update_payroll_item(db(), id, b, hours(80, second_half ? 0 : 7.5)));
        if (month == 11 && second_half) {
            qv::models::PayrollInput bonus;
            bonus.bonus = 123.45;
            ASSERT_TRUE(qv::payroll::update_payroll_item(db(), id, a, bonus));
        }
        ASSERT_TRUE(qv::payroll::approve_pay_run(db(), id));
        ASSERT_TRUE(qv::payroll::process_pay_run(db(), id));
    }

    // The quarter's federal deposit: what its paychecks booked for the return.
    void deposit(int quarter) {
        const auto [first, last] = qv::payroll_tax::quarter_dates(2026, quarter);
        qv::models::TaxPayment p;
        p.tax_type = "federal_941";
        p.payment_date = last;
        p.period_start = first;
        p.period_end = last;
        p.amount = real("SELECT ROUND(SUM(pi.federal_tax + pi.social_security + pi.medicare + "
                        "pi.employer_social_security + pi.employer_medicare), 2) FROM payroll_items pi JOIN "
                        "pay_runs pr ON pr.id = pi.pay_run_id WHERE pr.pay_date BETWEEN '" + first + "' AND '" +
                        last + "'");
        ASSERT_TRUE(qv::payroll_tax::create_tax_payment_checked(db(), p));
    }

    void SetUp() override {
        ASSERT_TRUE(qv::payroll_tax::seed_builtin_tax_tables(db()));
        a = maryland("A", "salary", 240000);
        b = maryland("B", "hourly", 23.15, ", retirement_plan_type, retirement_contribution_type, "
                     "retirement_contribution_value", ", '401k', 'percent', 5");
        for (int month = 1; month <= 12; ++month) {
            if (month == 7) {
                c = maryland("C", "salary", 52000);
                company.exec("UPDATE employees SET hire_date = '2026-07-01' WHERE id = " + std::to_string(c));
            }
            pay(month, false);
            pay(month, true);
            if (month == 10) {
                qv::models::TerminationRequest leave;
                leave.employee_id = c;
                leave.termination_date = "2026-10-31";
                ASSERT_TRUE(qv::payroll::terminate_employee(db(), leave));
            }
            if (month % 3 == 0) deposit(month / 3);
        }
    }
};

TEST_F(Form941Year, EachQuartersLinesWorkedByHand) {
    ASSERT_EQ(count("pay_runs"), 24);
    ASSERT_EQ(count("payroll_items"), 24 + 24 + 8);
    for (int q = 1; q <= 4; ++q) {
        SCOPED_TRACE("Q" + std::to_string(q));
        const Quarter941& want = kQuarters[q - 1];
        auto f = qv::payroll_tax::compute_form_941(db(), 2026, q);
        ASSERT_TRUE(f) << format_app_error(f.error());
        EXPECT_EQ(f->employee_count, want.line1);
        EXPECT_NEAR(f->wages, want.line2, 1e-6);
        EXPECT_NEAR(f->federal_income_tax, want.line3, 1e-6);
        EXPECT_NEAR(f->ss_wages, want.ss_wages, 1e-6);
        EXPECT_NEAR(f->ss_tax, want.ss_tax, 1e-6);
        EXPECT_EQ(f->ss_tips_wages, 0.0);
        EXPECT_NEAR(f->medicare_wages, want.medicare_wages, 1e-6);
        EXPECT_NEAR(f->medicare_tax, want.medicare_tax, 1e-6);
        EXPECT_NEAR(f->addl_medicare_wages, want.addl_wages, 1e-6);
        EXPECT_NEAR(f->addl_medicare_tax, want.addl_tax, 1e-6);
        EXPECT_NEAR(f->total_ss_medicare, want.line5e, 1e-6);
        EXPECT_NEAR(f->total_taxes_before, want.line6, 1e-6);
        EXPECT_NEAR(f->fractions_adjustment, want.line7, 1e-6);
        EXPECT_NEAR(f->total_taxes_after, want.line10, 1e-6);  // line 11 is 0: line 12 is line 10
        EXPECT_NEAR(f->total_deposits, want.line13, 1e-6);
        EXPECT_NEAR(f->balance_due, want.line14, 1e-6);
        EXPECT_EQ(f->overpayment, 0.0);
    }
}

TEST_F(Form941Year, TheW3ReconcilesWithTheFourReturns) {
    // A 240,123.45 + B 4 x 11,298.66 + C 8 x 2,166.67 = 302,651.45 in box 1; box 3 A 184,500 +
    // B 47,573.28 + C 17,333.36 = 249,406.64; box 5 305,030.09; box 4 A 18 x 620 + 279 + B 4 x 737.37 +
    // C 8 x 134.33 = 15,463.12; box 6 A 23 x 145 + 146.79 + 361.11 + B 689.76 + C 251.36 = 4,784.02.
    auto w2 = qv::payroll::build_w2_data(db(), 2026, nullptr);
    ASSERT_TRUE(w2) << format_app_error(w2.error());
    double box1 = 0, box2 = 0, box3 = 0, box4 = 0, box5 = 0, box6 = 0;
    for (const auto& e : w2->employees) {
        box1 += e.box1_wages;
        box2 += e.box2_federal_tax;
        box3 += e.box3_ss_wages + e.box7_ss_tips;
        box4 += e.box4_ss_tax;
        box5 += e.box5_medicare_wages;
        box6 += e.box6_medicare_tax;
    }
    EXPECT_NEAR(box1, 302651.45, 1e-6);
    EXPECT_NEAR(box2, 52740.15, 1e-6);
    EXPECT_NEAR(box3, 249406.64, 1e-6);
    EXPECT_NEAR(box4, 15463.12, 1e-6);
    EXPECT_NEAR(box5, 305030.09, 1e-6);
    EXPECT_NEAR(box6, 4784.02, 1e-6);
    // The returns' lines 2, 3, 5a + 5b and 5c add up to boxes 1, 2, 3 and 5; the employee share of
    // 5a-5d with line 7 is what boxes 4 and 6 withheld: 20,247.26 - 0.12 = 20,247.14.
    double line2 = 0, line3 = 0, ss = 0, medicare = 0, withheld = 0;
    for (int q = 1; q <= 4; ++q) {
        auto f = qv::payroll_tax::compute_form_941(db(), 2026, q);
        ASSERT_TRUE(f) << format_app_error(f.error());
        line2 += f->wages;
        line3 += f->federal_income_tax;
        ss += f->ss_wages + f->ss_tips_wages;
        medicare += f->medicare_wages;
        withheld += (f->ss_tax + f->ss_tips_tax + f->medicare_tax) / 2 + f->addl_medicare_tax + f->fractions_adjustment;
    }
    EXPECT_NEAR(line2, box1, 1e-6);
    EXPECT_NEAR(line3, box2, 1e-6);
    EXPECT_NEAR(ss, box3, 1e-6);
    EXPECT_NEAR(medicare, box5, 1e-6);
    EXPECT_NEAR(withheld, box4 + box6, 1e-6);
}

}  // namespace
