/*
 * Checks workers' comp classes, their assignment to employees and the premium report built from
 * both. A class is stored first, an employee is assigned to it, and processed paychecks then
 * supply the payroll that build_workers_comp_report prices at the class rate. The tests cover what
 * saving and deleting refuse, and how overtime premium and tips are taken out of the reportable
 * payroll.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/payroll/workers_comp.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll/workers_comp.hpp"

namespace {

using qv::format_app_error;
using qv::models::WorkersCompClass;
using qv::models::WorkersCompReport;
namespace payroll = qv::payroll;

class WorkersComp : public qv::test::PayrollYearTest {
protected:
    // A failed save is recorded by the check and gives id 0, so the calling test goes on.
    std::int64_t add_class(const std::string& code, double rate, bool active = true) {
        WorkersCompClass c;
        c.code = code;
        c.rate_per_100 = rate;
        c.is_active = active;
        auto id = payroll::store_workers_comp_class(db(), c);
        EXPECT_TRUE(id) << format_app_error(id.error());
        return id ? *id : 0;
    }
    // No class id clears the employee's assignment, and clearing where there is none is no error.
    void assign(std::int64_t employee, std::optional<std::int64_t> class_id) {
        auto r = payroll::assign_employee_workers_comp_class(db(), employee, class_id);
        EXPECT_TRUE(r) << format_app_error(r.error());
    }
    WorkersCompReport report(const std::string& from = "2026-01-01", const std::string& to = "2026-12-31",
                             bool include = false) {
        auto r = payroll::build_workers_comp_report(db(), from, to, include);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : WorkersCompReport{};
    }
    std::int64_t count_classes() { return scalar("SELECT COUNT(*) FROM workers_comp_classes"); }
};

TEST_F(WorkersComp, ClassRecordWithoutIsActiveReadsAndSavesActive) {
    auto c = qv::json::read_text<WorkersCompClass>(R"({"code":"8810","rate_per_100":0.5})");
    ASSERT_TRUE(c) << c.error().message();
    // The JSON text leaves is_active out, so the value has to come from the default of the record.
    EXPECT_TRUE(c->is_active);
    auto id = payroll::store_workers_comp_class(db(), *c);
    ASSERT_TRUE(id);
    EXPECT_EQ(scalar("SELECT is_active FROM workers_comp_classes WHERE id = " + std::to_string(*id)), 1);
}

TEST_F(WorkersComp, SaveTrimsCodeAndStateAndStoresBlanksAsNull) {
    WorkersCompClass c;
    c.code = " 8810 ";
    c.state = " ca ";
    c.description = "   ";
    auto id = payroll::store_workers_comp_class(db(), c);
    ASSERT_TRUE(id) << format_app_error(id.error());
    auto classes = payroll::load_workers_comp_classes(db());
    ASSERT_TRUE(classes);
    ASSERT_EQ(classes->size(), 1u);
    EXPECT_EQ((*classes)[0].code, "8810");
    EXPECT_EQ((*classes)[0].state, "CA");
    EXPECT_EQ((*classes)[0].description, std::nullopt);

    // With the id set, the same call updates the stored row and returns the same id instead of
    // adding a class.
    c.id = *id;
    c.state = "";
    c.description = " Clerical ";
    auto again = payroll::store_workers_comp_class(db(), c);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *id);
    // The state was "CA" before; saving a blank one must clear the column, not keep the old value.
    EXPECT_EQ(text("SELECT state FROM workers_comp_classes"), std::nullopt);
    EXPECT_EQ(text("SELECT description FROM workers_comp_classes"), "Clerical");
}

TEST_F(WorkersComp, SaveRefusesBlankCodeFirstThenNegativeRate) {
    struct Case {
        std::string code;
        double rate;
        std::string expected;
    } cases[] = {
        {"8810", 0.0, ""},
        {"8810", -0.01, "Validation error: The rate can't be negative."},
        {"  ", -0.01, "Validation error: Enter the class code from your policy, e.g. 8810."},
        {"", 1.0, "Validation error: Enter the class code from your policy, e.g. 8810."},
    };
    for (const auto& k : cases) {
        WorkersCompClass c;
        c.code = k.code;
        c.rate_per_100 = k.rate;
        auto r = payroll::store_workers_comp_class(db(), c);
        EXPECT_EQ(r ? std::string() : format_app_error(r.error()), k.expected) << "code '" << k.code << "'";
    }
    // Only the first case was stored; the refused ones left no row.
    EXPECT_EQ(count_classes(), 1);
}

TEST_F(WorkersComp, DeleteRefusedWhileEmployeesAreAssigned) {
    const auto one = add_class("8810", 0.3);
    const auto three = add_class("5403", 9.1);
    assign(hire("Ann", "One"), one);
    std::int64_t last = 0;
    // last ends up as the third employee, the one who is moved to the other class further down.
    for (const char* name : {"A", "B", "C"}) assign(last = hire(name, "Three"), three);
    EXPECT_EQ(format_app_error(payroll::remove_workers_comp_class(db(), one).error()),
              "Validation error: 1 employee is still in this class. Move them to another class first, or mark it "
              "inactive.");
    EXPECT_EQ(format_app_error(payroll::remove_workers_comp_class(db(), three).error()),
              "Validation error: 3 employees are still in this class. Move them to another class first, or mark "
              "it inactive.");
    EXPECT_EQ(count_classes(), 2);

    // Two of the three assignments are deleted, and the last employee is moved. The class can then
    // be removed, which shows that moving someone frees the old class.
    company.exec("DELETE FROM employee_workers_comp WHERE class_id = " + std::to_string(three) +
                 " AND employee_id <> " + std::to_string(last));
    assign(last, one);
    EXPECT_TRUE(payroll::remove_workers_comp_class(db(), three));
    auto unknown = payroll::remove_workers_comp_class(db(), 999);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(format_app_error(unknown.error()), "Not found: Workers' comp class 999 not found");
    EXPECT_EQ(count_classes(), 1);
}

TEST_F(WorkersComp, AssignmentSetsReplacesAndClears) {
    const auto a = add_class("8810", 0.3);
    const auto b = add_class("8742", 0.4);
    const auto e = hire("Ann", "Zed");
    // Having no class is a normal answer: the call succeeds and holds an empty value.
    EXPECT_EQ(*payroll::load_employee_workers_comp_class(db(), e), std::nullopt);
    assign(e, std::nullopt);  // nothing to clear
    assign(e, a);
    // An employee has one class at a time, so the second assignment replaces the first.
    assign(e, b);
    EXPECT_EQ(*payroll::load_employee_workers_comp_class(db(), e), b);
    assign(e, std::nullopt);
    EXPECT_EQ(*payroll::load_employee_workers_comp_class(db(), e), std::nullopt);
    auto missing = payroll::assign_employee_workers_comp_class(db(), e, 999);
    ASSERT_FALSE(missing);
    // An unknown class is reported as a validation error, not as a database failure.
    EXPECT_EQ(missing.error().kind(), qv::AppError::Kind::Validation);
}

TEST_F(WorkersComp, ReportWithoutProcessedRunsIsEmpty) {
    const auto e = hire("Ann", "Zed");
    assign(e, add_class("8810", 1.0));
    for (const char* status : {"draft", "approved", "void"})
        paycheck(run("2026-03-01", status), e, ", gross_pay", ", 100");
    // This run is processed but was paid the day before the range starts.
    paycheck(run("2025-12-31"), e, ", gross_pay", ", 100");
    auto r = report();
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.total_reportable, 0.0);
    EXPECT_EQ(r.total_premium, 0.0);
    // The report carries the requested dates even when it has no lines.
    EXPECT_EQ(r.start_date, "2026-01-01");
}

TEST_F(WorkersComp, ReportPricesEachClassAndListsTheUnclassedLast) {
    const auto office = add_class("8810", 1.25);
    // Marking a class inactive doesn't drop it from the report; payroll of employees still in it
    // is priced as usual.
    const auto retired = add_class("5403", 2.0, false);
    add_class("0001", 3.0);  // no payroll: no line
    const auto ann = hire("Ann", "Zed");
    const auto bob = hire("Bob", "Adams");
    const auto cy = hire("Cy", "None");
    assign(ann, office);
    assign(bob, retired);
    const std::string cols = ", gross_pay, overtime_pay, tips, cash_tips";
    // Ann on two runs (dated on both ends of the range): gross 10,000.00,
    // overtime 900.00 of which 300.00 premium at 1.5, tips 200.00.
    paycheck(run("2026-01-01"), ann, cols, ", 6000, 900, 100, 50");
    paycheck(run("2026-12-31"), ann, cols, ", 4000, 0, 50, 0");
    paycheck(run("2026-06-01"), bob, cols, ", 1000, 0, 0, 0");
    paycheck(run("2026-06-01"), cy, cols, ", 500, 0, 0, 0");

    auto r = report();
    ASSERT_EQ(r.lines.size(), 3u);
    // Lines follow the class code, so 5403 comes before 8810, and payroll without a class goes
    // last.
    EXPECT_EQ(r.lines[0].code, "5403");
    // 1000 / 100 x 2.0.
    EXPECT_EQ(r.lines[0].premium, 20.0);
    const auto& a = r.lines[1];
    EXPECT_EQ(a.class_id, office);
    // Ann was paid on two runs but is counted once.
    EXPECT_EQ(a.employee_count, 1);
    EXPECT_EQ(a.gross_wages, 10000.0);
    EXPECT_EQ(a.overtime_premium, 300.0);
    // Both kinds of tips are added up: 100 + 50 on the first run and 50 on the second.
    EXPECT_EQ(a.tips, 200.0);
    // 10000 - 300 overtime premium - 200 tips = 9500, and 9500 / 100 x 1.25 = 118.75.
    EXPECT_EQ(a.reportable_payroll, 9500.0);
    EXPECT_EQ(a.premium, 118.75);
    const auto& none = r.lines[2];
    EXPECT_EQ(none.class_id, std::nullopt);
    EXPECT_EQ(none.code, std::nullopt);
    EXPECT_EQ(none.description, std::nullopt);
    EXPECT_EQ(none.rate_per_100, 0.0);
    EXPECT_EQ(none.premium, 0.0);
    // Payroll without a class has no rate and so no premium, but it still counts in the total:
    // 9500 + 1000 + 500 = 11000.
    EXPECT_EQ(none.reportable_payroll, 500.0);
    EXPECT_EQ(r.total_reportable, 11000.0);
    EXPECT_EQ(r.total_premium, 138.75);

    auto included = report("2026-01-01", "2026-12-31", true);
    EXPECT_EQ(included.lines[1].overtime_premium, 0.0);
    // With the overtime premium kept in, only the tips come off: 10000 - 200.
    EXPECT_EQ(included.lines[1].reportable_payroll, 9800.0);
    EXPECT_TRUE(included.include_overtime_premium);
}

TEST_F(WorkersComp, OvertimePremiumFollowsTheEmployeeMultiplier) {
    const auto c = add_class("8810", 1.0);
    struct Case {
        // The premium is the part of overtime pay above the normal rate. At 1.5 it is 150 x 0.5 /
        // 1.5 = 50, at 2 it is 150 x 1 / 2 = 75. A multiplier that is missing, 0 or 1 is treated
        // as 1.5.
        std::string multiplier;
        double premium;
    } cases[] = {{"NULL", 50.0}, {"0", 50.0}, {"1", 50.0}, {"1.5", 50.0}, {"2", 75.0}};
    for (const auto& k : cases) {
        // Old paychecks and assignments are cleared so that the report's single line holds only
        // the current employee.
        company.exec("DELETE FROM payroll_items; DELETE FROM employee_workers_comp");
        const auto e = hire("Ot", k.multiplier, ", overtime_multiplier", ", " + k.multiplier);
        assign(e, c);
        paycheck(run("2026-02-01"), e, ", gross_pay, overtime_pay", ", 150, 150");
        auto r = report();
        ASSERT_EQ(r.lines.size(), 1u) << k.multiplier;
        EXPECT_EQ(r.lines[0].overtime_premium, k.premium) << "multiplier " << k.multiplier;
    }
    company.exec("DELETE FROM payroll_items");
    const auto dt = hire("Dt", "Default");
    assign(dt, c);
    paycheck(run("2026-02-01"), dt, ", gross_pay, double_time_pay", ", 200, 200");
    // Half of double-time pay is premium: 200 x 1 / 2 = 100.
    EXPECT_EQ(report().lines[0].overtime_premium, 100.0);
}

}  // namespace
