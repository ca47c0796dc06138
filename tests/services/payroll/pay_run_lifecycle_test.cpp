/*
 * Drives pay runs against a test company's database through create, edit, approve, process and
 * delete, then checks the returned error text and the rows left in the payroll, ledger and leave
 * tables. A run is edited while it is a draft, approved next and processed last; the tests follow
 * that order or break it to meet a refusal. SQL and service calls work on the same database, so a
 * test can set a state directly, such as a closed period or a void run, and then call the service.
 * Money and hours are compared as whole hundredths through to_cents.
 */
#include <future>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/payroll/pay_run_company.hpp"
#include "util/money.hpp"

namespace {

using namespace qv::payroll;
using qv::to_cents;

// Two employees exist before the test body starts, so a sum or count over a whole table covers two
// paychecks as long as the test makes one run for everybody.
class PayRunLifecycle : public qv::test::PayRunCompanyTest {
protected:
    void SetUp() override {
        ada = hire("Ada", "Lovelace");
        bob = hire("Bob", "Babbage");
    }
    // The cast lets integer and text columns be compared as strings alike, and a NULL column reads
    // as "NULL". The column name goes into the SQL as it is, so pass column names written in the
    // test, not data.
    std::string run_text(std::int64_t run, const std::string& column) {
        return text("SELECT CAST(" + column + " AS TEXT) FROM pay_runs WHERE id = " + std::to_string(run)).value_or("NULL");
    }
    std::int64_t ada = 0, bob = 0;
};

// Takes one run from draft to approved and, at each stage, tries the calls that the stage forbids.
// A refused call must also leave the stored rows as they were.
TEST_F(PayRunLifecycle, StatusGuards) {
    const auto run = create_run(run_args("2026-03-06"));
    EXPECT_EQ(error_text(process_pay_run(db(), run)),
              "Business rule violation: Pay run must be approved before processing");
    ASSERT_TRUE(approve_pay_run(db(), run));
    EXPECT_EQ(error_text(approve_pay_run(db(), run)),
              "Business rule violation: Pay run must be in draft status to approve");
    EXPECT_EQ(error_text(update_payroll_item(db(), run, ada, hours(50))),
              "Business rule violation: Can only update payroll items in draft pay runs");
    EXPECT_EQ(error_text(remove_payroll_item(db(), run, ada)),
              "Business rule violation: Only a draft pay run's employees can be changed.");
    EXPECT_EQ(run_text(run, "status"), "approved");
    // Two paychecks of 40 hours make 80.00, or 8000 in hundredths. Had the refused update to 50
    // hours been stored, the sum would be 9000.
    EXPECT_EQ(to_cents(real("SELECT SUM(regular_hours) FROM payroll_items")), 8000);
    // No run has id 777, so both calls must report the missing run and not a wrong status.
    EXPECT_EQ(error_text(approve_pay_run(db(), 777)), "Not found: Pay run 777 not found");
    EXPECT_EQ(error_text(process_pay_run(db(), 777)), "Not found: Pay run 777 not found");
}

TEST_F(PayRunLifecycle, ProcessingPostsOneBalancedEntryAndStampsTheRun) {
    const auto cls = add_class("Shop");
    // The class has to be on the employee before the run is processed, because the paycheck takes
    // its own copy of it.
    company.exec("UPDATE employees SET class_id = " + std::to_string(cls) + " WHERE id = " + std::to_string(ada));
    const auto run = processed_run(run_args("2026-03-06"));
    EXPECT_EQ(run_text(run, "status"), "processed");
    EXPECT_EQ(run_text(run, "posting_version"), "3");
    EXPECT_NE(run_text(run, "processed_at"), "NULL");
    // The link is checked both ways: the run stores the entry's id, and the entry names the run
    // through source_type and source_id.
    const auto entry_id = scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
    auto entry = qv::ledger::load_journal_entry(db(), entry_id);
    ASSERT_TRUE(entry.has_value()) << error_text(entry);
    EXPECT_EQ(entry->source_type, std::optional<std::string>("payroll"));
    EXPECT_EQ(entry->source_id, std::optional<std::int64_t>(run));
    EXPECT_EQ(entry->entry_date, "2026-03-06");
    EXPECT_EQ(entry->entry_number.substr(0, 3), "JE-");
    const std::string number = run_text(run, "pay_run_number");
    EXPECT_EQ(entry->description,
              std::optional<std::string>("Payroll - pay run of Mar 6, 2026 (Mar 6, 2026 to Mar 6, 2026)"));
    // Two weekly paychecks of 40 hours at 25.00: 1,000.00 gross each, with
    // 78.08 federal (2026 percentage method), 50.00 state, 62.00 Social
    // Security (6.2 %) and 14.50 Medicare (1.45 %) withheld, so 795.42 net;
    // the employer adds 62.00 Social Security, 14.50 Medicare, 6.00 FUTA
    // (0.6 %) and 27.00 SUTA (2.7 %) on each.
    const std::vector<std::pair<std::string, std::int64_t>> want = {
        {"1010", -159084},  // net pay out of checking
        {"2300", -62816},   // 2 x (78.08 + 50.00 + 62.00 + 14.50) withheld + 2 x 109.50 employer taxes
        {"6000", 200000},   // gross wages
        {"6100", 21900},    // employer taxes
    };
    // Net cents by account number, debits positive and credits negative. Several lines on one
    // account add up to one figure, so the test doesn't depend on how the entry splits its lines.
    std::map<std::string, std::int64_t> got;
    for (const auto& l : entry->lines)
        got[text("SELECT account_number FROM accounts WHERE id = " + std::to_string(l.account_id)).value_or("?")] +=
            to_cents(l.debit_amount) - to_cents(l.credit_amount);
    // Comparing whole maps also catches an account too many or too few. The wanted figures sum to
    // zero: 200000 + 21900 - 159084 - 62816.
    EXPECT_EQ(got, (std::map<std::string, std::int64_t>(want.begin(), want.end())));
    EXPECT_EQ(count("journal_entries WHERE source_type = 'payroll'"), 1);
    // Each paycheck got one split of all its hours; the class stays stamped.
    EXPECT_EQ(count("payroll_item_splits"), 2);
    EXPECT_EQ(to_cents(real("SELECT SUM(hours) FROM payroll_item_splits")), 8000);
    // Clearing the class on the employees shows that the paycheck holds a copy: its class_id must
    // still be the old one after the employee's is gone.
    company.exec("UPDATE employees SET class_id = NULL");
    EXPECT_EQ(scalar("SELECT class_id FROM payroll_items WHERE employee_id = " + std::to_string(ada)), cls);
}

// Processing that fails must undo its earlier writes as well. The checks at the end look at each
// table that a successful run would have written to.
TEST_F(PayRunLifecycle, ClosedPeriodRefusalKeepsNothing) {
    const auto run = create_run(run_args("2026-03-06"));
    // The 8 vacation hours give the run some leave use to record. Without them an empty pto_ledger
    // would say little about whether the writes were undone.
    ASSERT_TRUE(update_payroll_item(db(), run, ada, [] {
        auto in = hours(40);
        in.vacation_hours = 8;
        return in;
    }()));
    ASSERT_TRUE(approve_pay_run(db(), run));
    // The period is closed after approval, so the refusal comes from process_pay_run. The pay date
    // of March 6 falls inside the period closed through March 31.
    company.exec("UPDATE company_settings SET period_closed_through = '2026-03-31' WHERE id = 1");
    auto refused = process_pay_run(db(), run);
    ASSERT_FALSE(refused);
    EXPECT_NE(error_text(refused).find("a pay run"), std::string::npos) << error_text(refused);
    EXPECT_EQ(run_text(run, "status"), "approved");
    EXPECT_EQ(run_text(run, "posting_version"), "NULL");
    EXPECT_EQ(count("payroll_items WHERE class_id IS NOT NULL"), 0);
    EXPECT_EQ(count("payroll_item_splits"), 0);
    EXPECT_EQ(count("journal_entries"), 0);
    EXPECT_EQ(count("pto_ledger"), 0);
}

TEST_F(PayRunLifecycle, TwoProcessingsAtOncePostOnce) {
    const auto run = create_run(run_args("2026-03-06"));
    ASSERT_TRUE(approve_pay_run(db(), run));
    // The launch::async policy forces a thread for each call. With the default policy the library
    // may put both off until get(), and they would then run one after the other.
    auto first = std::async(std::launch::async, [&] { return process_pay_run(db(), run); });
    auto second = std::async(std::launch::async, [&] { return process_pay_run(db(), run); });
    const bool a = first.get().has_value(), b = second.get().has_value();
    // Exactly one call may succeed, but which one is left open because the threads race. The entry
    // count then shows that the loser posted nothing.
    EXPECT_NE(a, b);
    EXPECT_EQ(count("journal_entries WHERE source_type = 'payroll'"), 1);
}

TEST_F(PayRunLifecycle, ApprovalRefusesAPaycheckThatCannotCoverItsDeductions) {
    // A premium of 1200 is more than Bob's weekly gross of 1000.00 (40 hours at 25.00), so the
    // check falls short even before taxes.
    company.exec("UPDATE employees SET health_insurance_premium = 1200, health_insurance_pretax = 0 WHERE id = " +
                 std::to_string(bob));
    const auto run = create_run(run_args("2026-03-06"));
    auto refused = approve_pay_run(db(), run);
    // The amount is read from the stored paycheck, so the test doesn't repeat the tax arithmetic.
    // Garnishments and advance repayments are not part of total_deductions and have to be added.
    const auto withheld =
        to_cents(real("SELECT total_deductions + garnishment_amount + advance_repayment FROM payroll_items "
                      "WHERE employee_id = " + std::to_string(bob)));
    EXPECT_EQ(error_text(refused),
              "Validation error: Bob Babbage's deductions come to more than this check pays (" +
                  qv::format_cents(withheld) +
                  " withheld from 1000.00). Lower a deduction or the advance repayment on the draft, then approve "
                  "again.");
    // The run must stay a draft, since paychecks can be changed in no later status and the message
    // tells the user to lower a deduction there.
    EXPECT_EQ(run_text(run, "status"), "draft");
}

TEST_F(PayRunLifecycle, RecomputationTakesYearFiguresFromTheBooks) {
    const auto run = create_run(run_args("2026-03-06", std::vector<std::int64_t>{ada, bob}));
    auto plain = update_payroll_item(db(), run, ada, hours(45, 2));
    ASSERT_TRUE(plain.has_value()) << error_text(plain);
    // An update recomputes the existing row and returns it under the same id, so callers can keep
    // ids they loaded earlier.
    EXPECT_EQ(plain->id, std::optional<std::int64_t>(scalar("SELECT id FROM payroll_items WHERE employee_id = " +
                                                           std::to_string(ada))));
    // Same hours, but with year-to-date wages and an off-cycle flag supplied by the caller. A
    // million in wages lies far above the Social Security wage base, so using it would change the
    // withholding and the result would differ from the plain one.
    auto with_noise = hours(45, 2);
    with_noise.ytd_gross_wages = 1e6;
    with_noise.ytd_fica_wages = 1e6;
    with_noise.off_cycle = true;
    auto noisy = update_payroll_item(db(), run, ada, with_noise);
    ASSERT_TRUE(noisy.has_value());
    EXPECT_EQ(qv::json::write(*noisy), qv::json::write(*plain));
    // Totals follow the paychecks to the cent.
    const std::string where = " FROM pay_runs WHERE id = " + std::to_string(run);
    EXPECT_EQ(to_cents(real("SELECT total_gross_pay" + where)), to_cents(real("SELECT SUM(gross_pay) FROM payroll_items")));
    EXPECT_EQ(to_cents(real("SELECT total_net_pay" + where)), to_cents(real("SELECT SUM(net_pay) FROM payroll_items")));
    // Hired after the run was created, so the run has no paycheck for this employee, and an update
    // must not add one.
    const auto stranger = hire("Cy", "New");
    EXPECT_EQ(error_text(update_payroll_item(db(), run, stranger, hours(1))),
              "Not found: Payroll item not found for employee " + std::to_string(stranger) + " in pay run " +
                  std::to_string(run));
}

TEST_F(PayRunLifecycle, AllocationLinesKeptOnlyWithHoursAndRate) {
    const auto run = create_run(run_args("2026-03-06"));
    auto in = hours(40);
    // Each line carries fringes of 2 and 3 an hour, both paid as cash, so they count as pay on top
    // of the base rate.
    auto line = [](double h, double rate, std::string d) {
        qv::models::WageAllocationInput a;
        a.hours = h;
        a.base_rate = rate;
        a.description = std::move(d);
        a.health_welfare_rate = 2;
        a.health_welfare_as_cash = true;
        a.pension_rate = 3;
        a.pension_as_cash = true;
        return a;
    };
    // A line needs both hours and a rate to be stored. The second has 0 hours and the third a rate
    // of 0, so two of the four remain, in the order given.
    in.wage_allocations = {line(10, 30, "first"), line(0, 30, "no hours"), line(5, 0, "no rate"),
                           line(4, 30, "second")};
    ASSERT_TRUE(update_payroll_item(db(), run, ada, in));
    EXPECT_EQ(count("payroll_wage_allocations"), 2);
    EXPECT_EQ(text("SELECT group_concat(description, ',') FROM (SELECT description FROM payroll_wage_allocations "
                   "ORDER BY id)"),
              std::optional<std::string>("first,second"));
    // Every fringe paid as cash: no plan cost, all of it taxable.
    EXPECT_EQ(count("payroll_wage_allocations WHERE employer_fringe_amount <> 0 OR taxable_amount <> amount"), 0);
    // 10 hours at 30 + 2 + 3 = 35 an hour gives 350.
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM payroll_wage_allocations ORDER BY id LIMIT 1"), 350.0);
}

TEST_F(PayRunLifecycle, RemovalLowersTotalsByThatPaycheck) {
    // An employer-paid local tax is kept in payroll_local_taxes, not on the paycheck row, yet it
    // counts in the run's total_employer_taxes. Giving it to Bob alone tests that removal takes it
    // off too.
    company.exec("INSERT INTO local_tax_definitions (name, default_rate, is_employer_paid) VALUES ('Transit', 0.01, 1)");
    company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (" + std::to_string(bob) +
                 ", " + std::to_string(last_rowid()) + ")");
    const auto run = create_run(run_args("2026-03-06"));
    // With 30 hours Bob's taxes differ from Ada's, so subtracting the wrong paycheck would show in
    // the total.
    ASSERT_TRUE(update_payroll_item(db(), run, bob, hours(30)));
    const std::string where = " FROM pay_runs WHERE id = " + std::to_string(run);
    const auto before = to_cents(real("SELECT total_employer_taxes" + where));
    const std::string bob_item = " FROM payroll_items WHERE employee_id = " + std::to_string(bob);
    // Bob's share must be read before the removal, because his paycheck and its local tax rows are
    // gone afterwards.
    const auto bob_share =
        to_cents(real("SELECT employer_social_security + employer_medicare + employer_futa + employer_suta" + bob_item)) +
        to_cents(real("SELECT SUM(tax_amount) FROM payroll_local_taxes WHERE is_employer_paid = 1"));
    ASSERT_TRUE(remove_payroll_item(db(), run, bob));
    EXPECT_EQ(to_cents(real("SELECT total_employer_taxes" + where)), before - bob_share);
    EXPECT_EQ(count("payroll_local_taxes"), 0);
    EXPECT_EQ(error_text(remove_payroll_item(db(), run, ada)),
              "Validation error: A pay run needs at least one employee. Delete the run instead.");
}

TEST_F(PayRunLifecycle, DeletionByStatus) {
    const auto draft = create_run(run_args("2026-03-06"));
    ASSERT_TRUE(delete_pay_run(db(), draft));
    EXPECT_EQ(count("payroll_items"), 0);
    const auto processed = processed_run(run_args("2026-03-06"));
    EXPECT_EQ(error_text(delete_pay_run(db(), processed)), "Business rule violation: " +
                                                                std::string(kProcessedRunDeleteRefusal));
    company.exec("UPDATE pay_runs SET status = 'void' WHERE id = " + std::to_string(processed));
    EXPECT_EQ(error_text(delete_pay_run(db(), processed)),
              "Business rule violation: A voided pay run stays on record with its reversing entry, so it can't be "
              "deleted.");
    company.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status, "
                 "voids_run_id) VALUES ('PR-VOID1', '2026-03-06', '2026-03-06', '2026-03-06', 'processed', " +
                 std::to_string(processed) + ")");
    // The row now has draft status, which by itself would allow deletion, as the first run showed.
    // What sets it apart is voids_run_id, and the delete must still fail. The UPDATE doesn't
    // change SQLite's last inserted row id, so last_rowid() still names this run.
    company.exec("UPDATE pay_runs SET status = 'draft' WHERE pay_run_number = 'PR-VOID1'");
    EXPECT_FALSE(delete_pay_run(db(), last_rowid()));
    // The voided run and PR-VOID1 remain; the first draft was deleted.
    EXPECT_EQ(count("pay_runs"), 2);
    EXPECT_EQ(error_text(delete_pay_run(db(), 777)), "Not found: Pay run 777 not found");
}

