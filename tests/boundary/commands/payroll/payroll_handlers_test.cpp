// The host's employee and pay-run commands through the remote frame: grants,
// author stamps and audit rows, leases, row versions, and what employee
// replies carry of the sealed identifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "payroll_remote_books.hpp"

namespace qv::boundary {
namespace {

using test::kNoPayroll;
using test::kPayrollOtherWriter;
using test::kPayrollReader;
using test::kPayrollWriter;

// Adds no helpers of its own. The tests send commands as different actors and then query the
// tables, so a reply that claims success or refusal is checked against the stored rows.
class PayrollHandlers : public ::testing::Test, public test::PayrollRemoteBooks {};

// Uses one date for the period's start, its end and the pay date, which makes a one-day period:
// "2026-03-06" fills all three keys. The date is not escaped.
std::string run_args_json(const std::string& date) {
    return R"({"pay_period_start":")" + date + R"(","pay_period_end":")" + date + R"(","pay_date":")" + date + R"("})";
}

// Runs one table of commands for an actor who may read payroll and one with no access to it, then
// counts rows to see that no refused command took effect.
TEST_F(PayrollHandlers, GrantsDecideReadsAndWrites) {
    const auto ann = hire("Ann", "Lee");
    const std::string id = std::to_string(ann);
    // An empty code means the command must be answered; message is compared just for refusals.
    struct Case {
        SessionActor actor;
        std::string command;
        std::string args;
        std::string code;  // empty: answered
        std::string message;
    };
    // The refused delete_employee names a real row, so the count at the end would show a deletion.
    // render_paychecks_pdf gets an empty object that lacks its request, and the expected code is
    // still not_permitted: the grant is judged before the arguments.
    const std::vector<Case> cases = {
        {kPayrollReader, "list_employees", "null", "", ""},
        {kPayrollReader, "get_employee", R"({"id":)" + id + "}", "", ""},
        {kPayrollReader, "list_pay_runs", "{}", "", ""},
        {kPayrollReader, "get_garnishments", R"({"employee_id":)" + id + "}", "", ""},
        {kPayrollReader, "get_direct_deposit_settings", "null", "", ""},
        {kPayrollReader, "get_state_tax_tables", "null", "", ""},
        {kPayrollReader, "create_pay_run", run_args_json("2026-03-06"), "not_permitted",
         "You can look at payroll, but not change it."},
        {kPayrollReader, "delete_employee", R"({"id":)" + id + "}", "not_permitted",
         "You can look at payroll, but not change it."},
        {kPayrollReader, "render_paychecks_pdf", "{}", "not_permitted", "You can look at payroll, but not change it."},
        {kNoPayroll, "list_employees", "null", "not_permitted", "You don't have access to payroll."},
        {kNoPayroll, "get_w2_report", R"({"tax_year":2026})", "not_permitted", "You don't have access to payroll."},
    };
    for (const auto& c : cases) {
        auto r = h.reply(c.actor, c.command, c.args);
        // The outcome holds either a value or an error, so a null pointer here means the command
        // was answered.
        const auto* e = std::get_if<BoundaryError>(&r.outcome);
        if (c.code.empty()) {
            EXPECT_EQ(e, nullptr) << c.command << ": " << (e ? e->message : "");
        } else {
            // Must stop the test, because the next lines read through the pointer.
            ASSERT_NE(e, nullptr) << c.command;
            EXPECT_EQ(e->code, c.code) << c.command;
            EXPECT_EQ(e->message, c.message) << c.command;
        }
    }
    // Counts are taken after the whole table: the refused create_pay_run made no run, and ann is
    // still the one employee.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pay_runs"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees"), 1);
}

// Follows a single employee through creation, a change by a second writer, a late change by the
// first, and a lease held by the second.
TEST_F(PayrollHandlers, CreateStampsAuditsAndAnnouncesAndUpdateComparesTheVersion) {
    const auto made = h.ok(kPayrollWriter, "create_employee",
                           R"({"employee":{"first_name":"Cy","last_name":"Nash","pay_rate":52000,"hire_date":"2026-01-05"}})");
    ASSERT_TRUE(made.find("id"));
    const std::string id = std::to_string(*made.find("id")->unsigned_if());
    // Creation sets both stamps to the same person; the later update must move just the second.
    EXPECT_EQ(text("SELECT created_by || '/' || updated_by FROM employees WHERE id = " + id),
              "Wendy Writer/Wendy Writer");
    EXPECT_EQ(audit_rows("table_name = 'employees' AND action = 'INSERT' AND user_id = 'Wendy Writer' AND record_id = " +
                         id),
              1);
    // Read from the row and not assumed, so the test doesn't depend on the number a new row starts
    // with.
    const auto version = scalar("SELECT row_version FROM employees WHERE id = " + id);
    // Left open after expected_row_version, so each call appends the version it claims to have
    // seen and the closing brace.
    const std::string update = R"({"employee":{"id":)" + id +
                               R"(,"first_name":"Cy","last_name":"Nash-Ray","pay_rate":52000},"expected_row_version":)";
    // This write moves row_version on, which makes the value read above out of date for whoever
    // uses it next.
    const auto updated = h.ok(kPayrollOtherWriter, "update_employee", update + std::to_string(version) + "}");
    EXPECT_EQ(test::str(updated.find("last_name")), "Nash-Ray");
    EXPECT_EQ(text("SELECT created_by || '/' || updated_by FROM employees WHERE id = " + id),
              "Wendy Writer/Otto Other");
    // Same body and same version as the accepted call. It fails because the row has moved on, even
    // though it would store the same values again.
    const auto stale = h.err(kPayrollWriter, "update_employee", update + std::to_string(version) + "}");
    EXPECT_EQ(stale.code, "stale");
    EXPECT_EQ(text("SELECT last_name FROM employees WHERE id = " + id), "Nash-Ray");
    // Without an id there is no row to compare versions with, so the missing id is reported first.
    EXPECT_EQ(h.err(kPayrollWriter, "update_employee", R"({"employee":{"first_name":"A","last_name":"B","pay_rate":1}})").message,
              "Employee ID required");

    // Another user's lease holds the employee against changes and deletion.
    h.ok(kPayrollOtherWriter, "acquire_lease", R"({"table":"employees","id":)" + id + "}");
    // The writer has the grant, so what refuses here is the lease and not the permission.
    EXPECT_EQ(h.err(kPayrollWriter, "delete_employee", R"({"id":)" + id + "}").code, "record_busy");
    // Rehiring is a change as well, so the same lease stops it. The message names the holder, so
    // the user knows whom to ask.
    EXPECT_EQ(h.err(kPayrollWriter, "rehire_employee", R"({"employee_id":)" + id + R"(,"hire_date":"2026-01-05"})")
                  .message,
              "Otto Other is editing this record.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees WHERE id = " + id), 1);
}

// Looks for the identifiers in the whole reply text and not under a key, so a number that turned
// up in an unexpected field would be found too.
TEST_F(PayrollHandlers, EmployeeRepliesNeverCarryTheSealedIdentifiers) {
    const auto ann = hire("Ann", "Lee", "123-45-6789");
    // Written straight into the row, so the columns hold sealed text without a key being set up.
    h.exec("UPDATE employees SET bank_routing_number = 'ENC:abc', bank_account_number = 'ENC:def', "
           "bank_account_last_four = '4321' WHERE id = " + std::to_string(ann));
    const std::string reply =
        json::write(h.ok(kPayrollReader, "get_employee", R"({"id":)" + std::to_string(ann) + "}"));
    EXPECT_EQ(reply.find("123-45"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("ENC:"), std::string::npos) << reply;
    // The last four must be there. It shows that the bank details did reach the reply, so the
    // missing sealed text above is not just a reply without bank fields.
    EXPECT_NE(reply.find("4321"), std::string::npos) << reply;
    const std::string list = json::write(h.ok(kPayrollReader, "list_employees"));
    EXPECT_EQ(list.find("123-45"), std::string::npos) << list;
}

// Takes one run from draft to void. The steps depend on each other: the lease must be refused
// while the run is a draft, released before approval, and the run processed before deletion is
// tried again.
TEST_F(PayrollHandlers, PayRunLifecycleWithLeasesAndNotices) {
    hire("Ann", "Lee");
    hire("Bob", "Stone");
    const auto run = h.ok(kPayrollWriter, "create_pay_run", run_args_json("2026-03-06"));
    ASSERT_TRUE(run.find("id"));
    const std::string id = std::to_string(*run.find("id")->unsigned_if());
    EXPECT_EQ(text("SELECT created_by FROM pay_runs WHERE id = " + id), "Wendy Writer");
    EXPECT_EQ(audit_rows("table_name = 'pay_runs' AND action = 'INSERT' AND record_id = " + id), 1);

    // Taken by another user, since it must stand in the way of the writer's three commands below.
    h.ok(kPayrollOtherWriter, "acquire_lease", R"({"table":"pay_runs","id":)" + id + "}");
    for (const char* command : {"approve_pay_run", "process_pay_run", "delete_pay_run"}) {
        const auto e = h.err(kPayrollWriter, command, R"({"id":)" + id + "}");
        EXPECT_EQ(e.code, "record_busy") << command;
        EXPECT_EQ(e.message, "Otto Other is editing this record.") << command;
    }
    // Approval came first in the loop, so a lease ignored there would show here as a changed
    // status.
    EXPECT_EQ(text("SELECT status FROM pay_runs WHERE id = " + id), "draft");
    // Needed before going on; while the lease is held, the approval below would be refused as
    // well.
    h.ok(kPayrollOtherWriter, "release_lease", R"({"table":"pay_runs","id":)" + id + "}");

    EXPECT_TRUE(h.ok(kPayrollWriter, "approve_pay_run", R"({"id":)" + id + "}").is_null());
    EXPECT_TRUE(h.ok(kPayrollWriter, "process_pay_run", R"({"id":)" + id + "}").is_null());
    EXPECT_EQ(text("SELECT status FROM pay_runs WHERE id = " + id), "processed");
    // One row for the approval and one for the processing. The three attempts during the lease add
    // none.
    EXPECT_EQ(audit_rows("table_name = 'pay_runs' AND action = 'UPDATE' AND user_id = 'Wendy Writer' AND record_id = " +
                         id),
              2);
    std::size_t run_notices = 0;
    for (const auto& n : news_log(h.db()).since(0).after)
        if (json::write(notice_json(n)).find(R"("table":"pay_runs")") != std::string::npos) ++run_notices;
    // Creating, approving and processing make three; the check is a lower bound, so extra notices
    // for the run don't break it.
    EXPECT_GE(run_notices, 3u);

    // Processed payroll is voided, not deleted.
    EXPECT_EQ(h.err(kPayrollWriter, "delete_pay_run", R"({"id":)" + id + "}").code, "business_rule");
    // The deletion just before was refused, so the run is still there to be voided.
    EXPECT_TRUE(h.ok(kPayrollWriter, "void_pay_run", R"({"id":)" + id + R"(,"reason":"wrong week"})").is_null());
    EXPECT_EQ(h.err(kPayrollWriter, "get_pay_run", R"({"id":999})").code, "not_found");
    // A pay date alone is not enough: the two period dates are missing.
    EXPECT_EQ(h.err(kPayrollWriter, "create_pay_run", R"({"pay_date":"2026-03-06"})").code, "invalid_args");
}

// Walks through the smaller payroll commands on one draft run, mostly writing as the writer and
// reading back as the reader, to show that their arguments and replies survive the frame.
TEST_F(PayrollHandlers, PaycheckInputsSplitsAndReportsOverTheFrame) {
    const auto ann = hire("Ann", "Lee");
    const auto run = draft_run("2026-03-06");
    // Holds the two keys without braces, so it can be placed inside a larger object.
    const std::string keys = R"("pay_run_id":)" + std::to_string(run) + R"(,"employee_id":)" + std::to_string(ann);
    const auto item = h.ok(kPayrollWriter, "update_payroll_item", "{" + keys + R"(,"input":{"regular_hours":10,"overtime_hours":0,"bonus":0,"commission":0,"reimbursements":0,"ytd_gross_wages":0,"work_state":null}})");
    ASSERT_TRUE(item.find("id"));
    // 10 regular hours giving 250.00 means 25 an hour, with no overtime, bonus or commission
    // added.
    EXPECT_EQ(test::num(item.find("gross_pay")), 250.0);
    const std::string item_id = std::to_string(*item.find("id")->unsigned_if());
    // The parts, 4 and 6 hours, add up to the 10 regular hours saved above. Keep them equal when
    // changing either line.
    EXPECT_EQ(h.ok(kPayrollWriter, "save_payroll_item_splits",
                   R"({"payroll_item_id":)" + item_id + R"(,"splits":[{"hours":4},{"hours":6}]})")
                  .size(),
              2u);
    EXPECT_EQ(h.ok(kPayrollReader, "get_payroll_item_splits", R"({"payroll_item_id":)" + item_id + "}").size(), 2u);
    // The splits are empty here, so the unknown paycheck is the one thing left to refuse.
    EXPECT_EQ(h.err(kPayrollWriter, "save_payroll_item_splits", R"({"payroll_item_id":999,"splits":[]})").code,
              "not_found");
    EXPECT_EQ(h.ok(kPayrollWriter, "save_pay_run_columns", R"({"hidden":["bonus"]})").size(), 1u);
    // Saved by the writer and seen by the reader, so the hidden column is not kept for one user
    // alone.
    EXPECT_EQ(h.ok(kPayrollReader, "get_pay_run_columns").size(), 1u);
    // The month and day lack their leading zeros. The end date is well formed, so the message can
    // only be about the start.
    const auto bad_range = h.err(kPayrollReader, "get_new_hire_report",
                                 R"({"start_date":"2026-1-1","end_date":"2026-12-31"})");
    EXPECT_EQ(bad_range.message, "Start date must be a valid date in YYYY-MM-DD format");
    EXPECT_TRUE(h.ok(kPayrollReader, "get_tax_liability_summary", R"({"year":2026})").find("quarters"));
    // A request with a year and no quarter comes back with quarter 0.
    EXPECT_EQ(test::num(h.ok(kPayrollReader, "get_form_94x", R"({"year":2026})").find("quarter")), 0);
    EXPECT_EQ(h.ok(kPayrollReader, "get_state_certificate", R"({"state":"CA","tax_year":2026})").is_object(), true);
}

// Checks the refusals by their full wording, because the remote user should read the same sentence
// as someone at the host.
TEST_F(PayrollHandlers, YearsAndStatesOutsideTheTablesAreRefusedAsInTheWindow) {
    const std::string year = "Year must be from 2000 to 2100, the years the program has tax tables for";
    const std::string state = "State must be the two-letter code of a US state (such as TX)";
    struct Case {
        const char* command;
        std::string args;
        std::string message;
    };
    // 1999 and 2101 sit just outside the allowed range of 2000 to 2100; 0, -1 and 99999 are far
    // outside. For states, "ZZ" has the right shape but names no state, the next is empty, and the
    // last is path-like text. The W-2 report says "Tax year" and so has its own sentence.
    const std::vector<Case> cases = {
        {"get_form_941", R"({"year":0,"quarter":4})", year},
        {"get_form_941", R"({"year":99999,"quarter":4})", year},
        {"get_form_940", R"({"year":-1})", year},
        {"get_form_94x", R"({"year":1999})", year},
        {"get_tax_liability_summary", R"({"year":2101})", year},
        {"render_form_941_pdf", R"({"year":0,"quarter":1})", year},
        {"set_941_adjustments", R"({"year":99999,"quarter":1,"sick_pay":0,"tips_gtl":0,"note":""})", year},
        {"get_w2_report", R"({"tax_year":0})",
         "Tax year must be from 2000 to 2100, the years the program has tax tables for"},
        {"get_state_certificate", R"({"state":"ZZ","tax_year":2026})", state},
        {"get_state_certificate", R"({"state":"","tax_year":2026})", state},
        {"get_state_certificate", R"({"state":"../../etc","tax_year":2026})", state},
    };
    // Sent as the writer, so that set_941_adjustments gets past the grant and is stopped by its
    // year.
    for (const auto& c : cases) {
        auto r = h.reply(kPayrollWriter, c.command, c.args);
        const auto* e = std::get_if<BoundaryError>(&r.outcome);
        // Ends the test at the first command that is answered, and names it with its arguments.
        ASSERT_NE(e, nullptr) << c.command << " " << c.args << " was answered";
        EXPECT_EQ(e->message, c.message) << c.command << " " << c.args;
    }
    // The one writing command in the table must be refused before it stores its row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM form_941_adjustments"), 0);
    // Spaces and lower case are accepted: " il " is taken as IL, so the state check must not run
    // on the raw text.
    EXPECT_EQ(h.ok(kPayrollReader, "get_state_certificate", R"({"state":" il ","tax_year":2026})").is_object(), true);
}

}  // namespace
}  // namespace qv::boundary
