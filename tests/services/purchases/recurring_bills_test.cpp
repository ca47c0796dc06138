// Recurring bills: the checks of a save, the stored template, raising one
// bill or every due one, the calendar steps, and runs racing on one schedule.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "models/purchases/recurring_bill.hpp"
#include "repositories/purchases/recurring_bill_rows.hpp"
#include "services/purchases/recurring_bills.hpp"
#include "support/purchases_company.hpp"
#include "support/table_digest.hpp"

namespace qv {
namespace {

using models::RecurringBill;
using models::RecurringFrequency;
using test::PurchasesCompany;

// GoogleTest builds a new fixture object for each test, so every test starts with its own company
// and its own vendor and sees no schedules or bills of another test. The helpers split the work:
// record() only builds a value, stored() saves it and gives back the id, raise() turns one period
// into a bill, and next_date() shows where the schedule stands afterwards.
class RecurringBills : public ::testing::Test {
protected:
    PurchasesCompany co;
    // Members are initialised in the order they are declared, and this initialiser calls into co,
    // so co has to stay above it.
    std::int64_t vendor = co.vendor("Landlord");

    // Builds a schedule that passes every check, so a test changes just the field it is about. The
    // name carries stray spaces on purpose: the stored name must come back as "Office rent". One
    // line of 1000 and 10 due days give easy numbers, e.g. a bill of 2026-03-01 falls due on
    // 2026-03-11.
    RecurringBill record(std::string next = "2026-03-01", RecurringFrequency f = RecurringFrequency::Monthly,
                         std::int32_t interval = 1) {
        RecurringBill r;
        r.name = "  Office rent ";
        r.vendor_id = vendor;
        r.frequency = f;
        r.interval_count = interval;
        r.next_run_date = std::move(next);
        r.due_days = 10;
        r.lines = {PurchasesCompany::bill_line(co.account("5000"), 1000, "Rent")};
        return r;
    }
    // Uses EXPECT because the ASSERT macros return from the function without a value and do not
    // compile in one that returns an id. A refused save therefore marks the test as failed, hands
    // back 0 and lets the test run on.
    std::int64_t stored(const RecurringBill& r) {
        auto s = purchases::insert_recurring_bill(co.db(), r);
        EXPECT_TRUE(s) << (s ? "" : s.error().message());
        return s ? s->id.value_or(0) : 0;
    }
    // Reads the column with plain SQL and not through the service, so it shows what was really
    // written.
    std::string next_date(std::int64_t id) {
        return co.scalar_text("SELECT next_run_date FROM recurring_bills WHERE id = " + std::to_string(id));
    }
    // Raises exactly one bill, due or not, and moves the schedule on by one step. On failure the
    // caller gets an empty result, so later comparisons fail too but nothing is dereferenced.
    models::RecurringBillRunResult raise(std::int64_t id) {
        auto r = purchases::raise_next_recurring_bill(co.db(), id);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : models::RecurringBillRunResult{};
    }
};

// Several cases break two fields at once, and the expected message tells which check comes first.
// A blank name with vendor 0 must complain about the name, and an interval of 0 with no lines must
// complain about the interval. Reordering the checks in the service changes the message and fails
// here.
TEST_F(RecurringBills, ChecksRunInTheirOrder) {
    struct RecurringCheckCase {
        std::function<void(RecurringBill&)> change;
        const char* message;
    };
    // The last case passes all the field checks and fails only on the calendar step: a yearly
    // schedule repeated every 2147483647 periods leaves the year range at once. Its message quotes
    // the name as it was sent, spaces included.
    const RecurringCheckCase cases[] = {
        {[](RecurringBill& r) { r.name = " "; r.vendor_id = 0; },
         "Validation error: Give the recurring bill a name, e.g. \"Office rent\""},
        {[](RecurringBill& r) { r.vendor_id = 424242; r.next_run_date = ""; },
         "Validation error: Choose the vendor the bill comes from"},
        {[](RecurringBill& r) { r.next_run_date = "2026-02-30"; },
         "Validation error: Next bill date must be a valid date in YYYY-MM-DD format"},
        {[](RecurringBill& r) { r.end_date = "2026-13-01"; r.interval_count = 0; },
         "Validation error: End date must be a valid date in YYYY-MM-DD format"},
        {[](RecurringBill& r) { r.interval_count = 0; r.lines.clear(); },
         "Validation error: Repeat every 1 or more periods"},
        {[](RecurringBill& r) { r.lines.clear(); r.due_days = -1; },
         "Validation error: A recurring bill needs at least one line"},
        {[](RecurringBill& r) { r.lines[0].description = " "; },
         "Validation error: Every line needs an account and a description"},
        {[](RecurringBill& r) { r.lines[0].account_id = 0; },
         "Validation error: Every line needs an account and a description"},
        {[](RecurringBill& r) { r.due_days = -1; }, "Validation error: Days until due cannot be negative"},
        {[](RecurringBill& r) { r.frequency = RecurringFrequency::Yearly; r.interval_count = 2147483647; },
         "Validation error: The recurring bill \"  Office rent \" can't step on from 2026-03-01: its next bill would "
         "fall outside the years 0 to 9999. Repeat it less often."},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid record, so the damage of one case cannot leak into
        // the next.
        RecurringBill r = record();
        c.change(r);
        auto s = purchases::insert_recurring_bill(co.db(), r);
        // ASSERT, not EXPECT: the next line reads the error, which exists only when the save was
        // refused.
        ASSERT_FALSE(s) << c.message;
        EXPECT_EQ(format_app_error(s.error()), c.message);
    }
    // None of the refused saves may have left a row behind.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM recurring_bills"), 0);
}

TEST_F(RecurringBills, StoresTrimmedNameCentLinesAndBlankEndAsNone) {
    RecurringBill r = record();
    r.end_date = "  ";
    r.lines = {PurchasesCompany::bill_line(co.account("5000"), 0, "Subscription")};
    r.lines[0].quantity = 3;
    // 3 × 33.333 is 99.999, which must be stored as 100 in whole cents. With the tax of 5 the
    // total becomes 105, and the 12345 sent as line total plays no part.
    r.lines[0].unit_price = 33.333;
    r.lines[0].line_total = 12345;  // whatever the sender computed
    // Lines are numbered afresh from 0 by their place in the list, so a lone line sent with order
    // 7 comes back with 0.
    r.lines[0].line_order = 7;
    r.tax_amount = 5;
    auto s = purchases::insert_recurring_bill(co.db(), r);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(s->name, "Office rent");
    EXPECT_EQ(s->vendor_name, "Landlord");
    EXPECT_FALSE(s->end_date);
    ASSERT_EQ(s->lines.size(), 1u);
    EXPECT_EQ(s->lines[0].line_total, 100);
    EXPECT_EQ(s->lines[0].line_order, 0);
    EXPECT_EQ(s->total, 105);
    EXPECT_TRUE(s->is_active);

    // Copying the saved record keeps all the other fields valid, so the id alone can cause the
    // refusals. An id that matches no row is "Not found", while no id at all is a validation
    // error.
    RecurringBill missing = *s;
    missing.id = 424242;
    auto u = purchases::update_recurring_bill_row(co.db(), missing);
    ASSERT_FALSE(u);
    EXPECT_EQ(format_app_error(u.error()), "Not found: Recurring bill 424242 not found");
    missing.id.reset();
    EXPECT_EQ(format_app_error(purchases::update_recurring_bill_row(co.db(), missing).error()),
              "Validation error: Recurring bill id required");
}

// An empty list and a failed decode are different answers: the first holds a value with no lines,
// the second holds none. Raising depends on the difference, since a template that can't be read
// must stop the bill instead of passing for one without lines.
TEST_F(RecurringBills, TemplateDecoderTellsNoLinesFromUnreadable) {
    EXPECT_TRUE(repo::decode_recurring_bill_template("{\"lines\":[]}")->empty());
    EXPECT_TRUE(repo::decode_recurring_bill_template("[]")->empty());
    const std::string line =
        "{\"id\":null,\"bill_id\":null,\"account_id\":5,\"account_name\":null,\"description\":\"Rent\","
        "\"quantity\":1,\"unit_price\":10,\"line_total\":10,\"line_order\":0}";
    // Three shapes give the same single line: an object with "lines" (an extra key is ignored), a
    // bare array, and an array nested in an array.
    EXPECT_EQ(repo::decode_recurring_bill_template("{\"lines\":[" + line + "],\"x\":1}")->size(), 1u);
    EXPECT_EQ(repo::decode_recurring_bill_template("[" + line + "]")->size(), 1u);
    EXPECT_EQ(repo::decode_recurring_bill_template("[[" + line + "]]")->size(), 1u);
    EXPECT_FALSE(repo::decode_recurring_bill_template("not json"));
    // An object without "lines" is unreadable and not empty, and so is one that names "lines"
    // twice, because neither says clearly which lines are meant.
    EXPECT_FALSE(repo::decode_recurring_bill_template("{}"));
    EXPECT_FALSE(repo::decode_recurring_bill_template("{\"lines\":[],\"lines\":[]}"));
}

// Reading is lenient so that the schedule can still be opened and repaired; raising is strict,
// because a bill without its lines would be wrong.
TEST_F(RecurringBills, UnreadableTemplateReadsEmptyButIsNotRaised) {
    const auto id = stored(record());
    // Overwrites the column in SQL, going past the save and its checks.
    co.exec("UPDATE recurring_bills SET template_data = 'not json' WHERE id = " + std::to_string(id));
    auto listed = purchases::fetch_recurring_bill(co.db(), id);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->lines.empty());
    // The digest is taken after the damage and compared after the refusal, so it shows that the
    // failed raise changed nothing.
    const auto before = test::table_digest(co.db());
    auto r = purchases::raise_next_recurring_bill(co.db(), id);
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()),
              "Validation error: The lines of the recurring bill \"Office rent\" can't be read, so no bill was "
              "raised. Open it and enter its lines again.");
    EXPECT_EQ(test::table_digest(co.db()), before);
}

