// Every figure a budget's pages show, on random books and after every kind of
// change (entries posted straight into the books, items added, changed and
// removed, the budget rewritten with other totals): each actual amount is the
// ledger's activity, each total the sum of its items, and the list, the
// budget, its items and the budget-versus-actual report agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "models/ledger/budget.hpp"
#include "services/ledger/budget_actuals.hpp"
#include "services/ledger/budgets.hpp"
#include "support/budget_books.hpp"

namespace qv::ledger {
namespace {

// Amounts are sums of doubles, so exact equality would be too strict; this tolerance is still far
// below one cent.
constexpr double kNear = 1e-6;

// What the test itself knows of the books, to compute actuals without SQL.
struct Posting {
    // Dates are year-month-day text of fixed width, so plain string comparison puts them in
    // calendar order.
    std::string date;
    std::int64_t account = 0;
    double debit = 0.0, credit = 0.0;
    bool posted = true;
    std::optional<std::int64_t> class_id;
};

// Keeps a second copy of everything posted at random, so that expected figures can be summed apart
// from the services under test. Postings made by calling post() directly would not reach that copy
// and would make expected_actual() wrong.
struct RandomBudgetBooks : test::BudgetBooks {
    // The seed fixes the run for one build, but the distributions' algorithms are left to the
    // standard library, so another library may draw other books from it.
    std::mt19937 rng;
    std::vector<Posting> postings;
    // The initializers call fixture methods, which works because the base class is constructed
    // before these members.
    std::vector<std::int64_t> accounts{revenue(), account("4100"), expense(), account("6300"), account("6400")};
    std::int64_t budget_id = 0;

    explicit RandomBudgetBooks(unsigned seed) : rng(seed) {
        // These IDs must match what some_class() returns.
        exec("INSERT INTO classes (id, name) VALUES (7, 'East'), (8, 'West')");
        budget_id = budget("Plan " + std::to_string(seed));
    }
    // Gives 0 to n - 1. n must be at least 1, so callers check that a list has entries before
    // picking from it.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // Up to seven figures, in cents.
    double money() { return std::uniform_int_distribution<long>(1, 999'999'999)(rng) / 100.0; }
    std::optional<std::int64_t> some_class() {
        // 0 means no class, 1 gives class 7 and 2 gives class 8.
        const int k = pick(3);
        return k == 0 ? std::nullopt : std::optional<std::int64_t>(6 + k);
    }
    bool credit_normal(std::int64_t account_id) {
        return scalar_text("SELECT at.normal_balance FROM accounts a JOIN account_types at ON at.id = "
                           "a.account_type_id WHERE a.id = " + std::to_string(account_id)) == "credit";
    }

