// Fixed asset rows and posted depreciation, read from a real company file.
#include <gtest/gtest.h>

#include "app_error.hpp"
#include "repositories/fixed_assets/fixed_asset_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

// Adds three assets with fixed ids that the tests refer to. The Desk's periods are inserted out of
// date order, so a correct order cannot come from the insertion. Old PC has more prior
// depreciation than cost and no postings. All four postings share one journal entry.
void assets(test::CompanyFile& file) {
    file.exec(R"sql(
        INSERT INTO fixed_assets (id, name, description, asset_account_id, accumulated_account_id, expense_account_id,
                                  acquired_date, in_service_date, cost, salvage_value, useful_life_months, method,
                                  prior_depreciation, status, notes) VALUES
            (1, 'Van', 'Delivery van', 7, 8, 30, '2025-01-10', '2025-02-01', 1000, 100, 60, 'straight_line',
             100.004, 'active', 'Blue'),
            (2, 'Desk', NULL, 7, 8, 30, '2024-05-01', '2024-05-01', 500, 0, 84, 'straight_line', 0, 'active', NULL),
            (3, 'Old PC', NULL, 7, 8, 30, '2020-01-01', '2020-01-01', 900, 0, 36, 'custom', 950, 'disposed', NULL);
        UPDATE fixed_assets SET disposed_date = '2023-01-01', disposal_proceeds = 25 WHERE id = 3;
        INSERT INTO journal_entries (id, entry_number, entry_date) VALUES (1, 'DEP-1', '2026-01-31');
        INSERT INTO fixed_asset_depreciation (asset_id, period_end, amount, journal_entry_id) VALUES
            (1, '2026-01-31', 0.002, 1), (2, '2025-12-31', 6, 1), (2, '2026-01-31', 6.5, 1), (2, '2025-11-30', 6, 1);
    )sql");
}

TEST(FixedAssetRows, DerivedFiguresAndListOrder) {
    test::CompanyFile file;
    assets(file);
    auto list = list_fixed_assets(file.conn());
    ASSERT_TRUE(list.has_value()) << format_app_error(list.error());
    ASSERT_EQ(list->size(), 3u);
    // By status, then in-service date, then name.
    EXPECT_EQ((*list)[0].name, "Desk");
    // Desk precedes Van because it entered service in 2024, not 2025. Old PC is the oldest, but
    // its status "disposed" sorts after "active", and status is compared first.
    EXPECT_EQ((*list)[1].name, "Van");
    EXPECT_EQ((*list)[2].name, "Old PC");

    const auto& van = (*list)[1];
    // The sum is rounded, not its parts: 100.006 becomes 100.01, whereas rounding each part first
    // would give 100.00.
    EXPECT_EQ(van.accumulated, 100.01);  // 100.004 + 0.002, rounded to cents
    // Cost 1000 less the accumulated 100.01. The salvage value of 100 plays no part.
    EXPECT_EQ(van.book_value, 899.99);
    EXPECT_EQ(van.depreciated_through, "2026-01-31");
    EXPECT_EQ(van.description, "Delivery van");
    EXPECT_EQ(van.salvage_value, 100.0);
    EXPECT_EQ(van.useful_life_months, 60);
    EXPECT_EQ(van.notes, "Blue");
    EXPECT_EQ(van.asset_account_id, 7);
    EXPECT_EQ(van.expense_account_id, 30);

    const auto& desk = (*list)[0];
    // No prior depreciation, so this is the postings alone: 6 + 6.5 + 6.
    EXPECT_EQ(desk.accumulated, 18.5);
    EXPECT_EQ(desk.depreciated_through, "2026-01-31");  // the greatest period end

    const auto& pc = (*list)[2];
    // Cost 900 less prior depreciation 950.
    EXPECT_EQ(pc.book_value, -50.0);  // no floor
    // Prior depreciation carries no period, so an asset without postings has no date here even
    // though its accumulated figure is 950.
    EXPECT_FALSE(pc.depreciated_through.has_value());
    EXPECT_EQ(pc.method, "custom");
    EXPECT_EQ(pc.disposed_date, "2023-01-01");
    EXPECT_EQ(pc.disposal_proceeds, 25.0);
}

