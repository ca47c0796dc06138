/*
 * Posts monthly depreciation, takes it back, and checks the journal entries, balances and
 * per-asset month records it leaves. A run books an entry for each month end up to its date that
 * has depreciation due, with an expense and an accumulated line for each asset in it. Months
 * already recorded are skipped, so a rerun adds nothing; an undo removes the latest month and
 * makes it due again. Assets must be saved before the run that is to cover them. A run is all or
 * nothing: a closed period or an unreadable asset leaves the books as they were.
 */
#include "services/fixed_assets/depreciation_posting.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <latch>
#include <thread>

#include "json/json.hpp"
#include "services/fixed_assets/asset_books.hpp"
#include "support/ledger_company.hpp"

namespace qv::fixed_assets {
namespace {

using ::testing::HasSubstr;

class DepreciationPostingTest : public test::AssetBooks {
protected:
    // On failure the test goes on with an empty run, so callers check the number of entries before
    // indexing into it.
    models::DepreciationRun run(const std::string& through) {
        auto r = post_depreciation_through(db(), through);
        EXPECT_TRUE(r) << test::error_text(r);
        return r ? *r : models::DepreciationRun{};
    }
    std::int64_t entries() { return int_of("SELECT COUNT(*) FROM journal_entries"); }
};

TEST_F(DepreciationPostingTest, PostsOnlyTheMonthsDueAndNothingOnARerun) {
    const auto truck = save(asset("Truck", 1200, 12, "2024-01-15"));
    const auto desk = save(asset("Desk", 600, 6, "2024-02-10"));

    // Only month ends on or before the date count, so March is not due on the 15th. Truck gives
    // 1200 / 12 = 100 for January and February, Desk 600 / 6 = 100 for February alone: 300 in two
    // entries.
    const auto first = run("2024-03-15");
    EXPECT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.total, 300.00);
    // Repeats the check as an ASSERT, because indexing a shorter vector below would be undefined
    // behaviour.
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entries[0].period_end, "2024-01-31");
    EXPECT_EQ(first.entries[0].amount, 100.00);
    EXPECT_EQ(first.entries[0].assets, 1u);
    EXPECT_EQ(first.entries[1].period_end, "2024-02-29");
    EXPECT_EQ(first.entries[1].amount, 200.00);
    EXPECT_EQ(first.entries[1].assets, 2u);

    // The February entry: both assets, in list order (in-service date).
    const auto feb = std::to_string(first.entries[1].journal_entry_id);
    const std::string number = text_of("SELECT entry_number FROM journal_entries WHERE id = " + feb);
    EXPECT_TRUE(std::regex_match(number, std::regex("DEP-[0-9A-F]{8}"))) << number;
    // Here source_id is the entry's own id, since one entry can cover several assets; a disposal
    // entry carries the asset's id instead. The closing 110 reads as posted, adjusting, not
    // closing.
    EXPECT_EQ(text_of("SELECT entry_date || '|' || description || '|' || source_type || '|' || source_id || '|' || "
                      "is_posted || is_adjusting || is_closing FROM journal_entries WHERE id = " + feb),
              "2024-02-29|Depreciation for the month ending 2024-02-29|depreciation|" + feb + "|110");
    // The inner query sorts by line_order before group_concat joins the rows. SQLite prints whole
    // reals with a decimal, hence 100.0.
    EXPECT_EQ(text_of("SELECT group_concat(x, ';') FROM (SELECT a.account_number || ' ' || l.debit_amount || ' ' || "
                      "l.credit_amount || ' ' || l.description AS x FROM journal_entry_lines l JOIN accounts a ON "
                      "a.id = l.account_id WHERE l.journal_entry_id = " + feb + " ORDER BY l.line_order)"),
              "6600 100.0 0.0 Depreciation \u2014 Truck;1510 0.0 100.0 Depreciation \u2014 Truck;"
              "6600 100.0 0.0 Depreciation \u2014 Desk;1510 0.0 100.0 Depreciation \u2014 Desk");
    EXPECT_EQ(balance("6600"), 300.00);
    EXPECT_EQ(balance("1510"), -300.00);
    EXPECT_EQ(load(truck).depreciated_through, "2024-02-29");
    EXPECT_EQ(load(truck).accumulated, 200.00);
    // Desk has one month posted: 600 - 100 = 500.
    EXPECT_EQ(load(desk).book_value, 500.00);

    const auto again = run("2024-03-15");
    EXPECT_TRUE(again.entries.empty());
    EXPECT_EQ(json::write(again), R"({"entries":[],"total":0.0})");
    EXPECT_EQ(entries(), 2);
    // An earlier date than every unposted month posts nothing either.
    EXPECT_TRUE(run("2023-12-31").entries.empty());

    // An asset added later with an earlier in-service date gets its back
    // months as entries of their own.
    save(asset("Press", 300, 3, "2023-11-01"));
    // Press owes 100 for each of November, December and January, and Truck and Desk owe 100 each
    // for March, which makes 500. January gets a second entry beside the one already posted.
    // February has none, because Press is fully depreciated by then and the other two were booked
    // earlier.
    const auto back = run("2024-03-31");
    ASSERT_EQ(back.entries.size(), 4u);
    EXPECT_EQ(back.entries[0].period_end, "2023-11-30");
    EXPECT_EQ(back.entries[1].period_end, "2023-12-31");
    EXPECT_EQ(back.entries[2].period_end, "2024-01-31");
    EXPECT_EQ(back.entries[3].period_end, "2024-03-31");
    EXPECT_EQ(back.entries[3].assets, 2u);
    EXPECT_EQ(back.total, 500.00);
}

