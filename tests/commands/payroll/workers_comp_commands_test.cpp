// Workers' compensation classes, assignments and the report by class, and the
// prevailing-wage report, through the dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/payroll/payroll_lifecycle_support.hpp"
#include "json/json.hpp"
#include "models/payroll/prevailing_wage.hpp"
#include "models/payroll/workers_comp.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace {

using qv::models::WorkersCompClass;
using qv::models::WorkersCompReport;

// save and assign hand back a refusal as text for the test to compare, whereas add_class and
// report go through ok and fail the test on a refusal.
class WorkersCompCommands : public qv::test::PayrollYearCommands {
protected:
    // `cls` is a whole JSON object. The "id " prefix marks an accepted save, so an id can't be
    // confused with an error text.
    std::string save(const std::string& cls) {
        auto r = qv::test::dispatch_and_wait(state, "save_workers_comp_class", "{\"class\":" + cls + "}");
        return r.ok ? "id " + r.body : r.body;
    }
    // Meant for setting up classes that must be accepted. The reply is the bare id, which stoll
    // reads; it throws if the body doesn't start with a number. to_string sends 0.5 as 0.500000,
    // which is the same JSON number.
    std::int64_t add_class(const std::string& code, double rate) {
        const std::string body = ok("save_workers_comp_class", "{\"class\":{\"code\":\"" + code +
                                                                   "\",\"rate_per_100\":" + std::to_string(rate) + "}}");
        return std::stoll(body);
    }
    // `class_id` is text so that "null" can be passed to take the class away. The body comes back
    // either way: "null" means accepted, anything else is the refusal.
    std::string assign(std::int64_t employee, const std::string& class_id) {
        auto r = qv::test::dispatch_and_wait(
            state, "set_employee_workers_comp_class",
            "{\"employeeId\":" + id_text(employee) + ",\"classId\":" + class_id + "}");
        return r.body;
    }
    // An unreadable reply is recorded as a failure and becomes an empty report, so check the
    // number of lines before indexing into them.
    WorkersCompReport report(bool include, const std::string& from = "2026-01-01", const std::string& to = "2026-12-31") {
        auto r = qv::json::read_text<WorkersCompReport>(
            ok("get_workers_comp_report", "{\"startDate\":\"" + from + "\",\"endDate\":\"" + to +
                                              "\",\"includeOvertimePremium\":" + (include ? "true" : "false") + "}"));
        EXPECT_TRUE(r);
        return r ? *r : WorkersCompReport{};
    }
};

TEST_F(WorkersCompCommands, SavesClassesAsTheyAreWrittenOnThePolicy) {
    // A code of spaces counts as empty. is_active may be left out, as the save further down does,
    // but an explicit null is refused as the wrong type.
    const struct {
        const char* cls;
        const char* refusal;
    } refusals[] = {
        {R"({"code":"   ","rate_per_100":1})", "Validation error: Enter the class code from your policy, e.g. 8810."},
        {R"({"code":"8810","rate_per_100":-0.01})", "Validation error: The rate can't be negative."},
        {R"({"code":"8810","rate_per_100":1,"is_active":null})",
         "invalid args `class` for command `save_workers_comp_class`: invalid type: null, expected a boolean"},
    };
    for (const auto& c : refusals) EXPECT_EQ(save(c.cls), c.refusal) << c.cls;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM workers_comp_classes"), 0);

    // One save covers the tidying: the code is trimmed, the state is put in capitals, a blank
    // description becomes null, and a rate of 0 is allowed although a negative one is not.
    const std::string saved = save(R"({"code":"  8810 ","state":"ca","description":" ","rate_per_100":0})");
    // Sent without is_active: saved active.
    ASSERT_EQ(saved.rfind("id ", 0), 0u) << saved;
    auto classes = qv::json::read_text<std::vector<WorkersCompClass>>(ok("get_workers_comp_classes"));
    ASSERT_TRUE(classes);
    ASSERT_EQ(classes->size(), 1u);
    const WorkersCompClass& c = (*classes)[0];
    // substr(3) drops the "id " that save put in front. The ASSERT on that prefix above keeps
    // stoll from being given an error text.
    EXPECT_EQ(c.id, std::stoll(saved.substr(3)));
    EXPECT_EQ(c.code, "8810");
    EXPECT_EQ(c.state, "CA");
    EXPECT_EQ(c.description, std::nullopt);
    EXPECT_EQ(c.rate_per_100, 0.0);
    EXPECT_TRUE(c.is_active);
    // With an id the save changes the existing class and answers with the same id.
    EXPECT_EQ(save(R"({"id":)" + saved.substr(3) + R"(,"code":"8810","rate_per_100":0.5,"is_active":false})"),
              saved);
    EXPECT_EQ(scalar("SELECT is_active FROM workers_comp_classes"), 0);
    EXPECT_NE(refused("save_workers_comp_class", "{}").find("missing required key class"), std::string::npos);
}

