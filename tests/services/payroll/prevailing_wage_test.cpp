/*
 * Checks the prevailing wage report against pay runs, paychecks and wage allocations written
 * straight into the tables. A test builds the chain from employee to run to paycheck to
 * allocation, each step needing the id of the one before, and then asks for the report over a date
 * range, January 2026 by default. The cases cover how fringes divide between plan and cash, which
 * runs count, how employees are ordered, and what NULL figures do.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll/prevailing_wage.hpp"

namespace {

using qv::format_app_error;
using qv::models::PrevailingWageReport;
namespace payroll = qv::payroll;

class PrevailingWage : public qv::test::PayrollYearTest {
protected:
    // An allocation of the paycheck; `columns`/`values` add figures (each starting with ", ").
    void allocate(std::int64_t item, double hours, double rate, const std::string& columns = "",
                  const std::string& values = "") {
        // Columns not named in `columns` keep the table's defaults, so a test lists only the
        // fringes it needs.
        company.exec("INSERT INTO payroll_wage_allocations (payroll_item_id, hours, rate" + columns + ") VALUES (" +
                     std::to_string(item) + ", " + std::to_string(hours) + ", " + std::to_string(rate) + values +
                     ")");
    }
    std::int64_t project(const std::string& name) {
        company.exec("INSERT INTO projects (name) VALUES ('" + name + "')");
        return scalar("SELECT MAX(id) FROM projects");
    }
    PrevailingWageReport report(const std::string& from = "2026-01-01", const std::string& to = "2026-01-31") {
        auto r = payroll::build_prevailing_wage_report(db(), from, to);
        // The error text is built only when the check fails, so r.error() is not touched on
        // success. A failure then gives an empty report, and tests check the number of employees
        // before they index.
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : PrevailingWageReport{};
    }
    // The stored base rate and the four as-cash flags accept NULL, as in
    // files written before they were required (the tests need the NULLs).
    void loosen_allocation_columns() {
        // SQLite cannot drop NOT NULL from a column in place, so the table is replaced by a looser
        // one. Foreign keys are off during the swap so that dropping the table does not set off
        // their checks or actions. No rows are copied: call this before adding allocations.
        company.exec(
            "PRAGMA foreign_keys = OFF;"
            "CREATE TABLE wa_loose (id INTEGER PRIMARY KEY AUTOINCREMENT, payroll_item_id INTEGER NOT NULL, "
            "project_id INTEGER, description TEXT, hours REAL, rate REAL, amount REAL NOT NULL DEFAULT 0, "
            "created_at TEXT, work_state TEXT, base_rate REAL, health_welfare_rate REAL, "
            "health_welfare_as_cash INTEGER, pension_rate REAL, pension_as_cash INTEGER, training_rate REAL, "
            "training_as_cash INTEGER, other_fringe_rate REAL, other_fringe_as_cash INTEGER, "
            "taxable_amount REAL, employer_fringe_amount REAL);"
            "DROP TABLE payroll_wage_allocations; ALTER TABLE wa_loose RENAME TO payroll_wage_allocations;"
            "PRAGMA foreign_keys = ON;");
    }
};

// A processed paycheck with gross pay but no allocation does not bring its employee into the
// report.
TEST_F(PrevailingWage, NoAllocationsGiveAnEmptyReport) {
    const auto e = hire("Ann", "Zed");
    paycheck(run("2026-01-15"), e, ", gross_pay", ", 800");
    auto r = report();
    EXPECT_TRUE(r.employees.empty());
    EXPECT_EQ(r.totals.total_package, 0.0);
    // The first 64 characters end just after the opening bracket of the list, so this pins the
    // names and order of the leading keys.
    EXPECT_EQ(qv::json::write(r).substr(0, 64), R"({"start_date":"2026-01-01","end_date":"2026-01-31","employees":[)");
}

// Two allocations to one project with opposite as-cash flags, plus one without a project, so every
// total mixes lines. Package rate of the Bridge lines: 40 + 5 + 3 + 1 + 0.5 = 49.5.
TEST_F(PrevailingWage, SplitsFringesToPlanOrCashAndListsEveryAllocation) {
    const auto bridge = project("Bridge");
    const auto ann = hire("Ann", "Zed");
    const auto item = paycheck(run("2026-01-01"), ann);
    const std::string fringe =
        ", project_id, work_state, base_rate, health_welfare_rate, health_welfare_as_cash, pension_rate, "
        "pension_as_cash, training_rate, training_as_cash, other_fringe_rate, other_fringe_as_cash";
    // The rate of 30 differs from the base rate of 40 on purpose: base pay must come out as 10 x
    // 40 = 400, not 300.
    allocate(item, 10, 30, fringe, ", " + std::to_string(bridge) + ", 'CA', 40, 5, 1, 3, 0, 1, 2, 0.5, 0");
    allocate(item, 2, 30, fringe, ", " + std::to_string(bridge) + ", 'CA', 40, 5, 0, 3, 1, 1, 0, 0.5, 1");
    allocate(item, 4, 25, ", base_rate", ", 25");  // no project
    paycheck(run("2026-02-01"), ann);                 // outside the range

    auto r = report();
    ASSERT_EQ(r.employees.size(), 1u);
    const auto& e = r.employees[0];
    EXPECT_EQ(e.employee_name, "Ann Zed");
    ASSERT_EQ(e.projects.size(), 3u);  // two lines of one project stay two
    EXPECT_EQ(e.projects[0].project_name, "Unassigned");  // by project name, NULL first
    EXPECT_EQ(e.projects[0].project_id, std::nullopt);
    EXPECT_EQ(e.projects[1].project_name, "Bridge");
    EXPECT_EQ(e.projects[1].work_state, "CA");
    EXPECT_FALSE(e.projects[1].health_welfare_to_plan);
    EXPECT_TRUE(e.projects[1].training_to_plan);  // as-cash 2 counts to plan
    EXPECT_DOUBLE_EQ(e.projects[1].base_pay, 400.0);
    EXPECT_DOUBLE_EQ(e.projects[1].total_package_rate, 49.5);
    EXPECT_DOUBLE_EQ(e.projects[1].total_amount, 495.0);
    EXPECT_DOUBLE_EQ(e.total_hours, 16.0);
    // 10 x 40 + 2 x 40 + 4 x 25 = 580.
    EXPECT_DOUBLE_EQ(e.total_base_pay, 580.0);
    EXPECT_DOUBLE_EQ(e.health_welfare_as_cash, 50.0);
    EXPECT_DOUBLE_EQ(e.health_welfare_to_plan, 10.0);
    EXPECT_DOUBLE_EQ(e.pension_to_plan, 30.0);
    EXPECT_DOUBLE_EQ(e.pension_as_cash, 6.0);
    // Both lines go to plan, one with flag 2 and one with flag 0: 10 x 1 + 2 x 1 = 12.
    EXPECT_DOUBLE_EQ(e.training_to_plan, 12.0);
    EXPECT_DOUBLE_EQ(e.other_fringe_to_plan, 5.0);
    EXPECT_DOUBLE_EQ(e.other_fringe_as_cash, 1.0);
    // Plan: 10 + 30 + 12 + 5 = 57. Cash: 50 + 6 + 1 = 57. With base pay the package is 580 + 57 +
    // 57 = 694.
    EXPECT_DOUBLE_EQ(e.total_fringe_to_plan, 57.0);
    EXPECT_DOUBLE_EQ(e.total_fringe_as_cash, 57.0);
    EXPECT_DOUBLE_EQ(e.total_package, 694.0);
    EXPECT_DOUBLE_EQ(r.totals.total_package, 694.0);
    const std::string json = qv::json::write(e);
    EXPECT_EQ(json.find(R"({"employee_id":)"), 0u);
    EXPECT_LT(json.find(R"("total_package":)"), json.find(R"("projects":)"));
}

// Both ends of the range count. Order follows the full name, so Ann Zed comes before Bob Adams
// although Adams is the earlier last name. Two employees with the same name stay apart, lower id
// first.
TEST_F(PrevailingWage, OnlyProcessedRunsInTheRangeAndEmployeesByFullName) {
    const auto bob = hire("Bob", "Adams");
    const auto ann = hire("Ann", "Zed");
    const auto ann2 = hire("Ann", "Zed");
    // Runs in these states lie inside the range, so only their status can keep them out. Bob's
    // total of 1.0 hour below proves that it does.
    for (const char* status : {"draft", "approved", "void"}) allocate(paycheck(run("2026-01-10", status), bob), 1, 20);
    allocate(paycheck(run("2026-01-01"), bob), 1, 20, ", base_rate", ", 20");
    // The later hire gets her allocation first, so the order by id cannot come from the order of
    // inserts.
    allocate(paycheck(run("2026-01-31"), ann2), 2, 20, ", base_rate", ", 20");
    allocate(paycheck(run("2026-01-31"), ann), 3, 20, ", base_rate", ", 20");
    auto r = report();
    ASSERT_EQ(r.employees.size(), 3u);
    EXPECT_EQ(r.employees[0].employee_id, ann);
    EXPECT_EQ(r.employees[1].employee_id, ann2);
    EXPECT_EQ(r.employees[2].employee_name, "Bob Adams");
    EXPECT_DOUBLE_EQ(r.employees[2].total_hours, 1.0);
    EXPECT_DOUBLE_EQ(r.totals.total_hours, 6.0);
}

TEST_F(PrevailingWage, NullBaseRateUsesTheRateAndNullHoursFailTheReport) {
    loosen_allocation_columns();
    const auto ann = hire("Ann", "Zed");
    const auto item = paycheck(run("2026-01-05"), ann);
    company.exec("INSERT INTO payroll_wage_allocations (payroll_item_id, hours, rate, base_rate) VALUES (" +
                 std::to_string(item) + ", 8, 31.5, NULL)");
    auto r = report();
    ASSERT_EQ(r.employees.size(), 1u);
    EXPECT_DOUBLE_EQ(r.employees[0].projects[0].base_rate, 31.5);
    EXPECT_TRUE(r.employees[0].projects[0].pension_to_plan);  // NULL flag: to plan

    // Added only after the first report has passed, because this one row is enough to make every
    // later report over the range fail.
    company.exec("INSERT INTO payroll_wage_allocations (payroll_item_id, hours, rate, base_rate) VALUES (" +
                 std::to_string(item) + ", NULL, 31.5, 31.5)");
    auto failed = payroll::build_prevailing_wage_report(db(), "2026-01-01", "2026-01-31");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), qv::AppError::Kind::Database);
}

}  // namespace
