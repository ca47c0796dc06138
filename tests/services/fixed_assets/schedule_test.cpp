/*
 * Checks the month-by-month depreciation schedule computed for one fixed asset: the amounts, month
 * ends, running totals, posted flags and refusals. Most tests build an asset with asset(), run it
 * through schedule(), which unwraps the result and records a failure on error, and then read the
 * rows. The refusal test calls compute_depreciation_schedule directly because it needs the error
 * itself. Nothing is shared between tests, so they can run in any order.
 */
#include "services/fixed_assets/schedule.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "util/money.hpp"

namespace qv::fixed_assets {
namespace {

models::FixedAsset asset(std::string method, double cost, double salvage, std::int64_t life,
                         std::string in_service = "2024-01-15") {
    models::FixedAsset a;
    a.name = "Truck";
    // Copied here before the next line moves the string away; swapping the two would leave this
    // date unspecified.
    a.acquired_date = in_service;
    a.in_service_date = std::move(in_service);
    a.method = std::move(method);
    a.cost = cost;
    a.salvage_value = salvage;
    a.useful_life_months = life;
    return a;
}

std::vector<models::DepreciationRow> schedule(const models::FixedAsset& a,
                                              const std::map<std::string, double>& posted = {}) {
    auto r = compute_depreciation_schedule(a, posted);
    // A non-fatal check: on an error the caller carries on with an empty vector, so tests assert
    // the size before indexing.
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    return r ? *r : std::vector<models::DepreciationRow>{};
}

std::vector<double> amounts(const std::vector<models::DepreciationRow>& rows) {
    std::vector<double> out;
    for (const auto& r : rows) out.push_back(r.amount);
    return out;
}

double sum(const std::vector<models::DepreciationRow>& rows) {
    double s = 0;
    for (const auto& r : rows) s += r.amount;
    return s;
}

// Whole schedules with known amounts. Doubles compare exactly: every figure
// is rounded to cents the same way on both sides.
TEST(DepreciationSchedule, WorkedSchedules) {
    struct Case {
        const char* what;
        models::FixedAsset asset;
        std::vector<double> amounts;
        double final_book_value;
    };
    // In the 1000/100/10 declining case each month takes 2/10 of the book value, so 1000 gives 200
    // and 800 gives 160. After eight months the book value is 167.77: a fifth is 33.55, but the
    // 67.77 above salvage spread over two months gives 33.89, and the larger amount is used. With
    // a life of one month the doubled rate would take 1000, so the charge is held to the 450 above
    // salvage.
    const Case cases[] = {
        {"straight line, even", asset("straight_line", 1200, 0, 12), std::vector<double>(12, 100.00), 0.00},
        {"straight line, remainder spread", asset("straight_line", 1000, 0, 3), {333.33, 333.34, 333.33}, 0.00},
        {"straight line with salvage", asset("straight_line", 1000, 100, 5), std::vector<double>(5, 180.00), 100.00},
        {"declining balance", asset("declining_balance", 1000, 100, 10),
         {200.00, 160.00, 128.00, 102.40, 81.92, 65.54, 52.43, 41.94, 33.89, 33.88}, 100.00},
        {"declining balance, life one month", asset("declining_balance", 500, 50, 1), {450.00}, 50.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = schedule(c.asset);
        EXPECT_EQ(amounts(rows), c.amounts);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().book_value, c.final_book_value);
        EXPECT_EQ(rows.back().accumulated, round_cents(c.asset.cost - c.final_book_value));
        for (const auto& r : rows) EXPECT_FALSE(r.posted);
    }
}

TEST(DepreciationSchedule, DecliningBalanceSwitchesToTheEvenSpread) {
    const auto rows = schedule(asset("declining_balance", 1200, 0, 12));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].amount, 200.00);
    EXPECT_EQ(rows[1].amount, 166.67);
    EXPECT_EQ(rows[2].amount, 138.89);
    // With six months left, one sixth of the 401.87 book value equals the even spread. From the
    // next month the spread is larger and takes over.
    EXPECT_EQ(rows[6].amount, 66.98);
    EXPECT_EQ(rows[11].book_value, 0.00);
    // Adding doubles gathers binary error, so the total gets a tolerance where single amounts
    // compare exactly.
    EXPECT_NEAR(sum(rows), 1200.00, 1e-6);
}

TEST(DepreciationSchedule, PeriodEndsAreTrueMonthEnds) {
    const auto rows = schedule(asset("straight_line", 1200, 0, 12, "2024-01-31"));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].period_end, "2024-01-31");
    EXPECT_EQ(rows[1].period_end, "2024-02-29");
    // March returns to the 31st, so a month end must not be derived from February's shortened day.
    EXPECT_EQ(rows[2].period_end, "2024-03-31");
    EXPECT_EQ(rows[11].period_end, "2024-12-31");
    // Going into service on the month's last day still earns a full month's 100.00.
    EXPECT_EQ(rows[0].book_value, 1100.00);
}