// A date on the last day of its month goes to the last day of the next one. After 2024-02-29 comes
// 2024-03-31; a step that merely kept the day number would give 2024-03-29 and the schedule would
// drift.
TEST_F(RecurringBills, MonthEndsStayMonthEndsAndIntervalsMultiply) {
    const auto monthly = stored(record("2024-01-31"));
    EXPECT_EQ(raise(monthly).bill_date, "2024-01-31");
    EXPECT_EQ(raise(monthly).bill_date, "2024-02-29");
    EXPECT_EQ(raise(monthly).bill_date, "2024-03-31");

    struct RecurringStepCase {
        RecurringFrequency frequency;
        std::int32_t interval;
        const char* from;
        const char* to;
    };
    // The interval multiplies the period: biweekly times 2 is 28 days, quarterly times 2 is six
    // months. A day the target month lacks is cut to its last day, so both 2026-01-30 and
    // 2028-02-29 land on a February 28.
    const RecurringStepCase cases[] = {
        {RecurringFrequency::Weekly, 2, "2026-03-01", "2026-03-15"},
        {RecurringFrequency::Biweekly, 2, "2026-03-01", "2026-03-29"},
        {RecurringFrequency::Quarterly, 2, "2026-03-01", "2026-09-01"},
        {RecurringFrequency::Yearly, 1, "2028-02-29", "2029-02-28"},
        {RecurringFrequency::Monthly, 1, "2026-01-30", "2026-02-28"},
        {RecurringFrequency::Quarterly, 1, "2026-11-30", "2027-02-28"},
    };
    for (const auto& c : cases) {
        const auto id = stored(record(c.from, c.frequency, c.interval));
        raise(id);
        EXPECT_EQ(next_date(id), c.to) << c.from;
    }
}

