// The budget store: item variances, the budget totals kept after each item
// change, the list filters, the field checks, and item writes that fail as
// one change.
#include <gtest/gtest.h>

#include <cmath>

#include "models/ledger/budget.hpp"
#include "services/ledger/budget_checks.hpp"
#include "services/ledger/budgets.hpp"
#include "support/budget_books.hpp"

namespace qv::ledger {
namespace {

// Turns a Result into a Status so that load_budget's answer fits the same table column as the
// update and delete calls below. An error is carried over as it is; on success the value is
// dropped.
template <class T>
Status budget_test_status(const Result<T>& r) {
    if (!r) return fail(r.error());
    return {};
}

// A positive variance is good news on either side: spending 1200 against 1000 gives 1000 - 1200 =
// -200, while taking in 1200 against 1000 gives 1200 - 1000 = 200.
TEST(BudgetStore, VarianceIsOnTheFavourableSideAndSentFiguresIgnored) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    // Posted before the line is inserted, so the ledger already holds 1200 when the insert works
    // out the stored actual.
    books.post("2026-03-01", books.expense(), 1200, 0);
    auto sent = test::BudgetBooks::item_record(b, books.expense(), 1000, 55);  // the sent actual is not the books'
    sent.variance = 999;
    // Goes straight to the store, because the sent 55 and 999 have to reach insert_budget_item for
    // the test to show that neither is kept.
    const auto expense = *insert_budget_item(books.db(), sent);
    const auto revenue = books.item(b, books.revenue(), 1000, 1200);
    EXPECT_DOUBLE_EQ(books.real("SELECT actual_amount FROM budget_items WHERE id = " + std::to_string(expense)), 1200);
    EXPECT_DOUBLE_EQ(books.real("SELECT variance FROM budget_items WHERE id = " + std::to_string(expense)), -200);
    EXPECT_DOUBLE_EQ(books.real("SELECT variance FROM budget_items WHERE id = " + std::to_string(revenue)), 200);
}

// One spending line is enough to leave every revenue line out of the totals, so a budget of 500
// spending and 2000 revenue totals 500, not 2500. Only a budget without spending lines totals the
// others.
TEST(BudgetStore, TotalsCountSpendingLinesWhenAnyElseAllLines) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    // Reads the budget row afresh at each call, so each check sees what the last item change left
    // stored.
    const auto totals = [&] {
        auto got = load_budget(books.db(), b);
        return std::pair{got->total_budgeted, got->total_spent};
    };
    const auto expense = books.item(b, books.expense(), 500, 100);
    const auto revenue = books.item(b, books.revenue(), 2000, 2500);
    EXPECT_EQ(totals(), (std::pair{500.0, 100.0}));
    // Removing the only spending line changes the rule as well as the sum: the totals go from 500
    // / 100 to the revenue line's 2000 / 2500.
    ASSERT_TRUE(delete_budget_item_row(books.db(), expense));
    EXPECT_EQ(totals(), (std::pair{2000.0, 2500.0}));

    // An update sending other totals stores the sums of the items instead.
    auto budget = *load_budget(books.db(), b);
    // Zero and 1e300 are plainly not the sums, so finding 2000 / 2500 afterwards shows that the
    // update worked the totals out again.
    budget.total_budgeted = 0;
    budget.total_spent = 1e300;
    ASSERT_TRUE(update_budget_row(books.db(), budget));
    EXPECT_EQ(totals(), (std::pair{2000.0, 2500.0}));
    auto changed = test::BudgetBooks::item_record(b, books.revenue(), 2100, 2500);
    changed.id = revenue;
    ASSERT_TRUE(update_budget_item_row(books.db(), changed));
    EXPECT_EQ(totals(), (std::pair{2100.0, 2500.0}));

    ASSERT_TRUE(delete_budget_item_row(books.db(), revenue));
    // With no lines left the totals must come back as plain zeros, although an SQL SUM over no
    // rows is null.
    EXPECT_EQ(totals(), (std::pair{0.0, 0.0}));
}

