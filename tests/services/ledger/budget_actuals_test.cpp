// Budget actuals from the posted journal lines and the budget-versus-actual
// report. Budgets compare against what is posted: an unposted entry, which
// the statements do count, never reaches an actual amount.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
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

TEST(BudgetActuals, PostedLinesOfThePeriodSignedByNormalBalance) {
    test::BudgetBooks books;
    const auto rent = books.expense();
    const auto sales = books.revenue();
    // The first two postings fall on the first and last day of the period, so both ends count: 700
    // - 100 = 600. The later ones on 31 December and 1 July miss it by a day each.
    books.post("2026-01-01", rent, 700, 0);
    books.post("2026-06-30", rent, 0, 100);
    books.post("2026-03-01", rent, 5000, 0, /*posted=*/false);
    books.post("2025-12-31", rent, 1000, 0);
    books.post("2026-07-01", rent, 1000, 0);
    books.post("2026-02-01", sales, 0, 900);
    // Revenue grows on the credit side, so this debit takes away from it: 900 - 50 = 850.
    books.post("2026-02-02", sales, 50, 0);
    EXPECT_DOUBLE_EQ(account_activity(books.db(), rent, std::nullopt, std::nullopt, "2026-01-01", "2026-06-30"), 600);
    EXPECT_DOUBLE_EQ(account_activity(books.db(), sales, std::nullopt, std::nullopt, "2026-01-01", "2026-06-30"), 850);
    // An account that doesn't exist has no activity; it is not an error.
    EXPECT_DOUBLE_EQ(account_activity(books.db(), 9999, std::nullopt, std::nullopt, "2026-01-01", "2026-06-30"), 0);
}

TEST(BudgetActuals, RecomputeStoresActualsByClassAndRefreshesTotals) {
    test::BudgetBooks books;
    books.exec("INSERT INTO classes (id, name) VALUES (7, 'East'), (8, 'West')");
    const auto rent = books.expense();
    books.post("2026-02-01", rent, 300, 0, true, "7");
    books.post("2026-02-01", rent, 200, 0, true, "8");
    // Has no class, so only a budget line without a class picks it up.
    books.post("2026-02-01", rent, 100, 0);
    const auto b = books.budget("Plan");
    const auto whole = books.budget("Whole company");  // a line of every class would count East's twice in one budget
    const auto east = books.item(b, rent, 1000, 0, 7);
    const auto all = books.item(whole, rent, 1000, 0);
    ASSERT_TRUE(recompute_budget_actuals(books.db(), b));
    ASSERT_TRUE(recompute_budget_actuals(books.db(), whole));
    const auto actual = [&](std::int64_t id) {
        return books.real("SELECT actual_amount FROM budget_items WHERE id = " + std::to_string(id));
    };
    // The line for class 7 counts East's 300 alone. The line without a class takes in each class
    // and the unclassed posting: 300 + 200 + 100 = 600.
    EXPECT_DOUBLE_EQ(actual(east), 300);
    EXPECT_DOUBLE_EQ(actual(all), 600);
    // Variance is budgeted less actual, 1000 - 300, so money left over on an expense is positive.
    EXPECT_DOUBLE_EQ(books.real("SELECT variance FROM budget_items WHERE id = " + std::to_string(east)), 700);
    EXPECT_DOUBLE_EQ(books.real("SELECT total_spent FROM budgets WHERE id = " + std::to_string(b)), 300);
    EXPECT_DOUBLE_EQ(books.real("SELECT total_spent FROM budgets WHERE id = " + std::to_string(whole)), 600);
    // An unknown budget has nothing to recompute and succeeds, whereas the report further down
    // answers "not found" for one.
    EXPECT_TRUE(recompute_budget_actuals(books.db(), 42));
}

