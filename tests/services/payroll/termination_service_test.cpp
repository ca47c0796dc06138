/*
 * Checks how an employee's last pay is planned and how leaving is recorded. The cases add
 * employees and pay runs to the fixture's company database, then call plan_final_pay, which
 * reports the unpaid period, hours and vacation payout, or terminate_employee, which retires the
 * employee, writes an audit row and, given a final pay date, returns a draft off-cycle run holding
 * the planned figures. The planned period depends on earlier processed runs, so a test has to make
 * those before it asks for a plan. The last test expects a termination to be saved whole or not at
 * all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"
#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/termination_service.hpp"

namespace {

using qv::models::FinalPayPlan;
using qv::models::TerminationRequest;

class FinalPay : public qv::test::PayRunCompanyTest {
protected:
    // A salaried employee at 52,000 a year (25.00 an hour) hired on `hired`.
    std::int64_t salaried(const std::string& hired = "2024-03-04", double pto = 10) {
        // hire() takes the extra column names and their values as two pieces of SQL text, so the
        // date needs its own quotes and both pieces start with a comma.
        const auto id = hire("Sal", "Aried", ", hire_date, pto_balance", ", '" + hired + "', " + std::to_string(pto));
        // For a salaried employee pay_rate holds the yearly amount; 52000 / 2080 hours gives the
        // 25 that the plans report.
        company.exec("UPDATE employees SET pay_type = 'salary', pay_rate = 52000 WHERE id = " + std::to_string(id));
        return id;
    }
    // A processed regular run over the period paying only `employee`.
    std::int64_t paid_regular(std::int64_t employee, const std::string& start, const std::string& end) {
        auto a = run_args(end, std::vector<std::int64_t>{employee});
        // run_args is given only the end date, so the start is set by hand before the run is made.
        a.pay_period_start = start;
        return processed_run(a);
    }
    FinalPayPlan plan(std::int64_t employee, const std::string& last_day) {
        auto p = qv::payroll::plan_final_pay(db(), employee, last_day);
        // EXPECT is used because ASSERT can't appear in a function that returns a value. A failed
        // plan is recorded and an empty one returned, so the caller's checks still run.
        EXPECT_TRUE(p) << error_text(p);
        return p ? *p : FinalPayPlan{};
    }
    // Without a final pay date no final run is asked for. An empty string still counts as a given
    // date and is refused as a bad one.
    static TerminationRequest leaving(std::int64_t employee, const std::string& last_day,
                                      std::optional<std::string> final_pay_date = std::nullopt,
                                      bool pay_out_vacation = false) {
        TerminationRequest r;
        r.employee_id = employee;
        r.termination_date = last_day;
        r.final_pay_date = std::move(final_pay_date);
        r.pay_out_vacation = pay_out_vacation;
        return r;
    }
    // Joins both columns into one string: "1/-" is an active employee with no date, "0/2024-03-08"
    // one who left that day. "?" appears when the query yields no value.
    std::string employee_state(std::int64_t id) {
        return text("SELECT is_active || '/' || COALESCE(termination_date, '-') FROM employees WHERE id = " +
                    std::to_string(id))
            .value_or("?");
    }
};

TEST_F(FinalPay, SalariedPlansCountWeekdaysFromTheHireDate) {
    struct Case {
        const char* hired;
        double pto;
        const char* last_day;
        const char* start;
        double hours;
        double vacation;
        double payout;
    };
    // Each weekday counts as eight hours: Thursday, Friday, Monday and Tuesday make 32. The
    // balance of 2.345 is rounded to 2.35 before it is priced, so the payout is 2.35 x 25 = 58.75,
    // not 58.63.
    const Case cases[] = {
        {"2024-03-04", 10, "2024-03-08", "2024-03-04", 40, 10, 250},  // Monday to Friday
        {"2024-03-04", -3, "2024-03-08", "2024-03-04", 40, 0, 0},     // a negative balance pays nothing
        {"2024-03-07", 2.345, "2024-03-12", "2024-03-07", 32, 2.35, 58.75},  // Thu, Fri, (weekend), Mon, Tue
        {"not a date", 0, "2024-03-08", "2024-03-08", 8, 0, 0},       // no usable hire date: the last day alone
    };
    for (const Case& c : cases) {
        // The same name is hired in each case, so the previous employee goes first.
        company.exec("DELETE FROM employees");
        const auto id = salaried(c.hired, c.pto);
        const FinalPayPlan p = plan(id, c.last_day);
        EXPECT_EQ(p.employee_name, "Sal Aried");
        EXPECT_EQ(p.pay_type, "salary");
        // No run has been processed, so nothing is paid through and the period can start at the
        // hire date.
        EXPECT_EQ(p.paid_through, std::nullopt) << c.hired;
        EXPECT_EQ(p.period_start, c.start) << c.hired;
        EXPECT_EQ(p.period_end, c.last_day) << c.hired;
        EXPECT_EQ(p.hours_from, "workdays") << c.hired;
        EXPECT_DOUBLE_EQ(p.regular_hours, c.hours) << c.hired;
        EXPECT_DOUBLE_EQ(p.overtime_hours, 0) << c.hired;
        EXPECT_DOUBLE_EQ(p.hourly_rate, 25) << c.hired;
        EXPECT_DOUBLE_EQ(p.vacation_balance, c.vacation) << c.hired;
        EXPECT_DOUBLE_EQ(p.vacation_payout, c.payout) << c.hired;
    }
    // The reported rate has six decimals; the payout is priced at the unrounded rate.
    const auto id = salaried("2024-03-04", 10);
    // 50000 / 2080 is 24.0384615..., reported as 24.038462; ten vacation hours come to 240.38.
    company.exec("UPDATE employees SET pay_rate = 50000 WHERE id = " + std::to_string(id));
    const FinalPayPlan p = plan(id, "2024-03-08");
    EXPECT_DOUBLE_EQ(p.hourly_rate, 24.038462);
    EXPECT_DOUBLE_EQ(p.vacation_payout, 240.38);
    const std::string written = qv::json::write(p);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check. It fixes the key order and that paid_through is written as null, and leaves the
    // fields after regular_hours open.
    EXPECT_EQ(written.rfind("{\"employee_id\":" + std::to_string(id) +
                                ",\"employee_name\":\"Sal Aried\",\"pay_type\":\"salary\",\"termination_date\":"
                                "\"2024-03-08\",\"paid_through\":null,\"period_start\":\"2024-03-04\",\"period_end\":"
                                "\"2024-03-08\",\"regular_hours\":40.0,",
                            0),
              0u)
        << written;
}

TEST_F(FinalPay, OnlyProcessedRegularRunsMoveThePaidThroughDate) {
    const auto id = salaried();
    paid_regular(id, "2024-03-04", "2024-03-15");
    auto off_cycle = run_args("2024-03-22", std::vector<std::int64_t>{id}, /*off_cycle=*/true);
    // If this run counted, paid_through would become 22 March and the plan for the 20th would have
    // no hours left.
    off_cycle.pay_period_start = "2024-03-16";
    const auto extra = create_run(off_cycle);  // an off-cycle run carries no hours of its own
    // The status is set directly in the table, so the run counts as processed without being put
    // through processing.
    company.exec("UPDATE pay_runs SET status = 'processed' WHERE id = " + std::to_string(extra));
    const auto draft = create_run(run_args("2024-03-29", std::vector<std::int64_t>{id}));
    // Without a stored draft, the checks below would say nothing about drafts being ignored.
    ASSERT_NE(draft, 0);

    // The last day falls before the paid-through date, so nothing is unpaid and the period shrinks
    // to that single day.
    FinalPayPlan p = plan(id, "2024-03-10");
    EXPECT_EQ(p.paid_through, "2024-03-15");
    EXPECT_EQ(p.hours_from, "none");
    EXPECT_EQ(p.period_start, "2024-03-10");
    EXPECT_EQ(p.period_end, "2024-03-10");
    EXPECT_DOUBLE_EQ(p.regular_hours, 0);

    p = plan(id, "2024-03-20");  // the off-cycle run does not count as paid
    EXPECT_EQ(p.paid_through, "2024-03-15");
    // The period starts the day after paid_through. 16 March is a Saturday, so the weekend adds no
    // hours.
    EXPECT_EQ(p.period_start, "2024-03-16");
    EXPECT_DOUBLE_EQ(p.regular_hours, 24);  // Mon 18 to Wed 20
}

