// The host's vehicle, rate and trip commands through the remote frame:
// grants, the seeded rate, the reimbursement's refusals, its undo, the lock
// on a paid trip and two payments of the same trips at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Covers vehicles, rates and trips, then the payment of approved trips, its undo and two payments
// racing each other. The fixture seeds the bank account and trips that the commands work on, and
// this helper reads the stored result under the connection lock. A trip moves from approved to
// reimbursed and back by undo, and the tests check both the refusals along the way and the journal
// entry behind the payment.
std::string trip_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

class MileageHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        // Trips 1 and 2 are approved and worth 7 and 14; trip 3 is pending, so any payment that
        // includes it must be refused. The bank account is tied to a ledger account for the
        // payment to post against.
        h.exec("INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
               "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'));"
               "INSERT INTO mileage_entries (id, entry_date, starting_location, ending_location, distance, "
               "rate_per_mile, total_amount, status) VALUES "
               "(1, '2026-03-02', 'Office', 'Client HQ', 10, 0.7, 7, 'approved'),"
               "(2, '2026-03-03', 'Office', 'Bank', 20, 0.7, 14, 'approved'),"
               "(3, '2026-03-04', 'Home', 'Depot', 5, 0.7, 3.5, 'pending')");
    }
    // Takes the ids as a JSON array in text form, which lets a test send them out of order or
    // repeated.
    static std::string pay(const std::string& ids) {
        return R"({"request":{"entry_ids":)" + ids + R"(,"date":"2026-03-10","bank_account_id":1}})";
    }

    RemoteHarness h;
    const SessionActor ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
};

TEST_F(MileageHandlers, VehiclesRatesAndTripsAreStampedAndRead) {
    const auto vehicle = h.ok(ann, "create_vehicle", R"({"vehicle":{"name":"Van"}})");
    ASSERT_TRUE(vehicle.find("id")) << json::write(vehicle);
    EXPECT_EQ(json::write(*vehicle.find("is_active")), "true");
    const std::string vid = json::write(*vehicle.find("id"));
    EXPECT_EQ(trip_text(h, "SELECT created_by FROM vehicles WHERE id = " + vid), "Ann");
    EXPECT_EQ(h.err(ann, "update_vehicle", R"({"vehicle":{"name":"Van"}})").message, "Vehicle ID required");
    EXPECT_EQ(h.err(ann, "create_vehicle", R"({"vehicle":{}})").code, "invalid_args");

    const auto rate = h.ok(ann, "get_current_mileage_rate", R"({"date":"2026-03-15"})");
    EXPECT_EQ(json::write(*rate.find("rate_per_mile")), "0.7");
    // One day before 2026 no seeded rate applies, so the lookup fails instead of falling forward
    // to a later rate.
    const auto none = h.err(ann, "get_current_mileage_rate", R"({"date":"2025-12-31"})");
    EXPECT_EQ(none.code, "not_found");
    EXPECT_EQ(none.message, "No mileage rate found for the given date");
    const auto custom = h.ok(ann, "create_mileage_rate", R"({"rate":{"effective_date":"2026-06-01","rate_per_mile":0.8}})");
    EXPECT_EQ(*custom.find("rate_type")->string_if(), "standard");

    // The total sent, 2.5, is wrong on purpose, to show that the stored one is worked out from
    // distance and rate.
    const auto trip = h.ok(ann, "create_mileage_entry",
                           R"({"entry":{"entry_date":"2026-03-05","starting_location":"A","ending_location":"B",)"
                           R"("distance":3,"rate_per_mile":0.7,"total_amount":2.5,"vehicle_id":)" + vid + "}}");
    EXPECT_EQ(*trip.find("status")->string_if(), "pending");
    EXPECT_EQ(*trip.find("vehicle_name")->string_if(), "Van");
    EXPECT_EQ(trip_text(h, "SELECT created_by || '/' || total_amount FROM mileage_entries WHERE id = " +
                               json::write(*trip.find("id"))),
              "Ann/2.1");  // 3 miles at 0.70, whatever total was sent
    // Three seeded trips and the one just created; per_page then cuts the same list to 2.
    EXPECT_EQ(h.ok(ann, "get_mileage_entries", R"({"filter":null})").size(), 4u);
    EXPECT_EQ(h.ok(ann, "get_mileage_entries", R"({"filter":{"per_page":2}})").size(), 2u);
    const auto summary = h.ok(ann, "get_mileage_summary", R"({"filter":{"status":"pending"}})");
    // The filter asks for pending trips, yet the two approved ones are still counted: the status
    // filter doesn't narrow this figure.
    EXPECT_EQ(json::write(*summary.find("approved_count")), "2");
    EXPECT_EQ(h.err(ann, "delete_vehicle", "{\"id\":" + vid + "}").message,
              "This vehicle has trips logged against it. Mark it inactive instead of deleting it.");
}