// Books an older build saved may hold two lines counting the same spending
// (new ones are refused): a line inside another's, or the later of two
// alike, counts none of its own, so the budget's total spent is the ledger's.
TEST(BudgetActuals, SavedLinesSharingSpendingCountItOnce) {
    test::BudgetBooks books;
    books.exec("INSERT INTO classes (id, name) VALUES (7, 'East')");
    const auto rent = books.expense();
    const auto b = books.budget("Plan");
    // Only the year's lines can count both postings, 120 + 90 = 210; the East line meets just the
    // first.
    books.post("2026-03-01", rent, 120, 0, true, "7");
    books.post("2026-08-01", rent, 90, 0);
    // Writes the row with SQL, because the service's insert refuses lines that share spending. The
    // id comes back as a double, as real() returns one, and the item lambda turns it into a whole
    // number again.
    const auto saved = [&](double budgeted, const std::string& class_id, const std::string& start,
                           const std::string& end) {
        books.exec("INSERT INTO budget_items (budget_id, account_id, class_id, period_start, period_end, "
                   "budgeted_amount, actual_amount, variance) VALUES (" + std::to_string(b) + ", " +
                   std::to_string(rent) + ", " + class_id + ", '" + start + "', '" + end + "', " +
                   std::to_string(budgeted) + ", 0, 0)");
        return books.real("SELECT MAX(id) FROM budget_items");
    };
    const auto first = saved(300, "NULL", "2026-01-01", "2026-12-31");
    const auto twin = saved(200, "NULL", "2026-01-01", "2026-12-31");     // the same spending again
    const auto east = saved(50, "7", "2026-01-01", "2026-06-30");         // inside the first line's
    ASSERT_TRUE(recompute_budget_actuals(books.db(), b));
    const auto item = [&](const char* column, double id) {
        return books.real(std::string("SELECT ") + column + " FROM budget_items WHERE id = " +
                          std::to_string(static_cast<std::int64_t>(id)));
    };
    // The first line counts the whole 210. Were each line to count its own, the three would show
    // 210 + 210 + 120 = 540 for 210 spent.
    EXPECT_DOUBLE_EQ(item("actual_amount", first), 210);
    EXPECT_DOUBLE_EQ(item("actual_amount", twin), 0);
    EXPECT_DOUBLE_EQ(item("actual_amount", east), 0);
    // A line that counts nothing keeps its full budget as variance, 200 - 0.
    EXPECT_DOUBLE_EQ(item("variance", twin), 200);
    EXPECT_DOUBLE_EQ(books.real("SELECT total_spent FROM budgets WHERE id = " + std::to_string(b)), 210);
    auto r = budget_vs_actual(books.db(), b);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->total_actual, 210);
    // The budgeted amounts of sharing lines still add up in full, 300 + 200 + 50; only the
    // spending is counted once.
    EXPECT_DOUBLE_EQ(r->total_budgeted, 550);
    EXPECT_DOUBLE_EQ(r->total_variance, r->total_budgeted - r->total_actual);
    // The page's lines say which line counts a shared line's spending.
    auto shown = load_budget_with_items(books.db(), b);
    ASSERT_TRUE(shown);
    for (const auto& i : shown->items) {
        SCOPED_TRACE(*i.id);
        // East lies within the twin's period as well, yet it names the first line, the one that
        // really counts the spending.
        EXPECT_EQ(i.shares_spending_of, *i.id == first ? std::nullopt : std::optional<std::int64_t>(first));
    }

    // The line holding the other counts the spending, whichever was saved first.
    const auto other = books.budget("Other plan");
    // The half year is saved first and the whole year second, so going by age alone would give the
    // August 90 to the wrong line. The year holds the half, so it counts 210.
    books.exec("INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount) "
               "VALUES (" + std::to_string(other) + ", " + std::to_string(rent) + ", '2026-07-01', '2026-12-31', 0),"
               "(" + std::to_string(other) + ", " + std::to_string(rent) + ", '2026-01-01', '2026-12-31', 0)");
    ASSERT_TRUE(recompute_budget_actuals(books.db(), other));
    EXPECT_DOUBLE_EQ(books.real("SELECT total_spent FROM budgets WHERE id = " + std::to_string(other)), 210);
    EXPECT_DOUBLE_EQ(books.real("SELECT actual_amount FROM budget_items WHERE budget_id = " + std::to_string(other) +
                                " AND period_start = '2026-01-01'"), 210);
}

TEST(BudgetActuals, AFailedItemUpdateChangesNoItem) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    // The starting actuals 1 and 2 are markers, adding up to a total spent of 3. A recompute that
    // goes through would replace each with 400.
    const auto first = books.item(b, books.expense(), 1000, 1);
    const auto second = books.item(b, books.account("6300"), 1000, 2);
    books.post("2026-02-01", books.expense(), 400, 0);
    books.post("2026-02-01", books.account("6300"), 400, 0);
    // Lets the recompute fail at the second line only. RAISE(ABORT) undoes just the statement that
    // fired it, so an earlier update of the first line would stay unless the recompute rolls back
    // its own work.
    books.exec("CREATE TEMP TRIGGER budget_recompute_fail BEFORE UPDATE OF actual_amount ON budget_items "
               "WHEN NEW.id = " + std::to_string(second) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(recompute_budget_actuals(books.db(), b));
    EXPECT_DOUBLE_EQ(books.real("SELECT actual_amount FROM budget_items WHERE id = " + std::to_string(first)), 1);
    // The budget's total has to be left as it was along with the lines.
    EXPECT_DOUBLE_EQ(books.real("SELECT total_spent FROM budgets"), 3);
}