TEST_F(WorkersCompCommands, AssignsOneClassAndRefusesToDeleteAClassInUse) {
    const auto office = add_class("8810", 0.5), shop = add_class("3632", 4);
    const auto ann = hire("Ann", "Able"), bob = hire("Bob", "Baker"), cy = hire("Cy", "Cole");
    const std::string get_ann = "{\"employeeId\":" + id_text(ann) + "}";
    EXPECT_EQ(ok("get_employee_workers_comp_class", get_ann), "null");
    EXPECT_EQ(assign(ann, id_text(office)), "null");
    EXPECT_EQ(ok("get_employee_workers_comp_class", get_ann), id_text(office));
    // No employee was ever put in this class, so it can be deleted at once.
    EXPECT_EQ(ok("delete_workers_comp_class", "{\"id\":" + id_text(shop) + "}"), "null");
    const std::string del = "{\"id\":" + id_text(office) + "}";
    // The message changes with the count, "1 employee is" here and "3 employees are" below, so
    // both forms are pinned.
    EXPECT_EQ(refused("delete_workers_comp_class", del),
              "Validation error: 1 employee is still in this class. Move them to another class first, or mark it "
              "inactive.");
    assign(bob, id_text(office));
    assign(cy, id_text(office));
    EXPECT_EQ(refused("delete_workers_comp_class", del),
              "Validation error: 3 employees are still in this class. Move them to another class first, or mark it "
              "inactive.");
    // The class has to be emptied before it can be deleted: Ann and Bob leave through an explicit
    // null, Cy through a call without classId.
    for (const auto e : {ann, bob}) EXPECT_EQ(assign(e, "null"), "null");
    EXPECT_EQ(ok("get_employee_workers_comp_class", get_ann), "null");
    auto r = qv::test::dispatch_and_wait(state, "set_employee_workers_comp_class",
                                         "{\"employeeId\":" + id_text(cy) + "}");  // absent: also no class
    EXPECT_TRUE(r.ok) << r.body;
    EXPECT_EQ(ok("delete_workers_comp_class", del), "null");
    EXPECT_EQ(assign(ann, "9999"), "Not found: Workers' compensation class 9999 not found");
    // The office class has been deleted by now, so both ids are unknown. The employee is the one
    // named, which means the employee is looked up first.
    EXPECT_EQ(assign(9999, id_text(office)), "Not found: Employee 9999 not found");
    EXPECT_EQ(assign(9999, "null"), "null");  // nothing to take away
    EXPECT_NE(refused("get_employee_workers_comp_class", "{}").find("employeeId"), std::string::npos);
}

