// Each quarter's Form 941 of the Maryland payroll year (maryland_payroll_year.hpp),
// worked by hand from the form's instructions, and the W-3 against the four returns.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "models/purchases/form_1099.hpp"
#include "services/payroll/w2_figures.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/form_1099.hpp"
#include "services/purchases/vendors.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "services/payroll_tax/maryland_payroll_year.hpp"

namespace {

using qv::format_app_error;
using Form941Year = qv::test::MarylandPayrollYear;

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
        // Maryland taxes the wages after the 401(k) deferral, and its county tax the same wages.
        EXPECT_NEAR(e.box16_state_wages, e.box1_wages, 1e-6) << e.employee_first_name;
        EXPECT_NEAR(e.box18_local_wages, e.box16_state_wages, 1e-6) << e.employee_first_name;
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

TEST_F(Form941Year, ContractorsPaidAsVendorsAreOnThe1099AndOffTheReturns) {
    company.exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id) SELECT 'Operating', 'checking', "
                 "id FROM accounts WHERE account_number = '1010'");
    const auto bank = scalar("SELECT MAX(id) FROM bank_accounts");
    const auto expense = account_id("6400");
    // Three contractors paid 2,400 + 2,400, 2,000 and 1,999.99 by check: the 2026 threshold of 2,000
    // takes the first two, 6,800 in all.
    auto pay_contractor = [&](const std::string& name, std::vector<std::pair<std::string, double>> payments) {
        qv::models::Vendor v;
        v.company_name = name;
        v.is_1099_eligible = true;
        auto vendor = qv::purchases::insert_vendor(db(), v);
        ASSERT_TRUE(vendor) << vendor.error().message();
        for (const auto& [day, amount] : payments) {
            qv::models::Bill b;
            b.bill_number = name + " " + day;
            b.vendor_id = *vendor;
            b.currency_code = "USD";
            b.bill_date = b.due_date = day;
            b.subtotal = b.total = b.balance_due = amount;
            qv::models::BillLineItem line;
            line.account_id = expense;
            line.description = "Contract work";
            line.quantity = 1;
            line.unit_price = line.line_total = amount;
            b.line_items = {line};
            auto bill = qv::purchases::create_bill_tx(db(), b);
            ASSERT_TRUE(bill) << bill.error().message();
            qv::models::BillPayment p;
            p.bill_id = *bill;
            p.payment_date = day;
            p.amount = amount;
            p.payment_method = "check";
            p.bank_account_id = bank;
            auto paid = qv::purchases::record_bill_payment_tx(db(), p);
            ASSERT_TRUE(paid) << paid.error().message();
        }
    };
    pay_contractor("Ames Electric", {{"2026-04-30", 2400}, {"2026-05-29", 2400}});
    pay_contractor("Birch Design", {{"2026-06-15", 2000}});
    pay_contractor("Cole Plumbing", {{"2026-08-03", 1999.99}});
    auto report = qv::purchases::build_1099_report(db(), 2026, qv::models::default_1099_threshold(2026));
    ASSERT_TRUE(report) << format_app_error(report.error());
    EXPECT_EQ(report->vendors_above_threshold, 2);
    EXPECT_NEAR(report->total_reportable_payments, 6800.00, 1e-6);
    for (int q : {2, 3}) {
        auto f = qv::payroll_tax::compute_form_941(db(), 2026, q);
        ASSERT_TRUE(f) << format_app_error(f.error());
        EXPECT_NEAR(f->wages, kQuarters[q - 1].line2, 1e-6) << q;
        EXPECT_NEAR(f->total_taxes_after, kQuarters[q - 1].line10, 1e-6) << q;
    }
}

}  // namespace