// An asset brought over part-way through its life.
TEST(DepreciationSchedule, StartDateAndPriorDepreciation) {
    auto a = asset("straight_line", 12000, 2000, 60, "2022-03-10");
    a.depreciation_start = "2024-01-01";
    a.prior_depreciation = 3500;
    const auto rows = schedule(a);
    // March 2022 to January 2024 skips 22 of the 60 months. The 12000 cost less 2000 salvage and
    // 3500 prior leaves 6500, and 6500 / 38 is 171.05.
    ASSERT_EQ(rows.size(), 38u);
    EXPECT_EQ(rows.front().period_end, "2024-01-31");
    EXPECT_EQ(rows.front().amount, 171.05);
    // Accumulated depreciation opens at the prior 3500 rather than at zero.
    EXPECT_EQ(rows.front().accumulated, 3671.05);
    EXPECT_EQ(rows.back().period_end, "2027-02-28");
    EXPECT_EQ(rows.back().accumulated, 10000.00);
    EXPECT_EQ(rows.back().book_value, 2000.00);

    // A start in the in-service month, whatever the days, skips nothing.
    a.depreciation_start = "2022-03-01";
    a.prior_depreciation = 0;
    EXPECT_EQ(schedule(a).size(), 60u);
    // Three months later shortens the life by three months.
    a.depreciation_start = "2022-06-30";
    EXPECT_EQ(schedule(a).size(), 57u);
    // An empty start means the in-service month.
    a.depreciation_start = "";
    EXPECT_EQ(schedule(a).size(), 60u);
}

TEST(DepreciationSchedule, EmptySchedules) {
    // The method "none" yields no rows before the date or the zero life can cause an error.
    auto none = asset("none", 1000, 0, 0, "not a date");
    EXPECT_TRUE(schedule(none).empty());

    // Twelve months skipped out of a life of twelve leave no month to charge.
    auto used_up = asset("straight_line", 1000, 0, 12, "2020-01-15");
    used_up.depreciation_start = "2021-01-01";
    EXPECT_TRUE(schedule(used_up).empty());

    // Here months remain, but 1000 - 100 - 900 leaves no amount.
    auto nothing_left = asset("straight_line", 1000, 100, 12);
    nothing_left.prior_depreciation = 900;
    EXPECT_TRUE(schedule(nothing_left).empty());
}

TEST(DepreciationSchedule, PostedMonthsKeepTheirAmounts) {
    const auto a = asset("straight_line", 1200, 0, 12);
    // Posted amounts are keyed by the row's period end, not by the in-service date.
    const auto rows = schedule(a, {{"2024-01-31", 150.00}});
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_TRUE(rows[0].posted);
    EXPECT_EQ(rows[0].amount, 150.00);
    EXPECT_FALSE(rows[1].posted);
    // The 1050 left spread over the 11 months left.
    EXPECT_EQ(rows[1].amount, 95.45);
    EXPECT_EQ(rows[11].book_value, 0.00);
    EXPECT_NEAR(sum(rows), 1200.00, 1e-6);
}

TEST(DepreciationSchedule, DisposedAssetStopsBeforeTheDisposalMonth) {
    // The day of disposal makes no difference: even on June 30 the asset gets no charge for June.
    for (const char* disposed : {"2024-06-15", "2024-06-30", "2024-06-01"}) {
        auto a = asset("straight_line", 1200, 0, 12);
        a.disposed_date = disposed;
        const auto rows = schedule(a);
        ASSERT_EQ(rows.size(), 5u) << disposed;
        EXPECT_EQ(rows.back().period_end, "2024-05-31");
    }
}

TEST(DepreciationSchedule, UnreadableDatesAreRefused) {
    // Covers an impossible day, missing zero padding, a short year, wrong separators, a leading
    // space and no text. An empty in-service date is an error, unlike an empty depreciation start.
    const char* bad[] = {"2024-02-30", "2024-2-01", "24-01-01", "2024/01/01", " 2024-01-01", ""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        auto a = asset("straight_line", 1200, 0, 12, text);
        auto r = compute_depreciation_schedule(a, {});
        ASSERT_FALSE(r);
        EXPECT_EQ(format_app_error(r.error()), std::string("Validation error: ") + text + " is not a date");
    }
    auto a = asset("straight_line", 1200, 0, 12);
    a.disposed_date = "2024-13-01";
    // message() is the bare text; format_app_error adds the "Validation error: " prefix.
    EXPECT_EQ(compute_depreciation_schedule(a, {}).error().message(), "2024-13-01 is not a date");
}

// A life longer than the calendar can write stops with the year 9999 instead
// of running for ever.
TEST(DepreciationSchedule, ImmenseLifeEndsWithTheCalendar) {
    // The shift is done in 64 bits because it would overflow a 32-bit int. Each month's share
    // rounds to zero cents, yet all 24 months of 9998 and 9999 still get a row.
    const auto rows = schedule(asset("straight_line", 1000, 0, std::int64_t{1} << 50, "9998-01-15"));
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows.back().period_end, "9999-12-31");
}

TEST(DepreciationSchedule, RowJsonKeyOrder) {
    const auto rows = schedule(asset("straight_line", 1000, 0, 3));
    // Compared as text, so renaming, reordering or reformatting a key or number fails here.
    EXPECT_EQ(json::write(rows.front()),
              R"({"period_end":"2024-01-31","amount":333.33,"accumulated":333.33,"book_value":666.67,"posted":false})");
}

}  // namespace
}  // namespace qv::fixed_assets
