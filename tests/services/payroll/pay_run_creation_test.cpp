/*
 * Checks which pay runs create_pay_run accepts, whom they pay, and the hours and taxes their
 * paychecks open with. Each test hires employees, adjusts them by SQL and builds the arguments
 * with run_args(), which sets the period to the pay date alone unless a test widens it. Some
 * guards look at processed runs and not at drafts, so tests of those guards use processed_run()
 * and the others stop at creation. Refusals are compared by their messages, and several tests then
 * count rows to see that nothing was stored.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "services/payroll/pay_run_company.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace {

using qv::payroll::create_pay_run;

class PayRunCreation : public qv::test::PayRunCompanyTest {};

TEST_F(PayRunCreation, DatesAreCheckedBeforeAnythingIsRead) {
    // With someone to pay, the refusals below can't come from an empty payroll, and the last run
    // of the test can succeed.
    hire("Ada", "Lovelace");
    // Two different messages are told apart. "2026-1-15" doesn't have the shape of a date, while
    // "2026-01-5x" has its dashes in the right places and "2026-02-30" looks right but names no
    // such day.
    const struct {
        const char* pay_date;
        const char* start;
        const char* answer;
    } cases[] = {
        {"2026-1-15", "2026-01-01", "Validation error: Pay date must be in YYYY-MM-DD format"},
        {"2026/01/15", "2026-01-01", "Validation error: Pay date must be in YYYY-MM-DD format"},
        {"2026-13-99", "2026-01-01", "Validation error: Pay date must be a valid date in YYYY-MM-DD format"},
        {"2026-02-30", "2026-01-01", "Validation error: Pay date must be a valid date in YYYY-MM-DD format"},
        {"2026-01-5x", "2026-01-01", "Validation error: Pay date must be a valid date in YYYY-MM-DD format"},
        {"2026-01-15", "2026-1-01", "Validation error: Pay period start must be in YYYY-MM-DD format"},
        {"2026-01-15", "2026-04-31", "Validation error: Pay period start must be a valid date in YYYY-MM-DD format"},
    };
    for (const auto& c : cases) {
        auto a = run_args(c.pay_date);
        a.pay_period_start = c.start;
        // The end stays valid throughout. The start "2026-04-31" sorts after it, yet is answered
        // as a bad date and not as a backwards period.
        a.pay_period_end = "2026-01-14";
        EXPECT_EQ(error_text(create_pay_run(db(), a)), c.answer) << c.pay_date << " " << c.start;
    }
    EXPECT_EQ(count("pay_runs"), 0);
    // A period that ends before it starts is refused; one of a single day is not.
    auto backwards = run_args("2026-01-15");
    backwards.pay_period_start = "2026-01-14";
    backwards.pay_period_end = "2026-01-01";
    EXPECT_EQ(error_text(create_pay_run(db(), backwards)), "Validation error: The pay period ends before it starts");
    EXPECT_EQ(count("pay_runs"), 0);
    EXPECT_TRUE(create_pay_run(db(), run_args("2026-01-15")).has_value());
}

TEST_F(PayRunCreation, ChosenEmployeesOnceEachInNameOrder) {
    const auto young = hire("Zed", "Young");
    const auto baker = hire("Amy", "Baker");
    // Young is named first and twice. The run must still hold one paycheck for each person, with
    // Baker ahead.
    auto run = create_pay_run(db(), run_args("2026-03-06", std::vector<std::int64_t>{young, young, baker}));
    ASSERT_TRUE(run.has_value()) << error_text(run);
    ASSERT_EQ(run->items.size(), 2u);
    EXPECT_EQ(run->items[0].employee_id, baker);
    EXPECT_EQ(run->items[1].employee_id, young);
    EXPECT_EQ(run->status, qv::models::PayRunStatus::Draft);
    // The prefix PR- and eight more characters.
    EXPECT_EQ(run->pay_run_number.size(), 11u);
    EXPECT_EQ(run->pay_run_number.substr(0, 3), "PR-");
    // Reading the run back shows that the stored paychecks have the ids and the order of the
    // returned ones.
    auto loaded = qv::repo::load_pay_run(db(), *run->id);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->items[0].id, run->items[0].id);
    EXPECT_EQ(loaded->items[0].employee_name, std::optional<std::string>("Amy Baker"));
    // An empty list isn't the same as no list: nullopt pays everybody, while an empty choice is
    // refused.
    EXPECT_EQ(error_text(create_pay_run(db(), run_args("2026-03-06", std::vector<std::int64_t>{}))),
              "Validation error: Choose at least one employee to pay.");
}

TEST_F(PayRunCreation, WhoMayBePaid) {
    const auto leaver = hire("Lee", "Gone", ", is_active, termination_date", ", 0, '2026-01-31'");
    // Still active, with a last day that is the first day of the period used below, the edge at
    // which someone may still be paid.
    const auto same_day = hire("Sam", "Day", ", termination_date", ", '2026-03-01'");
    const auto contractor = hire("Con", "Tractor", ", employment_type", ", 'contractor'");
    auto args = [&](std::int64_t id, bool off_cycle) {
        auto a = run_args("2026-03-06", std::vector<std::int64_t>{id}, off_cycle);
        // The period becomes March 1 to 6, which puts the termination on March 1 just inside it.
        a.pay_period_start = "2026-03-01";
        return a;
    };
    EXPECT_EQ(error_text(create_pay_run(db(), args(leaver, false))),
              "Validation error: Employee " + std::to_string(leaver) +
                  ": isn't an active employee, so they can't be paid on a run.");
    // The same leaver is accepted on an off-cycle run, so someone who has left can still be paid
    // something extra.
    EXPECT_TRUE(create_pay_run(db(), args(leaver, true)).has_value());
    EXPECT_TRUE(create_pay_run(db(), args(same_day, false)).has_value());
    EXPECT_EQ(error_text(create_pay_run(db(), args(contractor, false))),
              "Validation error: Con Tractor is set up as a contractor. Contractors aren't paid through payroll — "
              "no withholding and no W-2. Pay them as a vendor, and their payments go on a 1099-NEC.");
    // An id that belongs to no one gets the same answer as an inactive employee.
    EXPECT_EQ(error_text(create_pay_run(db(), args(9999, false))),
              "Validation error: Employee 9999: isn't an active employee, so they can't be paid on a run.");
    // Everybody: the contractor and the inactive leaver are left out.
    auto all = run_args("2026-03-06");
    // No employee ids are given here. People who can't be paid are then passed over quietly,
    // whereas naming one of them refuses the whole run.
    all.pay_period_start = "2026-03-01";
    auto run = create_pay_run(db(), all);
    ASSERT_TRUE(run.has_value()) << error_text(run);
    ASSERT_EQ(run->items.size(), 1u);
    EXPECT_EQ(run->items[0].employee_id, same_day);
}

TEST_F(PayRunCreation, NoOneToPay) {
    EXPECT_EQ(error_text(create_pay_run(db(), run_args("2026-03-06"))), "Validation error: No active employees found");
    // One active employee who is a contractor changes the answer: the list of active employees is
    // no longer empty, but no one on it can be paid.
    hire("Con", "Tractor", ", employment_type", ", 'contractor'");
    EXPECT_EQ(error_text(create_pay_run(db(), run_args("2026-03-06"))),
              "Validation error: No one to pay: every active employee is set up as a contractor or has left.");
}

TEST_F(PayRunCreation, DateOrderAndPriorPayrollGuards) {
    const auto ada = hire("Ada", "Lovelace");
    // Processed in date order, since the guard under test would refuse them the other way round.
    processed_run(run_args("2025-12-30"));
    processed_run(run_args("2026-03-06"));
    // The same pay date again passes the order guard (an off-cycle run: a
    // regular one would pay the same period twice).
    EXPECT_TRUE(create_pay_run(db(), run_args("2026-03-06", std::nullopt, true)).has_value());
    // One day earlier than the latest processed run of the year is enough for a refusal.
    EXPECT_EQ(error_text(create_pay_run(db(), run_args("2026-03-05"))),
              "Validation error: Pay runs must be entered in chronological order: a processed run dated 2026-03-06 "
              "already exists this year. To back-enter earlier payroll (e.g. history from a previous system), enter "
              "it oldest-first before processing later runs.");
    // The opening balance runs through April 30, later than both processed runs, so the next
    // refusal comes from this guard and not from the date order.
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, gross_wages) VALUES (" +
                 std::to_string(ada) + ", 2026, '2026-04-30', 9000)");
    EXPECT_EQ(error_text(create_pay_run(db(), run_args("2026-04-30"))),
              "Validation error: Prior-payroll opening balances cover wages through 2026-04-30. New pay runs must be "
              "dated after that date, or year-to-date wages would be double-counted.");
    // The balance date itself is refused and the day after it accepted, so the date counts as
    // already covered.
    EXPECT_TRUE(create_pay_run(db(), run_args("2026-05-01")).has_value());
}

// A regular run's period may not share a day with a processed regular run of
// the same employee; other employees, off-cycle runs and drafts do not count.
TEST_F(PayRunCreation, APeriodAlreadyPaidIsNotPaidAgain) {
    const auto ada = hire("Ada", "Lovelace");
    const auto bea = hire("Bea", "Norris");
    // The pay date is given apart from the period, so the overlap cases can share one pay date and
    // pass the date order guard.
    auto period = [](const char* start, const char* end, const char* pay, std::vector<std::int64_t> ids,
                     bool off_cycle = false) {
        auto a = run_args(pay, std::move(ids), off_cycle);
        a.pay_period_start = start;
        a.pay_period_end = end;
        return a;
    };
    // Ada alone is paid for December; Bea stays free for the same days.
    processed_run(period("2026-12-01", "2026-12-31", "2026-12-31", {ada}));
    const std::string twice =
        "Validation error: Ada Lovelace was already paid for Dec 1, 2026 to Dec 31, 2026 on the processed pay run of "
        "Dec 31, 2026, which shares days with ";
    // The three periods share the second half of December, just its first day and just its last
    // day with the paid one. Both ends of a period count as paid days, so one common day is
    // enough.
    for (const auto& [start, end] : {std::pair{"2026-12-16", "2026-12-31"}, std::pair{"2026-11-20", "2026-12-01"},
                                     std::pair{"2026-12-31", "2026-12-31"}}) {
        // Bea could be paid, but naming Ada beside her refuses the whole run, and the message
        // names Ada alone.
        const auto overlapping = error_text(create_pay_run(db(), period(start, end, "2026-12-31", {bea, ada})));
        // rfind from position 0 tests that the message begins with this text. The rest varies with
        // the refused period and is checked separately.
        EXPECT_EQ(overlapping.rfind(twice, 0), 0u) << start << " to " << end << ": " << overlapping;
        EXPECT_NE(overlapping.find(", which shares days with " + qv::dates::display_date(start) + " to " +
                                   qv::dates::display_date(end) + ". Choose a period after Dec 31, 2026, leave that employee off this run, or make an "
                                  "off-cycle run for extra pay."),
                  std::string::npos)
            << overlapping;
    }
    // The three refused runs stored nothing; the processed one stands alone.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pay_runs"), 1);
    EXPECT_TRUE(create_pay_run(db(), period("2026-12-16", "2026-12-31", "2026-12-31", {bea})).has_value());
    // The off-cycle flag is what lets Ada through for days that were refused above.
    EXPECT_TRUE(create_pay_run(db(), period("2026-12-16", "2026-12-31", "2026-12-31", {ada}, true)).has_value());
    // A draft of the same period is not a payment: two drafts may exist.
    EXPECT_TRUE(create_pay_run(db(), period("2026-12-16", "2026-12-31", "2026-12-31", {bea})).has_value());
}

TEST_F(PayRunCreation, StartingHoursByFrequencyAndOffCycle) {
    const auto monthly = hire("Mo", "Monthly");
    const auto weekly = hire("Wee", "Weekly");
    const auto biweekly = hire("Bi", "Weekly");
    const auto semi = hire("Se", "Mi");
    // Mo is salaried and the others hourly: without time entries, the starting hours follow the
    // pay frequency for both.
    company.exec("UPDATE employees SET pay_type = 'salary', pay_rate = 60000, pay_frequency = 'monthly' WHERE id = " +
                 std::to_string(monthly));
    company.exec("UPDATE employees SET pay_frequency = 'biweekly' WHERE id = " + std::to_string(biweekly));
    company.exec("UPDATE employees SET pay_frequency = 'semimonthly' WHERE id = " + std::to_string(semi));
    // The first pass leaves a draft, which doesn't stand in the way of the second.
    for (bool off_cycle : {false, true}) {
        auto run = create_pay_run(db(), run_args(off_cycle ? "2026-03-07" : "2026-03-06",
                                                 std::vector<std::int64_t>{monthly, weekly, biweekly, semi}, off_cycle));
        ASSERT_TRUE(run.has_value()) << error_text(run);
        EXPECT_EQ(run->run_type, off_cycle ? "off_cycle" : "regular");
        for (const auto& item : run->items) {
            double expected = 0;
            // The figures agree with a 40-hour week: 40 x 52 / 12 = 173.33 a month and 40 x 52 /
            // 24 = 86.67 for half a month. An off-cycle run opens with no hours at all, so regular
            // pay isn't given twice.
            if (!off_cycle)
                expected = item.employee_id == monthly ? 173.33
                           : item.employee_id == weekly ? 40.0
                           : item.employee_id == biweekly ? 80.0 : 86.67;
            EXPECT_DOUBLE_EQ(item.regular_hours, expected) << item.employee_id << " off cycle " << off_cycle;
        }
    }
}

TEST_F(PayRunCreation, EmployerTaxTotalCarriesEmployerPaidLocalTaxes) {
    const auto ada = hire("Ada", "Lovelace");
    company.exec("INSERT INTO local_tax_definitions (name, default_rate, is_employer_paid) VALUES ('Transit', 0.01, 1)");
    // Has to be read right after its insert, because the next insert replaces the last row id.
    const auto transit = last_rowid();
    company.exec("INSERT INTO local_tax_definitions (name, default_rate) VALUES ('City', 0.02)");
    const auto city = last_rowid();
    // The links carry no rate of their own, so the definitions' 1 % and 2 % apply to the gross of
    // 1,000.00.
    for (auto tax : {transit, city})
        company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (" + std::to_string(ada) +
                     ", " + std::to_string(tax) + ")");
    auto run = create_pay_run(db(), run_args("2026-03-06"));
    ASSERT_TRUE(run.has_value()) << error_text(run);
    const auto& p = run->items.at(0);
    // 40 h at 25: the employer pays 10.00 on top, the employee has 20.00 withheld.
    EXPECT_EQ(qv::to_cents(p.gross_pay), 100000);
    // The 1000 cents are the Transit tax. The City's 20.00 is withheld from the employee and must
    // not raise the employer's total. Comparing in cents keeps rounding in the doubles out of it.
    EXPECT_EQ(qv::to_cents(run->total_employer_taxes),
              qv::to_cents(p.employer_social_security + p.employer_medicare + p.employer_futa + p.employer_suta) +
                  1000);
    const std::string where = " FROM pay_runs WHERE id = " + std::to_string(*run->id);
    // The total stored with the run has to agree with the one returned to the caller.
    EXPECT_EQ(qv::to_cents(real("SELECT total_employer_taxes" + where)), qv::to_cents(run->total_employer_taxes));
    EXPECT_EQ(qv::to_cents(real("SELECT total_deductions FROM payroll_items")), qv::to_cents(p.total_deductions));
    EXPECT_EQ(qv::to_cents(p.net_pay), qv::to_cents(p.gross_pay - p.total_deductions));
    // Both taxes get a row on the paycheck, whoever pays them.
    EXPECT_EQ(count("payroll_local_taxes"), 2);
}

TEST_F(PayRunCreation, AFailureOnTheThirdPaycheckLeavesNothing) {
    for (const char* last : {"Able", "Baker", "Cole"}) hire("X", last);
    company.exec("INSERT INTO local_tax_definitions (name, default_rate) VALUES ('City', 0.02)");
    // Gives each employee the City tax, taking it to be the definition with id 1, so that the
    // first two paychecks write local tax rows that a failure has to remove again.
    company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) SELECT id, 1 FROM employees");
    // Fires when two paychecks are stored, just before the third. RAISE(ABORT) undoes just the
    // failing statement in SQLite, so the two earlier paychecks disappear only if the whole
    // creation is rolled back.
    company.exec("CREATE TRIGGER fail_third BEFORE INSERT ON payroll_items "
                 "WHEN (SELECT COUNT(*) FROM payroll_items) = 2 BEGIN SELECT RAISE(ABORT, 'third refused'); END");
    auto run = create_pay_run(db(), run_args("2026-03-06"));
    ASSERT_FALSE(run.has_value());
    // The trigger's failure comes back as a database error, not as a validation message about the
    // input.
    EXPECT_EQ(run.error().kind(), qv::AppError::Kind::Database);
    // The run, its paychecks and their local taxes have to go together; a run left behind with two
    // of three paychecks would look complete.
    EXPECT_EQ(count("pay_runs"), 0);
    EXPECT_EQ(count("payroll_items"), 0);
    EXPECT_EQ(count("payroll_local_taxes"), 0);
}

}  // namespace

namespace {

// An hourly paycheck opens with the hours the employee tracked in the pay
// period; without time entries a full-time employee has the period's usual
// hours and a part-timer none (the hours step asks), never a month of 173.33.
TEST_F(PayRunCreation, HourlyPaychecksOpenWithTrackedHoursNotAnAssumedMonth) {
    const auto part_timer = hire("Pat", "Parker", ", employment_type", ", 'part_time'");
    const auto tracker = hire("Tia", "Tracker", ", employment_type", ", 'part_time'");
    // No employment type is given, and this employee is expected to open with full-time hours.
    const auto full_timer = hire("Fay", "Fuller");
    // There is no WHERE clause, so all three become monthly at 16.00 an hour.
    company.exec("UPDATE employees SET pay_rate = 16, pay_frequency = 'monthly'");
    // Ten 4-hour days in January (40 hours), one day outside the period.
    for (int day = 5; day <= 14; ++day)
        company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" +
                     std::to_string(tracker) + ", '2026-01-" + (day < 10 ? "0" : "") + std::to_string(day) + "', 240)");
    // Ten hours in February, which would raise the January paycheck to 50 hours if the period were
    // ignored.
    company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" +
                 std::to_string(tracker) + ", '2026-02-02', 600)");
    auto a = run_args("2026-01-31");
    a.pay_period_start = "2026-01-01";
    auto run = create_pay_run(db(), a);
    ASSERT_TRUE(run.has_value()) << error_text(run);
    // Ten entries of 240 minutes are 40 hours, and 40 x 16 = 640.00. The full-timer gets 173.33 x
    // 16 = 2,773.28, the part-timer without entries nothing.
    const struct {
        std::int64_t employee;
        double hours;
        double gross;
    } expected[] = {{part_timer, 0.0, 0.0}, {tracker, 40.0, 640.0}, {full_timer, 173.33, 2773.28}};
    for (const auto& x : expected) {
        // Paychecks are ordered by name and not by hiring, so each is looked up by employee id.
        const auto item = std::find_if(run->items.begin(), run->items.end(),
                                       [&](const auto& i) { return i.employee_id == x.employee; });
        // Stops the test before a missing paycheck is dereferenced below.
        ASSERT_NE(item, run->items.end());
        EXPECT_DOUBLE_EQ(item->regular_hours, x.hours) << x.employee;
        EXPECT_DOUBLE_EQ(item->gross_pay, x.gross) << x.employee;
        // The tracker's 40 hours are spread over two weeks, 24 and 16, so neither one reaches
        // overtime.
        EXPECT_DOUBLE_EQ(item->overtime_hours, 0.0) << x.employee;
    }
    // A week over 40 tracked hours opens with its overtime split out.
    company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" +
                 std::to_string(part_timer) + ", '2026-02-03', 2700)");
    auto b = run_args("2026-02-28");
    b.pay_period_start = "2026-02-01";
    // Limits the run to the part-timer, so the other employee's February entry plays no part.
    b.employee_ids = std::vector<std::int64_t>{part_timer};
    auto feb = create_pay_run(db(), b);
    ASSERT_TRUE(feb.has_value()) << error_text(feb);
    ASSERT_EQ(feb->items.size(), 1u);
    EXPECT_DOUBLE_EQ(feb->items[0].regular_hours, 40.0);
    // 2700 minutes are 45 hours. They fall on a single day, but no rule was set for this employee,
    // so the weekly limit applies and 5 hours are over it.
    EXPECT_DOUBLE_EQ(feb->items[0].overtime_hours, 5.0);
}

}  // namespace
