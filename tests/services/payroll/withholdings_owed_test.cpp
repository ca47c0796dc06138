/*
 * Checks how much withheld and employer money is still to be paid over, by kind, for a date range.
 * Paychecks and payments are inserted directly, and withholdings_owed sets them against each
 * other: withheld plus employer share less paid. Kinds with nothing withheld and nothing paid get
 * no row.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll/withholdings_owed.hpp"

namespace {

using qv::format_app_error;
using qv::models::WithholdingOwedRow;

class WithholdingsOwed : public qv::test::PayrollYearTest {
protected:
    std::vector<WithholdingOwedRow> owed(const std::string& from = "2026-01-01",
                                         const std::string& to = "2026-03-31") {
        auto r = qv::payroll::withholdings_owed(db(), from, to);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : std::vector<WithholdingOwedRow>{};
    }
    // An empty period_end makes the payment count by its payment date; otherwise the end of the
    // period decides.
    void pay_over(const std::string& kind, double amount, const std::string& payment_date,
                  const std::string& period_end) {
        company.exec("INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES ('" +
                     kind + "', '" + payment_date + "', " + std::to_string(amount) + ", '2026-01-01', '" +
                     period_end + "')");
    }
};

TEST_F(WithholdingsOwed, NothingWithheldOrPaidIsAnEmptyList) {
    EXPECT_TRUE(owed().empty());
}

TEST_F(WithholdingsOwed, WithheldPlusEmployerLessPaid) {
    const auto e = hire("Ann", "Zed");
    const std::string cols =
        ", retirement_employee, retirement_employer, health_insurance, dental_insurance, vision_insurance, "
        "other_deductions, employer_fringe_cost";
    // The run falls on the first day of the range, which counts; the one of 1 April below is a day
    // too late.
    paycheck(run("2026-01-01"), e, cols, ", 120, 60, 10, 5, 1, 7, 3");
    for (const char* status : {"draft", "approved", "void"})
        paycheck(run("2026-02-01", status), e, cols, ", 1, 1, 1, 1, 1, 1, 1");
    paycheck(run("2026-04-01"), e, cols, ", 1, 1, 1, 1, 1, 1, 1");
    pay_over("retirement_plan", 100, "2026-03-31", "");           // counted by its payment date
    pay_over("retirement_plan", 50, "2026-03-15", "2026-04-30");  // covers a later period
    pay_over("hsa", 25, "2026-02-10", "2026-03-31");              // paid, nothing withheld

    auto rows = owed();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].kind, "retirement_plan");
    EXPECT_EQ(rows[0].label, "401(k) / retirement plan");
    EXPECT_EQ(rows[0].withheld, 120.0);
    EXPECT_EQ(rows[0].employer, 60.0);
    EXPECT_EQ(rows[0].paid, 100.0);
    // 120 + 60 - 100 = 80. The payment of 50 is left out although it was made in March.
    EXPECT_EQ(rows[0].owed, 80.0);
    EXPECT_EQ(rows[1].kind, "health_insurance");
    // Health, dental and vision are one kind: 10 + 5 + 1.
    EXPECT_EQ(rows[1].withheld, 16.0);
    EXPECT_EQ(rows[2].kind, "hsa");
    EXPECT_EQ(rows[2].withheld, 0.0);
    // A payment with nothing withheld still gets a row, and the amount owed goes negative.
    EXPECT_EQ(rows[2].owed, -25.0);
    EXPECT_EQ(rows[3].kind, "other_deduction");
    // Other deductions and the fringe cost are added together, 7 + 3, and both count as withheld.
    EXPECT_EQ(rows[3].withheld, 10.0);
    EXPECT_EQ(rows[3].employer, 0.0);
}

TEST_F(WithholdingsOwed, AFailedReadFailsTheCall) {
    // Renaming a column makes the query on payments fail; the call must return that error, not a
    // list without payments.
    company.exec("ALTER TABLE tax_payments RENAME COLUMN period_end TO covers_to");
    auto r = qv::payroll::withholdings_owed(db(), "2026-01-01", "2026-03-31");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Database);
}

}  // namespace
