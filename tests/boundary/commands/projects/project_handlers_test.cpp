// The host's project, time entry and timer commands through the remote frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Runs the project, time entry and timer commands as named users and then reads the tables
// directly to see what was written. A call goes through h.ok when it must succeed and h.err when
// it must be refused, and ids from the replies are spliced as text into later JSON and SQL. Each
// test builds its own harness, but the steps inside a test share rows, so their order matters. The
// SQL helper here holds the connection lock while it reads, turns a database null into the text
// NULL, and fails the test but still returns an empty string when the query fails.
std::string project_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

// Ann and Bob hold the same full grants, so a refusal between them comes from a lease and not from
// their rights. The name is the text that lands in created_by.
const SessionActor kProjectAnn = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
const SessionActor kProjectBob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);

TEST(ProjectHandlers, ProjectsUnderLeasesTimeEntriesAndTheHistoryGuard) {
    RemoteHarness h;
    const auto made = h.ok(kProjectAnn, "create_project", R"({"project":{"name":"Roof"}})");
    ASSERT_TRUE(made.find("id")) << json::write(made);
    // The id is kept as JSON text, which for a number has no quotes and fits both the SQL and the
    // JSON below.
    const std::string pid = json::write(*made.find("id"));
    EXPECT_EQ(*made.find("status")->string_if(), "active");
    EXPECT_EQ(project_text(h, "SELECT created_by FROM projects WHERE id = " + pid), "Ann");
    EXPECT_EQ(h.err(kProjectAnn, "create_project", R"({"project":{"name":"R","budget_hours":-0.5}})").message,
              "Budget hours cannot be negative");
    EXPECT_EQ(h.err(kProjectAnn, "get_project", R"({"id":999})").message, "Project 999 not found");

    h.ok(kProjectBob, "acquire_lease", R"({"table":"projects","id":)" + pid + "}");
    const std::string rename = R"({"project":{"id":)" + pid + R"(,"name":"Roof 2"}})";
    EXPECT_EQ(h.err(kProjectAnn, "update_project", rename).code, "record_busy");
    EXPECT_EQ(h.err(kProjectAnn, "delete_project", R"({"id":)" + pid + "}").code, "record_busy");
    // The two refused calls must have left the row as it was, still Roof.
    EXPECT_EQ(project_text(h, "SELECT name FROM projects WHERE id = " + pid), "Roof");
    h.ok(kProjectBob, "release_lease", R"({"table":"projects","id":)" + pid + "}");
    // The same rename text that was refused now passes, so Bob's lease was the only thing in its
    // way.
    EXPECT_EQ(*h.ok(kProjectAnn, "update_project", rename).find("name")->string_if(), "Roof 2");

    const auto entry = h.ok(kProjectAnn, "create_time_entry",
                            R"({"entry":{"project_id":)" + pid + R"(,"entry_date":"2026-03-02","duration_minutes":90}})");
    ASSERT_TRUE(entry.find("id"));
    EXPECT_EQ(project_text(h, "SELECT created_by FROM time_entries"), "Ann");
    // 30 February is not a calendar date. The refusal must store nothing, so the list below still
    // holds one entry and the total stays 90 rather than 95.
    EXPECT_EQ(h.err(kProjectAnn, "create_time_entry", R"({"entry":{"entry_date":"2026-02-30","duration_minutes":5}})").code,
              "validation");
    EXPECT_EQ(h.ok(kProjectAnn, "get_time_entries").size(), 1u);
    EXPECT_EQ(json::write(*h.ok(kProjectAnn, "get_time_entry_totals", R"({"filter":null})").find("total_minutes")), "90");
    // No lease is held any more, so this refusal comes from the time entry booked on the project.
    const auto refused = h.err(kProjectAnn, "delete_project", R"({"id":)" + pid + "}");
    EXPECT_EQ(refused.code, "validation");
    EXPECT_EQ(refused.message, "Cannot delete project with existing time, mileage, payroll, or bill "
                               "history. Deactivate it instead.");
    EXPECT_TRUE(h.ok(kProjectAnn, "delete_time_entry", "{\"id\":" + json::write(*entry.find("id")) + "}").is_null());
    // With its one time entry deleted, the project has no history left and the same delete goes
    // through.
    EXPECT_TRUE(h.ok(kProjectAnn, "delete_project", R"({"id":)" + pid + "}").is_null());
    EXPECT_EQ(h.err(RemoteHarness::user(kAllAreas, kNoAreas), "create_project", R"({"project":{"name":"X"}})").message,
              "You can look at books, but not change it.");
}

TEST(ProjectHandlers, StoppedTimersCountWholeMinutesLessPauses) {
    RemoteHarness h;
    struct Case {
        std::string started;  // SQLite modifier from now
        int paused_seconds;
        std::string minutes;
    };
    // A stop gives at least one minute and otherwise drops the odd seconds: 59 s becomes 1, 150 s
    // (2.5 minutes) becomes 2, and 2400 s less 600 s paused is 1800 s, or 30.
    const std::vector<Case> cases = {{"-59 seconds", 0, "1"}, {"-150 seconds", 0, "2"}, {"-40 minutes", 600, "30"}};
    for (const auto& c : cases) {
        // The row is written directly so that its start lies in the past without waiting. Clearing
        // the table first frees id 1 for the next case.
        h.exec("DELETE FROM active_timers; INSERT INTO active_timers (id, started_at, total_paused_seconds, status) "
               "VALUES (1, datetime('now', '" + c.started + "'), " + std::to_string(c.paused_seconds) + ", 'running')");
        const auto entry = h.ok(kProjectAnn, "stop_timer", R"({"timer_id":1})");
        EXPECT_EQ(json::write(*entry.find("duration_minutes")), c.minutes) << c.started;
        EXPECT_EQ(project_text(h, "SELECT created_by FROM time_entries WHERE id = " + json::write(*entry.find("id"))),
                  "Ann");
    }
    // Stopping uses the timer up, so a second stop of the last case finds nothing.
    EXPECT_EQ(h.err(kProjectAnn, "stop_timer", R"({"timer_id":1})").message, "Timer not found");

    const auto id = h.ok(kProjectAnn, "start_timer", R"({"timer":{"started_at":"2026-03-02 09:00:00","description":"Call"}})");
    ASSERT_TRUE(id.unsigned_if());
    const std::string tid = std::to_string(*id.unsigned_if());
    EXPECT_TRUE(h.ok(kProjectAnn, "pause_timer", R"({"timer_id":)" + tid + "}").is_null());
    EXPECT_TRUE(h.ok(kProjectAnn, "resume_timer", R"({"timer_id":)" + tid + "}").is_null());
    EXPECT_EQ(h.ok(kProjectAnn, "get_active_timers").size(), 1u);
    EXPECT_EQ(h.err(kProjectAnn, "update_timer", R"({"timer":{"started_at":"2026-03-02 09:00:00"}})").message,
              "Timer ID required");
    EXPECT_TRUE(h.ok(kProjectAnn, "discard_timer", R"({"timer_id":)" + tid + "}").is_null());
    // A literal null is accepted as the arguments of a command that needs none.
    EXPECT_EQ(h.ok(kProjectAnn, "get_active_timers", "null").size(), 0u);
}

}  // namespace
}  // namespace qv::boundary
