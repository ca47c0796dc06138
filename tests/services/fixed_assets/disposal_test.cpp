/*
 * Disposes of assets, undoes disposals, and checks the journal lines, the asset's state and the
 * depreciation caught up on the way. A disposal first posts the asset's missing months up to the
 * one before the disposal, then books one entry that clears cost and accumulated depreciation,
 * takes in the money and puts any difference on the gain-or-loss account. If a step is refused,
 * nothing of it stays. Undoing removes only the disposal entry; the caught-up months stay posted
 * and can be taken back afterwards, but not while the asset is disposed of.
 */
#include "services/fixed_assets/disposal.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "models/fixed_assets/fixed_asset.hpp"
#include "services/fixed_assets/asset_books.hpp"
#include "services/fixed_assets/depreciation_posting.hpp"

namespace qv::fixed_assets {
namespace {

using ::testing::HasSubstr;

class AssetDisposal : public test::AssetBooks {
protected:
    // Cost 1000 over 10 months from January 2024: 100 a month.
    std::int64_t truck() { return save(asset("Truck", 1000, 10, "2024-01-15")); }

    // The defaults describe an asset given up for nothing, which needs no account for the money.
    models::DisposeAsset request(std::int64_t id, std::string date, double proceeds = 0,
                                 std::optional<std::int64_t> into = std::nullopt) {
        return models::DisposeAsset{id, std::move(date), proceeds, into};
    }