TEST_F(WorkersCompCommands, ReportsPayrollAndPremiumByTheClassHeldNow) {
    const auto clerical = add_class("8810", 2.5), shop = add_class("3632", 4);
    const auto ann = hire("Ann", "Able"), bob = hire("Bob", "Baker"), cy = hire("Cy", "Cole");
    assign(ann, id_text(clerical));
    assign(bob, id_text(shop));
    // paycheck takes the run, the employee, and extra columns with their values as SQL fragments,
    // each starting with a comma.
    paycheck(run("2026-02-06"), ann, ", gross_pay", ", 40000");
    paycheck(run("2026-03-06"), bob, ", gross_pay, overtime_pay, tips, cash_tips", ", 2000, 300, 50, 25");
    // A draft run inside the period: its 9999 must not show up in Bob's line.
    paycheck(run("2026-03-13", "draft"), bob, ", gross_pay", ", 9999");
    paycheck(run("2026-04-03"), cy, ", gross_pay", ", 500");

    WorkersCompReport r = report(false);
    EXPECT_EQ(r.start_date, "2026-01-01");
    EXPECT_FALSE(r.include_overtime_premium);
    ASSERT_EQ(r.lines.size(), 3u);
    // Lines come in order of class code, 3632 before 8810, with the employees who have no class
    // last.
    EXPECT_EQ(r.lines[0].code, "3632");
    EXPECT_DOUBLE_EQ(r.lines[0].gross_wages, 2000);
    // At time and a half, a third of the overtime pay is the premium: 300 / 3 is 100.
    EXPECT_DOUBLE_EQ(r.lines[0].overtime_premium, 100);  // 300 at time and a half
    // Tips and cash tips are added together: 50 + 25.
    EXPECT_DOUBLE_EQ(r.lines[0].tips, 75);
    // Gross less overtime premium and tips: 2000 - 100 - 75 is 1825. The rate is per 100 of
    // payroll, so the premium is 1825 / 100 * 4, or 73.
    EXPECT_DOUBLE_EQ(r.lines[0].reportable_payroll, 1825);
    EXPECT_DOUBLE_EQ(r.lines[0].premium, 73);
    EXPECT_EQ(r.lines[1].code, "8810");
    EXPECT_DOUBLE_EQ(r.lines[1].reportable_payroll, 40000);
    EXPECT_DOUBLE_EQ(r.lines[1].premium, 1000);
    // Cy was paid but has no class. That payroll still gets a line, with null class fields and a
    // rate of 0, so it counts in the reportable total but costs no premium.
    const auto& none = r.lines[2];
    EXPECT_EQ(none.class_id, std::nullopt);
    EXPECT_EQ(none.code, std::nullopt);
    EXPECT_EQ(none.description, std::nullopt);
    EXPECT_DOUBLE_EQ(none.rate_per_100, 0);
    EXPECT_DOUBLE_EQ(none.reportable_payroll, 500);
    EXPECT_DOUBLE_EQ(none.premium, 0);
    // 1825 + 40000 + 500 is 42325, and 73 + 1000 + 0 is 1073.
    EXPECT_DOUBLE_EQ(r.total_reportable, 42325);
    EXPECT_DOUBLE_EQ(r.total_premium, 1073);

    // With the overtime premium included nothing is taken off for it, so only the tips are: 2000 -
    // 75 is 1925.
    r = report(true);
    EXPECT_DOUBLE_EQ(r.lines[0].overtime_premium, 0);
    EXPECT_DOUBLE_EQ(r.lines[0].reportable_payroll, 1925);

    assign(bob, id_text(clerical));  // his past payroll moves with him
    // The report goes by the present assignment, not the one held on the pay date. The 3632 line
    // disappears and its payroll joins Ann's: 40000 + 1825 is 41825.
    r = report(false);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].code, "8810");
    EXPECT_EQ(r.lines[0].employee_count, 2);
    EXPECT_DOUBLE_EQ(r.lines[0].reportable_payroll, 41825);

    EXPECT_EQ(refused("get_workers_comp_report",
                      R"({"startDate":"2026-12-31","endDate":"2026-01-01","includeOvertimePremium":false})"),
              "Validation error: The report period ends before it starts");
    EXPECT_EQ(refused("get_workers_comp_report",
                      R"({"startDate":"2026-02-30","endDate":"2026-12-31","includeOvertimePremium":false})"),
              "Validation error: Start date must be a valid date in YYYY-MM-DD format");
    // The overtime choice has no default: leaving it out is refused, and the message names the
    // key.
    EXPECT_NE(refused("get_workers_comp_report", R"({"startDate":"2026-01-01","endDate":"2026-12-31"})")
                  .find("includeOvertimePremium"),
              std::string::npos);
}

