/*
 * Stores, lists and removes fixed assets in a company file and checks which values are cleaned,
 * which are refused and with what message. Assets come from asset(), get a field or two changed
 * and go through store_fixed_asset; the outcome is read back with load, a row count or the error
 * text. What may still change depends on the asset's state: posted months lock its terms, a
 * disposal locks it altogether. The locking test therefore relies on its order of calls: save,
 * post, edit, undo, edit again, remove.
 */
#include "services/fixed_assets/asset_register.hpp"

#include <gtest/gtest.h>

#include "services/fixed_assets/depreciation_posting.hpp"
#include "services/fixed_assets/asset_books.hpp"

namespace qv::fixed_assets {
namespace {

class FixedAssetRegister : public test::AssetBooks {};

TEST_F(FixedAssetRegister, SaveRefusalsInTheirOrder) {
    // The change is a plain function pointer, which works because none of the lambdas captures
    // anything. The first member only labels the case in the failure trace.
    struct Case {
        const char* what;
        void (*change)(models::FixedAsset&);
        const char* message;
    };
    // Each case but the last breaks one rule of an otherwise valid asset, so the message shows
    // which check fired. Several sit right at a limit: 2024-01-14 is the day before the in-service
    // date, salvage of 1200 equals the cost, and prior depreciation of 1200.006 is just over half
    // a cent above the 1200 that can be depreciated. 2024-02-30 has the right shape but names no
    // real day.
    const Case cases[] = {
        {"blank name", [](models::FixedAsset& a) { a.name = "  \t "; }, "Give the asset a name"},
        {"acquired", [](models::FixedAsset& a) { a.acquired_date = "2024-02-30"; }, "2024-02-30 is not a date"},
        {"in service", [](models::FixedAsset& a) { a.in_service_date = "soon"; }, "soon is not a date"},
        {"start unreadable", [](models::FixedAsset& a) { a.depreciation_start = "x"; }, "x is not a date"},
        {"start early", [](models::FixedAsset& a) { a.depreciation_start = "2024-01-14"; },
         "Depreciation can't start before the asset was in service"},
        {"cost", [](models::FixedAsset& a) { a.cost = 0; }, "Enter what the asset cost"},
        {"salvage = cost", [](models::FixedAsset& a) { a.salvage_value = 1200; },
         "Salvage value must be less than the cost"},
        {"salvage < 0", [](models::FixedAsset& a) { a.salvage_value = -1; }, "Salvage value must be less than the cost"},
        {"prior too big", [](models::FixedAsset& a) { a.prior_depreciation = 1200.006; },
         "Depreciation already taken can't be more than the cost less salvage value"},
        {"prior < 0", [](models::FixedAsset& a) { a.prior_depreciation = -0.01; },
         "Depreciation already taken can't be more than the cost less salvage value"},
        {"life", [](models::FixedAsset& a) { a.useful_life_months = 0; }, "Enter the useful life (in years or months)"},
        {"method", [](models::FixedAsset& a) { a.method = "sum_of_years"; },
         "Method must be straight line, declining balance or none"},
        {"asset account", [](models::FixedAsset& a) { a.asset_account_id = 999999; }, "Choose the asset account"},
        {"accumulated account", [](models::FixedAsset& a) { a.accumulated_account_id = 999999; },
         "Choose the accumulated depreciation account"},
        {"expense account", [](models::FixedAsset& a) { a.expense_account_id = 999999; },
         "Choose the depreciation expense account"},
        {"same accounts", [](models::FixedAsset& a) { a.expense_account_id = a.accumulated_account_id; },
         "Depreciation expense and accumulated depreciation are different accounts"},
        // Two faults at once: the earlier check wins.
        {"name before cost", [](models::FixedAsset& a) { a.name = ""; a.cost = -5; }, "Give the asset a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so no earlier fault carries over.
        auto a = asset("Truck", 1200, 12, "2024-01-15");
        c.change(a);
        auto r = store_fixed_asset(db(), a);
        // The error can only be read from a failed result, so an accepted save has to end the test
        // here.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Validation);
        EXPECT_EQ(r.error().message(), c.message);
    }
    // None of the refused saves may leave a row behind.
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM fixed_assets"), 0);
}

TEST_F(FixedAssetRegister, SaveStoresCleanedValuesAndReadsDerivedFigures) {
    auto a = asset("  Delivery van ", 1200.004, 12, "2024-01-15");
    // Rounds up to 100.00, while the cost of 1200.004 rounds down to 1200.00.
    a.salvage_value = 99.995;
    // Comes to 1100.013, against a limit of 1100.009 from the figures as given. It is accepted
    // because it is only 0.004 over; measured against the rounded limit of 1100.00 it would be
    // more than half a cent over and refused.
    a.prior_depreciation = 1200.004 - 99.995 + 0.004;  // within half a cent over cost less salvage
    a.depreciation_start = "";
    a.status = "disposed";  // ignored on saving
    a.accumulated = 55;     // derived, ignored
    const auto id = save(a);
    const auto stored = load(id);
    EXPECT_EQ(stored.name, "Delivery van");
    // EXPECT_EQ on doubles is exact, so the stored figure has to be the very double that the
    // literal gives, not merely close to it.
    EXPECT_EQ(stored.cost, 1200.00);
    EXPECT_EQ(stored.salvage_value, 100.00);
    EXPECT_EQ(stored.prior_depreciation, 1100.01);
    EXPECT_FALSE(stored.depreciation_start);
    EXPECT_EQ(stored.status, "active");
    // With no month posted, accumulated is just the prior depreciation. Book value follows as
    // 1200.00 - 1100.01 = 99.99, a cent below salvage because of the tolerance above.
    EXPECT_EQ(stored.accumulated, 1100.01);
    EXPECT_EQ(stored.book_value, 99.99);
    // Prior depreciation counts towards accumulated but is not a posted month, so there is no date
    // to report.
    EXPECT_FALSE(stored.depreciated_through);

    // Start on the in-service day is accepted; "none" needs no life and may
    // share one account for expense and accumulated depreciation.
    auto land = asset("Land", 50000, 0, "2024-01-15", "none");
    land.depreciation_start = "2024-01-15";
    // The same pairing is refused for a straight-line asset in the test above.
    land.expense_account_id = land.accumulated_account_id;
    save(land);
    EXPECT_EQ(test::error_text(load_fixed_asset(db(), 99999)), "Not found: Fixed asset 99999 not found");
}

TEST_F(FixedAssetRegister, ListOrdersActiveFirstThenInServiceDateAndName) {
    // B is saved before A with the same date, so only the name can put A first. C has the earliest
    // date among the active assets but is saved last, which rules out insertion order.
    save(asset("B", 100, 12, "2024-02-01"));
    save(asset("A", 100, 12, "2024-02-01"));
    const auto gone = save(asset("Old", 100, 12, "2020-01-01"));
    save(asset("C", 100, 12, "2023-05-01"));
    // Set by SQL because saving ignores the status field. Old has the earliest date of all and
    // still comes last, so status outranks date.
    file_.exec("UPDATE fixed_assets SET status = 'disposed' WHERE id = " + std::to_string(gone));
    auto list = fetch_fixed_assets(db());
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (const auto& a : *list) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B", "Old"}));
}

TEST_F(FixedAssetRegister, PostedMonthsLockTheTermsAndDeletion) {
    const auto id = save(asset("Truck", 1200, 12, "2024-01-15"));
    // Books January and February, 100 each, which is what locks the asset from here on.
    ASSERT_TRUE(post_depreciation_through(db(), "2024-02-29"));

    auto a = load(id);
    a.name = "Blue truck";
    a.notes = "repainted";
    // The asset account may still change, since the posted months only touched the expense and
    // accumulated accounts.
    a.asset_account_id = account("1010");
    a.cost = 1200.004;  // within half a cent
    EXPECT_EQ(test::error_text(store_fixed_asset(db(), a)), "");
    EXPECT_EQ(load(id).name, "Blue truck");

    // The message carries the name as last stored and the end of the latest posted month.
    const std::string locked =
        "Validation error: Depreciation has been posted for Blue truck through 2024-02-29. Undo those months "
        "first to change its cost, life, method or accounts.";
    // Each change would be valid on an asset with nothing posted or is checked after the lock,
    // since the lock message is the one expected every time. A cost of 1200.01 is a whole cent
    // away and counts as a change, where 1200.004 above did not.
    for (auto change : std::initializer_list<void (*)(models::FixedAsset&)>{
             [](models::FixedAsset& x) { x.cost = 1200.01; },
             [](models::FixedAsset& x) { x.useful_life_months = 24; },
             [](models::FixedAsset& x) { x.method = "declining_balance"; },
             [](models::FixedAsset& x) { x.in_service_date = "2024-01-16"; },
             [](models::FixedAsset& x) { x.depreciation_start = "2024-02-01"; },
             [](models::FixedAsset& x) { x.expense_account_id = x.asset_account_id; },
         }) {
        // Loaded again each time, so one refused change doesn't add to the next.
        auto b = load(id);
        change(b);
        EXPECT_EQ(test::error_text(store_fixed_asset(db(), b)), locked);
    }
    EXPECT_EQ(test::error_text(remove_fixed_asset(db(), id)),
              "Validation error: Blue truck has depreciation or a disposal posted; it stays on record. Undo those "
              "first.");

    // Once the months are undone it can change and go.
    ASSERT_TRUE(undo_depreciation_period(db()));
    // Each undo takes back one month, so the two posted months need two calls: February first,
    // then January.
    ASSERT_TRUE(undo_depreciation_period(db()));
    auto c = load(id);
    // The same kind of change that was refused above now passes, because the lock depends on
    // posted months and not on the asset's past.
    c.cost = 1500;
    EXPECT_EQ(test::error_text(store_fixed_asset(db(), c)), "");
    EXPECT_EQ(test::error_text(remove_fixed_asset(db(), id)), "");
    EXPECT_EQ(int_of("SELECT COUNT(*) FROM fixed_assets"), 0);
    EXPECT_EQ(test::error_text(remove_fixed_asset(db(), id)), "Not found: Fixed asset " + std::to_string(id) + " not found");
}

TEST_F(FixedAssetRegister, DisposedAssetCannotChangeOrGo) {
    const auto id = save(asset("Truck", 1200, 12, "2024-01-15"));
    // Only the status is changed: there is no posted month and no disposal entry, so the status
    // alone has to cause both refusals.
    file_.exec("UPDATE fixed_assets SET status = 'disposed' WHERE id = " + std::to_string(id));
    auto a = load(id);
    a.name = "Renamed";
    // The name comes from the stored row: the message says Truck although the asset passed in is
    // called Renamed.
    EXPECT_EQ(test::error_text(store_fixed_asset(db(), a)), "Validation error: Truck was disposed of; undo that to change it.");
    EXPECT_EQ(test::error_text(remove_fixed_asset(db(), id)),
              "Validation error: Truck has depreciation or a disposal posted; it stays on record. Undo those first.");
    // A save with an unknown id is refused as not found and does not insert a new asset.
    a.id = 424242;
    EXPECT_EQ(test::error_text(store_fixed_asset(db(), a)), "Not found: Fixed asset 424242 not found");
}

}  // namespace
}  // namespace qv::fixed_assets
