/*
 * Sends pay run commands as JSON text and compares the replies as raw strings, so key order and
 * number formatting are part of what is checked. The fixture inserts employees by SQL and creates
 * runs through the command itself, and the ids it hands back stay as text because the tests splice
 * them into later JSON and SQL. Each test hires before it creates a run, since the run takes in
 * the employees who exist at that moment. Within a test the steps build on each other: a later
 * refusal often depends on the state an earlier command left.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"

namespace {

class PayRunCommands : public qv::test::PayrollTaxCommands {
protected:
    // The names are joined straight into the SQL, so an apostrophe in one would break the
    // statement. MAX(id) is the new employee only because nothing else inserts between the two
    // calls.
    std::string hire(const std::string& first, const std::string& last) {
        company.exec("INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency) VALUES ('" +
                     first + "', '" + last + "', 'hourly', 25, 'weekly')");
        return std::to_string(scalar("SELECT MAX(id) FROM employees"));
    }
    // The new run's id from a create_pay_run reply ({"id":N,...}).
    std::string create(const std::string& date, const std::string& extra = "") {
        // One date serves as period start, period end and pay date. The extra text lands just
        // before the closing brace, so it must begin with a comma.
        const std::string body = ok("create_pay_run", "{\"payPeriodStart\":\"" + date + "\",\"payPeriodEnd\":\"" +
                                                          date + "\",\"payDate\":\"" + date + "\"" + extra + "}");
        // The prefix {"id": is 6 characters long. For {"id":12,"... the first comma is at 8, so
        // substr(6, 2) gives 12. This needs id to be the first key, with another key after it.
        return body.substr(6, body.find(',') - 6);
    }
};

TEST_F(PayRunCommands, DraftToProcessedThroughTheDispatch) {
    const std::string ada = hire("Ada", "Lovelace");
    const std::string bob = hire("Bob", "Babbage");
    // Explicit nulls count as not given: the run takes in both employees and comes out as a
    // regular one.
    const std::string run = create("2026-03-06", ",\"employeeIds\":null,\"offCycle\":null");
    const std::string got = ok("get_pay_run", "{\"id\":" + run + "}");
    EXPECT_NE(got.find("\"status\":\"draft\""), std::string::npos);
    EXPECT_NE(got.find("\"run_type\":\"regular\""), std::string::npos);
    EXPECT_NE(got.find("\"employee_name\":\"Bob Babbage\""), std::string::npos);
    // Ada was hired first and also comes first by first name, so neither of those gives this
    // order; Babbage before Lovelace does.
    EXPECT_LT(got.find("Bob Babbage"), got.find("Ada Lovelace"));

    const std::string item = ok("update_payroll_item",
                                "{\"payRunId\":" + run + ",\"employeeId\":" + ada +
                                    ",\"input\":{\"regular_hours\":40,\"overtime_hours\":2,\"bonus\":0,"
                                    "\"commission\":0,\"reimbursements\":12.5,\"ytd_gross_wages\":0}}");
    // The employee alone identifies the item because this test creates just one run.
    const std::string item_id = std::to_string(scalar("SELECT id FROM payroll_items WHERE employee_id = " + ada));
    // rfind with position 0 can match only at the start, so this is a starts-with check.
    EXPECT_EQ(item.rfind("{\"id\":" + item_id + ",\"pay_run_id\":" + run + ",\"employee_id\":" + ada, 0), 0u);
    EXPECT_NE(item.find("\"reimbursements\":12.5"), std::string::npos);
    // Same input without ytd_gross_wages: the year-to-date figure has to be sent even when it is
    // 0.
    EXPECT_NE(refused("update_payroll_item", "{\"payRunId\":" + run + ",\"employeeId\":" + ada +
                                                 ",\"input\":{\"regular_hours\":40,\"overtime_hours\":0,\"bonus\":0,"
                                                 "\"commission\":0,\"reimbursements\":0}}")
                  .find("missing field `ytd_gross_wages`"),
              std::string::npos);

    // The hours are rounded to two decimals (7.456 to 7.46), the zero-hour split is dropped, and
    // ids left out come back as null.
    EXPECT_EQ(ok("save_payroll_item_splits", "{\"payrollItemId\":" + item_id +
                                                 ",\"splits\":[{\"hours\":7.456},{\"class_id\":null,\"hours\":0}]}"),
              "[{\"class_id\":null,\"account_id\":null,\"hours\":7.46}]");
    EXPECT_EQ(ok("get_payroll_item_splits", "{\"payrollItemId\":" + item_id + "}"),
              "[{\"class_id\":null,\"account_id\":null,\"hours\":7.46}]");
    // Reading splits for an unknown item gives an empty list, but saving to one is refused even
    // when there is nothing to save.
    EXPECT_EQ(ok("get_payroll_item_splits", "{\"payrollItemId\":9999}"), "[]");
    EXPECT_EQ(refused("save_payroll_item_splits", "{\"payrollItemId\":9999,\"splits\":[]}"),
              "Not found: That paycheck isn't on a pay run.");

    // Approval has to come before processing, and it works once: the second call finds a run that
    // is no longer a draft.
    EXPECT_EQ(ok("approve_pay_run", "{\"id\":" + run + "}"), "null");
    EXPECT_EQ(refused("approve_pay_run", "{\"id\":" + run + "}"),
              "Business rule violation: Pay run must be in draft status to approve");
    EXPECT_EQ(ok("process_pay_run", "{\"id\":" + run + "}"), "null");
    EXPECT_EQ(refused("delete_pay_run", "{\"id\":" + run + "}"),
              "Cannot delete a processed pay run. It has already been recorded in the ledger.");
    // Processing wrote one journal entry for the run, and the refused delete left it in place.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'payroll' AND source_id = " + run), 1);
    EXPECT_EQ(refused("get_pay_run", "{\"id\":777}"), "Not found: Pay run 777 not found");
    EXPECT_EQ(refused("get_pay_run", "{}"),
              "invalid args `id` for command `get_pay_run`: command get_pay_run missing required key id");
    EXPECT_EQ(refused("create_pay_run", "{\"payPeriodStart\":\"2026-03-01\",\"payPeriodEnd\":\"2026-03-07\","
                                        "\"payDate\":\"2026/03/09\"}"),
              "Validation error: Pay date must be in YYYY-MM-DD format");
    // An empty list is not the same as null: null above paid everyone, while [] is refused.
    EXPECT_EQ(refused("create_pay_run", "{\"payPeriodStart\":\"2026-03-01\",\"payPeriodEnd\":\"2026-03-07\","
                                        "\"payDate\":\"2026-03-09\",\"employeeIds\":[]}"),
              "Validation error: Choose at least one employee to pay.");
}

TEST_F(PayRunCommands, ListingFiltersAndPages) {
    hire("Ada", "Lovelace");
    const std::string first = create("2026-03-06");
    // Two runs share a pay date, so their order in the list has to come from something other than
    // the date.
    const std::string second = create("2026-03-06");
    const std::string later = create("2026-03-13");
    ok("delete_pay_run", "{\"id\":" + later + "}");
    const std::string voided = create("2026-03-20");
    // The void is written straight to the tables: a status on this run, and a second row whose
    // voids_run_id points back to it. That reversing row has the same dates, yet the lists below
    // must leave it out.
    company.exec("UPDATE pay_runs SET status = 'void' WHERE id = " + voided);
    company.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status, "
                 "voids_run_id) VALUES ('PR-REV', '2026-03-20', '2026-03-20', '2026-03-20', 'processed', " +
                 voided + ")");
    // Collects the number after each {"id": with a trailing space, which is why the expected
    // strings end in one. For {"id":4,... at 0 the comma is at 7, so 7 - 0 - 6 = 1 character is
    // taken.
    auto ids = [](const std::string& body) {
        std::string out;
        for (std::size_t at = body.find("{\"id\":"); at != std::string::npos; at = body.find("{\"id\":", at + 1))
            out += body.substr(at + 6, body.find(',', at) - at - 6) + " ";
        return out;
    };
    // Latest pay date first, then the higher id within a date. The deleted run is gone, but the
    // voided one stays listed.
    EXPECT_EQ(ids(ok("get_pay_runs", "{\"filter\":{}}")), voided + " " + second + " " + first + " ");
    EXPECT_NE(ok("get_pay_runs", "{\"filter\":{}}").find("\"status\":\"void\""), std::string::npos);
    // A page size of 0 behaves as 1, giving neither an empty page nor the whole list.
    EXPECT_EQ(ids(ok("get_pay_runs", "{\"filter\":{\"per_page\":0}}")), voided + " ");
    // Pages count from 1, so page 2 of size 1 is the second row.
    EXPECT_EQ(ids(ok("get_pay_runs", "{\"filter\":{\"page\":2,\"per_page\":1}}")), second + " ");
    EXPECT_EQ(ids(ok("get_pay_runs", "{\"filter\":{\"date_to\":\"2026-03-06\"}}")), second + " " + first + " ");
    // Both date limits include the day itself; here the status filter is what drops the voided
    // run.
    EXPECT_EQ(ids(ok("get_pay_runs", "{\"filter\":{\"status\":\"draft\",\"date_from\":\"2026-03-06\"}}")),
              second + " " + first + " ");
    const std::string row = ok("get_pay_runs", "{\"filter\":{\"date_to\":\"2026-03-06\",\"per_page\":1}}");
    EXPECT_EQ(row.rfind("[{\"id\":" + second + ",\"pay_run_number\":\"PR-", 0), 0u);
    EXPECT_NE(row.find("\"employee_count\":1}]"), std::string::npos);
    EXPECT_NE(refused("get_pay_runs", "{}").find("missing required key filter"), std::string::npos);
    EXPECT_EQ(refused("delete_pay_run", "{\"id\":" + voided + "}"),
              "Business rule violation: A voided pay run stays on record with its reversing entry, so it can't be "
              "deleted.");
}

TEST_F(PayRunCommands, ScreenHelpers) {
    const std::string ada = hire("Ada", "Lovelace");
    const std::string bob = hire("Bob", "Babbage");
    const std::string run = create("2026-03-06");
    // The saved list comes back sorted and without the repeated name.
    EXPECT_EQ(ok("save_pay_run_columns", "{\"hidden\":[\"tips\",\"bonus\",\"tips\"]}"), "[\"bonus\",\"tips\"]");
    EXPECT_EQ(ok("get_pay_run_columns"), "[\"bonus\",\"tips\"]");
    EXPECT_EQ(refused("save_pay_run_columns", "{\"hidden\":[\"salary\"]}"),
              "Validation error: There's no pay-run column called \"salary\".");
    EXPECT_EQ(ok("save_pay_run_columns", "{\"hidden\":null}"), "[]");

    EXPECT_EQ(ok("remove_payroll_item", "{\"payRunId\":" + run + ",\"employeeId\":" + bob + "}"), "null");
    // Bob's removal has to come first: it leaves Ada as the last employee, which is what triggers
    // the refusal.
    EXPECT_EQ(refused("remove_payroll_item", "{\"payRunId\":" + run + ",\"employeeId\":" + ada + "}"),
              "Validation error: A pay run needs at least one employee. Delete the run instead.");

    EXPECT_EQ(ok("adjust_pto_balance", "{\"employeeId\":" + ada +
                                           ",\"leaveType\":\"vacation\",\"balance\":12.5,\"date\":\"2026-03-01\"}"),
              "null");
    const std::string ledger = ok("get_pto_ledger", "{\"employeeId\":" + ada + "}");
    EXPECT_NE(ledger.find("\"entry_date\":\"2026-03-01\",\"leave_type\":\"vacation\",\"kind\":\"adjustment\","
                          "\"hours\":12.5,\"balance_after\":12.5,\"pay_run_id\":null,\"note\":\"Adjusted by hand\""),
              std::string::npos)
        << ledger;
    // The leave type is matched by exact case.
    EXPECT_EQ(refused("adjust_pto_balance", "{\"employeeId\":" + ada +
                                                ",\"leaveType\":\"Vacation\",\"balance\":1,\"date\":\"2026-03-01\"}"),
              "Validation error: Leave is vacation or sick");

    company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" + ada +
                 ", '2026-03-06', 600)");
    // 600 minutes / 60 = 10.0 hours. Under weekly_40 a ten-hour day is still all regular time, and
    // Bob has no row because he was removed from the run.
    EXPECT_EQ(ok("get_tracked_hours", "{\"payRunId\":" + run + "}"),
              "[{\"employee_id\":" + ada +
                  ",\"rule\":\"weekly_40\",\"days_worked\":1,\"total_hours\":10.0,\"split\":{\"regular\":10.0,"
                  "\"overtime\":0.0,\"double_time\":0.0}}]");
    EXPECT_EQ(refused("get_tracked_hours", "{\"payRunId\":777}"), "Not found: Pay run 777 not found");
}

}  // namespace
