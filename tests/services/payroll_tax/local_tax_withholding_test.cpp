/*
 * Checks local income taxes on two levels. The first test feeds terms, brackets and wages straight
 * into the two pure functions: one finds the part of the wages still under the wage base, the
 * other turns that part into a tax. The fixture tests then store tax definitions and employee
 * assignments in a database and call calculate_local_taxes for one draft paycheck. They compare
 * the returned totals with the rows written to payroll_local_taxes, and cover assignment dates and
 * a paycheck id that does not exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/payroll_tax/local_tax_withholding.hpp"
#include "services/payroll_tax/paycheck_books.hpp"

namespace {

using qv::models::LocalTaxBracket;
namespace pt = qv::payroll_tax;

// An empty max leaves the bracket open at the top. Rates here are fractions, 0.01 for 1 %, unlike
// the whole percents of garnishment orders.
LocalTaxBracket local_bracket(double min, std::optional<double> max, double rate, double flat) {
    LocalTaxBracket b;
    b.min_income = min;
    b.max_income = max;
    b.rate = rate;
    b.flat_amount = flat;
    return b;
}

// The terms hold, in order, the tax type, the default rate, the wage base limit and the employee's
// override rate. An empty limit means no cap, while a limit of 0 leaves nothing to tax.
struct LocalAmountCase {
    const char* name;
    pt::LocalTaxTerms terms;
    double gross;
    double ytd;
    double expected;
};

TEST(LocalTaxAmount, FlatGraduatedAndWageBase) {
    // Brackets are marginal, and each flat amount is added once its bracket is entered: 1,500
    // gives 1,000 x 1 % + 5 + 500 x 2 % = 25.00. Exactly 1,000 does not enter the second bracket,
    // so its 5 is not charged and the tax is 10.00.
    const std::vector<LocalTaxBracket> brackets = {local_bracket(0, 1000, 0.01, 0),
                                                   local_bracket(1000, std::nullopt, 0.02, 5)};
    const LocalAmountCase cases[] = {
        {"flat 1 %", {"flat", 0.01, std::nullopt, std::nullopt}, 1234.56, 0, 12.35},
        {"override on a flat tax", {"flat", 0.01, std::nullopt, 0.02}, 1000, 0, 20.00},
        {"override ignored on a graduated tax", {"graduated", 0.01, std::nullopt, 0.5}, 1500, 0, 25.00},
        {"graduated into the second bracket", {"graduated", 0, std::nullopt, std::nullopt}, 1500, 0, 25.00},
        {"graduated ending on a bracket start", {"graduated", 0, std::nullopt, std::nullopt}, 1000, 0, 10.00},
        {"capital G is a flat rate", {"Graduated", 0.03, std::nullopt, std::nullopt}, 1000, 0, 30.00},
        {"wage base reached part-way", {"flat", 0.01, 10000.0, std::nullopt}, 1000, 9500, 5.00},
        {"wage base already reached", {"flat", 0.01, 10000.0, std::nullopt}, 1000, 10000, 0.0},
        {"a limit of 0 never taxes", {"flat", 0.01, 0.0, std::nullopt}, 1000, 0, 0.0},
        {"no wages", {"flat", 0.01, std::nullopt, std::nullopt}, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        // The cap comes before the rate: with 9,500 already earned against a base of 10,000, only
        // 500 of the 1,000 is passed on, and 1 % of it is 5.00.
        const double taxable = pt::local_tax_taxable_part(c.terms, c.gross, c.ytd);
        EXPECT_DOUBLE_EQ(pt::local_tax_amount(c.terms, brackets, taxable), c.expected) << c.name;
    }
    // A graduated tax with no brackets gives zero, not an error.
    EXPECT_DOUBLE_EQ(pt::local_tax_amount({"graduated", 0, std::nullopt, std::nullopt}, {}, 1500), 0.0);
}

class LocalTaxWithholding : public qv::test::PaycheckBooks {
protected:
    std::int64_t employee = 0;
    std::int64_t paycheck = 0;

    // The employee comes first because the paycheck refers to it. The pay date of the run, March
    // 13, is the day the tests pass on and set their assignment dates around.
    void SetUp() override {
        employee = add_employee();
        paycheck = add_paycheck(add_pay_run("2026-03-13", "draft"), employee);
    }

    // The limit is pasted in as SQL text, so NULL means no wage base. std::to_string keeps six
    // decimals, which makes 0.000001 the smallest rate that does not turn into zero.
    std::int64_t add_local_tax(const std::string& name, const std::string& type, double rate,
                               const std::string& limit = "NULL", int employer_paid = 0, int active = 1) {
        company.exec("INSERT INTO local_tax_definitions (name, tax_type, default_rate, wage_base_limit, "
                     "is_employer_paid, is_active, display_order) VALUES ('" + name + "', '" + type + "', " +
                     std::to_string(rate) + ", " + limit + ", " + std::to_string(employer_paid) + ", " +
                     std::to_string(active) + ", 0)");
        return last_id();
    }
    // Dates must bring their own SQL quotes, as in '2026-03-14' with the quotes inside the string;
    // NULL leaves that end of the assignment open.
    void assign(std::int64_t tax, const std::string& override_rate = "NULL", const std::string& from = "NULL",
                const std::string& to = "NULL") {
        company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id, rate_override, effective_date, "
                     "end_date) VALUES (" + std::to_string(employee) + ", " + std::to_string(tax) + ", " +
                     override_rate + ", " + from + ", " + to + ")");
    }
};

TEST_F(LocalTaxWithholding, RowsAndTotals) {
    const auto city = add_local_tax("City", "flat", 0.01, "10000");
    const auto school = add_local_tax("School", "flat", 0.005, "NULL", 0, 0);  // retired, still applies
    const auto employer = add_local_tax("Transit", "flat", 0.002, "NULL", 1);
    // 1,000 x 0.000001 = 0.001, which rounds to 0.00.
    const auto tiny = add_local_tax("Tiny", "flat", 0.000001);
    assign(city);
    assign(school, "0.02");
    assign(employer);
    assign(tiny);
    auto totals = pt::calculate_local_taxes(db(), paycheck, employee, {1000, 1000, nullptr}, 9500, "2026-03-13");
    ASSERT_TRUE(totals) << totals.error().message();
    // City taxes the 500 left under its base at 1 %, and School uses the override of 2 % on 1,000
    // instead of its own 0.5 %. Transit is kept out of this sum because the employer pays it.
    EXPECT_DOUBLE_EQ(totals->employee_withheld, 5.00 + 20.00);
    EXPECT_DOUBLE_EQ(totals->employer_paid, 2.00);
    EXPECT_EQ(books_count("SELECT COUNT(*) FROM payroll_local_taxes"), 3);  // nothing for the 0.00 tax
    EXPECT_DOUBLE_EQ(books_real("SELECT taxable_wages FROM payroll_local_taxes WHERE local_tax_id = " +
                                std::to_string(city)),
                     1000);  // the whole wages, though only 500 were taxed
    EXPECT_DOUBLE_EQ(books_real("SELECT tax_amount FROM payroll_local_taxes WHERE local_tax_id = " +
                                std::to_string(city)),
                     5.00);
    EXPECT_EQ(books_count("SELECT is_employer_paid FROM payroll_local_taxes WHERE local_tax_id = " +
                          std::to_string(employer)),
              1);
}

// Both ends of an assignment are inclusive: one that ended the day before the pay date or starts
// the day after is skipped, while one that starts and ends on the pay date applies.
TEST_F(LocalTaxWithholding, AssignmentDatesAgainstThePayDate) {
    const auto ended = add_local_tax("Ended", "flat", 0.01);
    const auto later = add_local_tax("Later", "flat", 0.01);
    const auto current = add_local_tax("Current", "flat", 0.01);
    assign(ended, "NULL", "'2025-01-01'", "'2026-03-12'");
    assign(later, "NULL", "'2026-03-14'");
    assign(current, "NULL", "'2026-03-13'", "'2026-03-13'");
    auto totals = pt::calculate_local_taxes(db(), paycheck, employee, {1000, 1000, nullptr}, 0, "2026-03-13");
    ASSERT_TRUE(totals) << totals.error().message();
    EXPECT_DOUBLE_EQ(totals->employee_withheld, 10.00);
    EXPECT_EQ(books_count("SELECT COUNT(*) FROM payroll_local_taxes"), 1);
    // Reads the id of the single row, to prove that the 10.00 came from the current assignment and
    // not from one of the other two, which have the same rate.
    EXPECT_EQ(books_count("SELECT local_tax_id FROM payroll_local_taxes"), current);
}

TEST_F(LocalTaxWithholding, NoAssignmentAndAFailedInsert) {
    auto none = pt::calculate_local_taxes(db(), paycheck, employee, {1000, 1000, nullptr}, 0, "2026-03-13");
    ASSERT_TRUE(none);
    EXPECT_DOUBLE_EQ(none->employee_withheld, 0.0);
    EXPECT_DOUBLE_EQ(none->employer_paid, 0.0);

    // Without an assignment there is no row to write, as the call above shows, so a tax is needed
    // before the wrong paycheck id can make the insert fail.
    assign(add_local_tax("City", "flat", 0.01));
    auto missing_paycheck = pt::calculate_local_taxes(db(), paycheck + 99, employee, {1000, 1000, nullptr}, 0, "2026-03-13");
    ASSERT_FALSE(missing_paycheck);
    // The failed insert is reported as a validation error, not as a database one.
    EXPECT_EQ(missing_paycheck.error().kind(), qv::AppError::Kind::Validation);
}

}  // namespace