TEST_F(MileageHandlers, ReimbursementRefusalsUndoAndGrants) {
    // May change books but only look at banking, which shows that a reimbursement needs the
    // banking grant.
    const auto reader = RemoteHarness::user(kAllAreas, area_bit(Area::Books), false, "Rob", 7);
    EXPECT_EQ(h.err(reader, "reimburse_mileage_entries", pay("[1,2]")).message,
              "You can look at banking, but not change it.");

    // The pending trip sits between two approved ones, so a payment made trip by trip would
    // already have handled trip 1. The counts of 0 below show that nothing was kept.
    const auto pending = h.err(ann, "reimburse_mileage_entries", pay("[1,3,2]"));
    EXPECT_EQ(pending.code, "validation");
    EXPECT_EQ(pending.message,
              "Approve the 2026-03-04 trip from Home to Depot before reimbursing it.");
    EXPECT_EQ(trip_text(h, "SELECT COUNT(*) FROM mileage_entries WHERE status = 'reimbursed'"), "0");
    EXPECT_EQ(trip_text(h, "SELECT COUNT(*) FROM journal_entries"), "0");

    // Trip 2 is named twice and paid once: 7 + 14 = 21 for 2 entries, where counting the repeat
    // would give 35.
    const auto paid = h.ok(ann, "reimburse_mileage_entries", pay("[2,1,2]"));
    EXPECT_EQ(json::write(*paid.find("entries")), "2");
    EXPECT_EQ(json::write(*paid.find("total")), "21.0");
    // Has no WHERE clause, so it relies on the refused payment having left no journal entry.
    const auto number = trip_text(h, "SELECT entry_number FROM journal_entries");
    EXPECT_EQ(number.size(), 11u);
    EXPECT_EQ(number.substr(0, 3), "MI-");

    // A paid trip is locked: approval cannot put it back to approved for a second payment.
    const auto approve = h.err(ann, "approve_mileage_entry", R"({"id":1})");
    EXPECT_EQ(approve.code, "validation");
    EXPECT_EQ(approve.message,
              "This trip has been reimbursed. Undo the reimbursement first, then change it.");
    EXPECT_EQ(h.err(ann, "reimburse_mileage_entries", pay("[1]")).message,
              "the 2026-03-02 trip from Office to Client HQ has already been reimbursed.");

    // Naming trip 1 alone undoes the whole payment, so the reply is 2 and trip 2 becomes approved
    // again as well.
    EXPECT_EQ(json::write(h.ok(ann, "undo_mileage_reimbursement", R"({"id":1})")), "2");
    EXPECT_EQ(trip_text(h, "SELECT group_concat(status) FROM (SELECT status FROM mileage_entries WHERE id IN (1, 2))"),
              "approved,approved");
    EXPECT_EQ(h.err(ann, "undo_mileage_reimbursement", R"({"id":1})").message,
              "This trip hasn't been reimbursed.");
}

TEST_F(MileageHandlers, TwoPaymentsOfTheSameTripsAtOncePayOnce) {
    // Sized before the threads start, so each one writes to its own element and the vector never
    // moves. The index is captured by value because the loop goes on changing i.
    std::vector<std::string> replies(2);
    std::vector<std::thread> payers;
    for (int i = 0; i < 2; ++i)
        payers.emplace_back([&, i] { replies[static_cast<std::size_t>(i)] = h.call(ann, "reimburse_mileage_entries", pay("[1,2]")); });
    for (auto& t : payers) t.join();
    int ok = 0;
    for (const auto& r : replies) ok += r.find("\"ok\"") != std::string::npos ? 1 : 0;
    // Which thread wins is left open; exactly one reply may be ok, and both are printed if that
    // fails.
    EXPECT_EQ(ok, 1) << replies[0] << "\n" << replies[1];
    EXPECT_EQ(trip_text(h, "SELECT COUNT(*) FROM journal_entries WHERE entry_number LIKE 'MI-%'"), "1");
    // With one distinct entry id, the trips can't be split between two payments.
    EXPECT_EQ(trip_text(h, "SELECT COUNT(DISTINCT reimbursement_entry_id) FROM mileage_entries WHERE id IN (1, 2)"), "1");
}

}  // namespace
}  // namespace qv::boundary