    // The entry's lines as "number debit credit text", in line order.
    std::string lines_of(std::int64_t entry) {
        return text_of("SELECT group_concat(x, ';') FROM (SELECT a.account_number || ' ' || l.debit_amount || ' ' || "
                       "l.credit_amount || ' ' || l.description AS x FROM journal_entry_lines l JOIN accounts a ON "
                       "a.id = l.account_id WHERE l.journal_entry_id = " + std::to_string(entry) +
                       " ORDER BY l.line_order)");
    }
    // Found by its role, so the expected lines don't depend on the number the chart gives it.
    std::string gain_loss_number() {
        return text_of("SELECT account_number FROM accounts WHERE system_role = 'asset_disposal_gain_loss'");
    }
    // Returns the id of the disposal's journal entry, not of the asset.
    std::int64_t dispose(const models::DisposeAsset& r) {
        auto id = dispose_asset(db(), r);
        EXPECT_TRUE(id) << test::error_text(id);
        return id ? *id : 0;
    }
};

// The gain and loss cases: accumulated 600 after six catch-up months.
TEST_F(AssetDisposal, GainLossAndEvenLines) {
    struct Case {
        double proceeds;
        bool into_bank;
        const char* lines;  // {GL} stands for the gain-or-loss account number
        double stored_proceeds;
    };
    // Book value is 1000 - 600 = 400 in every case. Proceeds of 500 leave a gain of 100 on the
    // credit side; none leave a loss of 400 on the debit side; exactly 400 leaves no gain-or-loss
    // line at all. Negative proceeds count as zero and get no bank line even though an account is
    // given. 0.004 rounds to zero, so it passes without an account.
    const Case cases[] = {
        {500, true, "1510 600.0 0.0 M;1010 500.0 0.0 M;1500 0.0 1000.0 M;{GL} 0.0 100.0 Gain on M", 500},
        {0, false, "1510 600.0 0.0 M;1500 0.0 1000.0 M;{GL} 400.0 0.0 Loss on M", 0},
        {-20, true, "1510 600.0 0.0 M;1500 0.0 1000.0 M;{GL} 400.0 0.0 Loss on M", 0},
        {400, true, "1510 600.0 0.0 M;1010 400.0 0.0 M;1500 0.0 1000.0 M", 400},
        {0.004, false, "1510 600.0 0.0 M;1500 0.0 1000.0 M;{GL} 400.0 0.0 Loss on M", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proceeds);
        // A new asset for each case, because one that is disposed of can't be disposed of again.
        const auto id = truck();
        // July is the disposal month and gets no depreciation; January to June are posted first.
        const auto entry = dispose(request(id, "2024-07-10", c.proceeds,
                                           c.into_bank ? std::optional(account("1010")) : std::nullopt));
        std::string expected = std::regex_replace(c.lines, std::regex("\\{GL\\}"), gain_loss_number());
        // The word boundaries limit the match to M standing alone, so no letter inside another
        // word is replaced.
        expected = std::regex_replace(expected, std::regex("\\bM\\b"), "Disposal of Truck");
        EXPECT_EQ(lines_of(entry), expected);

        const auto e = std::to_string(entry);
        EXPECT_TRUE(std::regex_match(text_of("SELECT entry_number FROM journal_entries WHERE id = " + e),
                                     std::regex("FA-[0-9A-F]{8}")));
        // source_id is the asset's id here. The closing 100 reads as posted, not adjusting, not
        // closing, whereas the catch-up entries are adjusting ones.
        EXPECT_EQ(text_of("SELECT entry_date || '|' || description || '|' || source_type || '|' || source_id || "
                          "'|' || is_posted || is_adjusting || is_closing FROM journal_entries WHERE id = " + e),
                  "2024-07-10|Disposal of Truck|asset_disposal|" + std::to_string(id) + "|100");
        const auto a = load(id);
        EXPECT_EQ(a.status, "disposed");
        EXPECT_EQ(a.disposed_date, "2024-07-10");
        EXPECT_EQ(a.disposal_proceeds, c.stored_proceeds);
        EXPECT_EQ(a.accumulated, 600.00);
        EXPECT_EQ(a.depreciated_through, "2024-06-30");
        // The asset keeps the id of its disposal entry; undoing the disposal clears it again.
        EXPECT_EQ(int_of("SELECT disposal_journal_entry_id FROM fixed_assets WHERE id = " + std::to_string(id)), entry);
        // Six catch-up months, each its own entry.
        EXPECT_EQ(int_of("SELECT COUNT(DISTINCT journal_entry_id) FROM fixed_asset_depreciation WHERE asset_id = " +
                         std::to_string(id)),
                  6);
    }
    // Every entry balances and the books with it.
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM (SELECT journal_entry_id FROM journal_entry_lines GROUP BY "
                     "journal_entry_id HAVING abs(sum(debit_amount) - sum(credit_amount)) >= 0.005)"),
              0);
    // Balances are debit-positive, so with every entry in balance the accounts cancel out to zero.
    EXPECT_NEAR(real_of("SELECT sum(current_balance) FROM accounts"), 0.0, 1e-6);
}

TEST_F(AssetDisposal, CatchUpPostsOnlyTheMonthsBeforeTheDisposalMonth) {
    const auto id = truck();
    // January to May are posted up front, so the disposal in June adds just its own entry.
    ASSERT_TRUE(post_depreciation_through(db(), "2024-05-31"));
    // Posted through the month before: nothing to catch up.
    const auto before = int_of("SELECT COUNT(*) FROM journal_entries");
    const auto entry = dispose(request(id, "2024-06-15"));
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM journal_entries"), before + 1);
    EXPECT_EQ(text_of("SELECT entry_date FROM journal_entries WHERE id = " + std::to_string(entry)), "2024-06-15");

    // Nothing posted: five catch-up months, January to May.
    const auto other = truck();
    dispose(request(other, "2024-06-15"));
    // June is missing from the list although the asset was held until the 15th: the disposal month
    // is not depreciated.
    EXPECT_EQ(text_of("SELECT group_concat(period_end) FROM (SELECT period_end FROM fixed_asset_depreciation "
                      "WHERE asset_id = " + std::to_string(other) + " ORDER BY period_end)"),
              "2024-01-31,2024-02-29,2024-03-31,2024-04-30,2024-05-31");

    // A brand-new asset disposed of in its first month has no accumulated line.
    const auto fresh = truck();
    // No month lies before January 2024, so nothing has accumulated and the 1510 line is left out.
    // The proceeds equal the full cost, so there is no gain-or-loss line either.
    const auto e = dispose(request(fresh, "2024-01-20", 1000, account("1010")));
    EXPECT_EQ(lines_of(e), "1010 1000.0 0.0 Disposal of Truck;1500 0.0 1000.0 Disposal of Truck");
}

TEST_F(AssetDisposal, Refusals) {
    const auto id = truck();
    const auto bank = account("1010");
    EXPECT_EQ(test::error_text(dispose_asset(db(), request(id, "2024-13-01"))), "Validation error: 2024-13-01 is not a date");
    EXPECT_EQ(test::error_text(dispose_asset(db(), request(777, "2024-06-15"))), "Not found: Fixed asset 777 not found");
    // One day before the acquired date; the day itself is accepted further down.
    EXPECT_EQ(test::error_text(dispose_asset(db(), request(id, "2024-01-14"))),
              "Validation error: It can't be disposed of before it was acquired.");
    EXPECT_EQ(test::error_text(dispose_asset(db(), request(id, "2024-06-15", 250))),
              "Validation error: Choose the account the money from the sale went into.");

    // June is now posted to its end, past the disposal date of June 15, so it has to be undone
    // before that date can be used.
    ASSERT_TRUE(post_depreciation_through(db(), "2024-06-30"));
    EXPECT_EQ(test::error_text(dispose_asset(db(), request(id, "2024-06-15"))),
              "Validation error: Depreciation is posted for Truck through 2024-06-30, after it was disposed of. Undo "
              "those months first.");

    // Depreciation is posted through June, so a disposal in July has nothing to catch up and the
    // refusal is about the disposal date itself. The bank account is passed to get past the check
    // on where the money went.
    close_books_through("2024-07-31");
    auto closed = dispose_asset(db(), request(id, "2024-07-20", 100, bank));
    ASSERT_FALSE(closed);
    EXPECT_THAT(closed.error().message(), HasSubstr("so disposing of an asset dated Jul 20, 2024 is not allowed"));
    EXPECT_EQ(load(id).status, "active");

    // A catch-up month in the closed period rolls the whole disposal back.
    const auto late = truck();
    // Moves the closing date back, so April 10 is open again while the January and February
    // catch-up months are closed.
    close_books_through("2024-02-29");
    const auto entries = int_of("SELECT COUNT(*) FROM journal_entries");
    auto r = dispose_asset(db(), request(late, "2024-04-10"));
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().message(), HasSubstr("so depreciation dated Jan 31, 2024"));
    // Counted just before the attempt, so any catch-up entry left behind would show up here.
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM journal_entries"), entries);
    EXPECT_EQ(load(late).status, "active");
    EXPECT_FALSE(load(late).depreciated_through);