TEST(FixedAssetRows, LoadAndPostedDepreciation) {
    test::CompanyFile file;
    auto none = load_fixed_asset(file.conn(), 4);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(format_app_error(none.error()), "Not found: Fixed asset 4 not found");  // even with an empty table
    EXPECT_TRUE(list_fixed_assets(file.conn())->empty());

    assets(file);
    auto desk = load_fixed_asset(file.conn(), 2);
    ASSERT_TRUE(desk.has_value()) << format_app_error(desk.error());
    EXPECT_EQ(desk->name, "Desk");
    // Cost 500 less 18.5: the single load derives its figures as the list does.
    EXPECT_EQ(desk->book_value, 481.5);

    // The map is keyed by period end, so begin() is the earliest period although that row was
    // inserted last. Dates written year first sort as text in date order.
    auto posted = posted_depreciation(file.conn(), 2);
    ASSERT_TRUE(posted.has_value());
    ASSERT_EQ(posted->size(), 3u);
    EXPECT_EQ(posted->begin()->first, "2025-11-30");
    EXPECT_EQ(posted->at("2026-01-31"), 6.5);
    // An asset without postings gives an empty map, not an error, and Old PC's prior 950 is not
    // counted as a posting.
    EXPECT_TRUE(posted_depreciation(file.conn(), 3)->empty());
}

TEST(FixedAssetRows, WrongTypesFailAndDamageIsNotMissing) {
    struct Case {
        const char* update;
        const char* message;
    };
    // SQLite keeps text it cannot convert to a number, even in a numeric column, so these updates
    // succeed and only the reading fails. The message gives the column's position in the query,
    // counted from 0, and its name.
    const Case cases[] = {
        {"UPDATE fixed_assets SET useful_life_months = 'five years' WHERE id = 2",
         "Database error: Invalid column type Text at index: 10, name: useful_life_months"},
        {"UPDATE fixed_assets SET cost = 'a lot' WHERE id = 2",
         "Database error: Invalid column type Text at index: 8, name: cost"},
        // cost is read before the name, whatever their positions.
        {"UPDATE fixed_assets SET name = x'00', prior_depreciation = 'x' WHERE id = 2",
         "Database error: Invalid column type Text at index: 12, name: prior_depreciation"},
    };
    for (const Case& c : cases) {
        // Each case gets a new file, so the damage of one cannot cause the error expected of the
        // next.
        test::CompanyFile file;
        assets(file);
        file.exec(c.update);
        auto list = list_fixed_assets(file.conn());
        ASSERT_FALSE(list.has_value()) << c.update;
        EXPECT_EQ(format_app_error(list.error()), c.message);
        // The single load has to report a database error as well. A "not found" would tell the
        // caller that the asset is gone when its row is only unreadable.
        auto one = load_fixed_asset(file.conn(), 2);
        ASSERT_FALSE(one.has_value());
        EXPECT_EQ(one.error().kind(), AppError::Kind::Database);
    }

    test::CompanyFile file;
    assets(file);
    file.exec_unchecked("UPDATE fixed_asset_depreciation SET period_end = 20260131 WHERE asset_id = 1");
    auto map = posted_depreciation(file.conn(), 1);
    ASSERT_TRUE(map.has_value());  // a TEXT column keeps the number as text
    // A TEXT column converts numbers but not blobs, so this value reaches the reader as a blob and
    // cannot serve as a key.
    file.exec("UPDATE fixed_asset_depreciation SET period_end = x'01' WHERE asset_id = 1");
    auto bad = posted_depreciation(file.conn(), 1);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(format_app_error(bad.error()), "Database error: Invalid column type Blob at index: 0, name: period_end");

    // Asset 1 is in the file that is copied, so "not found" would be wrong here. A damaged file
    // also has a kind of its own, apart from the Database kind used for a badly typed value.
    auto damaged = file.damaged_copy();
    auto broken = load_fixed_asset(*damaged, 1);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind(), AppError::Kind::DamagedFile);
}

}  // namespace
}  // namespace qv::repo