TEST_F(DepreciationPostingTest, UndoTakesBackTheLatestMonthAndRestoresBalances) {
    save(asset("Truck", 1000, 3, "2024-01-15"));
    // With nothing posted the undo succeeds and returns no date; it is not an error.
    EXPECT_EQ(undo_depreciation_period(db()).value(), std::nullopt);
    run("2024-01-31");
    // Kept as the figure that two undos must bring the account back to.
    const double expense_jan = balance("6600");
    run("2024-03-31");
    // 1000 / 3 doesn't divide into whole cents: January books 333.33, leaving 666.67 for the other
    // two months, so the full cost is reached. The balance is a sum of doubles, hence the
    // tolerance.
    EXPECT_NEAR(balance("6600"), 1000.00, 1e-9);

    EXPECT_EQ(undo_depreciation_period(db()).value(), "2024-03-31");
    EXPECT_EQ(undo_depreciation_period(db()).value(), "2024-02-29");
    EXPECT_NEAR(balance("6600"), expense_jan, 1e-9);
    EXPECT_NEAR(balance("1510"), -333.33, 1e-9);
    EXPECT_EQ(entries(), 1);
    // The undone entries take their lines with them; only January's pair is left.
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM journal_entry_lines"), 2);

    // Reposting books the same months again.
    EXPECT_EQ(run("2024-03-31").total, 666.67);
    EXPECT_NEAR(balance("6600"), 1000.00, 1e-9);
}

TEST_F(DepreciationPostingTest, ClosedPeriodRefusesTheWholeRunAndTheUndo) {
    save(asset("Truck", 1200, 12, "2024-01-15"));
    run("2024-01-31");
    // January is already posted, so the next month due is February, inside the closed period.
    close_books_through("2024-02-29");

    auto r = post_depreciation_through(db(), "2024-04-30");
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().message(), HasSubstr("closed through Feb 29, 2024, so depreciation dated Feb 29, 2024"));
    // March and April are open but aren't booked either: the refusal of February stops the whole
    // run.
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM fixed_asset_depreciation"), 1);
    EXPECT_EQ(balance("6600"), 100.00);

    // The latest posted month is January, which is closed too, so it can't be removed.
    auto u = undo_depreciation_period(db());
    ASSERT_FALSE(u);
    EXPECT_THAT(u.error().message(), HasSubstr("removing depreciation dated Jan 31, 2024"));
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM fixed_asset_depreciation"), 1);
    EXPECT_EQ(entries(), 1);
}

TEST_F(DepreciationPostingTest, RefusedThroughDateAndUnreadableAssetPostNothing) {
    EXPECT_EQ(test::error_text(post_depreciation_through(db(), "2024-02-30")),
              "Validation error: 2024-02-30 is not a date");
    save(asset("Truck", 1200, 12, "2024-01-15"));
    // Saving would refuse this date, so it is written by SQL. The UPDATE has no WHERE clause and
    // must run before Desk is saved, or it would spoil that asset as well.
    file_.exec("UPDATE fixed_assets SET in_service_date = 'Jan 2024'");
    save(asset("Desk", 600, 6, "2024-01-15"));
    // Desk is valid and has months due, yet nothing is posted for it: one unreadable asset stops
    // the run.
    EXPECT_EQ(test::error_text(post_depreciation_through(db(), "2024-06-30")),
              "Validation error: Jan 2024 is not a date");
    EXPECT_EQ(entries(), 0);
}

// Runs started together book each month once: the schedules are read inside
// the transaction that books them, so the later run sees the earlier one's
// months as posted and neither fails on the (asset, month) uniqueness.
TEST(DepreciationRuns, ConcurrentRunsBookEachMonthOnce) {
    test::LedgerCompany co;
    constexpr int kAssets = 20;
    for (int i = 0; i < kAssets; ++i) {
        models::FixedAsset a;
        a.name = "Asset " + std::to_string(i);
        a.asset_account_id = co.account("1500");
        a.accumulated_account_id = co.account("1510");
        a.expense_account_id = co.account("6600");
        a.acquired_date = a.in_service_date = "2023-01-10";
        a.cost = 1200;
        a.useful_life_months = 24;
        ASSERT_TRUE(store_fixed_asset(co.db(), a));
    }
    // Every slot starts as a failure, so a thread that never stored its result would be caught by
    // the ASSERT below.
    std::vector<Result<models::DepreciationRun>> results(4, fail(AppError::database("not run")));
    // Holds each thread until all four have arrived, so that the runs overlap instead of following
    // one another.
    std::latch start(static_cast<std::ptrdiff_t>(results.size()));
    std::vector<std::thread> threads;
    for (auto& r : results) {
        // r refers to an element of results, not to a loop-local copy, so it stays valid after the
        // iteration. Each thread writes its own element and the vector isn't resized meanwhile.
        threads.emplace_back([&] {
            start.arrive_and_wait();
            r = post_depreciation_through(co.db(), "2024-06-30");
        });
    }
    // Joined before any ASSERT below can return early: destroying a std::thread that is still
    // joinable ends the program.
    for (auto& t : threads) t.join();
    std::size_t booked = 0;
    for (const auto& r : results) {
        ASSERT_TRUE(r) << test::error_text(r);
        booked += r->entries.size();
    }
    // January 2023 to June 2024 is 18 month ends, within the 24-month life. The sum holds however
    // the four runs share the months.
    EXPECT_EQ(booked, 18u);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 18);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM fixed_asset_depreciation"), 18 * kAssets);
    // Each asset books 1200 / 24 = 50 a month, so the account reaches 18 * 20 * 50 = 18000.
    EXPECT_NEAR(co.balance(co.account("6600")), 18 * kAssets * 50.0, 1e-6);
}

}  // namespace
}  // namespace qv::fixed_assets