TEST(BudgetVsActualReport, TotalsNetIncomeAgainstSpending) {
    struct Line {
        const char* account;
        double budgeted;
        double actual;
    };
    // With a revenue line the totals are income less spending. In the first case 5000 - 3000 =
    // 2000 was planned and 4000 - 2500 = 1500 came in, so the variance is 1500 - 2000 = -500, or
    // -25 percent. With expenses alone, the totals are the spending and the variance is budgeted
    // less actual: 500 - 450 = 50. In both forms a positive variance is the good side.
    struct Case {
        std::vector<Line> lines;
        // The percentage is taken of the size of the budgeted total, so its sign follows the
        // variance: a planned loss of 200 that ends at 150 gives 50 / 200 = 25, not -25.
        double total_budgeted, total_actual, total_variance, percent;
    } cases[] = {
        {{{"4000", 5000, 4000}, {"6200", 3000, 2500}}, 2000, 1500, -500, -25},
        {{{"4000", 5000, 5200}, {"6200", 3000, 3300}}, 2000, 1900, -100, -5},
        {{{"6200", 300, 250}, {"6300", 200, 200}}, 500, 450, 50, 10},
        {{{"4000", 800, 850}, {"6200", 1000, 1000}}, -200, -150, 50, 25},
        {{}, 0, 0, 0, 0},
    };
    // The last case has no lines and a budgeted total of 0, so the percentage must be given as 0
    // instead of dividing by it.
    for (const auto& c : cases) {
        test::BudgetBooks books;
        const auto b = books.budget("Plan");
        for (const auto& l : c.lines) books.item(b, books.account(l.account), l.budgeted, l.actual);
        auto r = budget_vs_actual(books.db(), b);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->items.size(), c.lines.size());
        EXPECT_DOUBLE_EQ(r->total_budgeted, c.total_budgeted);
        EXPECT_DOUBLE_EQ(r->total_actual, c.total_actual);
        EXPECT_DOUBLE_EQ(r->total_variance, c.total_variance);
        EXPECT_DOUBLE_EQ(r->total_variance_percent, c.percent) << c.total_budgeted;
    }
}

TEST(BudgetVsActualReport, OverBudgetBeyondHalfACentAndMissingBudget) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    // 0.4 of a cent over is taken as rounding and doesn't count; the full cent on the next line
    // does.
    books.item(b, books.account("6200"), 1000, 1000.004);
    books.item(b, books.account("6300"), 1000, 1000.01);
    // Spending without a budget has no percentage to give, as it would divide by zero, so the
    // report shows 0.
    books.item(b, books.account("6400"), 0, 10);
    auto r = budget_vs_actual(books.db(), b);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->items.size(), 3u);
    EXPECT_FALSE(r->items[0].is_over_budget);
    EXPECT_TRUE(r->items[1].is_over_budget);
    EXPECT_EQ(r->items[2].variance_percent, 0.0);
    EXPECT_EQ(format_app_error(budget_vs_actual(books.db(), 42).error()), "Not found: Budget 42 not found");
}

// Random books for the actuals: entries of two or three lines over revenue,
// expense and a sub-account of rent, with classes and locations, posted,
// saved as drafts, or posted and then voided by a posted mirror entry, dated
// inside, on the edges of and outside the items' periods; amounts in cents
// and a few beyond them.
struct RandomActualsBooks : test::BudgetBooks {
    // The draws come from this one generator, so an extra draw anywhere shifts what follows for
    // the same seed. The standard fixes mt19937's numbers but not how a distribution uses them, so
    // another standard library may build other books.
    std::mt19937 rng;
    // The order matters: the overlap property below picks rent and its sub-account by their
    // places, 2 and 3.
    std::vector<std::int64_t> accounts;
    std::vector<std::int64_t> locations;
    // Numbers the entries R1, R2 and so on, so no two in one set of books share an entry number.
    int entries = 0;