// Each line's actual is the account's whole activity in its period, class
// and location, so a second line counting the same spending is refused in
// words and the budget's spent figure is the books' 210.00 once; lines
// whose periods, classes or locations part are kept.
TEST(BudgetStore, SpendingIsCountedOncePerAccountAndPeriod) {
    test::BudgetBooks books;
    // The ids are fixed so that the posted entries and the budget lines below can name the same
    // classes.
    books.exec("INSERT INTO classes (id, name) VALUES (7, 'East'), (8, 'West')");
    const auto rent = books.expense();
    // Unequal amounts in different halves and classes let a wrong split show: March holds 100 for
    // class 7, September 110 for class 8, together 210.
    books.post("2026-03-01", rent, 100, 0, true, "7");
    books.post("2026-09-01", rent, 110, 0, true, "8");
    const auto b = books.budget("Plan");
    // Varies only the period and the class; account, amount and sent actual stay the same, so a
    // refusal can come only from those two. A null class means the line counts every class.
    const auto line = [&](const char* start, const char* end, std::optional<std::int64_t> class_id) {
        auto i = test::BudgetBooks::item_record(b, rent, 300, 0, class_id);
        i.period_start = start;
        i.period_end = end;
        return i;
    };
    // The whole year over every class takes in both entries, 100 + 110 = 210. This is the line the
    // refused ones collide with.
    const auto whole = *insert_budget_item(books.db(), line("2026-01-01", "2026-12-31", std::nullopt));
    EXPECT_DOUBLE_EQ(load_budget(books.db(), b)->total_spent, 210);
    // Each candidate shares at least one day and one class with the stored line. The last shares
    // just 2026-01-01, which is enough because a period includes both its first and its last day.
    struct Case {
        const char* what;
        models::BudgetItem item;
    } refused[] = {
        {"the same account and period", line("2026-01-01", "2026-12-31", std::nullopt)},
        {"an overlapping half year", line("2026-07-01", "2026-12-31", std::nullopt)},
        {"one class within the line of every class", line("2026-01-01", "2026-12-31", 7)},
        {"a last day that is the other's first", line("2025-01-01", "2026-01-01", 8)},
    };
    for (const auto& c : refused) {
        auto got = insert_budget_item(books.db(), c.item);
        ASSERT_FALSE(got) << c.what;
        EXPECT_EQ(got.error().kind(), AppError::Kind::Validation) << c.what;
        EXPECT_NE(got.error().message().find("already has a line for account 6200"), std::string::npos)
            << c.what << ": " << got.error().message();
        // The dates quoted are those of the line already stored, not of the one refused: the
        // half-year candidate starts on 2026-07-01, yet the message says 2026-01-01.
        EXPECT_NE(got.error().message().find("from 2026-01-01 to 2026-12-31"), std::string::npos) << c.what;
    }
    // A refused insert must leave neither a row nor a changed total; a second whole-year line
    // would have made the spent figure 420.
    EXPECT_DOUBLE_EQ(books.real("SELECT COUNT(*) FROM budget_items"), 1);
    EXPECT_DOUBLE_EQ(load_budget(books.db(), b)->total_spent, 210);

    // Lines that part by period or by class count their own spending once.
    ASSERT_TRUE(delete_budget_item_row(books.db(), whole));
    // The whole-year line had to go first, since it overlaps all three of these. The first half
    // finds 100, the second half finds 110 for class 8 and nothing for class 7, so the sum is
    // again 210.
    const auto first_half = *insert_budget_item(books.db(), line("2026-01-01", "2026-06-30", std::nullopt));
    ASSERT_TRUE(insert_budget_item(books.db(), line("2026-07-01", "2026-12-31", 8)));
    ASSERT_TRUE(insert_budget_item(books.db(), line("2026-07-01", "2026-12-31", 7)));
    EXPECT_DOUBLE_EQ(load_budget(books.db(), b)->total_spent, 210);
    // A line rewritten as itself is kept; rewritten over a neighbour, refused and left as it was.
    auto same = line("2026-01-01", "2026-06-30", std::nullopt);
    // With its id set, the line is compared with the other lines but not with itself; otherwise no
    // stored line could be saved again.
    same.id = first_half;
    EXPECT_TRUE(update_budget_item_row(books.db(), same));
    // Ending on 2026-07-31 reaches into the two lines that start on 2026-07-01, and having no
    // class it overlaps both of them.
    auto over = line("2026-01-01", "2026-07-31", std::nullopt);
    over.id = first_half;
    EXPECT_FALSE(update_budget_item_row(books.db(), over));
    EXPECT_EQ(books.scalar_text("SELECT period_end FROM budget_items WHERE id = " + std::to_string(first_half)),
              "2026-06-30");
    EXPECT_DOUBLE_EQ(load_budget(books.db(), b)->total_spent, 210);
}