    void post_random() {
        // The first and last dates fall just outside 2026, and 2026-01-01 and 2026-03-31 are the
        // two edges of the short period random_item() can set, so off-by-one-day errors show up.
        static const char* dates[] = {"2025-12-31", "2026-01-01", "2026-02-14", "2026-03-31",
                                      "2026-07-04", "2026-12-31", "2027-01-01"};
        // About one posting in five is left unposted and must not count in any actual amount.
        Posting p{dates[pick(7)], accounts[pick(int(accounts.size()))], 0, 0, pick(5) != 0, some_class()};
        (pick(4) == 0 ? p.credit : p.debit) = money();
        // Most amounts land on the account's normal side, but not all, so activity can also be
        // negative. A debit-normal account gets a credit one time in four; a credit-normal one
        // gets it 1/4 * 1/4 + 3/4 * 3/4 = 5/8 of the time.
        if (credit_normal(p.account) && pick(4) != 0) std::swap(p.debit, p.credit);
        post(p.date, p.account, p.debit, p.credit, p.posted, p.class_id ? std::to_string(*p.class_id) : "NULL");
        postings.push_back(p);
    }
    models::BudgetItem random_item() {
        // The second amount is random and owes nothing to the postings, so a reader that merely
        // handed it back would fail the comparison with expected_actual().
        auto i = item_record(budget_id, accounts[pick(int(accounts.size()))], money(), money(), some_class());
        if (pick(3) == 0) {
            i.period_start = "2026-01-01";
            i.period_end = "2026-03-31";
        }
        return i;
    }
    // The activity the ledger holds for one item, by the test's own sums.
    double expected_actual(const models::BudgetItem& i) {
        double debits = 0, credits = 0;
        for (const auto& p : postings) {
            // Both ends of the period are included: a posting on 2026-03-31 counts for an item
            // that ends that day.
            if (p.account != i.account_id || !p.posted || p.date < i.period_start || p.date > i.period_end) continue;
            // An item without a class takes postings of every class and of none. An item of class
            // 7 takes only class 7, because an empty optional also differs from 7.
            if (i.class_id && p.class_id != i.class_id) continue;
            debits += p.debit;
            credits += p.credit;
        }
        // Debits of 30 and credits of 100 give 70 on a credit-normal account and -70 on a
        // debit-normal one.
        return credit_normal(i.account_id) ? credits - debits : debits - credits;
    }
};

// Checks every reader of the budget against the books and against each other.
void expect_current_and_consistent(RandomBudgetBooks& b, const std::string& step) {
    SCOPED_TRACE(step);
    // This reply is checked against the test's own sums first and then serves as the yardstick for
    // the other readers. A failed ASSERT leaves only this function, so the calling test carries on
    // with its next step.
    auto with = load_budget_with_items(b.db(), b.budget_id);
    ASSERT_TRUE(with);
    double income_budgeted = 0, income_actual = 0, spending_budgeted = 0, spending_actual = 0, variance = 0;
    bool any_spending = false;
    for (const auto& i : with->items) {
        EXPECT_NEAR(i.actual_amount, b.expected_actual(i), kNear) << "item " << *i.id;
        // An item whose kind is not set is treated as spending.
        const bool income = i.is_income.value_or(false);
        // Positive is favourable for both kinds. With 100 budgeted and 120 actual, income has a
        // variance of 20 and spending one of -20.
        EXPECT_NEAR(i.variance, income ? i.actual_amount - i.budgeted_amount : i.budgeted_amount - i.actual_amount,
                    kNear);
        (income ? income_budgeted : spending_budgeted) += i.budgeted_amount;
        (income ? income_actual : spending_actual) += i.actual_amount;
        any_spending = any_spending || !income;
        variance += i.variance;
    }
    // The budget's totals: its spending lines when it has any, else its (income) lines.
    const double total_budgeted = any_spending ? spending_budgeted : income_budgeted;
    // With income of 500 and spending of 300 the total is 300; only a budget without spending
    // lines would show 500. No items at all gives 0.
    const double total_spent = any_spending ? spending_actual : income_actual;
    EXPECT_NEAR(with->budget.total_budgeted, total_budgeted, kNear);
    EXPECT_NEAR(with->budget.total_spent, total_spent, kNear);

    auto alone = load_budget(b.db(), b.budget_id);
    ASSERT_TRUE(alone);
    EXPECT_NEAR(alone->total_budgeted, total_budgeted, kNear);
    EXPECT_NEAR(alone->total_spent, total_spent, kNear);

    auto listed = list_budgets(b.db(), {});
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    const auto& row = listed->front();
    EXPECT_EQ(row.item_count, static_cast<std::int32_t>(with->items.size()));

    auto items = list_budget_items(b.db(), b.budget_id);
    ASSERT_TRUE(items);
    // Equal sizes keep the indexing below in range, and comparing by position also requires the
    // same item order from each reader.
    ASSERT_EQ(items->size(), with->items.size());
    for (std::size_t k = 0; k < items->size(); ++k)
        EXPECT_NEAR((*items)[k].actual_amount, with->items[k].actual_amount, kNear);

    auto report = budget_vs_actual(b.db(), b.budget_id);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->items.size(), with->items.size());
    for (std::size_t k = 0; k < report->items.size(); ++k)
        EXPECT_NEAR(report->items[k].actual_amount, with->items[k].actual_amount, kNear);
    EXPECT_NEAR(report->income_budgeted, income_budgeted, kNear);
    EXPECT_NEAR(report->income_actual, income_actual, kNear);
    EXPECT_NEAR(report->spending_budgeted, spending_budgeted, kNear);
    EXPECT_NEAR(report->spending_actual, spending_actual, kNear);
    EXPECT_NEAR(report->total_variance, variance, kNear);
    // The report nets income against spending only when both kinds are present. Income of 500 and
    // spending of 300 give 200, whereas spending of 300 alone stays 300, since the missing side
    // adds 0.
    const bool mixed = any_spending && std::any_of(with->items.begin(), with->items.end(),
                                                   [](const auto& i) { return i.is_income.value_or(false); });
    EXPECT_NEAR(report->total_budgeted,
                mixed ? income_budgeted - spending_budgeted : income_budgeted + spending_budgeted, kNear);
    EXPECT_NEAR(report->total_actual, mixed ? income_actual - spending_actual : income_actual + spending_actual,
                kNear);
    // The list's row holds under each name what the budget's reply holds under
    // it; its figures by kind are the report's, its variance the report's.
    for (const auto* kinds : {&with->budget, &*alone}) {
        EXPECT_NEAR(kinds->income_budgeted, income_budgeted, kNear);
        EXPECT_NEAR(kinds->income_earned, income_actual, kNear);
        EXPECT_NEAR(kinds->spending_budgeted, spending_budgeted, kNear);
        EXPECT_NEAR(kinds->spending_spent, spending_actual, kNear);
        // The net figures are income less spending whatever the mix, so a budget with only 300 of
        // spending has a net of -300 even though the report's total is 300.
        EXPECT_NEAR(kinds->net_budgeted, income_budgeted - spending_budgeted, kNear);
        EXPECT_NEAR(kinds->net_actual, income_actual - spending_actual, kNear);
    }
    // Without items the list row is held only to its item count; none of its amounts are compared.
    if (with->items.empty()) return;
    EXPECT_NEAR(row.total_budgeted, with->budget.total_budgeted, kNear);
    EXPECT_NEAR(row.total_spent, with->budget.total_spent, kNear);
    EXPECT_NEAR(row.income_budgeted, income_budgeted, kNear);
    EXPECT_NEAR(row.income_earned, income_actual, kNear);
    EXPECT_NEAR(row.spending_budgeted, spending_budgeted, kNear);
    EXPECT_NEAR(row.spending_spent, spending_actual, kNear);
    EXPECT_NEAR(row.net_budgeted, income_budgeted - spending_budgeted, kNear);
    EXPECT_NEAR(row.net_actual, income_actual - spending_actual, kNear);
    EXPECT_NEAR(row.variance, variance, kNear);
    EXPECT_NEAR(row.variance, report->total_variance, kNear);
    EXPECT_NEAR(row.variance_percent, report->total_variance_percent, kNear);
    // Below half a cent the base is too close to zero to divide by, so there the percentage is
    // only matched with the report's. The absolute value keeps the variance's sign: -50 on a net
    // of -200 is -25 percent.
    if (std::fabs(report->total_budgeted) > 0.005) {
        EXPECT_NEAR(row.variance_percent, row.variance / std::fabs(report->total_budgeted) * 100.0, 1e-9);
    }
    // Derives the variance again from the sums by kind. Income of 100 budgeted and 120 earned with
    // spending of 80 budgeted and 90 spent gives 30 - 20 = 10, the same as the item variances 20
    // and -10 added up.
    EXPECT_NEAR(row.variance, mixed ? (income_actual - spending_actual) - (income_budgeted - spending_budgeted)
                              : any_spending ? spending_budgeted - spending_actual : income_actual - income_budgeted,
                kNear);
}

TEST(BudgetFigures, EveryPageIsCurrentWithTheBooksAfterEachChange) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomBudgetBooks b(seed);
        for (int k = 0; k < 4; ++k) b.post_random();
        std::vector<std::int64_t> ids;
        // A line that would count another line's spending again is refused in words, changing nothing.
        const auto refused_as_counted_twice = [](const AppError& e) {
            // The refusal is recognised by its wording, so rewording that message in the service
            // breaks this test.
            return e.message().find("already has a line for account") != std::string::npos;
        };
        const auto add = [&] {
            // Only accepted items enter ids, which must mirror the stored rows for later picks to
            // find them. A refused item still leads to a full check, which shows that the refusal
            // left the figures consistent.
            auto id = insert_budget_item(b.db(), b.random_item());
            if (id) ids.push_back(*id);
            else EXPECT_TRUE(refused_as_counted_twice(id.error())) << id.error().message();
        };
        for (int k = 0; k < 3; ++k) add();
        expect_current_and_consistent(b, "start");
        for (int step = 0; step < 14; ++step) {
            const int what = b.pick(5);
            std::string name;
            if (what <= 1) {
                b.post_random();
                name = "posted";
            } else if (what == 2) {
                add();
                name = "item added";
            } else if (what == 3 && !ids.empty()) {
                auto i = b.random_item();
                // Account, class, period and amounts are all redrawn while the ID stays, so an
                // item can move to quite different postings.
                i.id = ids[b.pick(int(ids.size()))];
                if (auto up = update_budget_item_row(b.db(), i); !up) {
                    EXPECT_TRUE(refused_as_counted_twice(up.error())) << up.error().message();
                }
                name = "item changed";
            } else if (!ids.empty()) {
                const auto at = ids.begin() + b.pick(int(ids.size()));
                ASSERT_TRUE(delete_budget_item_row(b.db(), *at));
                ids.erase(at);
                name = "item removed";
            } else {
                // A change or removal was drawn with no items left, so the step ends without a
                // check.
                continue;
            }
            if (b.pick(4) == 0) {  // the budget rewritten with totals of its caller's own
                auto budget = *load_budget(b.db(), b.budget_id);
                // The made-up totals must not survive: the check that follows expects the sums of
                // the items again.
                budget.total_budgeted = b.money();
                budget.total_spent = b.money();
                ASSERT_TRUE(update_budget_row(b.db(), budget));
                name += ", budget rewritten";
            }
            expect_current_and_consistent(b, "step " + std::to_string(step) + ": " + name);
        }
    }
}