    explicit RandomActualsBooks(unsigned seed) : rng(seed) {
        // Account 6210 is a child of 6200 and takes its account type. What is posted to it must
        // not show up in the actual of a line on 6200.
        exec("INSERT INTO classes (id, name) VALUES (7, 'East'), (8, 'West');"
             "INSERT INTO locations (id, name) VALUES (21, 'Shop'), (22, 'Depot');"
             "INSERT INTO accounts (account_number, name, account_type_id, parent_account_id) "
             "SELECT '6210', 'Rent: storage', account_type_id, id FROM accounts WHERE account_number = '6200'");
        accounts = {revenue(), account("4100"), expense(), account("6210"), account("6300"), account("1000")};
        locations = {21, 22};
    }
    // Gives 0 to n - 1, so n must be at least 1 and must match the length of the table it indexes.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // From 0.01 to 99999.99; about one amount in eight gets another 0.125, which leaves half a
    // cent that totals kept in cents have to cope with.
    double money() {
        const double cents = std::uniform_int_distribution<long>(1, 9'999'999)(rng) / 100.0;
        return pick(8) == 0 ? cents + 0.125 : cents;
    }
    // These are pieces of SQL, put into the statements unquoted, so "NULL" really means no class.
    std::string some_class() { return std::vector<std::string>{"NULL", "7", "8"}[pick(3)]; }
    std::string some_location() { return std::vector<std::string>{"NULL", "21", "22"}[pick(3)]; }

    // One entry; `mirror` writes the reversal of the entry just written
    // (each line's debit and credit swapped), as a void leaves it.
    std::int64_t entry(const std::string& date, int posted) {
        exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('R" +
             std::to_string(++entries) + "', '" + date + "', " + std::to_string(posted) + ")");
        // The highest id is that of the entry just inserted, since nothing else adds entries in
        // between.
        return scalar_int("SELECT MAX(id) FROM journal_entries");
    }
    // Nothing here checks that an entry balances. The actuals read each account by itself, so
    // random and even two-sided lines will do.
    void line(std::int64_t entry_id, std::int64_t account_id, double debit, double credit, const std::string& cls,
              const std::string& loc) {
        exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, class_id, "
             "location_id) VALUES (" + std::to_string(entry_id) + ", " + std::to_string(account_id) + ", " +
             std::to_string(debit) + ", " + std::to_string(credit) + ", " + cls + ", " + loc + ")");
    }
    void post_random() {
        // Several of these dates are first or last days of the periods in random_item or lie a day
        // beyond them, so a wrong comparison at an edge would change an actual.
        static const char* dates[] = {"2025-12-31", "2026-01-01", "2026-01-15", "2026-02-14", "2026-03-31",
                                      "2026-04-01", "2026-07-04", "2026-11-20", "2026-12-31", "2027-01-01"};
        const std::string date = dates[pick(10)];
        const int kind = pick(6);  // 0 a draft, 1 voided, else posted
        const std::int64_t id = entry(date, kind == 0 ? 0 : 1);
        const int n = 2 + pick(2);
        // C++ doesn't fix the order in which a call's arguments are evaluated, so which draw lands
        // in which argument depends on the compiler. No expectation names a figure from these
        // books; each is compared with what the lines give.
        for (int k = 0; k < n; ++k)
            line(id, accounts[pick(int(accounts.size()))], pick(2) ? money() : 0.0, pick(2) ? money() : 0.0,
                 some_class(), some_location());
        if (kind != 1) return;
        // On the same date the pair cancels out wherever it is counted. Dated 1 January 2027, the
        // mirror falls outside the periods that end in 2026, and the voided amount stays in their
        // actuals.
        const std::int64_t mirror = entry(pick(2) ? date : std::string("2027-01-01"), 1);
        // The swap lies in the column order: debit_amount receives the old credit_amount and the
        // other way round, while account, class and location stay the same.
        exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, class_id, "
             "location_id) SELECT " + std::to_string(mirror) + ", account_id, credit_amount, debit_amount, class_id, "
             "location_id FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(id));
    }
    models::BudgetItem random_item(std::int64_t budget_id) {
        // A year, a quarter, a single day, one across the new year, one that starts and ends
        // within months, and one ending on the first day of 2027: between them they need sums over
        // whole months as well as parts of a month.
        static const char* periods[][2] = {{"2026-01-01", "2026-12-31"}, {"2026-01-01", "2026-03-31"},
                                           {"2026-03-31", "2026-03-31"}, {"2025-12-15", "2026-01-15"},
                                           {"2026-01-20", "2026-11-20"}, {"2026-04-01", "2027-01-01"}};
        auto i = item_record(budget_id, accounts[pick(int(accounts.size()))], money(), 0);
        const auto& p = periods[pick(6)];
        i.period_start = p[0];
        i.period_end = p[1];
        // Class and location are drawn apart from each other, so an item may have neither, one or
        // both.
        if (pick(3) == 0) i.class_id = 7 + pick(2);
        if (pick(3) == 0) i.location_id = locations[pick(2)];
        return i;
    }
    // The actual amount as the budget has always worked it out: the lines of
    // posted entries of the item's account (not its sub-accounts), class and
    // location over its period, added up one by one and signed by the
    // account's normal balance.
    double lines_actual(const models::BudgetItem& i) {
        // Works out the expected figure straight from the journal in one query, without the
        // services under test. A null class or location makes its condition true, so the item then
        // counts postings with any class or none.
        auto g = db::lock_connection(db());
        auto r = g->query_row(
            "SELECT COALESCE(SUM(l.debit_amount), 0), COALESCE(SUM(l.credit_amount), 0), "
            "(SELECT t.normal_balance FROM accounts a JOIN account_types t ON t.id = a.account_type_id "
            "WHERE a.id = ?1) FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
            "WHERE e.is_posted = 1 AND l.account_id = ?1 AND e.entry_date >= ?2 AND e.entry_date <= ?3 "
            "AND (?4 IS NULL OR l.class_id = ?4) AND (?5 IS NULL OR l.location_id = ?5)",
            [](db::Stmt& s) {
                // A debit account with 700 debit and 100 credit gives 600; a credit account with
                // the same sums gives -600.
                const double d = s.get_double(0), c = s.get_double(1);
                return s.get_text(2) == "debit" ? d - c : c - d;
            },
            i.account_id, i.period_start, i.period_end, i.class_id, i.location_id);
        // No real actual comes near this, so a failed query fails the comparison instead of
        // passing as 0.
        return r ? *r : -1e300;
    }
};