// Accrual and use of leave when a run is processed.
class PayRunLeave : public qv::test::PayRunCompanyTest {
protected:
    // hire takes the extra columns and their values as two strings, so both lists must keep the
    // same order and start with a comma. A cap of 0 means no limit.
    std::int64_t accruer(const std::string& period, double rate, double cap = 0, double balance = 0) {
        return hire("Lea", "Ve", ", pto_accrual_period, pto_accrual_rate, pto_max_accrual, pto_balance",
                    ", '" + period + "', " + std::to_string(rate) + ", " + std::to_string(cap) + ", " +
                        std::to_string(balance));
    }
    // Lists accrual rows oldest first as "hours/balance after", for example "4.00/4.00 4.00/8.00".
    // With no rows group_concat gives NULL, which becomes an empty string.
    std::string accruals() {
        return text("SELECT group_concat(printf('%.2f/%.2f', hours, balance_after), ' ') FROM (SELECT * FROM "
                    "pto_ledger WHERE kind = 'accrual' ORDER BY id)")
            .value_or("");
    }
};

TEST_F(PayRunLeave, AccrualRules) {
    // A monthly rate accrues once a month, so the run of March 20 adds nothing, while the two
    // annual dates fall in different years and both accrue. Hourly accrual counts 45 hours: 45 x
    // 0.05 = 2.25. Under a cap of 80, a balance of 78 gains 2 of the 4 hours, and a balance of 85
    // gains none and gets no row.
    const struct {
        const char* period;
        double rate, cap, balance;
        std::vector<const char*> pay_dates;
        const char* rows;
    } cases[] = {
        {"per_pay_period", 4, 0, 0, {"2026-03-06", "2026-03-13"}, "4.00/4.00 4.00/8.00"},
        {"monthly", 4, 0, 0, {"2026-03-06", "2026-03-20"}, "4.00/4.00"},
        {"annually", 4, 0, 0, {"2026-12-28", "2027-01-02"}, "4.00/4.00 4.00/8.00"},
        {"per_hour_worked", 0.05, 0, 0, {"2026-03-06"}, "2.25/2.25"},
        {"per_pay_period", 4, 80, 78, {"2026-03-06"}, "2.00/80.00"},
        {"per_pay_period", 4, 80, 85, {"2026-03-06"}, ""},
    };
    for (const auto& c : cases) {
        // Rows that point at others go first: lines before entries, and each run's link to its
        // entry is cleared before the entries are deleted. Removing the employees leaves the new
        // one alone in the next run.
        company.exec("DELETE FROM pto_ledger; DELETE FROM journal_entry_lines; UPDATE pay_runs SET "
                     "journal_entry_id = NULL; DELETE FROM journal_entries; DELETE FROM pay_runs; "
                     "DELETE FROM employees");
        const auto id = accruer(c.period, c.rate, c.cap, c.balance);
        // Each run is processed before the next is created, so a later accrual builds on the
        // balance the earlier one left.
        for (const char* date : c.pay_dates) {
            const auto run = create_run(run_args(date));
            ASSERT_TRUE(update_payroll_item(db(), run, id, hours(40, 5)));
            ASSERT_TRUE(approve_pay_run(db(), run));
            ASSERT_TRUE(process_pay_run(db(), run)) << c.period << " " << date;
        }
        EXPECT_EQ(accruals(), c.rows) << c.period << " cap " << c.cap << " balance " << c.balance;
    }
}

// Leave taken on an off-cycle run is recorded, but nothing is earned. Using 8 hours from a balance
// of 3 takes it to -5, so a negative balance is allowed.
TEST_F(PayRunLeave, OffCycleRecordsUseWithoutAccrual) {
    const auto id = accruer("per_pay_period", 4, 0, 3);
    const auto run = create_run(run_args("2026-03-06", std::vector<std::int64_t>{id}, true));
    auto in = hours(0);
    in.vacation_hours = 8;
    ASSERT_TRUE(update_payroll_item(db(), run, id, in));
    ASSERT_TRUE(approve_pay_run(db(), run));
    ASSERT_TRUE(process_pay_run(db(), run));
    EXPECT_EQ(accruals(), "");
    EXPECT_EQ(text("SELECT printf('%.2f/%.2f', hours, balance_after) FROM pto_ledger WHERE kind = 'used'"),
              std::optional<std::string>("-8.00/-5.00"));
    EXPECT_EQ(text("SELECT note FROM pto_ledger"), text("SELECT pay_run_number FROM pay_runs"));
}

}  // namespace