TEST_F(FinalPay, HourlyPlansSplitTrackedTimeByTheOvertimeRule) {
    const auto id = hire("Hal", "Hourly", ", hire_date, overtime_rule", ", '2024-03-04', '  '");
    FinalPayPlan p = plan(id, "2024-03-08");
    EXPECT_EQ(p.hours_from, "none");  // no time tracked, though the period is not empty
    EXPECT_EQ(p.period_start, "2024-03-04");
    EXPECT_DOUBLE_EQ(p.regular_hours, 0);
    EXPECT_DOUBLE_EQ(p.hourly_rate, 25);

    // Nine hours a day Monday to Friday (one day in two entries), one day after the last day.
    for (const char* day : {"2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07", "2024-03-09"})
        company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" +
                     std::to_string(id) + ", '" + day + "', 540)");
    // Two entries of 270 minutes give Friday the same nine hours as the other days.
    company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" +
                 std::to_string(id) + ", '2024-03-08', 270), (" + std::to_string(id) + ", '2024-03-08', 270)");
    // Five days of nine hours make 45, split 40 and 5. Counting the entry of 9 March would make it
    // 54.
    p = plan(id, "2024-03-08");
    EXPECT_EQ(p.hours_from, "time_tracking");
    EXPECT_DOUBLE_EQ(p.regular_hours, 40);  // a blank rule is weekly_40
    EXPECT_DOUBLE_EQ(p.overtime_hours, 5);
    EXPECT_DOUBLE_EQ(p.double_time_hours, 0);

    // The daily rule gives the same totals, 8 + 1 on each of five days, but only if Friday's two
    // entries are added up before the split. Taken separately, neither passes eight hours and
    // overtime would be 4.
    company.exec("UPDATE employees SET overtime_rule = 'daily_8' WHERE id = " + std::to_string(id));
    p = plan(id, "2024-03-08");
    EXPECT_DOUBLE_EQ(p.regular_hours, 40);
    EXPECT_DOUBLE_EQ(p.overtime_hours, 5);
}