// A reader that finds the budget current writes nothing.
TEST(BudgetFigures, ReadingACurrentBudgetWritesNothing) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    books.item(b, books.expense(), 1000, 250);
    // This first read may bring stored figures up to date, so it has to come before the versions
    // are noted.
    ASSERT_TRUE(load_budget_with_items(books.db(), b));
    const auto versions = [&] {
        // Joins the row versions of the single budget and its items into one text, so a write that
        // changes any of them shows as a difference.
        return books.scalar_text("SELECT (SELECT row_version FROM budgets) || '/' || "
                                 "(SELECT group_concat(row_version) FROM budget_items)");
    };
    const auto before = versions();
    ASSERT_TRUE(list_budgets(books.db(), {}));
    ASSERT_TRUE(load_budget_with_items(books.db(), b));
    ASSERT_TRUE(budget_vs_actual(books.db(), b));
    EXPECT_EQ(versions(), before);
    books.post("2026-05-01", books.expense(), 40, 0);  // the books change: the next read follows
    // 250 from the item plus the 40 just posted. The single-budget reader must pick this up by
    // itself, with no other read before it.
    EXPECT_DOUBLE_EQ(load_budget(books.db(), b)->total_spent, 290);
    // The new figure is also stored, not just worked out for the reply, so the row versions move.
    EXPECT_NE(versions(), before);
}

}  // namespace
}  // namespace qv::ledger
