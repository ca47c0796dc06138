/*
 * Reads project, timer, time entry, assignment and mileage records from JSON that leaves out most
 * fields, and pins the defaults that fill the gaps. The second half feeds bad texts to the helper
 * and compares the complete messages, position included. The records do not share one rule for
 * defaults, so they are checked type by type.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/mileage/mileage_entry.hpp"
#include "models/projects/active_timer.hpp"
#include "models/projects/project.hpp"
#include "models/projects/project_employee.hpp"
#include "models/projects/time_entry.hpp"

namespace {

namespace models = qv::models;
namespace json = qv::json;

// A read that succeeds gives the word "read", so an unexpected success shows up as a text mismatch
// and the error is touched only when there is one.
template <class T>
std::string project_record_refusal(const char* text) {
    auto r = json::read_text<T>(text);
    return r ? std::string("read") : r.error().message();
}

TEST(ProjectTimeRecords, DefaultsAndRefusalsOfTheReaders) {
    auto p = json::read_text<models::Project>(R"({"name":"Roof"})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->status, models::ProjectStatus::Active);
    EXPECT_TRUE(p->is_billable);
    // A status may also be given as an object whose single key is the variant and whose value is
    // null.
    EXPECT_EQ(json::read_text<models::Project>(R"({"name":"Roof","status":{"completed":null}})")->status,
              models::ProjectStatus::Completed);
    auto t = json::read_text<models::ActiveTimer>(R"({"started_at":"2026-03-02 10:00:00"})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, models::TimerStatus::Running);
    EXPECT_EQ(t->total_paused_seconds, 0);
    EXPECT_TRUE(t->is_billable);
    auto e = json::read_text<models::TimeEntry>(R"({"entry_date":"2026-03-02","duration_minutes":5,"is_billable":false})");
    ASSERT_TRUE(e);
    // A given false replaces the default; is_billed is absent and comes out false.
    EXPECT_FALSE(e->is_billable);
    EXPECT_FALSE(e->is_billed);
    EXPECT_TRUE(json::read_text<models::ProjectEmployee>(R"({"project_id":1,"employee_id":2})")->is_active);
    // The amount is supplied with the trip, 12.5 × 0.7 = 8.75. The rate is required as well: the
    // last refusal below shows that it is not worked out from distance and total.
    auto trip = json::read_text<models::MileageEntry>(
        R"({"entry_date":"2026-03-02","starting_location":"A","ending_location":"B","distance":12.5,)"
        R"("rate_per_mile":0.7,"total_amount":8.75})");
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->status, models::MileageStatus::Pending);
    // Mileage defaults to not billable, the reverse of a project or a timer.
    EXPECT_FALSE(trip->is_billable);
    EXPECT_TRUE(json::read_text<models::ReimburseMileageRequest>(R"({"entry_ids":[1],"date":"2026-03-02","bank_account_id":3})"));

    // The spelling must match exactly: a hyphen in place of the underscore is an unknown variant.
    EXPECT_EQ(project_record_refusal<models::Project>(R"({"name":"Roof","status":"on-hold"})"),
              "unknown variant `on-hold`, expected one of `active`, `completed`, `on_hold`, `cancelled` at line 1 column 33");
    EXPECT_EQ(project_record_refusal<models::Project>(R"({"name":"Roof","is_billable":null})"),
              "invalid type: null, expected a boolean at line 1 column 33");
    // Fifteen of eighteen values are given and fit their fields. The sixteenth has no default in
    // array form, so the refusal comes at the closing bracket, column 79.
    EXPECT_EQ(project_record_refusal<models::Project>("[null,null,\"R\",null,\"active\",null,null,null,null,null,true,"
                                                      "null,null,null,null]"),
              "invalid length 15, expected struct Project with 18 elements at line 1 column 79");
    EXPECT_EQ(project_record_refusal<models::ActiveTimer>("{}"), "missing field `started_at` at line 1 column 2");
    EXPECT_EQ(project_record_refusal<models::ProjectEmployee>(R"({"project_id":1})"),
              "missing field `employee_id` at line 1 column 16");
    EXPECT_EQ(project_record_refusal<models::ReimburseMileageRequest>(R"({"date":"2026-03-02","bank_account_id":3})"),
              "missing field `entry_ids` at line 1 column 41");
    EXPECT_EQ(project_record_refusal<models::MileageEntry>(
                  R"({"entry_date":"2026-03-02","starting_location":"A","ending_location":"B","distance":1,"total_amount":1})"),
              "missing field `rate_per_mile` at line 1 column 103");
}

}  // namespace
