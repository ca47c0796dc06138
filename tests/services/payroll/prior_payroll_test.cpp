/*
 * Checks the opening balances an employee brings from payroll paid elsewhere in a year: what is
 * refused, how rows are stored and listed, and which warnings the figures give. Most cases start
 * from tied_figures, a record that passes every check, and change a few fields so that one rule
 * answers. Refusals stop the store and are compared by their full text or its start. Warnings come
 * from a separate check that needs no database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/payroll/payroll_service.hpp"
#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/prior_payroll.hpp"

namespace {

using qv::models::PriorPayroll;

// Figures that tie: 10,000 of wages with every tax at its rate.
PriorPayroll tied_figures(std::int64_t employee_id, std::int32_t year = 2026) {
    // Each tax follows from 10,000 of wages: 6.2% is 620, 1.45% is 145, and FUTA is 0.6% of the
    // first 7,000, which is 42. The date is built from the year because it must fall inside it.
    PriorPayroll p;
    p.employee_id = employee_id;
    p.tax_year = year;
    p.as_of = std::to_string(year) + "-03-15";
    p.gross_wages = p.box1_wages = p.state_wages = p.ss_taxable_wages = p.medicare_taxable_wages = 10000;
    p.federal_tax = 1200;
    p.state_tax = 300;
    p.employee_ss_tax = p.employer_ss_tax = 620;
    p.employee_medicare_tax = p.employer_medicare_tax = 145;
    p.employer_futa = 42;
    return p;
}

class PriorPayrollStore : public qv::test::PayRunCompanyTest {
protected:
    // Gives an empty string when the row was stored and the formatted error otherwise, so one
    // comparison covers both outcomes.
    std::string store_text(const PriorPayroll& p) {
        auto id = qv::payroll::store_prior_payroll(db(), p);
        return id ? std::string() : qv::format_app_error(id.error());
    }
};

// Runs each refusal on an empty table and checks both the message and that no row was left behind.
TEST_F(PriorPayrollStore, RefusesFiguresThatCannotBeRightAndStoresNothing) {
    const auto ada = hire("Ada", "Lovelace");
    struct Case {
        const char* name;
        void (*change)(PriorPayroll&);
        const char* refusal;  // "" when stored
    };
    const Case cases[] = {
        {"as of in the year before", [](PriorPayroll& p) { p.as_of = "2025-12-31"; },
         "Validation error: The 'as of' date must fall inside tax year 2026 (got 2025-12-31)."},
        {"as of not a real day", [](PriorPayroll& p) { p.as_of = "2026-99-99"; },
         "Validation error: The 'as of' date must fall inside tax year 2026 (got 2026-99-99)."},
        {"as of not zero-padded", [](PriorPayroll& p) { p.as_of = "2026-3-15"; },
         "Validation error: The 'as of' date must fall inside tax year 2026 (got 2026-3-15)."},
        {"negative gross", [](PriorPayroll& p) { p.gross_wages = -0.01; },
         "Validation error: gross wages cannot be negative"},
        {"negative Medicare wages, first negative told", [](PriorPayroll& p) {
             // Medicare wages of -1 are also below the Social Security wages of 10,000, yet the
             // sign is reported: that check comes first.
             p.medicare_taxable_wages = -1;
             p.state_tax = -5;  // not tested for sign
         },
         "Validation error: Medicare taxable wages cannot be negative"},
        {"above the 2026 wage base", [](PriorPayroll& p) {
             // Medicare wages are raised as well, or the rule that Social Security wages may not
             // exceed them would be broken too.
             p.ss_taxable_wages = 184500.01;
             p.medicare_taxable_wages = 200000;
         },
         "Validation error: Social Security taxable wages ($184500.01) exceed the 2026 wage base ($184500.00) \u2014 "
         "that can never happen on a correct payroll register. Did you enter MEDICARE wages (which are uncapped) in "
         "the Social Security field?"},
        {"within half a cent of the 2026 wage base", [](PriorPayroll& p) {
             // The excess of 0.004 is less than half a cent, so it passes as rounding and the row
             // is stored.
             p.ss_taxable_wages = 184500.004;
             p.medicare_taxable_wages = 200000;
         },
         ""},
        {"2025 has the lower wage base", [](PriorPayroll& p) {
             // The date moves with the year, since a 2026 date would break the date rule. The
             // amount is under the 2026 wage base, so the refusal shows that the limit is looked
             // up by tax year.
             p.tax_year = 2025;
             p.as_of = "2025-06-30";
             p.ss_taxable_wages = 176100.01;
             p.medicare_taxable_wages = 200000;
         },
         "Validation error: Social Security taxable wages ($176100.01) exceed the 2025 wage base ($176100.00) \u2014 "
         "that can never happen on a correct payroll register. Did you enter MEDICARE wages (which are uncapped) in "
         "the Social Security field?"},
        {"Social Security above Medicare wages", [](PriorPayroll& p) { p.medicare_taxable_wages = 9000; },
         "Validation error: Social Security taxable wages ($10000.00) exceed Medicare taxable wages ($9000.00). Both "
         "taxes share the same wage base and only Social Security is capped, so Medicare wages are always at least "
         "equal \u2014 one of these figures is wrong."},
        {"tips above Social Security wages", [](PriorPayroll& p) { p.ss_tips = 10000.01; },
         "Validation error: Social Security tips ($10000.01) exceed total Social Security taxable wages ($10000.00) "
         "\u2014 tips are part of the taxable wages, not in addition to them."},
    };
    for (const Case& c : cases) {
        company.exec("DELETE FROM prior_payroll");
        PriorPayroll p = tied_figures(ada);
        c.change(p);
        EXPECT_EQ(store_text(p), c.refusal) << c.name;
        // The first character of an empty refusal is the terminating zero, so that case expects
        // one stored row and the others none.
        EXPECT_EQ(count("prior_payroll"), *c.refusal ? 0 : 1) << c.name;
    }
}

// Three employees, each with one run: one left as created, one voided, and one paid in the year
// before. Only the first blocks 2026 balances, so two rows are stored.
TEST_F(PriorPayrollStore, ARunOfTheYearThatIsNotVoidBlocksOpeningBalances) {
    const auto drafted = hire("Dora", "Draft");
    const auto voided = hire("Vic", "Void");
    const auto earlier = hire("Eli", "Earlier");
    create_run(run_args("2026-02-13", std::vector<std::int64_t>{drafted}));
    const auto void_run = create_run(run_args("2026-02-13", std::vector<std::int64_t>{voided}));
    company.exec("UPDATE pay_runs SET status = 'void' WHERE id = " + std::to_string(void_run));
    create_run(run_args("2025-12-26", std::vector<std::int64_t>{earlier}));

    // rfind with position 0 tests only whether the message starts with this text, so the rest of
    // it may change freely.
    EXPECT_EQ(store_text(tied_figures(drafted)).rfind("Validation error: This employee already has a pay run for this "
                                                      "year (draft, approved, or processed).",
                                                      0),
              0u);
    EXPECT_EQ(store_text(tied_figures(voided)), "");
    EXPECT_EQ(store_text(tied_figures(earlier)), "");
    EXPECT_EQ(count("prior_payroll"), 2);
}

// Storing again for the same employee and year updates the row and must answer that row's id. Rows
// for another employee are inserted in between, so an id taken from the last insert would be wrong
// and show up here.
TEST_F(PriorPayrollStore, OneRowPerEmployeeAndYearAnsweringItsOwnId) {
    const auto ada = hire("Ada", "Lovelace");
    const auto other = hire("Bea", "Other");
    ASSERT_TRUE(qv::payroll::store_prior_payroll(db(), tied_figures(other)));  // an insert id in between

    auto first = qv::payroll::store_prior_payroll(db(), tied_figures(ada));
    ASSERT_TRUE(first) << error_text(first);
    auto extra = qv::payroll::store_prior_payroll(db(), tied_figures(other, 2024));
    ASSERT_TRUE(extra);
    PriorPayroll changed = tied_figures(ada);
    changed.as_of = "2026-04-30";
    changed.gross_wages = 12000;
    changed.id = 999;  // not used: the row is found by employee and year
    auto second = qv::payroll::store_prior_payroll(db(), changed);
    ASSERT_TRUE(second) << error_text(second);
    // The last insert before this update was Bea's 2024 row, so equality proves the id belongs to
    // Ada's own row.
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM prior_payroll WHERE employee_id = " + std::to_string(ada)), 1);
    EXPECT_EQ(text("SELECT as_of FROM prior_payroll WHERE id = " + std::to_string(*first)), "2026-04-30");
    EXPECT_EQ(real("SELECT gross_wages FROM prior_payroll WHERE id = " + std::to_string(*first)), 12000);

    // 2024 is stored before 2025, and both after 2026. The list must still come back newest year
    // first, so its order cannot be the order of inserts.
    for (const std::int32_t year : {2024, 2025}) {
        auto other_year = qv::payroll::store_prior_payroll(db(), tied_figures(ada, year));
        ASSERT_TRUE(other_year) << error_text(other_year);
        EXPECT_NE(*other_year, *first);
    }
    auto listed = qv::payroll::load_prior_payroll(db(), ada);
    ASSERT_TRUE(listed) << error_text(listed);
    std::vector<std::int32_t> years;
    for (const auto& p : *listed) years.push_back(p.tax_year);
    EXPECT_EQ(years, (std::vector<std::int32_t>{2026, 2025, 2024}));
    EXPECT_EQ(listed->front().id, *first);
    EXPECT_EQ(listed->front().gross_wages, 12000);

    EXPECT_FALSE(qv::payroll::remove_prior_payroll(db(), 987654));  // no such row: not found
    // Removing the employee takes all three of her rows along. Bea's rows for 2026 and 2024 stay.
    ASSERT_TRUE(qv::payroll::remove_employee(db(), ada));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM prior_payroll WHERE employee_id = " + std::to_string(ada)), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM prior_payroll WHERE employee_id = " + std::to_string(other)), 2);
}

TEST_F(PriorPayrollStore, AnUnreadableRowFailsTheListInsteadOfDroppingFigures) {
    const auto ada = hire("Ada", "Lovelace");
    ASSERT_TRUE(qv::payroll::store_prior_payroll(db(), tied_figures(ada)));
    // SQLite keeps text that it cannot turn into a number, even in a numeric column, so the bad
    // value is found only on reading. One such row fails the whole list, although the 2026 row is
    // sound.
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, federal_tax) VALUES (" +
                 std::to_string(ada) + ", 2025, '2025-06-30', 'twelve hundred')");
    auto listed = qv::payroll::load_prior_payroll(db(), ada);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().kind(), qv::AppError::Kind::Database);
}

// The check works on the record alone, so no company file is set up and employee id 1 need not
// exist.
TEST(PriorPayrollWarnings, TieOrSayWhichFigureIsOff) {
    const std::string ss_employee =
        "Social Security withheld ($621.50) doesn't match 6.2% of the Social Security wages you entered (expected "
        "\u2248 $620.00). One of the two is likely a typo.";
    struct Case {
        const char* name;
        void (*change)(PriorPayroll&);
        std::vector<std::string> warnings;
    };
    // Withheld amounts may be off by up to a dollar: 620.90 against 620.00 passes, 621.50 does
    // not. For FUTA the limit itself still passes: 43.00 is 42.00 plus one dollar, and 43.01
    // warns.
    const Case cases[] = {
        {"tied figures", [](PriorPayroll&) {}, {}},
        {"all zero", [](PriorPayroll& p) { p = PriorPayroll{}; }, {}},
        {"withheld within a dollar", [](PriorPayroll& p) { p.employee_ss_tax = 620.90; }, {}},
        {"withheld a dollar fifty off", [](PriorPayroll& p) { p.employee_ss_tax = 621.50; }, {ss_employee}},
        {"Medicare above 200,000", [](PriorPayroll& p) {
             // Employee: 250,000 x 1.45% = 3,625, plus 0.9% of the 50,000 over 200,000 = 450,
             // together 4,075. The employer share has no additional part and stays at 3,625.
             p.medicare_taxable_wages = 250000;
             p.employee_medicare_tax = 4075;
             p.employer_medicare_tax = 3625;
         },
         {}},
        {"Medicare without the additional 0.9%", [](PriorPayroll& p) {
             // The two figures of the case before are swapped, so both are 450 off and each side
             // gives its own warning.
             p.medicare_taxable_wages = 250000;
             p.employee_medicare_tax = 3625;
             p.employer_medicare_tax = 4075;
         },
         {"Medicare withheld ($3625.00) doesn't match 1.45% of the Medicare wages (plus 0.9% over $200,000 where it "
          "applies; expected \u2248 $4075.00).",
          "Employer Medicare ($4075.00) doesn't match 1.45% of the Medicare wages (expected \u2248 $3625.00)."}},
        {"box 1 a cent above gross, federal above box 1", [](PriorPayroll& p) {
             // These comparisons have no dollar of leeway: one cent over is enough. Federal tax is
             // held against box 1, not against gross wages.
             p.box1_wages = 10000.01;
             p.federal_tax = 10000.02;
         },
         {"Federal taxable wages / Box 1 ($10000.01) exceed gross wages ($10000.00). Box 1 is usually gross minus "
          "pre-tax deductions \u2014 verify both figures.",
          "Federal income tax withheld ($10000.02) exceeds the federal taxable wages ($10000.01) \u2014 verify both "
          "figures."}},
        {"FUTA at 43.00", [](PriorPayroll& p) { p.employer_futa = 43.00; }, {}},
        {"FUTA at 43.01", [](PriorPayroll& p) { p.employer_futa = 43.01; },
         {"Employer FUTA ($43.01) exceeds the usual per-employee maximum of $42.00 ($7,000 wage base \u00d7 0.6% net "
          "rate). That can be right in a credit-reduction state \u2014 otherwise verify the figure."}},
        {"both Social Security figures off, in order", [](PriorPayroll& p) {
             p.employee_ss_tax = 621.50;
             p.employer_ss_tax = 610;
         },
         {ss_employee,
          "Employer Social Security ($610.00) doesn't match 6.2% of the Social Security wages (expected \u2248 "
          "$620.00)."}},
    };
    for (const Case& c : cases) {
        PriorPayroll p = tied_figures(1);
        c.change(p);
        // The whole list is compared, so a missing, an extra or a misplaced warning fails the
        // case.
        EXPECT_EQ(qv::payroll::check_prior_payroll_figures(p), c.warnings) << c.name;
    }
}

}  // namespace