TEST(BudgetStore, MissingRowsAreRefusedAndAnItemNeverMovesBudget) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    const auto other = books.budget("Other");
    const auto i = books.item(b, books.expense(), 100, 0);

    // A copy of a valid budget, so the field checks have nothing to object to and the unknown id
    // alone decides the answer. The item below is built the same way.
    models::Budget ghost = *load_budget(books.db(), b);
    ghost.id = 42;
    auto item = test::BudgetBooks::item_record(b, books.expense(), 100, 0);
    item.id = 42;
    // The calls run while the table is being built, so all of them are done before the loop checks
    // the first answer.
    struct Case {
        const char* what;
        Status got;
        const char* text;
    } cases[] = {
        {"load", budget_test_status(load_budget(books.db(), 42)), "Not found: Budget 42 not found"},
        {"update budget", update_budget_row(books.db(), ghost), "Not found: Budget 42 not found"},
        {"delete budget", delete_budget_row(books.db(), 42), "Not found: Budget 42 not found"},
        {"update item", update_budget_item_row(books.db(), item), "Not found: Budget item 42 not found"},
        {"delete item", delete_budget_item_row(books.db(), 42), "Not found: Budget item 42 not found"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.got) << c.what;
        EXPECT_EQ(format_app_error(c.got.error()), c.text) << c.what;
    }

    // Back to the real id but naming the other budget. The update succeeds, ignores the budget
    // sent and adds the 300 to the budget the item already belongs to.
    item.id = i;
    item.budget_id = other;
    item.budgeted_amount = 300;
    ASSERT_TRUE(update_budget_item_row(books.db(), item));
    EXPECT_EQ(books.scalar_int("SELECT budget_id FROM budget_items WHERE id = " + std::to_string(i)), b);
    EXPECT_EQ(load_budget(books.db(), b)->total_budgeted, 300.0);  // the item's own budget is refreshed
    EXPECT_EQ(load_budget(books.db(), other)->total_budgeted, 0.0);
}

TEST(BudgetStore, AFailedTotalsRefreshLeavesNoItemBehind) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    const auto kept = books.item(b, books.expense(), 100, 0);
    // Created after the first item, whose own totals refresh would otherwise fail. ABORT undoes
    // only the statement that fired the trigger and leaves an open transaction open, so the store
    // itself has to take back the item write.
    books.exec("CREATE TEMP TRIGGER budget_totals_fail BEFORE UPDATE OF total_budgeted ON budgets "
               "BEGIN SELECT RAISE(ABORT, 'refresh refused'); END");
    EXPECT_FALSE(insert_budget_item(books.db(), test::BudgetBooks::item_record(b, books.expense(), 50, 0)));
    auto changed = test::BudgetBooks::item_record(b, books.expense(), 70, 0);
    changed.id = kept;
    EXPECT_FALSE(update_budget_item_row(books.db(), changed));
    EXPECT_FALSE(delete_budget_item_row(books.db(), kept));
    // One row still holding 100 shows both writes undone: a kept delete would leave no row, a kept
    // update 70.
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM budget_items"), 1);
    EXPECT_EQ(books.real("SELECT budgeted_amount FROM budget_items"), 100.0);
}

TEST(BudgetStore, ListFiltersOrderAndLiteralSearch) {
    test::BudgetBooks books;
    books.budget("HQ operations", "active", 2026, "2026-01-01");
    books.budget("Cut 50% travel", "active", 2026, "2026-07-01");
    books.budget("Plan 500", "draft", 2026, "2026-03-01");
    books.budget("Old_plan", "active", 2025, "2025-01-01");

    // Uses EXPECT and a separate test of the result, because ASSERT returns without a value and
    // cannot be used in a lambda that returns a list.
    const auto names = [&](models::BudgetFilter f) {
        std::vector<std::string> out;
        auto rows = list_budgets(books.db(), f);
        EXPECT_TRUE(rows);
        if (rows)
            for (const auto& r : *rows) out.push_back(r.name);
        return out;
    };
    models::BudgetFilter active2026;
    active2026.fiscal_year = 2026;
    active2026.status = "active";
    // The two names come back in the reverse of the order they were created in, so the order is
    // the query's own.
    EXPECT_EQ(names(active2026), (std::vector<std::string>{"Cut 50% travel", "HQ operations"}));
    // In an SQL LIKE pattern % and _ are wildcards. Taken that way, "50%" would also find "Plan
    // 500" and "_" would find every name; here both stand for themselves. Letter case is ignored,
    // as "hq" finds "HQ operations".
    struct Case {
        const char* search;
        std::vector<std::string> found;
    } cases[] = {
        {"hq", {"HQ operations"}},
        {"50%", {"Cut 50% travel"}},
        {"d_p", {"Old_plan"}},
        {"_", {"Old_plan"}},
    };
    for (const auto& c : cases) {
        models::BudgetFilter f;
        f.search = c.search;
        EXPECT_EQ(names(f), c.found) << c.search;
    }
    // Each year appears once although three budgets fall in 2026, and the latest year comes first.
    EXPECT_EQ(*list_budget_fiscal_years(books.db()), (std::vector<std::int32_t>{2026, 2025}));
}