// Every reader's actual of every item is the one the lines give (within a
// millionth: the lines are added one by one, the kept totals in cents), and the
// budget-versus-actual report shows the very figure the budget shows.
void expect_actuals_of_the_lines(RandomActualsBooks& b, std::int64_t budget_id, std::int64_t other_budget,
                                 const std::string& step) {
    SCOPED_TRACE(step);
    // Two budgets brought current together share their reads of the books.
    auto together = bring_budget_actuals_current(b.db(), {other_budget, budget_id});
    ASSERT_TRUE(together);
    // Both budgets are checked against the one shared answer, so reads mixed up between them would
    // show. at() throws if the answer lacks one of the lines.
    for (const auto id : {budget_id, other_budget}) {
        auto items = list_budget_items(b.db(), id);
        ASSERT_TRUE(items);
        for (const auto& i : *items)
            EXPECT_NEAR(together->items.at(*i.id).actual_amount, b.lines_actual(i), 1e-6) << "item " << *i.id;
    }
    auto with = load_budget_with_items(b.db(), budget_id);
    ASSERT_TRUE(with);
    auto report = budget_vs_actual(b.db(), budget_id);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->items.size(), with->items.size());
    // The two readers are paired by position, so they must list the lines in the same order; the
    // sizes were compared first to keep the index in range.
    for (std::size_t k = 0; k < with->items.size(); ++k) {
        const auto& i = with->items[k];
        const double lines = b.lines_actual(i);
        EXPECT_NEAR(i.actual_amount, lines, 1e-6) << "item " << *i.id;
        // Compared exactly, not within a tolerance: rounding may part these figures from the
        // summed lines, but not from one another.
        EXPECT_EQ(report->items[k].actual_amount, i.actual_amount) << "item " << *i.id;
        // Holds only while no line shares spending with another, as a sharing line counts less
        // than its account's activity. The caller sees to that by adding its lines through
        // insert_budget_item.
        EXPECT_EQ(account_activity(b.db(), i.account_id, i.class_id, i.location_id, i.period_start, i.period_end),
                  i.actual_amount);
    }
}

TEST(BudgetActualsProperty, EveryItemsActualIsThePostedLinesOfItsPeriod) {
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomActualsBooks books(seed);
        for (int k = 0; k < 40; ++k) books.post_random();
        const auto b = books.budget("Plan");
        const auto other = books.budget("Other plan");
        // A line that would count another line's spending again is refused in words; the rest are stored.
        const auto add = [&](std::int64_t budget) {
            // Random lines often collide, so a budget may end up with fewer lines than were tried.
            // A refusal passes only with the message about an existing line; another error fails
            // the test.
            auto id = insert_budget_item(books.db(), books.random_item(budget));
            if (!id) {
                EXPECT_NE(id.error().message().find("already has a line for account"), std::string::npos)
                    << id.error().message();
            }
        };
        for (int k = 0; k < 14; ++k) add(b);
        for (int k = 0; k < 6; ++k) add(other);
        // This first round also lets the services work out their totals, so the changes that
        // follow meet figures already in use.
        expect_actuals_of_the_lines(books, b, other, "items added");
        for (int k = 0; k < 25; ++k) books.post_random();
        books.exec("UPDATE journal_entries SET is_posted = 1 - is_posted WHERE id % 7 = 3");
        books.exec("UPDATE journal_entries SET entry_date = '2026-06-30' WHERE id % 11 = 5");
        books.exec("DELETE FROM journal_entry_lines WHERE id % 13 = 2");
        expect_actuals_of_the_lines(books, b, other, "books changed");
        // A failed ASSERT in the helper leaves only the helper, so the loop over the seeds has to
        // stop itself.
        if (HasFatalFailure()) return;
    }
}

