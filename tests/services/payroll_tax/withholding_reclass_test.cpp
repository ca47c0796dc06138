/*
 * Checks the notice that sums up withholding moved out of a paycheck's other deductions, and the
 * step that splits such an amount between federal and state tax. The notice groups recorded moves
 * by state and quarter and lists paychecks still to be split. Resolving a paycheck changes its
 * taxes, adds a record and an audit row, and so takes it from the second list to the first. The
 * last test runs the same path through the command dispatcher, where the replies are JSON.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "services/payroll_tax/paycheck_books.hpp"
#include "services/payroll_tax/withholding_reclass.hpp"
#include "support/dispatch_call.hpp"

namespace {

namespace pt = qv::payroll_tax;

// Both lists of the notice are built from the payroll tables, so the tests fill those directly and
// then compare the notice with them.
class WithholdingReclass : public qv::test::PaycheckBooks {
protected:
    std::int64_t employee = 0;

    void SetUp() override {
        // The work state is a single blank, so the home state NJ has to be used. The two amounts,
        // 12.5 and 3, come back in the notice as the employee's present extra withholding.
        employee = add_employee("Ada", "Lovelace", ", state, work_state, state_extra_withholding, additional_withholding",
                                ", 'NJ', ' ', 12.5, 3");
    }
    // A recorded move of an earlier upgrade on a paycheck of a run dated `pay_date`.
    void add_move(const std::string& pay_date, const std::string& status, double state_amount, double federal_amount,
                  const std::string& state = "'NJ'") {
        // The record refers to the run and the paycheck by id, so both are made first. The state
        // is pasted in as SQL and must bring its own quotes.
        const auto run = add_pay_run(pay_date, status);
        const auto item = add_paycheck(run, employee);
        company.exec("INSERT INTO withholding_reclassifications (payroll_item_id, pay_run_id, employee_id, state, "
                     "federal_amount, state_amount, source) VALUES (" + std::to_string(item) + ", " +
                     std::to_string(run) + ", " + std::to_string(employee) + ", " + state + ", " +
                     std::to_string(federal_amount) + ", " + std::to_string(state_amount) + ", 'upgrade')");
    }
    // An empty text means the call succeeded, so comparing with "" checks for success and shows
    // the message if it failed.
    std::string refusal(qv::Status s) { return s ? std::string() : qv::format_app_error(s.error()); }
};

TEST_F(WithholdingReclass, EmptyNoticeAndAcknowledgement) {
    auto n = pt::build_withholding_reclass_notice(db());
    ASSERT_TRUE(n) << n.error().message();
    EXPECT_FALSE(n->acknowledged);
    EXPECT_TRUE(n->periods.empty());
    EXPECT_TRUE(n->unresolved.empty());
    EXPECT_DOUBLE_EQ(n->total_state + n->total_federal, 0.0);
    ASSERT_TRUE(pt::store_reclass_acknowledgement(db()));
    // Acknowledging a second time must succeed too and leave the notice acknowledged.
    ASSERT_TRUE(pt::store_reclass_acknowledgement(db()));
    EXPECT_TRUE(pt::build_withholding_reclass_notice(db())->acknowledged);
}

TEST_F(WithholdingReclass, PeriodsByQuarterOfProcessedRuns) {
    // Thousandths show when rounding takes place: 10.004 + 5.003 = 15.007 gives 15.01, while
    // rounding each amount first would give 15.00. April 1 and October 1 are the first days of
    // their quarters. The void and draft runs would add 100 each if they were counted.
    add_move("2026-05-15", "processed", 10.004, 0);
    add_move("2026-04-01", "processed", 5.003, 1);
    add_move("2026-10-01", "processed", 2, 0);
    add_move("2026-10-02", "void", 100, 100);
    add_move("2026-10-03", "draft", 100, 100);
    auto n = pt::build_withholding_reclass_notice(db());
    ASSERT_TRUE(n) << n.error().message();
    ASSERT_EQ(n->periods.size(), 2u);
    EXPECT_EQ(n->periods[0].quarter, 2);
    EXPECT_EQ(n->periods[0].year, 2026);
    EXPECT_EQ(n->periods[0].state, "NJ");
    EXPECT_DOUBLE_EQ(n->periods[0].state_amount, 15.01);
    EXPECT_EQ(n->periods[0].paychecks, 2);
    // Two paychecks of the same person count as one employee.
    EXPECT_EQ(n->periods[0].employees, 1);
    EXPECT_EQ(n->periods[1].quarter, 4);
    EXPECT_DOUBLE_EQ(n->total_state, 17.01);
    EXPECT_DOUBLE_EQ(n->total_federal, 1.00);
}

TEST_F(WithholdingReclass, ResolvingSplitsTheAmountOnce) {
    const auto run = add_pay_run("2026-05-15");
    // The stored 30.004 is shown as 30.00, and the split is measured against that rounded figure.
    const auto item = add_paycheck(run, employee, 30.004);
    add_paycheck(add_pay_run("2026-05-16", "draft"), employee, 9);  // not processed: not listed

    auto before = pt::build_withholding_reclass_notice(db());
    ASSERT_TRUE(before);
    ASSERT_EQ(before->unresolved.size(), 1u);
    const auto& u = before->unresolved[0];
    EXPECT_EQ(u.payroll_item_id, item);
    EXPECT_EQ(u.employee_name, "Ada Lovelace");
    EXPECT_EQ(u.state, "NJ");  // a blank work state counts as none
    EXPECT_DOUBLE_EQ(u.amount, 30.00);
    EXPECT_DOUBLE_EQ(u.state_extra_now, 12.5);
    EXPECT_DOUBLE_EQ(u.legacy_federal_now, 3);

    EXPECT_EQ(refusal(pt::apply_withholding_reclass(db(), item, 20, 9.98)),
              "Validation error: The federal and state amounts add up to 29.98, but the paycheck has 30.00 to split.");
    // Paycheck 999 does not exist, yet the message is about the amount, so the amounts are checked
    // before the paycheck is looked up.
    EXPECT_EQ(refusal(pt::apply_withholding_reclass(db(), 999, 0, -0.01)),
              "Validation error: Enter the federal and state amounts, neither below zero.");
    // NaN compares false with everything, so a plain test for below zero would let it through.
    EXPECT_EQ(refusal(pt::apply_withholding_reclass(db(), item, std::nan(""), 30)),
              "Validation error: Enter the federal and state amounts, neither below zero.");
    // Zero is a permitted amount, so this call gets as far as the lookup.
    EXPECT_EQ(refusal(pt::apply_withholding_reclass(db(), 999, 0, 0)), "Not found: paycheck 999 not found");
    // The refused calls must leave the deduction as it was, down to the unrounded 0.004.
    EXPECT_DOUBLE_EQ(books_real("SELECT other_deductions FROM payroll_items WHERE id = " + std::to_string(item)),
                     30.004);

    // 20 and 10 match the rounded 30.00. The deduction then goes to zero, so the odd 0.004 does
    // not stay behind as something left to split.
    ASSERT_EQ(refusal(pt::apply_withholding_reclass(db(), item, 20, 10)), "");
    const std::string where = " FROM payroll_items WHERE id = " + std::to_string(item);
    EXPECT_DOUBLE_EQ(books_real("SELECT federal_tax" + where), 120);
    EXPECT_DOUBLE_EQ(books_real("SELECT state_tax" + where), 50);
    EXPECT_DOUBLE_EQ(books_real("SELECT other_deductions" + where), 0);
    EXPECT_DOUBLE_EQ(books_real("SELECT net_pay" + where), 860);
    // Splits made here are recorded with the source 'review', which sets them apart from the moves
    // of an upgrade.
    EXPECT_EQ(books_count("SELECT COUNT(*) FROM withholding_reclassifications WHERE source = 'review' AND "
                          "state = 'NJ' AND federal_amount = 20 AND state_amount = 10"),
              1);
    EXPECT_EQ(books_count("SELECT COUNT(*) FROM audit_log WHERE table_name = 'payroll_items' AND action = 'UPDATE' "
                          "AND record_id = " + std::to_string(item)),
              1);
    // With the deduction at zero, repeating the call must not add the tax a second time.
    EXPECT_EQ(refusal(pt::apply_withholding_reclass(db(), item, 20, 10)),
              "Validation error: That paycheck has nothing left to sort out.");

    auto after = pt::build_withholding_reclass_notice(db());
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->unresolved.empty());
    // The same paycheck now counts as a recorded move in the quarter of its pay date.
    ASSERT_EQ(after->periods.size(), 1u);
    EXPECT_EQ(after->periods[0].quarter, 2);
    EXPECT_DOUBLE_EQ(after->total_federal, 20);
}

TEST_F(WithholdingReclass, AmountsRoundedBeforeTheCheck) {
    const auto a = add_paycheck(add_pay_run("2026-02-01"), employee, 30);
    // The amounts become 10.00 and 20.00 before they are stored, so the taxes end on whole figures
    // and not on 110.004.
    ASSERT_EQ(refusal(pt::apply_withholding_reclass(db(), a, 10.004, 19.996)), "");
    EXPECT_DOUBLE_EQ(books_real("SELECT federal_tax FROM payroll_items WHERE id = " + std::to_string(a)), 110);
    EXPECT_DOUBLE_EQ(books_real("SELECT state_tax FROM payroll_items WHERE id = " + std::to_string(a)), 60);
    const auto b = add_paycheck(add_pay_run("2026-02-02"), employee, 12.5);
    // Negative zero is not below zero, so it must be accepted as no federal amount.
    EXPECT_EQ(refusal(pt::apply_withholding_reclass(db(), b, -0.0, 12.5)), "");
}

TEST_F(WithholdingReclass, TwoResolutionsAtOnceMoveTheAmountOnce) {
    const auto item = add_paycheck(add_pay_run("2026-05-15"), employee, 30);
    // Both threads write these counters, so they are atomic. A call that fails for another reason
    // raises neither, and the checks after the joins then fail.
    std::atomic<int> succeeded{0};
    std::atomic<int> nothing_left{0};
    auto resolve = [&] {
        auto r = pt::apply_withholding_reclass(db(), item, 20, 10);
        // The plain message has no "Validation error: " in front; format_app_error adds that.
        if (r) ++succeeded;
        else if (r.error().message() == "That paycheck has nothing left to sort out.") ++nothing_left;
    };
    std::thread first(resolve);
    std::thread second(resolve);
    // The threads use the local counters by reference, so both must finish before these are read
    // or go out of scope.
    first.join();
    second.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(nothing_left.load(), 1);
    // If both calls had seen the 30 before either cleared it, the federal amount could be added
    // twice or a second record written.
    EXPECT_DOUBLE_EQ(books_real("SELECT federal_tax FROM payroll_items WHERE id = " + std::to_string(item)), 120);
    EXPECT_EQ(books_count("SELECT COUNT(*) FROM withholding_reclassifications"), 1);
}

TEST_F(WithholdingReclass, TheThreeCommands) {
    qv::lib::AppState state;
    // The commands get the same database the fixture reads, so their changes can be checked with
    // books_real.
    state.database = company.shared();
    // The paycheck carries its own state, NY, and the notice must show that instead of the
    // employee's NJ.
    const auto item = add_paycheck(add_pay_run("2026-05-15"), employee, 12.5, "'NY'");

    auto notice = qv::test::dispatch_and_wait(state, "get_withholding_reclass_notice");
    ASSERT_TRUE(notice.ok) << notice.body;
    EXPECT_EQ(notice.body.find("{\"acknowledged\":false,\"periods\":[],\"total_state\":"), 0u) << notice.body;
    EXPECT_NE(notice.body.find("\"state\":\"NY\",\"amount\":12.5"), std::string::npos) << notice.body;

    // Acknowledging does not end the work: the paycheck can still be resolved afterwards.
    auto ack = qv::test::dispatch_and_wait(state, "acknowledge_withholding_reclass");
    ASSERT_TRUE(ack.ok) << ack.body;
    EXPECT_EQ(ack.body, "null");

    const std::string id = std::to_string(item);
    auto short_split = qv::test::dispatch_and_wait(
        state, "resolve_withholding_reclass", "{\"payrollItemId\":" + id + ",\"federalAmount\":5,\"stateAmount\":7.49}");
    EXPECT_FALSE(short_split.ok);
    EXPECT_EQ(short_split.body,
              "Validation error: The federal and state amounts add up to 12.49, but the paycheck has 12.50 to split.");
    // 7.504 is rounded to 7.50, so the two amounts add up to the 12.50 on the paycheck.
    auto resolved = qv::test::dispatch_and_wait(
        state, "resolve_withholding_reclass",
        "{\"payrollItemId\":" + id + ",\"federalAmount\":5,\"stateAmount\":7.504}");
    ASSERT_TRUE(resolved.ok) << resolved.body;
    EXPECT_EQ(resolved.body, "null");
    EXPECT_DOUBLE_EQ(books_real("SELECT state_tax FROM payroll_items WHERE id = " + id), 47.5);

    auto again = qv::test::dispatch_and_wait(state, "get_withholding_reclass_notice");
    ASSERT_TRUE(again.ok);
    // Position 0 means the reply starts with this text, which shows that the acknowledgement was
    // kept and the split now counts in the second quarter.
    EXPECT_EQ(again.body.find("{\"acknowledged\":true,\"periods\":[{\"state\":\"NY\",\"year\":2026,\"quarter\":2"), 0u)
        << again.body;
    EXPECT_NE(again.body.find("\"unresolved\":[]"), std::string::npos) << again.body;
}

}  // namespace