TEST_F(FinalPay, BadDatesAndUnknownEmployeesWriteNothing) {
    const auto id = salaried();
    struct Case {
        TerminationRequest request;
        std::string refusal;
    };
    // 2024-02-30 has the right shape but is no real day, so the check must go beyond the pattern.
    const Case cases[] = {
        {leaving(id, "2024/03/08"), "Validation error: Enter the termination date as YYYY-MM-DD."},
        {leaving(id, "2024-02-30"), "Validation error: Enter the termination date as YYYY-MM-DD."},
        {leaving(id, "2024-03-08", "2024/03/15"), "Validation error: Enter the final pay date as YYYY-MM-DD."},
        {leaving(id, "2024-03-08", ""), "Validation error: Enter the final pay date as YYYY-MM-DD."},
        {leaving(id + 100, "2024-03-08", "2024/03/15"),  // the plan fails before the pay date is read
         "Not found: Employee " + std::to_string(id + 100) + " not found"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(qv::payroll::terminate_employee(db(), c.request)), c.refusal);
    }
    // The cases with a bad pay date name a real employee and a good last day, so these counts also
    // show that such a request leaves no half-made termination.
    EXPECT_EQ(employee_state(id), "1/-");
    EXPECT_EQ(count("audit_log"), 0);
    EXPECT_EQ(count("pay_runs"), 0);
}