// The new number follows BILL-0012, the gap after BILL-0007 is not filled. The total is 1000 for
// the line plus 80 tax.
TEST_F(RecurringBills, RaisedBillNumbersDueDatesAndTotals) {
    co.bill(co.bill_record(vendor, "BILL-0007", 5, {PurchasesCompany::bill_line(co.account("5000"), 5)}));
    co.bill(co.bill_record(vendor, "BILL-0012", 5, {PurchasesCompany::bill_line(co.account("5000"), 5)}));
    RecurringBill r = record("2026-03-01");
    r.tax_amount = 80;
    r.reference_number = "LEASE-1";
    const auto id = stored(r);
    const auto run = raise(id);
    EXPECT_EQ(run.bill_number, "BILL-0013");
    EXPECT_EQ(run.total, 1080);
    EXPECT_EQ(run.name, "Office rent");
    const auto b = co.stored(run.bill_id);
    EXPECT_EQ(b.due_date, "2026-03-11");
    EXPECT_EQ(b.reference_number, "LEASE-1");
    EXPECT_EQ(b.tax_amount, 80);
    // Accounts Payable is a credit balance and so reads negative: two bills of 5 and the raised
    // one of 1080 make -1090.
    EXPECT_NEAR(co.balance(co.account("2000")), -1090, 1e-9);
    EXPECT_EQ(co.scalar_int("SELECT recurring_bill_id FROM bills WHERE id = " + std::to_string(run.bill_id)), id);
    EXPECT_EQ(co.scalar_text("SELECT last_run_date FROM recurring_bills WHERE id = " + std::to_string(id)),
              "2026-03-01");

    // Without due days: the vendor's payment terms, else 30 days.
    r.due_days.reset();
    r.next_run_date = "2026-03-01";
    co.exec("UPDATE vendors SET payment_terms = 15");
    EXPECT_EQ(co.stored(raise(stored(r)).bill_id).due_date, "2026-03-16");
    co.exec("UPDATE vendors SET payment_terms = NULL");
    EXPECT_EQ(co.stored(raise(stored(r)).bill_id).due_date, "2026-03-31");
}

