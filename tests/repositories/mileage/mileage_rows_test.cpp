/*
 * Checks the mileage queries against a company database: trip and vehicle lists, the rate for a
 * date, vehicle deletion, and trip summaries. The fixture's helpers insert the records and return
 * ids, and the queries then run on the connection held by the lock guard. Filters are the common
 * thread: the trip list applies conditions that the summaries ignore, so the same filter object
 * can select different trips in each. Stored flags and statuses that match no known value are
 * included to show how they are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/mileage/mileage_entry_rows.hpp"
#include "repositories/mileage/vehicle_rows.hpp"
#include "support/mileage_company.hpp"

namespace {

using qv::test::TripRow;
using MileageRows = qv::test::MileageCompanyTest;

// Trips are ordered by date and then by id, both descending, so t2 comes before t1 although they
// share 2026-03-31. The oldest date belongs to t4, the trip inserted last, which keeps insertion
// order from passing as the right order.
TEST_F(MileageRows, TripListFiltersInOrderNewestFirstAndPages) {
    const auto van = vehicle("Van");
    const auto car = vehicle("Car");
    const auto t1 = trip({.date = "2026-03-31", .status = "approved", .vehicle_id = car});
    const auto t2 = trip({.date = "2026-03-31", .status = "pending", .vehicle_id = car, .is_billable = 2});
    const auto t3 = trip({.date = "2026-04-01", .status = "Approved", .vehicle_id = car});
    const auto t4 = trip({.date = "2026-03-01", .status = "reimbursed", .vehicle_id = van, .is_billable = 1});
    auto g = qv::db::lock_connection(db());

    struct Case {
        qv::models::MileageEntryFilter filter;
        std::vector<std::int64_t> ids;
    };
    // Both date bounds are inclusive. t2 stores is_billable as 2 and so appears under neither true
    // nor false, though it is in the unfiltered list. Status matches exactly, so 'Approved' on t3
    // is not found by "approved". Page 2 at 3 a page skips t3, t2 and t1 and leaves t4, and a
    // per_page of 0 counts as 1.
    const Case cases[] = {
        {{}, {t3, t2, t1, t4}},
        {{.vehicle_id = car, .date_to = "2026-03-31"}, {t2, t1}},
        {{.status = "approved"}, {t1}},
        {{.is_billable = false}, {t3, t1}},
        {{.is_billable = true}, {t4}},
        {{.date_from = "2026-03-01", .date_to = "2026-03-01"}, {t4}},
        {{.per_page = 2}, {t3, t2}},
        {{.page = 2, .per_page = 3}, {t4}},
        {{.per_page = 0}, {t3}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto listed = qv::repo::list_mileage_entries(g.conn(), cases[i].filter);
        ASSERT_TRUE(listed) << qv::format_app_error(listed.error());
        std::vector<std::int64_t> got;
        // A trip without an id shows up as -1 and fails the comparison, instead of an empty
        // optional being read.
        for (const auto& t : *listed) got.push_back(t.id.value_or(-1));
        EXPECT_EQ(got, cases[i].ids) << "case " << i;
    }

    auto second = qv::repo::load_mileage_entry(g.conn(), t2);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->is_billable);  // a stored 2 is not billable
    EXPECT_EQ(second->vehicle_name, "Car");
    auto capital = qv::repo::load_mileage_entry(g.conn(), t3);
    ASSERT_TRUE(capital);
    // Status text that is not recognised, here with a capital letter, reads as Pending and not as
    // an error.
    EXPECT_EQ(capital->status, qv::models::MileageStatus::Pending);
    EXPECT_EQ(qv::repo::load_mileage_entry(g.conn(), 999).error(),
              qv::AppError::not_found("Mileage entry 999 not found"));
}

// The search ignores case: "van" finds "Van" and "ABC" finds "abc-1234". Sedan has the word only
// in its last text, which is not searched, and Old matches by "Vanagon" but is inactive, so one
// vehicle remains.
TEST_F(MileageRows, VehicleSearchRatesByDateAndDeletionRefusedWhileTripsUseIt) {
    const auto van = vehicle("Work truck", "Van", "abc-1234");
    vehicle("Sedan", std::nullopt, std::nullopt, "a van-sized trunk");
    vehicle("Old", "Vanagon", std::nullopt, std::nullopt, 0);
    auto g = qv::db::lock_connection(db());
    auto found = qv::repo::list_vehicles(g.conn(), {.is_active = true, .search = "van"});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().id, van);
    auto by_plate = qv::repo::list_vehicles(g.conn(), {.search = "ABC"});
    ASSERT_TRUE(by_plate);
    EXPECT_EQ(by_plate->size(), 1u);

    g->exec_batch("INSERT INTO mileage_rates (effective_date, rate_per_mile, rate_type) VALUES "
                  "('2026-07-01', 0.72, 'Custom')")
        .value();
    struct RateCase {
        const char* date;
        double rate;
    };
    // The rate used is the latest one effective on or before the trip date. On 2026-06-30 the
    // earlier 0.70 still applies, the new 0.72 starts on its own effective date, and it carries on
    // into 2027 because nothing replaces it.
    for (const RateCase& c : {RateCase{"2026-06-30", 0.70}, RateCase{"2026-07-01", 0.72}, RateCase{"2027-01-01", 0.72}}) {
        auto r = qv::repo::load_mileage_rate_for_date(g.conn(), c.date);
        ASSERT_TRUE(r) << c.date;
        EXPECT_DOUBLE_EQ(r->rate_per_mile, c.rate) << c.date;
        EXPECT_EQ(r->rate_type, qv::models::MileageRateType::Standard) << c.date;  // "Custom" is no custom rate
    }
    // A date before the first rate is an error; the earliest rate is not stretched backwards.
    EXPECT_EQ(qv::repo::load_mileage_rate_for_date(g.conn(), "2025-12-31").error(),
              qv::AppError::not_found("No mileage rate found for the given date"));

    trip({.vehicle_id = van});
    auto refused = qv::repo::delete_vehicle_row(g.conn(), van);
    ASSERT_FALSE(refused);
    // A record others still name is the person's to mend: a refusal in words.
    EXPECT_EQ(refused.error().kind(), qv::AppError::Kind::Validation);
    // The refused deletion must leave the vehicle in place.
    EXPECT_TRUE(qv::repo::load_vehicle(g.conn(), van));
    // Deleting an id that does not exist succeeds, so callers cannot use the result to tell
    // whether a row was removed.
    EXPECT_TRUE(qv::repo::delete_vehicle_row(g.conn(), 4242));
}

// New placeholders continue from the number of parameters already present: two are given, so the
// next are ?3 and ?4. The appended text starts with AND, so the caller's SQL must already have a
// WHERE clause and refer to the trips as me. The date comes before the project whatever the order
// in the filter, and the status adds no condition.
TEST_F(MileageRows, SummaryFilterNumbersAfterTheCallersParameters) {
    std::string sql = "WHERE a = ?1 AND b = ?2";
    std::vector<qv::rows::BuiltQuery::Value> params{std::int64_t{1}, std::string("x")};
    qv::repo::append_mileage_summary_filter(sql, params,
                                            {.project_id = 9, .status = "approved", .date_from = "2026-03-01"});
    EXPECT_EQ(sql, "WHERE a = ?1 AND b = ?2 AND me.entry_date >= ?3 AND me.project_id = ?4");
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(std::get<std::string>(params[2]), "2026-03-01");
    EXPECT_EQ(std::get<std::int64_t>(params[3]), 9);
}

TEST_F(MileageRows, GroupedSummariesAndTotals) {
    auto g = qv::db::lock_connection(db());
    using qv::repo::MileageGrouping;
    // Without trips the grouped list is empty, while the totals are still one record of zeros and
    // not NULL sums.
    auto none = qv::repo::list_mileage_group_summaries(g.conn(), MileageGrouping::Vehicle, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    auto zero = qv::repo::summarize_mileage(g.conn(), {});
    ASSERT_TRUE(zero);
    EXPECT_EQ(qv::json::write(*zero), R"({"total_entries":0,"total_miles":0.0,"total_amount":0.0,)"
                                      R"("pending_count":0,"approved_count":0,"reimbursed_count":0})");

    const auto van = vehicle("Van");
    const auto site = project("Site");
    const auto ann = customer(std::string(""), "Ann", "Lee");
    trip({.distance = 10, .amount = 7, .status = "pending", .vehicle_id = van, .customer_id = ann, .project_id = site});
    trip({.distance = 5, .amount = 3.5, .status = "reimbursed", .vehicle_id = van});
    trip({.distance = 30, .amount = 21, .status = "approved"});

    // On a failed query this returns an empty string, so the comparison fails too and no missing
    // rows are read.
    auto write_groups = [&](MileageGrouping grouping, const qv::models::MileageEntryFilter& f) {
        auto rows = qv::repo::list_mileage_group_summaries(g.conn(), grouping, f);
        EXPECT_TRUE(rows);
        return rows ? qv::json::write(*rows) : std::string();
    };
    const std::string v = std::to_string(van);
    // Trips without a vehicle are gathered under id 0 with a fixed name, so the groups still add
    // up to the whole. Van's two trips give 10 + 5 = 15 miles and 7 + 3.5 = 10.5.
    EXPECT_EQ(write_groups(MileageGrouping::Vehicle, {}),
              R"([{"group_id":0,"group_name":"No Vehicle","total_entries":1,"total_miles":30.0,"total_amount":21.0},)"
              R"({"group_id":)" + v + R"(,"group_name":"Van","total_entries":2,"total_miles":15.0,"total_amount":10.5}])");
    // The filter is applied before grouping: one trip belongs to the site, and groups left with no
    // trips disappear.
    EXPECT_EQ(write_groups(MileageGrouping::Vehicle, {.project_id = site}),
              R"([{"group_id":)" + v + R"(,"group_name":"Van","total_entries":1,"total_miles":10.0,"total_amount":7.0}])");
    EXPECT_EQ(write_groups(MileageGrouping::Customer, {}),
              R"([{"group_id":0,"group_name":"No Customer","total_entries":2,"total_miles":35.0,"total_amount":24.5},)"
              R"({"group_id":)" + std::to_string(ann) +
                  R"(,"group_name":"Ann Lee","total_entries":1,"total_miles":10.0,"total_amount":7.0}])");
    EXPECT_NE(write_groups(MileageGrouping::Project, {}).find(R"("group_name":"No Project","total_entries":2)"),
              std::string::npos);

    // The customer and status are ignored here: the totals cover all three trips, 10 + 5 + 30 = 45
    // miles. Ann's single trip is pending, so applying both conditions would give zeros.
    auto totals = qv::repo::summarize_mileage(g.conn(), {.customer_id = ann, .status = "approved"});
    ASSERT_TRUE(totals);
    EXPECT_EQ(qv::json::write(*totals), R"({"total_entries":3,"total_miles":45.0,"total_amount":31.5,)"
                                        R"("pending_count":1,"approved_count":1,"reimbursed_count":1})");
    // The vehicle, by contrast, does narrow the totals to Van's two trips.
    auto van_only = qv::repo::summarize_mileage(g.conn(), {.vehicle_id = van});
    ASSERT_TRUE(van_only);
    EXPECT_EQ(van_only->total_entries, 2);
}

}  // namespace
