// Final pay plans, terminations, rehires and the move of a contractor to the
// vendors, through the dispatch.
#include <gtest/gtest.h>

#include <string>

#include "db/plain_refusals.hpp"
#include "commands/payroll/payroll_lifecycle_support.hpp"
#include "json/json.hpp"
#include "models/payroll/employment_lifecycle.hpp"
#include "models/payroll/pay_run.hpp"

namespace {

using qv::models::FinalPayPlan;

// Helpers shared by the tests below. Starting conditions are partly written straight into the
// tables, while pay runs, plans and terminations go through the commands under test.
class EmploymentCommands : public qv::test::PayrollLifecycleCommands {
protected:
    // Salaried at 52,000 a year (25.00 an hour), hired 2026-01-05.
    std::int64_t salaried(double pto = 0) {
        // hire takes extra columns and their values as two SQL fragments, each beginning with a
        // comma; they must agree in number and order.
        const auto id = hire("Sal", "Aried", ", hire_date, pto_balance", ", '2026-01-05', " + std::to_string(pto));
        company.exec("UPDATE employees SET pay_type = 'salary', pay_rate = 52000 WHERE id = " + id_text(id));
        return id;
    }
    void paid_regular(std::int64_t employee, const std::string& start, const std::string& end) {
        // run_args is given only the end date, so the start of the period is set separately before
        // the run is processed.
        auto a = run_args(end, std::vector<std::int64_t>{employee});
        a.pay_period_start = start;
        processed_run(a);
    }
    FinalPayPlan plan(std::int64_t employee, const std::string& last_day) {
        auto p = qv::json::read_text<FinalPayPlan>(ok(
            "plan_final_pay", "{\"employeeId\":" + id_text(employee) + ",\"terminationDate\":\"" + last_day + "\"}"));
        // An unreadable reply is recorded as a failure, and an empty plan is returned so the
        // caller doesn't dereference a missing value.
        EXPECT_TRUE(p);
        return p ? *p : FinalPayPlan{};
    }
    // final_pay_date is inserted as raw JSON so that null can be sent; a date therefore has to
    // bring its own quotes. Text in extra must begin with a comma.
    static std::string leaving(std::int64_t employee, const std::string& last_day,
                               const std::string& final_pay_date = "null", const std::string& extra = "") {
        return "{\"request\":{\"employee_id\":" + id_text(employee) + ",\"termination_date\":\"" + last_day +
               "\",\"final_pay_date\":" + final_pay_date + extra + "}}";
    }
    // Gives "1/-" for someone employed and "0/2026-03-11" for someone who left that day. Without
    // COALESCE a missing date would turn the whole text into NULL.
    std::string standing(std::int64_t id) {
        return cell("SELECT is_active || '/' || COALESCE(termination_date, '-') FROM employees WHERE id = " +
                    id_text(id));
    }
};

// The order of the plans matters: the processed run up to March 6 decides where each later period
// for this employee starts.
TEST_F(EmploymentCommands, PlansTheFinalPaycheck) {
    const auto sal = salaried(-3);
    paid_regular(sal, "2026-03-02", "2026-03-06");
    FinalPayPlan p = plan(sal, "2026-03-11");  // paid through Friday, leaving on Wednesday
    EXPECT_EQ(p.paid_through, "2026-03-06");
    // The final period starts the day after the last paid day, even though March 7 is a Saturday.
    EXPECT_EQ(p.period_start, "2026-03-07");
    EXPECT_EQ(p.period_end, "2026-03-11");
    EXPECT_EQ(p.hours_from, "workdays");
    // March 7 to 11 holds three workdays, Monday to Wednesday, at 8 hours each: 24. The weekend
    // adds nothing.
    EXPECT_DOUBLE_EQ(p.regular_hours, 24);
    EXPECT_DOUBLE_EQ(p.hourly_rate, 25);
    EXPECT_DOUBLE_EQ(p.vacation_balance, 0);  // a negative balance pays nothing out
    EXPECT_DOUBLE_EQ(p.vacation_payout, 0);

    // The day after the paid period would be March 7, past the last day of March 4, so the period
    // shrinks to that one day and no hours are owed.
    p = plan(sal, "2026-03-04");  // the last run ends after the last day
    EXPECT_EQ(p.period_start, "2026-03-04");
    EXPECT_EQ(p.period_end, "2026-03-04");
    EXPECT_EQ(p.hours_from, "none");
    EXPECT_DOUBLE_EQ(p.regular_hours, 0);

    // An hourly employee without time entries gets no hours; workdays are counted for the salaried
    // one only.
    const auto hal = hire("Hal", "Hourly", ", hire_date, overtime_rule", ", '2026-03-09', 'daily_8'");
    EXPECT_EQ(plan(hal, "2026-03-11").hours_from, "none");
    // 150 minutes are 2.5 hours, and under the daily 8 hour rule they bring no overtime.
    company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" + id_text(hal) +
                 ", '2026-03-10', 150)");
    p = plan(hal, "2026-03-11");
    EXPECT_EQ(p.hours_from, "time_tracking");
    EXPECT_EQ(p.pay_type, "hourly");
    EXPECT_DOUBLE_EQ(p.regular_hours, 2.5);
    EXPECT_DOUBLE_EQ(p.overtime_hours, 0);
}