    // On the acquired date it goes; a second disposal is refused.
    close_books_through("");
    // Falls in the asset's first month, so there is nothing to catch up. The second request is
    // refused for the asset's status; its later date makes no difference.
    dispose(request(late, "2024-01-15"));
    EXPECT_EQ(test::error_text(dispose_asset(db(), request(late, "2024-03-01"))),
              "Validation error: Truck was already disposed of.");
}

TEST_F(AssetDisposal, UndoReopensTheAssetAndKeepsTheCatchUp) {
    const auto id = truck();
    // An asset still in use and an id that doesn't exist get the same message.
    EXPECT_EQ(test::error_text(undo_disposal(db(), id)), "Validation error: That asset hasn't been disposed of.");
    EXPECT_EQ(test::error_text(undo_disposal(db(), 4242)), "Validation error: That asset hasn't been disposed of.");

    // January to March are caught up first, 300 in all, which leaves a book value of 700 and a
    // gain of 200 on the 900 received.
    const auto entry = dispose(request(id, "2024-04-10", 900, account("1010")));
    const double bank = balance("1010");
    EXPECT_EQ(bank, 900.00);
    // The disposed asset's months block undoing them.
    EXPECT_EQ(test::error_text(undo_depreciation_period(db())),
              "Validation error: Truck was disposed of after that month; undo the disposal first.");

    // Reverses the disposal entry alone. The checks below expect the status, date, proceeds and
    // entry link to be reset, but March still to be the last depreciated month.
    ASSERT_EQ(test::error_text(undo_disposal(db(), id)), "");
    const auto a = load(id);
    EXPECT_EQ(a.status, "active");
    EXPECT_FALSE(a.disposed_date);
    EXPECT_FALSE(a.disposal_proceeds);
    EXPECT_EQ(text_of("SELECT disposal_journal_entry_id FROM fixed_assets WHERE id = " + std::to_string(id)), "<null>");
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM journal_entries WHERE id = " + std::to_string(entry)), 0);
    EXPECT_EQ(a.depreciated_through, "2024-03-31");
    EXPECT_NEAR(balance("1010"), 0.0, 1e-9);
    // Saving an asset books no purchase, so 1500 stood at 0 before the disposal, went to -1000
    // with it and is back at 0.
    EXPECT_NEAR(balance("1500"), 0.0, 1e-9);
    // Still -300: the three caught-up months survive the undo.
    EXPECT_NEAR(balance("1510"), -300.0, 1e-9);
    EXPECT_NEAR(balance(gain_loss_number()), 0.0, 1e-9);

    // Now the catch-up can be taken back, and the asset disposed of again.
    EXPECT_EQ(undo_depreciation_period(db()).value(), "2024-03-31");
    // March was just taken back, so this disposal posts it again before booking its own entry,
    // which gets a different id from the deleted one.
    EXPECT_NE(dispose(request(id, "2024-04-10")), entry);
}

}  // namespace
}  // namespace qv::fixed_assets