TEST(BudgetChecks, FieldRefusalsNameTheField) {
    models::Budget good;
    good.name = "Plan";
    good.fiscal_year = 2026;
    good.start_date = "2026-01-01";
    good.end_date = "2026-12-31";
    good.budget_type = "annual";
    good.status = "draft";
    // Each change is applied to a fresh copy of the good budget, so one field is wrong at a time.
    // The wording depends on how a date fails: "26-01-01" has the wrong shape, "2026-02-30" has
    // the right shape but names no real day, and an empty one is called empty.
    struct Case {
        void (*change)(models::Budget&);
        const char* text;
    } cases[] = {
        {[](models::Budget& b) { b.name = "   "; }, "Validation error: Budget name cannot be empty"},
        {[](models::Budget& b) { b.start_date = "2026-13-01"; },
         "Validation error: Start date must be a valid date in YYYY-MM-DD format"},
        {[](models::Budget& b) { b.end_date = "26-01-01"; }, "Validation error: End date must be in YYYY-MM-DD format"},
        {[](models::Budget& b) { b.end_date = "2026-02-30"; },
         "Validation error: End date must be a valid date in YYYY-MM-DD format"},
        {[](models::Budget& b) { b.start_date = ""; }, "Validation error: Start date cannot be empty"},
        {[](models::Budget& b) { b.total_budgeted = -0.01; }, "Validation error: Total budgeted cannot be negative"},
        {[](models::Budget& b) { b.fiscal_year = 1899; }, "Validation error: Fiscal year must be between 1900 and 2100"},
        {[](models::Budget& b) { b.end_date = "2025-12-31"; }, "Validation error: The budget ends before it starts"},
        {[](models::Budget& b) { b.budget_type = "Annual"; },
         "Validation error: Budget type must be one of: annual, quarterly, monthly, project"},
        {[](models::Budget& b) { b.status = ""; }, "Validation error: Status must be one of: draft, active, closed"},
    };
    // The unchanged budget has to pass first; otherwise the refusals below could come from
    // something other than the change made.
    EXPECT_TRUE(validate_budget_fields(good));
    for (const auto& c : cases) {
        auto b = good;
        c.change(b);
        auto s = validate_budget_fields(b);
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(format_app_error(s.error()), c.text);
    }
    models::BudgetItem item;
    item.period_start = "2026-01-01";
    item.period_end = "2026/12/31";
    EXPECT_EQ(format_app_error(validate_budget_item_fields(item).error()),
              "Validation error: Period end must be in YYYY-MM-DD format");
    // The date is put right before the amount is spoiled, so that the amount is the only thing
    // left to refuse.
    item.period_end = "2026-12-31";
    item.budgeted_amount = -1;
    EXPECT_EQ(format_app_error(validate_budget_item_fields(item).error()),
              "Validation error: Budgeted amount cannot be negative");

    for (double ok : {0.0, 100.0, 80.0}) EXPECT_TRUE(validate_alert_threshold(ok)) << ok;
    // NaN compares false with every number, so a check for below 0 or above 100 would let it
    // through; it has to be refused as well. The ends 0 and 100 themselves are allowed.
    for (double bad : {100.5, -0.1, std::nan("")})
        EXPECT_EQ(format_app_error(validate_alert_threshold(bad).error()),
                  "Validation error: Threshold percent must be between 0 and 100");
}

}  // namespace
}  // namespace qv::ledger