TEST_F(EmploymentCommands, TerminatesWithAndWithoutAFinalRun) {
    const auto sal = salaried(8);
    // Counts are taken first and compared later, so rows the fixture already holds don't matter.
    const auto runs = count("pay_runs"), audits = count("audit_log");
    // Wrong order of parts, a day that doesn't exist, and a month without its leading zero all get
    // the same answer.
    for (const char* bad : {"03/11/2026", "2026-02-30", "2026-3-11"})
        EXPECT_EQ(refused("terminate_employee", leaving(sal, bad)),
                  "Validation error: Enter the termination date as YYYY-MM-DD.")
            << bad;
    // The termination date is valid here and only the pay date is bad. The employee must still be
    // untouched, so both dates are checked before anything is written.
    EXPECT_EQ(refused("terminate_employee", leaving(sal, "2026-03-11", "\"2026-02-30\"")),
              "Validation error: Enter the final pay date as YYYY-MM-DD.");
    EXPECT_EQ(standing(sal), "1/-");
    EXPECT_EQ(count("audit_log"), audits);

    // Without a final pay date the reply is null and no run is made. The blanks around the reason
    // are trimmed before it is logged.
    EXPECT_EQ(ok("terminate_employee", leaving(sal, "2026-03-11", "null", ",\"reason\":\" moved \"")), "null");
    EXPECT_EQ(standing(sal), "0/2026-03-11");
    EXPECT_EQ(count("pay_runs"), runs);
    EXPECT_EQ(cell("SELECT new_values FROM audit_log WHERE table_name = 'employees' ORDER BY id DESC"),
              "{\"is_active\":false,\"reason\":\"moved\",\"termination_date\":\"2026-03-11\"}");

    // With a final pay date the reply is the new pay run itself: an off-cycle draft holding only
    // this employee.
    auto run = qv::json::read_text<qv::models::PayRun>(
        ok("terminate_employee", leaving(ann, "2026-03-13", "\"2026-03-20\"", ",\"pay_out_vacation\":true")));
    // ASSERT stops the test here, because the lines below dereference the run; the check on the
    // number of items protects items[0] in the same way.
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, qv::models::PayRunStatus::Draft);
    EXPECT_EQ(run->run_type, "off_cycle");
    EXPECT_EQ(run->pay_date, "2026-03-20");
    ASSERT_EQ(run->items.size(), 1u);
    EXPECT_EQ(run->items[0].employee_id, ann);
    EXPECT_EQ(standing(ann), "0/2026-03-13");
    EXPECT_EQ(count("pay_runs"), runs + 1);

    EXPECT_EQ(refused("terminate_employee", "{\"request\":{\"termination_date\":\"2026-03-11\"}}"),
              "invalid args `request` for command `terminate_employee`: missing field `employee_id`");
    EXPECT_NE(refused("plan_final_pay", "{\"employeeId\":" + id_text(sal) + "}").find("terminationDate"),
              std::string::npos);
    EXPECT_EQ(refused("plan_final_pay", "{\"employeeId\":" + id_text(sal) + ",\"terminationDate\":\"03/11/2026\"}"),
              "Validation error: Enter the termination date as YYYY-MM-DD.");
}

