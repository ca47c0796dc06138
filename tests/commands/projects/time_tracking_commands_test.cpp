/*
 * Drives projects, team assignments, time entries and timers through the dispatch, comparing the
 * JSON replies and the refusal texts with what a caller should see. Each test builds its own rows
 * and then names them by literal ids such as 1 and 2, so the order in which rows are created
 * matters. ok() gives the reply of a call that should succeed and refused() the text of one that
 * should not. Replies that carry creation times are compared only up to that field.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/projects_company.hpp"

namespace {

using TimeTrackingCommands = qv::test::ProjectsCompanyTest;

// Follows one project from creation to deletion with refused calls in between, then compares the
// whole audit trail, so a row written by any of the refusals would show.
TEST_F(TimeTrackingCommands, ProjectsThroughTheDispatchWithAuditRows) {
    const std::string made = ok("create_project", R"({"project":{"name":"X"}})");
    // Cut before created_at, whose value differs from run to run. The part compared also fixes the
    // order of the fields and shows the defaults: active, billable, and null for whatever was not
    // sent.
    EXPECT_EQ(made.substr(0, made.find(R"(,"created_at")")),
              R"({"id":1,"customer_id":null,"name":"X","description":null,"status":"active","budget_hours":null,)"
              R"("budget_amount":null,"hourly_rate":null,"start_date":null,"end_date":null,"is_billable":true,)"
              R"("customer_name":null,"total_hours":null,"total_amount":null)");
    EXPECT_NE(ok("get_projects", R"({"filter":{}})").find(R"("name":"X")"), std::string::npos);
    // A single call changes two fields, and the audit list at the end shows it as two UPDATE rows,
    // name first and then status, each holding just the field that changed.
    EXPECT_NE(ok("update_project", R"({"project":{"id":1,"name":"Y","status":"on_hold"}})").find(R"("status":"on_hold")"),
              std::string::npos);

    // Plain pointers are enough here because every text is a literal.
    struct Refusal {
        const char* command;
        const char* args;
        const char* text;
    };
    // The blank-name row also lacks an id yet is refused for its name, so the name is checked
    // before the id. The two bad dates get different words: 2026-2-5 has its dashes but lacks the
    // padding, while 2026/02/05 has the wrong separators. The missing name is refused earlier,
    // while the arguments are being decoded.
    const Refusal refusals[] = {
        {"update_project", R"({"project":{"name":"Y"}})", "Project ID required"},
        {"update_project", R"({"project":{"name":"  "}})", "Validation error: Project name cannot be empty"},
        {"update_project", R"({"project":{"id":99,"name":"Ghost"}})", "Not found: Project 99 not found"},
        {"create_project", R"({"project":{"name":"Y","start_date":"2026-2-5"}})",
         "Validation error: Start date must be a valid date in YYYY-MM-DD format"},
        {"create_project", R"({"project":{"name":"Y","start_date":"2026/02/05"}})",
         "Validation error: Start date must be in YYYY-MM-DD format"},
        {"create_project", R"({"project":{"name":"Y","hourly_rate":-1}})",
         "Validation error: Hourly rate cannot be negative"},
        {"create_project", R"({"project":{"description":"no name"}})",
         "invalid args `project` for command `create_project`: missing field `name`"},
        {"get_project", R"({"id":5})", "Not found: Project 5 not found"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(refused(r.command, r.args), r.text) << r.args;
    // The accepted spelling is on_hold with an underscore. Only a fragment of the text is checked.
    EXPECT_TRUE(refused("create_project", R"({"project":{"name":"Y","status":"on-hold"}})").find("unknown variant") !=
                std::string::npos);
    EXPECT_EQ(refused("create_project", R"({"project":{"name":"Y","customer_id":42}})"),
              "Not found: Customer 42 not found");
    // A negative id is looked up like any other and reported as not found.
    EXPECT_EQ(refused("start_timer", R"({"timer":{"employee_id":-1,"started_at":"2026-03-02T09:00:00Z"}})"),
              "Not found: Employee -1 not found");
    EXPECT_EQ(refused("create_time_entry", R"({"entry":{"entry_date":"2026-03-02","duration_minutes":5,"project_id":8}})"),
              "Not found: Project 8 not found");

    // A command with nothing to return answers with JSON null. The delete must come after the
    // refusals above so that its audit row is the last one.
    EXPECT_EQ(ok("delete_project", R"({"id":1})"), "null");
    EXPECT_EQ(refused("delete_project", R"({"id":7})"), "Not found: Project 7 not found");
    // Neither the refused update of project 99 nor the refused delete of
    // project 7 wrote an audit row.
    EXPECT_EQ(audit_rows(), R"(projects 1 INSERT - {"name":"X"} | projects 1 UPDATE {"name":"X"} {"name":"Y"} | )"
                            R"(projects 1 UPDATE {"status":"active"} {"status":"on_hold"} | )"
                            R"(projects 1 DELETE {"name":"Y"} -)");
}

// The assignment has a rate of 60 and the project one of 50, which lets the totals show which of
// the two was used.
TEST_F(TimeTrackingCommands, TeamAndTimeEntriesThroughTheDispatch) {
    const auto ada = employee("Ada", "Lovelace");
    const auto site = project("Site", 50.0);
    const std::string pair = R"({"assignment":{"project_id":)" + std::to_string(site) + R"(,"employee_id":)" +
                             std::to_string(ada) + R"(,"hourly_rate":60}})";
    EXPECT_EQ(ok("assign_employee_to_project", pair), "1");
    // Assigning the same pair again answers with the same id, so a repeat is neither refused nor
    // given a new id.
    EXPECT_EQ(ok("assign_employee_to_project", pair), "1");
    EXPECT_NE(ok("get_project_employees", R"({"projectId":)" + std::to_string(site) + "}")
                  .find(R"("hourly_rate":60.0,"is_active":true)"),
              std::string::npos);
    EXPECT_NE(ok("get_employee_projects", R"({"employeeId":)" + std::to_string(ada) + "}").find(R"("project_name":"Site")"),
              std::string::npos);
    // The literal 1s are the project and employee made above, each the first of its kind in these
    // books.
    EXPECT_EQ(ok("unassign_employee_from_project", R"({"projectId":1,"employeeId":1})"), "null");
    EXPECT_EQ(ok("get_project_employees", R"({"projectId":1})"), "[]");
    EXPECT_TRUE(refused("assign_employee_to_project", R"({"assignment":{"project_id":1}})")
                    .ends_with("missing field `employee_id`"));

    // Sent without an employee or a rate, so the amount has to come from somewhere other than the
    // entry.
    const std::string made =
        ok("create_time_entry", R"({"entry":{"entry_date":"2026-03-02","duration_minutes":90,"project_id":1}})");
    EXPECT_EQ(made.substr(0, made.find(R"(,"created_at")")),
              R"({"id":1,"project_id":1,"customer_id":null,"employee_id":null,"entry_date":"2026-03-02",)"
              R"("start_time":null,"end_time":null,"duration_minutes":90,"description":null,"is_billable":true,)"
              R"("is_billed":false,"hourly_rate":null,"invoice_id":null,"invoice_line_item_id":null,)"
              R"("project_name":"Site","customer_name":null,"employee_name":null)");
    // No rate of its own: the project's 50/hr, as the project's own total counts it.
    EXPECT_EQ(ok("get_time_entry_totals", R"({"filter":{"project_id":1}})"),
              R"({"count":1,"total_minutes":90,"total_amount":75.0})");
    EXPECT_NE(ok("get_time_entries", R"({"filter":{}})").find(R"("id":1)"), std::string::npos);
    EXPECT_NE(ok("get_time_entry", R"({"id":1})").find(R"("duration_minutes":90)"), std::string::npos);
    // 90 minutes are 1.5 hours, and 1.5 times the project's 50 is 75. The assignment's 60 would
    // have given 90.
    EXPECT_NE(ok("get_projects", R"({"filter":{}})").find(R"("total_hours":1.5,"total_amount":75.0)"),
              std::string::npos);

    struct Refusal {
        const char* command;
        const char* args;
        const char* text;
    };
    // -1 is a whole number, so it decodes and is then refused by a rule, while 90.5 cannot be read
    // as an i32 and never gets that far.
    const Refusal refusals[] = {
        {"create_time_entry", R"({"entry":{"entry_date":"2026-03-02","duration_minutes":-1}})",
         "Duration minutes must be non-negative"},
        {"create_time_entry", R"({"entry":{"entry_date":"2026-03-02","duration_minutes":90.5}})",
         "invalid args `entry` for command `create_time_entry`: invalid type: floating point `90.5`, expected i32"},
        {"update_time_entry", R"({"entry":{"entry_date":"2026-03-02","duration_minutes":5}})",
         "Time entry ID required"},
        {"get_time_entries", R"({"filter":{"date_from":"2026-2-5"}})",
         "Validation error: Date from must be a valid date in YYYY-MM-DD format"},
        {"get_time_entry", R"({"id":9})", "Not found: Time entry 9 not found"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(refused(r.command, r.args), r.text) << r.args;
    // Asked while entry 1 is still on the project, so it has to stay ahead of the line that
    // deletes the entry.
    EXPECT_TRUE(refused("delete_project", R"({"id":1})").starts_with("Validation error: Cannot delete project"));
    EXPECT_EQ(ok("delete_time_entry", R"({"id":1})"), "null");
}

// Timer 1 is paused, resumed and stopped, and timer 2 is edited and discarded, which leaves none
// open for the last check.
TEST_F(TimeTrackingCommands, TimersThroughTheDispatch) {
    const auto ada = employee("Ada", "Lovelace");
    // This start time has a T, milliseconds and a Z, while the update below uses a space and no
    // zone; both forms are accepted.
    const std::string timer = R"({"timer":{"employee_id":)" + std::to_string(ada) + R"(,"started_at":"2026-03-02T09:00:00.000Z"}})";
    EXPECT_EQ(ok("start_timer", timer), "1");
    EXPECT_EQ(ok("start_timer", timer), "2");  // several open at once
    EXPECT_EQ(ok("pause_timer", R"({"timerId":1})"), "null");
    EXPECT_EQ(ok("resume_timer", R"({"timerId":1})"), "null");
    const std::string listed = ok("get_active_timers", R"({"employeeId":)" + std::to_string(ada) + "}");
    EXPECT_NE(listed.find(R"("employee_name":"Ada Lovelace")"), std::string::npos);
    // An employee with no timers gives an empty list and not a refusal, even for an id that was
    // never created here.
    EXPECT_EQ(ok("get_active_timers", R"({"employeeId":99})"), "[]");
    EXPECT_EQ(ok("update_timer", R"({"timer":{"id":2,"started_at":"2026-03-02 09:00:00","description":"Paint"}})"), "null");
    EXPECT_EQ(ok("discard_timer", R"({"timerId":2})"), "null");
    EXPECT_NE(ok("stop_timer", R"({"timerId":1})").find(R"("duration_minutes":1)"), std::string::npos);

    // The first stop ended timer 1, so a second finds nothing to stop and cannot make another
    // entry.
    EXPECT_EQ(refused("stop_timer", R"({"timerId":1})"), "Not found: Timer not found");
    // The empty start time is also unusable, but the missing id is reported first.
    EXPECT_EQ(refused("update_timer", R"({"timer":{"started_at":""}})"), "Validation error: Timer ID required");
    EXPECT_EQ(refused("start_timer", R"({"timer":{"started_at":"0000-00-00T00:00:00"}})"),
              "Validation error: Started at must be a real time (YYYY-MM-DD HH:MM:SS)");
    EXPECT_EQ(refused("update_timer", R"({"timer":{"id":77,"started_at":"2026-03-02 09:00:00"}})"),
              "Not found: Timer 77 not found");
    EXPECT_EQ(refused("start_timer", R"({"timer":{}})"),
              "invalid args `timer` for command `start_timer`: missing field `started_at`");
    // With no arguments the list is not narrowed to one employee, so an empty answer also shows
    // that none of the refused starts left a timer behind.
    EXPECT_EQ(ok("get_active_timers"), "[]");
}

}  // namespace