// The actual of an item follows every change to the books at the next read.
TEST(BudgetActuals, AnEditBetweenTwoReadsShowsAtOnce) {
    // Each result follows from 700 - 100 = 600: posting the draft adds 5000, unposting or deleting
    // T1 leaves -100, lowering 700 to 650 gives 550, and moving the credit T2 out of the period
    // leaves 700.
    struct Case {
        const char* name;
        const char* change;  // SQL run between the reads; 'E' entries are the change's own
        double actual;       // the rent line's actual after it (600 before)
    } cases[] = {
        {"posted in the period",
         "INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('E1', '2026-05-01', 1);"
         "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
         "SELECT MAX(id), (SELECT id FROM accounts WHERE account_number = '6200'), 25.5, 0 FROM journal_entries",
         625.5},
        {"a draft in the period",
         "INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('E1', '2026-05-01', 0);"
         "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
         "SELECT MAX(id), (SELECT id FROM accounts WHERE account_number = '6200'), 25.5, 0 FROM journal_entries",
         600},
        {"posted after the period",
         "INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('E1', '2027-01-01', 1);"
         "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
         "SELECT MAX(id), (SELECT id FROM accounts WHERE account_number = '6200'), 25.5, 0 FROM journal_entries",
         600},
        {"the draft posted", "UPDATE journal_entries SET is_posted = 1 WHERE entry_number = 'T3'", 5600},
        {"an entry unposted", "UPDATE journal_entries SET is_posted = 0 WHERE entry_number = 'T1'", -100},
        {"an amount changed",
         "UPDATE journal_entry_lines SET debit_amount = 650 WHERE debit_amount = 700", 550},
        {"an entry moved out of the period",
         "UPDATE journal_entries SET entry_date = '2025-06-30' WHERE entry_number = 'T2'", 700},
        {"an entry deleted",
         "DELETE FROM journal_entry_lines WHERE journal_entry_id = (SELECT id FROM journal_entries "
         "WHERE entry_number = 'T1'); DELETE FROM journal_entries WHERE entry_number = 'T1'",
         -100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::BudgetBooks books;
        const auto rent = books.expense();
        // These three posts become entries T1, T2 and T3 in this order, the numbers that the
        // changes above go by.
        books.post("2026-01-01", rent, 700, 0);
        books.post("2026-06-30", rent, 0, 100);
        books.post("2026-03-01", rent, 5000, 0, /*posted=*/false);
        const auto b = books.budget("Plan");
        const auto item = books.item(b, rent, 1000, 0);
        // Another number of lines or another id gives -1e300, so the figure of a wrong line can't
        // pass for this one.
        const auto read = [&] {
            auto with = load_budget_with_items(books.db(), b);
            EXPECT_TRUE(with);
            return with && with->items.size() == 1 && *with->items[0].id == item ? with->items[0].actual_amount
                                                                                  : -1e300;
        };
        // This read has to come before the change: it brings the figures up to 600, so a total
        // kept from it and not renewed would show in the second read.
        EXPECT_DOUBLE_EQ(read(), 600);
        books.exec(c.change);
        EXPECT_DOUBLE_EQ(read(), c.actual);
        auto report = budget_vs_actual(books.db(), b);
        ASSERT_TRUE(report);
        EXPECT_DOUBLE_EQ(report->items.at(0).actual_amount, c.actual);
        EXPECT_DOUBLE_EQ(report->total_actual, c.actual);
    }
}

// Two saved lines of one account that overlap in part (neither holds the
// other) count each posting once: the earlier saved line counts the overlap,
// the later its own part alone and names the part the earlier line counts.
TEST(BudgetActuals, LinesOverlappingInPartCountTheOverlapInTheEarlierLine) {
    // The seed plays no part, since nothing here draws at random; the struct is used for its entry
    // and line builders.
    RandomActualsBooks books(1);
    const auto rent = books.expense();
    const auto cash = books.account("1000");
    // Class and location go on the rent line only; the cash line balances the entry.
    const auto spend = [&](const char* date, double amount, const char* cls, const char* loc) {
        const auto e = books.entry(date, 1);
        books.line(e, rent, amount, 0, cls, loc);
        books.line(e, cash, 0, amount, "NULL", "NULL");
    };
    // The six amounts are 25 doubled again and again up to 800, so no two sets of postings have
    // the same sum, and a wrong actual shows which postings were counted.
    spend("2026-01-15", 100, "7", "21");
    spend("2026-02-15", 50, "8", "21");
    spend("2026-04-15", 200, "8", "NULL");
    spend("2026-07-15", 400, "NULL", "22");
    spend("2026-10-15", 800, "7", "22");
    spend("2026-11-15", 25, "NULL", "NULL");
    struct Line {
        const char* start;
        const char* end;
        const char* cls;
        const char* loc;
    };
    struct Case {
        const char* name;
        Line first, later;
        // In the first case January to June holds 100 + 50 + 200 = 350. April to December would be
        // 200 + 400 + 800 + 25 = 1425 by itself, less the 200 of April already counted, so the
        // later line shows 1225.
        double first_actual, later_actual;
        const char* part_start;  // the part the first line counts of the later one; null: none
        const char* part_end;
        // The shared part is where both lines meet, so it takes a class or location from whichever
        // line has one. Class 7 against location 21 shares only the January 100: the first line
        // counts 100 + 800 = 900, the later one just the 50 of February.
        std::optional<std::int64_t> part_class, part_location;
    } cases[] = {
        {"overlap at the later line's start", {"2026-01-01", "2026-06-30", "NULL", "NULL"},
         {"2026-04-01", "2026-12-31", "NULL", "NULL"}, 350, 1225, "2026-04-01", "2026-06-30", {}, {}},
        {"overlap at the later line's end", {"2026-04-01", "2026-12-31", "NULL", "NULL"},
         {"2026-01-01", "2026-06-30", "NULL", "NULL"}, 1425, 150, "2026-04-01", "2026-06-30", {}, {}},
        {"a class within a longer period", {"2026-01-01", "2026-06-30", "NULL", "NULL"},
         {"2026-01-01", "2026-12-31", "7", "NULL"}, 350, 800, "2026-01-01", "2026-06-30", 7, {}},
        {"a location's half year", {"2026-01-01", "2026-12-31", "NULL", "22"},
         {"2026-07-01", "2026-12-31", "NULL", "NULL"}, 1200, 25, "2026-07-01", "2026-12-31", {}, 22},
        {"a class against a location", {"2026-01-01", "2026-12-31", "7", "NULL"},
         {"2026-01-01", "2026-12-31", "NULL", "21"}, 900, 50, "2026-01-01", "2026-12-31", 7, 21},
        {"periods apart", {"2026-01-01", "2026-03-31", "NULL", "NULL"},
         {"2026-04-01", "2026-12-31", "NULL", "NULL"}, 150, 1425, nullptr, nullptr, {}, {}},
        {"classes apart", {"2026-01-01", "2026-12-31", "7", "NULL"},
         {"2026-01-01", "2026-12-31", "8", "NULL"}, 900, 250, nullptr, nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one set of postings but each has a budget of its own, and lines take
        // spending only from lines of the same budget.
        const auto b = books.budget(c.name);
        // Saved by SQL, since these are lines the service may refuse. The order of the list
        // decides which line gets the lower id and so counts as the earlier one.
        for (const Line& l : {c.first, c.later})
            books.exec("INSERT INTO budget_items (budget_id, account_id, class_id, location_id, period_start, "
                       "period_end, budgeted_amount) VALUES (" + std::to_string(b) + ", " + std::to_string(rent) +
                       ", " + l.cls + ", " + l.loc + ", '" + l.start + "', '" + l.end + "', 1000)");
        auto shown = load_budget_with_items(books.db(), b);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->items.size(), 2u);
        // Found by id, so the test doesn't depend on the order in which the lines are returned.
        const auto& first = *std::ranges::min_element(shown->items, {}, [](const auto& i) { return *i.id; });
        const auto& later = *std::ranges::max_element(shown->items, {}, [](const auto& i) { return *i.id; });
        EXPECT_DOUBLE_EQ(first.actual_amount, c.first_actual);
        EXPECT_DOUBLE_EQ(later.actual_amount, c.later_actual);
        EXPECT_DOUBLE_EQ(shown->budget.total_spent, c.first_actual + c.later_actual);
        EXPECT_TRUE(first.counted_elsewhere.empty());
        // Set only when another line counts the whole of this one's spending. A partial overlap
        // leaves it empty and is listed in counted_elsewhere instead.
        EXPECT_FALSE(later.shares_spending_of);
        if (!c.part_start) {
            EXPECT_TRUE(later.counted_elsewhere.empty());
        } else {
            ASSERT_EQ(later.counted_elsewhere.size(), 1u);
            const auto& part = later.counted_elsewhere.front();
            EXPECT_EQ(part.line_id, *first.id);
            EXPECT_EQ(part.period_start, c.part_start);
            EXPECT_EQ(part.period_end, c.part_end);
            EXPECT_EQ(part.class_id, c.part_class);
            EXPECT_EQ(part.location_id, c.part_location);
        }
        auto report = budget_vs_actual(books.db(), b);
        ASSERT_TRUE(report);
        EXPECT_DOUBLE_EQ(report->total_actual, c.first_actual + c.later_actual);
    }
}

// However saved lines overlap (in part, wholly, alike, across classes and
// locations), the actuals of one account's lines add up to its posted
// spending that any of them counts, each posting once; a line that overlaps
// no other counts its own activity.
TEST(BudgetActualsProperty, OverlappingLinesAddUpToTheSpendingOnce) {
    for (const unsigned seed : {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomActualsBooks books(seed);
        for (int k = 0; k < 60; ++k) books.post_random();
        const auto b = books.budget("Plan");
        std::vector<models::BudgetItem> lines;
        for (int k = 0; k < 12; ++k) {
            auto i = books.random_item(b);
            // Replaces the random account by rent or its sub-account. Lines of the two must never
            // take spending from each other, although one account is the parent of the other.
            i.account_id = books.accounts[books.pick(2) ? 2 : 3];  // two accounts, so lines meet often
            // Inserted directly, so lines that overlap or are exactly alike get in.
            books.exec("INSERT INTO budget_items (budget_id, account_id, class_id, location_id, period_start, "
                       "period_end, budgeted_amount) VALUES (" + std::to_string(b) + ", " +
                       std::to_string(i.account_id) + ", " +
                       (i.class_id ? std::to_string(*i.class_id) : "NULL") + ", " +
                       (i.location_id ? std::to_string(*i.location_id) : "NULL") + ", '" + i.period_start +
                       "', '" + i.period_end + "', 100)");
            i.id = books.scalar_int("SELECT MAX(id) FROM budget_items");
            lines.push_back(i);
        }
        auto shown = load_budget_with_items(books.db(), b);
        ASSERT_TRUE(shown);
        // An account that drew no line reads as 0 here, which agrees with the query for it below.
        std::map<std::int64_t, double> summed;
        for (const auto& i : shown->items) summed[i.account_id] += i.actual_amount;
        for (const auto account : {books.accounts[2], books.accounts[3]}) {
            // The posted lines any budget line of the account counts, each once.
            auto g = db::lock_connection(books.db());
            // "0" is false in SQL. It gives the chain of ORs a start and makes the sum 0 for an
            // account without lines.
            std::string any = "0";
            for (const auto& i : lines) {
                if (i.account_id != account) continue;
                // One condition for each budget line, joined by OR: a posting that fits three
                // lines still passes the filter once, so it is summed once.
                any += " OR (e.entry_date BETWEEN '" + i.period_start + "' AND '" + i.period_end + "'" +
                       (i.class_id ? " AND l.class_id = " + std::to_string(*i.class_id) : "") +
                       (i.location_id ? " AND l.location_id = " + std::to_string(*i.location_id) : "") + ")";
            }
            // Debit less credit suits both accounts, as the sub-account took its type from rent,
            // an expense.
            auto once = g->query_row("SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM "
                                     "journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                                     "WHERE e.is_posted = 1 AND l.account_id = ?1 AND (" + any + ")",
                                     [](db::Stmt& s) { return s.get_double(0); }, account);
            ASSERT_TRUE(once);
            EXPECT_NEAR(summed[account], *once, 1e-6) << "account " << account;
        }
        for (const auto& i : shown->items) {
            // Two lines of an account meet if their periods share at least a day and neither class
            // nor location keeps them apart; a line without a class meets any class. Dates in the
            // form YYYY-MM-DD compare correctly as text.
            const bool alone = std::ranges::none_of(shown->items, [&](const auto& j) {
                return *j.id != *i.id && j.account_id == i.account_id && j.period_start <= i.period_end &&
                       i.period_start <= j.period_end && (!j.class_id || !i.class_id || j.class_id == i.class_id) &&
                       (!j.location_id || !i.location_id || j.location_id == i.location_id);
            });
            // Only a line that meets no other can be held against its own postings. The rest may
            // have left a part to another line, so for them just the sum per account is checked.
            if (alone) {
                EXPECT_NEAR(i.actual_amount, books.lines_actual(i), 1e-6) << "item " << *i.id;
            }
        }
    }
}

}  // namespace
}  // namespace qv::ledger