TEST_F(EmploymentCommands, RehiresAndReportsThePersonAgain) {
    // Someone who left and whose hiring was already reported: the rehire has to clear both the
    // termination date and the old report.
    company.exec("UPDATE employees SET is_active = 0, termination_date = '2026-02-27' WHERE id = " + id_text(ann));
    company.exec("INSERT INTO new_hire_reports (employee_id, reported_on) VALUES (" + id_text(ann) + ", '2025-06-01')");
    EXPECT_EQ(refused("rehire_employee", "{\"employeeId\":" + id_text(ann) + ",\"hireDate\":\"2026-4-1\"}"),
              "Validation error: Enter the hire date as YYYY-MM-DD.");
    EXPECT_EQ(refused("rehire_employee", "{\"employeeId\":9999,\"hireDate\":\"2026-04-01\"}"),
              "Not found: That employee no longer exists.");
    EXPECT_NE(refused("rehire_employee", "{\"employeeId\":" + id_text(ann) + "}").find("hireDate"), std::string::npos);
    // None of the three refusals may have removed the report.
    EXPECT_EQ(count("new_hire_reports"), 1);
    EXPECT_EQ(ok("rehire_employee", "{\"employeeId\":" + id_text(ann) + ",\"hireDate\":\"2026-04-01\"}"), "null");
    EXPECT_EQ(standing(ann), "1/-");
    EXPECT_EQ(cell("SELECT hire_date FROM employees WHERE id = " + id_text(ann)), "2026-04-01");
    // With the old report gone, the person counts as not yet reported for the new hire date.
    EXPECT_EQ(count("new_hire_reports"), 0);
}

TEST_F(EmploymentCommands, MovesAContractorToTheNextFreeVendorNumber) {
    // The person from the fixture is an employee, so the move is refused before any vendor exists.
    EXPECT_EQ(refused("move_contractor_to_vendors", "{\"employeeId\":" + id_text(ann) + "}"),
              "Validation error: Only someone set up as a contractor can be moved to vendors; an employee is paid "
              "through payroll.");
    // A deletion leaves two vendors numbered up to V-0002: counting them would hand out V-0002 again.
    company.exec("INSERT INTO vendors (vendor_number, company_name) VALUES ('V-0001', 'Gone'), ('V-0002', 'Kept')");
    company.exec("DELETE FROM vendors WHERE vendor_number = 'V-0001'");
    const auto con = hire("Cody", "Contractor", ", employment_type", ", 'contractor'");
    const auto audits = count("audit_log");
    // The reply is the new vendor's id as a bare number, which lets it go straight into the SQL
    // below.
    const std::string reply = ok("move_contractor_to_vendors", "{\"employeeId\":" + id_text(con) + "}");
    const std::string where = " FROM vendors WHERE id = " + reply;
    EXPECT_EQ(cell("SELECT vendor_number || '|' || company_name || '|' || tax_id_type || '|' || is_1099_eligible" +
                   where),
              "V-0003|Cody Contractor|ssn|1");
    // Inactive but without a termination date: the move retires the payroll record and doesn't
    // count as a termination.
    EXPECT_EQ(standing(con), "0/-");
    // The new vendor, and the change the move made to the person's own record.
    EXPECT_EQ(count("audit_log"), audits + 2);
    // The inner query takes the two newest rows, newest first, so the vendor was logged before the
    // change to the employee.
    EXPECT_EQ(cell("SELECT group_concat(table_name || ' ' || action || ' ' || record_id, ' | ') FROM (SELECT * FROM "
                   "audit_log ORDER BY id DESC LIMIT 2)"),
              "employees UPDATE " + id_text(con) + " | vendors INSERT " + reply);
    EXPECT_EQ(refused("move_contractor_to_vendors", "{\"employeeId\":9999}"), "Not found: Employee 9999 not found");
    EXPECT_NE(refused("move_contractor_to_vendors", "{}").find("employeeId"), std::string::npos);
}

TEST_F(EmploymentCommands, AFailedMoveKeepsTheEmployeeAndAddsNoVendor) {
    const auto con = hire("Cody", "Contractor", ", employment_type", ", 'contractor'");
    // Makes the step that retires the employee fail, so the checks below show that no new vendor
    // is left behind. A TEMP trigger is seen only by the connection that created it, so the
    // command has to run on that same connection.
    company.exec("CREATE TEMP TRIGGER test_refuse_retire BEFORE UPDATE OF is_active ON employees "
                 "BEGIN SELECT RAISE(ABORT, 'retire refused'); END");
    const auto audits = count("audit_log");
    // The fault is told in the program's words; its own text goes to the log.
    EXPECT_EQ(refused("move_contractor_to_vendors", "{\"employeeId\":" + id_text(con) + "}"), db::kBooksFaultText);
    // Zero is exact here because this test adds no vendors of its own.
    EXPECT_EQ(count("vendors"), 0);
    EXPECT_EQ(count("audit_log"), audits);
    // The contractor is still active, so the move can be tried again.
    EXPECT_EQ(standing(con), "1/-");
}

}  // namespace