TEST_F(WorkersCompCommands, PrevailingWageReportSplitsFringesAndCountsOnlyProcessedRuns) {
    company.exec("INSERT INTO projects (name) VALUES ('Bridge')");
    const auto bridge = scalar("SELECT MAX(id) FROM projects");
    const auto ann = hire("Ann", "Zed");
    const auto item = paycheck(run("2026-01-15"), ann, ", gross_pay", ", 1000");
    // Two allocations on one paycheck: 10 hours on the bridge at 30 with a pension of 2 paid as
    // cash and health and welfare of 5, and 4 hours at 20 with no project and no fringes.
    company.exec("INSERT INTO payroll_wage_allocations (payroll_item_id, project_id, hours, rate, base_rate, "
                 "pension_rate, pension_as_cash, health_welfare_rate) VALUES (" + id_text(item) + ", " +
                 id_text(bridge) + ", 10, 30, 30, 2, 1, 5), (" + id_text(item) + ", NULL, 4, 20, 20, 0, 0, 0)");
    // These paychecks fall in the same month and belong to the same employee, so only the run's
    // status can keep them out. Any one of them counted would add 100 hours to the expected 14.
    for (const char* status : {"draft", "approved", "void"}) {
        const auto other = paycheck(run("2026-01-20", status), ann);
        company.exec("INSERT INTO payroll_wage_allocations (payroll_item_id, hours, rate, base_rate) VALUES (" +
                     id_text(other) + ", 100, 50, 50)");
    }
    auto r = qv::json::read_text<qv::models::PrevailingWageReport>(
        ok("get_prevailing_wage_report", R"({"startDate":"2026-01-01","endDate":"2026-01-31"})"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->employees.size(), 1u);
    const auto& e = r->employees[0];
    ASSERT_EQ(e.projects.size(), 2u);
    // The order of the two projects is not relied on; the entry without a project_id is picked out
    // wherever it stands.
    const auto& unassigned = e.projects[0].project_id ? e.projects[1] : e.projects[0];
    EXPECT_EQ(unassigned.project_name, "Unassigned");
    const auto& on_bridge = e.projects[0].project_id ? e.projects[0] : e.projects[1];
    // pension_as_cash was set to 1, so that fringe goes to the employee and not to a plan. Health
    // and welfare was not marked as cash and counts as paid to the plan.
    EXPECT_FALSE(on_bridge.pension_to_plan);
    EXPECT_TRUE(on_bridge.health_welfare_to_plan);
    EXPECT_DOUBLE_EQ(e.total_hours, 14);
    // Fringes are hours times rate: 10 * 2 is 20 as cash, and 10 * 5 is 50 to the plan.
    EXPECT_DOUBLE_EQ(e.pension_as_cash, 20);
    EXPECT_DOUBLE_EQ(e.pension_to_plan, 0);
    EXPECT_DOUBLE_EQ(e.health_welfare_to_plan, 50);
    // Wages for the bridge (10 * 30) and for the unassigned hours (4 * 20), then the cash pension
    // and the health and welfare: 450 in all.
    EXPECT_DOUBLE_EQ(e.total_package, 300 + 80 + 20 + 50);
    // Ann is the only employee in the report, so the grand total must equal hers.
    EXPECT_DOUBLE_EQ(r->totals.total_package, e.total_package);

    EXPECT_EQ(refused("get_prevailing_wage_report", R"({"startDate":"2026-02-01","endDate":"2026-01-01"})"),
              "Validation error: The report period ends before it starts");
    EXPECT_EQ(refused("get_prevailing_wage_report", R"({"startDate":"2026-01-01","endDate":"2026-1-31"})"),
              "Validation error: End date must be a valid date in YYYY-MM-DD format");
}

}  // namespace