TEST_F(FinalPay, TerminationWithoutAFinalPayDateRetiresAndAuditsOnly) {
    const auto id = salaried();
    TerminationRequest r = leaving(id, "2024-03-08");
    r.reason = "   ";
    auto done = qv::payroll::terminate_employee(db(), r);
    ASSERT_TRUE(done) << error_text(done);
    // The outer result says the call worked; the empty optional inside says no run was made.
    EXPECT_EQ(*done, std::nullopt);
    EXPECT_EQ(employee_state(id), "0/2024-03-08");
    EXPECT_EQ(count("pay_runs"), 0);
    // The whole row is compared as text, which fixes the key order and shows the blank reason
    // stored as null.
    EXPECT_EQ(text("SELECT table_name || ' ' || record_id || ' ' || action || ' ' || old_values || ' ' || "
                   "new_values FROM audit_log"),
              "employees " + std::to_string(id) +
                  " UPDATE {\"is_active\":true} {\"is_active\":false,\"reason\":null,\"termination_date\":"
                  "\"2024-03-08\"}");

    r.termination_date = "2024-03-11";  // terminating again overwrites the date, audits again
    r.reason = "  moved away ";
    ASSERT_TRUE(qv::payroll::terminate_employee(db(), r));
    EXPECT_EQ(employee_state(id), "0/2024-03-11");
    // The first audit row is still there, so the newest id picks the second. Its reason has been
    // trimmed.
    EXPECT_EQ(text("SELECT new_values FROM audit_log ORDER BY id DESC LIMIT 1"),
              "{\"is_active\":false,\"reason\":\"moved away\",\"termination_date\":\"2024-03-11\"}");
}

TEST_F(FinalPay, AFinalPayDateMakesADraftOffCycleRunWithThePlannedHours) {
    const auto id = salaried();
    auto run = qv::payroll::terminate_employee(db(), leaving(id, "2024-03-08", "2024-03-15"));
    ASSERT_TRUE(run) << error_text(run);
    ASSERT_TRUE(run->has_value());
    // The first star opens the result and the second the optional inside it, which is why both are
    // asserted first. The reference points into run.
    const qv::models::PayRun& r = **run;
    EXPECT_EQ(r.run_type, "off_cycle");
    EXPECT_EQ(r.status, qv::models::PayRunStatus::Draft);
    EXPECT_EQ(r.pay_period_start, "2024-03-04");
    EXPECT_EQ(r.pay_period_end, "2024-03-08");
    EXPECT_EQ(r.pay_date, "2024-03-15");
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].employee_id, id);
    EXPECT_DOUBLE_EQ(r.items[0].regular_hours, 40);
    // The balance of ten hours stays unpaid because the request didn't ask for a vacation payout.
    EXPECT_DOUBLE_EQ(r.items[0].vacation_hours, 0);
    // 40 hours at 25 come to 1,000; the bound leaves room for a tiny rounding difference.
    EXPECT_GT(r.items[0].gross_pay, 999.99);
    EXPECT_EQ(employee_state(id), "0/2024-03-08");
}

TEST_F(FinalPay, AnEmployeePaidThroughTheLastDayGetsOnlyTheVacationPayout) {
    const auto id = salaried();
    // This run already covers 10 March, so no regular hours are left for the final run.
    paid_regular(id, "2024-03-04", "2024-03-15");
    auto run = qv::payroll::terminate_employee(db(), leaving(id, "2024-03-10", "2024-03-22", true));
    ASSERT_TRUE(run) << error_text(run);
    ASSERT_TRUE(run->has_value());
    EXPECT_EQ((*run)->pay_period_start, "2024-03-10");
    EXPECT_EQ((*run)->pay_period_end, "2024-03-10");
    ASSERT_EQ((*run)->items.size(), 1u);
    EXPECT_DOUBLE_EQ((*run)->items[0].regular_hours, 0);
    // The whole default balance of salaried() is paid out.
    EXPECT_DOUBLE_EQ((*run)->items[0].vacation_hours, 10);
}

TEST_F(FinalPay, AFailureWhileFillingTheFinalRunLeavesEverythingAsItWas) {
    const auto id = salaried();
    // Only updates of paychecks are refused; inserts still work. The call therefore fails after it
    // has begun to write the run, and the zero counts below show that the run, its paycheck, the
    // retirement and the audit row are undone together.
    company.exec("CREATE TRIGGER test_refuse_paycheck_update BEFORE UPDATE ON payroll_items "
                 "BEGIN SELECT RAISE(ABORT, 'paycheck update refused'); END");
    auto run = qv::payroll::terminate_employee(db(), leaving(id, "2024-03-08", "2024-03-15"));
    ASSERT_FALSE(run);
    EXPECT_EQ(employee_state(id), "1/-");
    EXPECT_EQ(count("pay_runs"), 0);
    EXPECT_EQ(count("payroll_items"), 0);
    EXPECT_EQ(count("audit_log"), 0);
}

}  // namespace
