/*
 * Runs the vehicle, mileage rate and trip commands through the dispatch against a test company and
 * checks replies, refusal texts, audit rows and the journal entry of a reimbursement. Each test is
 * one running story: records made early are named later by literal ids, so inserting or moving a
 * create call shifts the ids that follow. Refusals are mostly kept in tables of command, arguments
 * and expected text, run in a loop while the records they name are in a known state. Helpers such
 * as vehicle, trip and customer set up records that aren't themselves under test.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/mileage_company.hpp"

namespace {

using qv::test::TripRow;
using MileageCommands = qv::test::MileageCompanyTest;

// The reply up to the first time stamp key.
std::string mileage_reply_head(const std::string& body, const char* stamp = R"(,"created_at")") {
    // Cuts off the time stamps, which differ from run to run, and what follows them. Without the
    // stamp key, find gives npos and the whole body comes back, so an exact comparison then fails
    // visibly.
    return body.substr(0, body.find(stamp));
}

TEST_F(MileageCommands, VehiclesAndRatesWithTheirAuditRows) {
    EXPECT_EQ(mileage_reply_head(ok("create_vehicle", R"({"vehicle":{"name":"Van","license_plate":"ABC-1"}})")),
              R"({"id":1,"name":"Van","description":null,"year":null,"make":null,"model":null,)"
              R"("license_plate":"ABC-1","odometer_start":0.0,"is_active":true)");
    // The licence plate isn't sent, and the audit rows at the end show it going from "ABC-1" to
    // null: an update replaces the record and doesn't keep fields that were left out.
    EXPECT_NE(ok("update_vehicle", R"({"vehicle":{"id":1,"name":"Old van","is_active":false}})")
                  .find(R"("is_active":false)"),
              std::string::npos);
    // The only vehicle is inactive now, so the filtered list is empty, while the call without
    // arguments below still returns it.
    EXPECT_EQ(ok("get_vehicles", R"({"filter":{"is_active":true}})"), "[]");
    EXPECT_NE(ok("get_vehicles").find(R"("name":"Old van")"), std::string::npos);

    // The new rate gets id 2 because the company starts with a rate, the 0.7 that the lookup for
    // the day before still finds.
    const std::string rate = ok("create_mileage_rate", R"({"rate":{"effective_date":"2026-07-01","rate_per_mile":0.72}})");
    EXPECT_EQ(mileage_reply_head(rate),
              R"({"id":2,"effective_date":"2026-07-01","rate_per_mile":0.72,"rate_type":"standard","notes":null)");
    // The comma in the searched text matters: "0.7," can't match 0.72. A rate holds from its
    // effective date on, so June 30 gives 0.7 and July 1 gives 0.72.
    EXPECT_NE(ok("get_current_mileage_rate", R"({"date":"2026-06-30"})").find(R"("rate_per_mile":0.7,)"),
              std::string::npos);
    EXPECT_NE(ok("get_current_mileage_rate", R"({"date":"2026-07-01"})").find(R"("rate_per_mile":0.72,)"),
              std::string::npos);
    // The bound is inclusive: a rate effective on 2026-07-01 is found by effective_after with that
    // same date.
    EXPECT_NE(ok("get_mileage_rates", R"({"filter":{"effective_after":"2026-07-01"}})").find(R"("id":2)"),
              std::string::npos);

    struct Refusal {
        const char* command;
        const char* args;
        const char* text;
    };
    // Dates are refused both when a part lacks its leading zero (2026-7-1) and when the day
    // doesn't exist (2026-02-30). 2025-12-31 is well formed but lies before the first rate, so it
    // ends in "Not found" instead.
    const Refusal refusals[] = {
        {"update_vehicle", R"({"vehicle":{"name":"No id"}})", "Vehicle ID required"},
        {"update_vehicle", R"({"vehicle":{"id":9,"name":"Ghost"}})", "Not found: Vehicle 9 not found"},
        {"get_vehicle", R"({"id":9})", "Not found: Vehicle 9 not found"},
        {"update_mileage_rate", R"({"rate":{"effective_date":"2026-07-01","rate_per_mile":1}})",
         "Mileage rate ID required"},
        {"create_mileage_rate", R"({"rate":{"effective_date":"2026-7-1","rate_per_mile":1}})",
         "Validation error: Enter the effective date as YYYY-MM-DD."},
        {"update_mileage_rate", R"({"rate":{"id":2,"effective_date":"2026-02-30","rate_per_mile":1}})",
         "Validation error: Enter the effective date as YYYY-MM-DD."},
        {"get_current_mileage_rate", R"({"date":"2026-3-5"})", "Validation error: Enter the date as YYYY-MM-DD."},
        {"get_current_mileage_rate", R"({"date":"2025-12-31"})",
         "Not found: No mileage rate found for the given date"},
        {"get_mileage_rate", R"({"id":50})", "Not found: Mileage rate 50 not found"},
    };
    // The command and arguments are printed on failure, since the loop gives every row the same
    // source line.
    for (const Refusal& r : refusals) EXPECT_EQ(refused(r.command, r.args), r.text) << r.command << " " << r.args;
    EXPECT_TRUE(refused("create_mileage_rate", R"({"rate":{"effective_date":"2026-07-01","rate_per_mile":1,)"
                                               R"("rate_type":"Custom"}})")
                    .find("unknown variant") != std::string::npos);

    // A vehicle with a trip can't be deleted, while vehicle 1, which has none, can. The truck has
    // no row in the expected audit text, so the helper must store it without logging.
    const auto used = vehicle("Truck");
    trip({.vehicle_id = used});
    EXPECT_EQ(refused("delete_vehicle", R"({"id":)" + std::to_string(used) + "}"),
              "Validation error: This vehicle has trips logged against it. Mark it inactive instead of deleting it.");
    EXPECT_EQ(ok("delete_vehicle", R"({"id":1})"), "null");
    EXPECT_EQ(refused("delete_vehicle", R"({"id":77})"), "Not found: Vehicle 77 not found");
    EXPECT_EQ(ok("delete_mileage_rate", R"({"id":2})"), "null");
    // Five accepted changes give six rows, because the vehicle update logs is_active in a row of
    // its own. The DELETE rows carry the values last stored, such as "Old van".
    EXPECT_EQ(audit_rows(),
              R"(vehicles 1 INSERT - {"license_plate":"ABC-1","name":"Van"} | )"
              R"(vehicles 1 UPDATE {"license_plate":"ABC-1","name":"Van"} {"license_plate":null,"name":"Old van"} | )"
              R"(vehicles 1 UPDATE {"is_active":1} {"is_active":0} | )"
              R"(mileage_rates 2 INSERT - {"effective_date":"2026-07-01","rate_per_mile":0.72} | )"
              R"(vehicles 1 DELETE {"license_plate":null,"name":"Old van"} - | )"
              R"(mileage_rates 2 DELETE {"effective_date":"2026-07-01","rate_per_mile":0.72} -)");
}

// Follows trip 1 from pending through approved and reimbursed, then through the undo, two updates
// and the delete. Each stage relies on the state the one before it left.
TEST_F(MileageCommands, TripsAreStoredWithTheirDerivedTotalAndLockedWhilePaid) {
    const auto ann = customer(std::string(""), "Ann", "Lee");
    // The total_amount of 9 is sent wrong on purpose: the reply must hold 8.75, worked out from
    // distance and rate.
    const std::string made = ok("create_mileage_entry",
                                R"({"entry":{"entry_date":"2026-03-02","starting_location":"Office",)"
                                R"("ending_location":"Client HQ","distance":12.5,"rate_per_mile":0.7,)"
                                R"("total_amount":9,"customer_id":)" + std::to_string(ann) + "}}");  // 12.5 x 0.7
    EXPECT_EQ(mileage_reply_head(made),
              R"({"id":1,"entry_date":"2026-03-02","starting_location":"Office","ending_location":"Client HQ",)"
              R"("distance":12.5,"purpose":null,"vehicle_id":null,"is_billable":false,"customer_id":)" +
                  std::to_string(ann) +
                  R"(,"project_id":null,"expense_account_id":null,"rate_per_mile":0.7,"total_amount":8.75,)"
                  R"("status":"pending","notes":null)");
    // The customer's name comes after the time stamps in the reply, so the comparison of the head
    // above doesn't cover it.
    EXPECT_NE(made.find(R"("customer_name":"Ann Lee")"), std::string::npos);

    // The arguments are a std::string here because the rows are joined at run time; a const char*
    // would point into a temporary that is gone before the loop reads it.
    struct Refusal {
        const char* command;
        std::string args;
        const char* text;
    };
    // Holds only the fields the rows share, without braces, so each row can put its own id, date
    // or vehicle in front and close the object itself.
    const std::string trip_body = R"("starting_location":"A","ending_location":"B","distance":1,"rate_per_mile":0.7,)"
                                  R"("total_amount":0.7)";
    const Refusal refusals[] = {
        {"create_mileage_entry", R"({"entry":{"entry_date":"2026-3-5",)" + trip_body + "}}",
         "Validation error: Enter the trip date as YYYY-MM-DD."},
        {"update_mileage_entry", R"({"entry":{"entry_date":"2026-03-05",)" + trip_body + "}}",
         "Mileage entry ID required"},
        {"update_mileage_entry", R"({"entry":{"id":1,"entry_date":"2026-02-30",)" + trip_body + "}}",
         "Validation error: Enter the trip date as YYYY-MM-DD."},
        {"create_mileage_entry", R"({"entry":{"entry_date":"2026-03-05","vehicle_id":5,)" + trip_body + "}}",
         "Not found: Vehicle 5 not found"},
        {"update_mileage_entry", R"({"entry":{"id":42,"entry_date":"2026-03-05",)" + trip_body + "}}",
         "Not found: Mileage entry 42 not found"},
        {"approve_mileage_entry", R"({"id":99})", "Not found: Mileage entry 99 not found"},
        {"get_mileage_entry", R"({"id":99})", "Not found: Mileage entry 99 not found"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(refused(r.command, r.args), r.text) << r.command << " " << r.args;

    EXPECT_NE(ok("approve_mileage_entry", R"({"id":1})").find(R"("status":"approved")"), std::string::npos);
    // Approving an approved trip again is accepted and adds nothing to the count of UPDATE rows
    // checked below.
    EXPECT_NE(ok("approve_mileage_entry", R"({"id":1})").find(R"("status":"approved")"), std::string::npos);
    const std::string paid = ok("reimburse_mileage_entries",
                                R"({"request":{"entry_ids":[1],"date":"2026-04-01","bank_account_id":)" +
                                    std::to_string(checking) + R"(,"reference":"Check 1042"}})");
    EXPECT_EQ(paid, R"({"journal_entry_id":1,"entries":1,"total":8.75})");

    const std::string locked = "Validation error: This trip has been reimbursed. Undo the reimbursement first, then change it.";
    // The same change is sent twice: refused while the trip is paid, accepted after the undo. That
    // shows the lock, and not the content, caused the refusal.
    const std::string change = R"({"entry":{"id":1,"entry_date":"2026-03-03",)" + trip_body + "}}";
    EXPECT_EQ(refused("approve_mileage_entry", R"({"id":1})"), locked);
    EXPECT_EQ(refused("update_mileage_entry", change), locked);
    EXPECT_EQ(refused("delete_mileage_entry", R"({"id":1})"), locked);
    // The date is still 2026-03-02 and not the 2026-03-03 of the refused change, so nothing was
    // partly written.
    EXPECT_EQ(trip_text(1, "status || ' ' || entry_date"), "reimbursed 2026-03-02");
    EXPECT_EQ(ok("undo_mileage_reimbursement", R"({"id":1})"), "1");
    EXPECT_NE(ok("update_mileage_entry", change).find(R"("entry_date":"2026-03-03")"), std::string::npos);

    // "reimbursed" sent by an update records no payment and locks nothing.
    const std::string by_hand = R"({"entry":{"id":1,"entry_date":"2026-03-03","status":"reimbursed",)" + trip_body + "}}";
    EXPECT_NE(ok("update_mileage_entry", by_hand).find(R"("status":"reimbursed")"), std::string::npos);
    EXPECT_EQ(ok("delete_mileage_entry", R"({"id":1})"), "null");
    EXPECT_EQ(refused("delete_mileage_entry", R"({"id":1})"), "Not found: Mileage entry 1 not found");

    // Each row is looked for on its own, so these checks don't depend on the other rows in the log
    // or on their order.
    const std::string rows = audit_rows();
    EXPECT_NE(rows.find(R"(mileage_entries 1 INSERT - {"distance":12.5,"purpose":null})"), std::string::npos) << rows;
    EXPECT_NE(rows.find(R"(journal_entries 1 INSERT - {"mileage_reimbursement":[1],"total":8.75})"), std::string::npos);
    // The new distance of 1.0 comes from trip_body.
    EXPECT_NE(rows.find(R"(mileage_entries 1 UPDATE {"distance":12.5,"purpose":null} {"distance":1.0,"purpose":null})"),
              std::string::npos);
    EXPECT_NE(rows.find(R"(mileage_entries 1 DELETE {"distance":1.0,"purpose":null} -)"), std::string::npos);
    // No row for refusals; each of the two saves also logs the fields its
    // service's own row leaves out, and the approval and the undone
    // reimbursement log the status they changed.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'UPDATE'"), 6);
    // Journal entry 1 can still be read after the undo and after the trip was deleted. Its text
    // joins the number of trips and the reference from the request.
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = 1"),
              "Mileage reimbursement (1 trips) \u2014 Check 1042");
}

TEST_F(MileageCommands, ListAndSummariesThroughTheDispatch) {
    EXPECT_EQ(ok("get_mileage_summary", R"({"filter":{}})"),
              R"({"total_entries":0,"total_miles":0.0,"total_amount":0.0,"pending_count":0,"approved_count":0,)"
              R"("reimbursed_count":0})");
    // With no trips, the groupings and the list must answer with an empty array, not null.
    for (const char* command : {"get_mileage_summary_by_vehicle", "get_mileage_summary_by_project",
                                "get_mileage_summary_by_customer", "get_mileage_entries"})
        EXPECT_EQ(ok(command, R"({"filter":{}})"), "[]") << command;

    const auto van = vehicle("Van");
    // Dates run from 2026-03-10 to 2026-03-14; the single digit of i completes the day, so the
    // loop can't go past 9.
    for (int i = 0; i < 5; ++i) trip({.date = "2026-03-1" + std::to_string(i), .vehicle_id = van});
    trip({.date = "2026-03-15", .distance = 4, .status = "pending"});
    // Equal bounds find the trip of that very day, so both ends are inclusive. The status filter
    // has no effect on this summary: "approved" is asked for, yet the pending trip is counted.
    EXPECT_EQ(ok("get_mileage_summary", R"({"filter":{"date_from":"2026-03-15","date_to":"2026-03-15",)"
                                         R"("status":"approved"}})"),
              R"({"total_entries":1,"total_miles":4.0,"total_amount":7.0,"pending_count":1,"approved_count":0,)"
              R"("reimbursed_count":0})");
    // Six trips with two to a page: the first page holds the newest, 6 and 5, and 4 must wait for
    // the next.
    const std::string page = ok("get_mileage_entries", R"({"filter":{"per_page":2}})");
    EXPECT_EQ(page.find(R"("id":6)") != std::string::npos && page.find(R"("id":5)") != std::string::npos &&
                  page.find(R"("id":4)") == std::string::npos,
              true)
        << page;
    // Five trips of 10 miles, the helper's default distance, make 50.0. The sixth trip has no
    // vehicle and stays out of the van's group.
    EXPECT_NE(ok("get_mileage_summary_by_vehicle").find(R"("group_name":"Van","total_entries":5,"total_miles":50.0)"),
              std::string::npos);
}

}  // namespace