// The end date is inclusive: a bill dated on it is still raised. After that the schedule is
// finished, which a due run passes over quietly with an empty result, while asking for that one
// bill by hand is refused with a reason.
TEST_F(RecurringBills, EndDateAllowsTheLastBillThenEnds) {
    RecurringBill r = record("2026-06-30");
    r.end_date = "2026-06-30";
    const auto id = stored(r);
    auto due = purchases::run_due_recurring_bills(co.db(), "2026-12-31");
    ASSERT_TRUE(due);
    ASSERT_EQ(due->size(), 1u);
    EXPECT_TRUE(purchases::run_due_recurring_bills(co.db(), "2026-12-31")->empty());
    auto refused = purchases::raise_next_recurring_bill(co.db(), id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Validation error: \"Office rent\" ended on 2026-06-30; there is no next bill to raise.");
}

// The monthly schedule owes 40 bills, from 2020-01-15 to 2023-04-15. The first run stops after 36,
// at 2022-12-15, and the second raises the remaining four, January to April 2023. The paused
// schedule and the one dated a day after the run date add nothing to either count.
TEST_F(RecurringBills, ADueRunCatchesUpAtMostThirtySixAtATime) {
    const auto behind = stored(record("2020-01-15"));  // 40 periods up to 2023-04-15
    RecurringBill paused = record("2020-01-15");
    paused.name = "Paused";
    paused.is_active = false;
    stored(paused);
    stored(record("2023-04-16"));  // not due yet
    // The run date equals the date of the fortieth period, so the count also proves that a bill
    // dated on the run date is due.
    auto first = purchases::run_due_recurring_bills(co.db(), "2023-04-15");
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(first->size(), 36u);
    EXPECT_EQ(first->front().bill_date, "2020-01-15");
    EXPECT_EQ(first->back().bill_date, "2022-12-15");
    auto second = purchases::run_due_recurring_bills(co.db(), "2023-04-15");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 4u);
    EXPECT_EQ(next_date(behind), "2023-05-15");
}

// The first schedule owes two bills by March 5, dated February 1 and March 1. Both exist although
// the broken schedule's February 10 lies between them, so a run finishes one schedule before it
// turns to the next. The error ends the run, yet the finished bills stay and the broken schedule
// keeps its date.
TEST_F(RecurringBills, AFailingRaiseStopsTheRunAndKeepsTheBillsBeforeIt) {
    const auto first = stored(record("2026-02-01"));
    RecurringBill later = record("2026-02-10");
    later.name = "Later";
    const auto broken = stored(later);
    co.exec("UPDATE recurring_bills SET template_data = '{' WHERE id = " + std::to_string(broken));
    auto run = purchases::run_due_recurring_bills(co.db(), "2026-03-05");
    ASSERT_FALSE(run);
    EXPECT_NE(format_app_error(run.error()).find("\"Later\" can't be read"), std::string::npos);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bills"), 2);
    EXPECT_EQ(next_date(first), "2026-04-01");
    EXPECT_EQ(next_date(broken), "2026-02-10");

    // A closed period refuses the raise and leaves everything as it was.
    co.close_through("2026-04-30");
    // Taken after the period is closed, so that the closing itself does not count as a change.
    const auto before = test::table_digest(co.db());
    auto closed = purchases::raise_next_recurring_bill(co.db(), first);
    ASSERT_FALSE(closed);
    EXPECT_NE(format_app_error(closed.error()).find("so a bill dated Apr 1, 2026 is not allowed"), std::string::npos)
        << format_app_error(closed.error());
    EXPECT_EQ(test::table_digest(co.db()), before);
}

// The bill stands on its own once raised: deleting the schedule empties the link but leaves the
// bill and its journal entry. A second delete finds no row and says so.
TEST_F(RecurringBills, DeletingKeepsTheBillsAndUnlinksThem) {
    const auto id = stored(record());
    const auto run = raise(id);
    ASSERT_TRUE(purchases::delete_recurring_bill_tx(co.db(), id));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM recurring_bills"), 0);
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(recurring_bill_id, 'none') FROM bills WHERE id = " +
                             std::to_string(run.bill_id)),
              "none");
    EXPECT_TRUE(co.stored(run.bill_id).journal_entry_id);
    EXPECT_EQ(qv::format_app_error(purchases::delete_recurring_bill_tx(co.db(), id).error()),
              "Not found: Recurring bill " + std::to_string(id) + " not found");
}

// Three schedules with twelve periods each, January to December 2025, make 36 bills. How the two
// runs share them depends on timing, so only the sum of the two results is checked.
TEST_F(RecurringBills, TwoDueRunsAtOnceRaiseEachPeriodOnce) {
    for (int i = 0; i < 3; ++i) {
        RecurringBill r = record("2025-01-10");
        r.name = "Rent " + std::to_string(i);
        stored(r);
    }
    // Both start as successful empty results. Each thread writes just its own one, and the test
    // reads them after the joins, so they need no lock.
    Result<std::vector<models::RecurringBillRunResult>> a = std::vector<models::RecurringBillRunResult>{};
    Result<std::vector<models::RecurringBillRunResult>> b = a;
    std::thread t1([&] { a = purchases::run_due_recurring_bills(co.db(), "2025-12-31"); });
    std::thread t2([&] { b = purchases::run_due_recurring_bills(co.db(), "2025-12-31"); });
    t1.join();
    t2.join();
    ASSERT_TRUE(a) << a.error().message();
    ASSERT_TRUE(b) << b.error().message();
    EXPECT_EQ(a->size() + b->size(), 36u);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bills"), 36);
    // A plain count of 36 would also fit one period raised twice and another skipped; distinct
    // pairs of schedule and date rule that out.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(DISTINCT recurring_bill_id || bill_date) FROM bills"), 36);
}

}  // namespace
}  // namespace qv
