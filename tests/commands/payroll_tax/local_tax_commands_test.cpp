/*
 * Sends the local tax commands by name with JSON arguments and checks both the reply text and the
 * rows left in the company database. Definitions are made through the command itself, while pay
 * history is written straight with SQL, so a test can choose the date, status and wages of a
 * paycheck freely. From there the tests cover brackets, assignments to employees, deletion and the
 * summary over a date range. Where a refused call could have written something, the stored rows
 * are checked as well as the message.
 */
#include <gtest/gtest.h>

#include "db/plain_refusals.hpp"
#include "commands/payroll_tax/payroll_tax_support.hpp"
#include "support/table_digest.hpp"

using qv::test::PayrollTaxCommands;

namespace {

class LocalTaxCommands : public PayrollTaxCommands {
protected:
    // Text in extra lands just before the closing braces, so it must start with a comma. It may
    // repeat a key already in the body: the "alpha" definition sends is_active twice, and the
    // later false is the one that counts.
    std::string create(const std::string& name, const std::string& extra = "") {
        const std::string reply = ok("create_local_tax_definition",
                                     "{\"definition\":{\"name\":\"" + name +
                                         "\",\"tax_type\":\"flat\",\"default_rate\":0.01,\"is_employer_paid\":false,"
                                         "\"is_active\":true,\"display_order\":0" + extra + "}}");
        // The id is taken from the table instead of the reply. This holds as long as the newest
        // definition has the highest id, so nothing may insert a definition between the command
        // and this query.
        return std::to_string(scalar("SELECT MAX(id) FROM local_tax_definitions"));
    }
    // A processed or draft pay run dated `date` with one paycheck carrying `tax` rows.
    void paycheck(const std::string& tax, const std::string& date, const std::string& status, double wages) {
        // The statements depend on their order: last_insert_rowid() is first the pay run, then the
        // payroll item made from it. Employee 1 is shared by repeated calls through OR IGNORE. The
        // run number joins date, status and tax, so runs differing in one of these get different
        // numbers. The tax is one percent of the wages, so wages of 1000 give a tax of 10.
        company.exec("INSERT OR IGNORE INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'A', 'B', 1);"
                     "INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status) "
                     "VALUES ('PR-" + date + status + tax + "', '" + date + "', '" + date + "', '" + date + "', '" +
                     status + "');"
                     "INSERT INTO payroll_items (pay_run_id, employee_id) VALUES (last_insert_rowid(), 1);"
                     "INSERT INTO payroll_local_taxes (payroll_item_id, local_tax_id, taxable_wages, tax_amount) "
                     "VALUES (last_insert_rowid(), " + tax + ", " + std::to_string(wages) + ", " +
                     std::to_string(wages / 100) + ");");
    }
};

// The id 99 and bracket_count 5 in the first call are values the client must not be able to set:
// the reply carries another id and a count of 0.
TEST_F(LocalTaxCommands, DefinitionsCreateUpdateAndList) {
    const std::string reply =
        ok("create_local_tax_definition",
           "{\"definition\":{\"id\":99,\"bracket_count\":5,\"name\":\"Zeta\",\"tax_type\":\"graduated\","
           "\"default_rate\":0,\"is_employer_paid\":false,\"is_active\":true,\"display_order\":0}}");
    EXPECT_EQ(reply.find("\"id\":99"), std::string::npos);
    EXPECT_NE(reply.find("\"tax_type\":\"graduated\""), std::string::npos);
    // The closing brace is part of the search text, so the count must be exactly 0 and the last
    // field of the reply.
    EXPECT_NE(reply.find("\"bracket_count\":0}"), std::string::npos);
    const std::string alpha = create("alpha", ",\"is_active\":false");
    // A missing id is a validation error, while an id that matches no row, such as 77 below, is a
    // not-found error. The two need different words.
    EXPECT_EQ(refused("update_local_tax_definition",
                      "{\"definition\":{\"name\":\"x\",\"tax_type\":\"flat\",\"default_rate\":0,"
                      "\"is_employer_paid\":false,\"is_active\":true,\"display_order\":0}}"),
              "Validation error: Local tax ID required");
    EXPECT_EQ(refused("update_local_tax_definition",
                      "{\"definition\":{\"id\":77,\"name\":\"x\",\"tax_type\":\"flat\",\"default_rate\":0,"
                      "\"is_employer_paid\":false,\"is_active\":true,\"display_order\":0}}"),
              "Not found: Local tax definition 77 not found");
    // Tax types are matched with their case, so "Flat" is not "flat". Only the part of the message
    // that names the bad value is compared.
    EXPECT_NE(refused("create_local_tax_definition",
                      "{\"definition\":{\"name\":\"x\",\"tax_type\":\"Flat\",\"default_rate\":0,"
                      "\"is_employer_paid\":false,\"is_active\":true,\"display_order\":0}}")
                  .find("unknown variant `Flat`"),
              std::string::npos);
    const std::string all = ok("get_local_tax_definitions", "{\"filter\":{}}");
    // Both rows have display_order 0, so the name decides. 'Z' is byte 90 and 'a' is byte 97,
    // which puts Zeta first; an order that ignores case would put alpha first.
    EXPECT_LT(all.find("\"Zeta\""), all.find("\"alpha\""));  // byte order of names
    EXPECT_EQ(ok("get_local_tax_definitions", "{\"filter\":{\"is_active\":true}}").find("alpha"), std::string::npos);
    // With one row per page Zeta fills the first page, so the second must not show it again.
    EXPECT_EQ(ok("get_local_tax_definitions", "{\"filter\":{\"page\":2,\"per_page\":1}}").find("Zeta"),
              std::string::npos);
    // An empty filter object lists everything, but null in its place is refused.
    EXPECT_FALSE(call("get_local_tax_definitions", "{\"filter\":null}").ok);
    EXPECT_EQ(refused("get_local_tax_definition", "{\"id\":4242}"), "Not found: Local tax definition 4242 not found");
}

TEST_F(LocalTaxCommands, LoadingAFailedReadIsNoNotFound) {
    const std::string id = create("Broken");
    // SQLite keeps text that does not convert even in an integer column, so this update succeeds
    // and the trouble shows only when the row is read.
    company.exec("UPDATE local_tax_definitions SET display_order = 'x'");  // no integer: the row cannot be read
    const std::string body = refused("get_local_tax_definition", "{\"id\":" + id + "}");
    // The row exists, so answering "Not found" would mislead the user. A failed read has to come
    // back as the general fault text.
    EXPECT_EQ(body, db::kBooksFaultText) << body;
}

TEST_F(LocalTaxCommands, BracketsAreRenumberedAndSavedWhole) {
    const std::string id = create("Graduated");
    // The rows arrive with orders 5, 3 and 3 and with tax id 0. Both are replaced: the order by
    // the position in the list, the tax id by localTaxId. The last two leave out max_income, which
    // is accepted.
    EXPECT_EQ(ok("save_local_tax_brackets",
                 "{\"localTaxId\":" + id +
                     ",\"brackets\":[{\"local_tax_id\":0,\"min_income\":0,\"max_income\":1000,\"rate\":0.01,"
                     "\"flat_amount\":0,\"display_order\":5,\"rate_percent\":1},{\"local_tax_id\":0,\"min_income\":1000,"
                     "\"rate\":0.02,\"flat_amount\":10,\"display_order\":3},{\"local_tax_id\":0,\"min_income\":5000,"
                     "\"rate\":0.03,\"flat_amount\":90,\"display_order\":3}]}"),
              "null");
    // The inner query sorts by id so that group_concat sees the rows as they were inserted, giving
    // orders 0, 1 and 2.
    EXPECT_EQ(text("SELECT group_concat(display_order || ':' || rate || ':' || local_tax_id) FROM "
                   "(SELECT * FROM local_tax_brackets ORDER BY id)"),
              "0:0.01:" + id + ",1:0.02:" + id + ",2:0.03:" + id);
    // A failing save (unknown tax id for the rows) keeps the old list of that tax untouched.
    company.exec("CREATE TEMP TRIGGER fail_third BEFORE INSERT ON local_tax_brackets WHEN NEW.display_order = 1 "
                 "BEGIN SELECT RAISE(ABORT, 'boom'); END");
    // Both new rows are sent with order 0, yet the second is stored as 1 and so hits the trigger.
    // The save thus fails partway through its list, and the trigger's own word 'boom' does not
    // reach the reply.
    EXPECT_EQ(refused("save_local_tax_brackets",
                      "{\"localTaxId\":" + id +
                          ",\"brackets\":[{\"local_tax_id\":0,\"min_income\":0,\"rate\":0.5,\"flat_amount\":0,"
                          "\"display_order\":0},{\"local_tax_id\":0,\"min_income\":1,\"rate\":0.5,\"flat_amount\":0,"
                          "\"display_order\":0}]}"),
              db::kBooksFaultText);
    // The old rates 0.01, 0.02 and 0.03 lie below 0.1 and the new ones are 0.5, so a count of 3
    // means the old list survived.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM local_tax_brackets WHERE rate < 0.1"), 3);
    // This catches the other half of a broken save: if the first 0.5 row had stayed, the count
    // would be 4.
    EXPECT_NE(ok("get_local_tax_definition", "{\"id\":" + id + "}").find("\"bracket_count\":3"), std::string::npos);
}

TEST_F(LocalTaxCommands, AssignmentsAndDeletion) {
    const std::string id = create("City");
    company.exec("INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (7, 'A', 'B', 1)");
    const std::string assign = "{\"assignment\":{\"employee_id\":7,\"local_tax_id\":" + id +
                               ",\"rate_override\":0.02,\"is_active\":true}}";
    const std::string row = ok("assign_local_tax_to_employee", assign);
    // Assigning the same tax again is no error and adds no row; the reply is the same text as the
    // first time.
    EXPECT_EQ(ok("assign_local_tax_to_employee", assign), row);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employee_local_taxes"), 1);
    // rate_override is missing here too, but only is_active is required; the "Unused" assignment
    // further down leaves the override out and is accepted.
    EXPECT_NE(refused("assign_local_tax_to_employee",
                      "{\"assignment\":{\"employee_id\":7,\"local_tax_id\":" + id + "}}")
                  .find("missing field `is_active`"),
              std::string::npos);
    EXPECT_EQ(ok("remove_local_tax_from_employee", "{\"employeeId\":7,\"localTaxId\":" + id + "}"), "null");
    EXPECT_EQ(ok("get_employee_local_taxes", "{\"employeeId\":7}"), "[]");
    // After a removal the same assignment can be made again, and it answers just as it did the
    // first time.
    EXPECT_EQ(ok("assign_local_tax_to_employee", assign), row);
    EXPECT_NE(ok("get_employee_local_taxes", "{\"employeeId\":7}").find("\"tax_name\":\"City\""), std::string::npos);

    // A tax on a paycheck is refused; an unused one goes with its assignments.
    paycheck(id, "2026-03-01", "processed", 1000);
    // The processed paycheck points at this tax, which is what blocks the deletion.
    EXPECT_EQ(refused("delete_local_tax_definition", "{\"id\":" + id + "}"),
              "Business rule violation: This local tax was withheld on paychecks already, so it can't be deleted — "
              "past pay and W-2s would change. Make it inactive instead.");
    // The highest payroll item id is the paycheck inserted just above. Its tax still reads as City
    // after the refused deletion.
    EXPECT_NE(ok("get_payroll_item_local_taxes", "{\"payrollItemId\":" +
                                                     std::to_string(scalar("SELECT MAX(id) FROM payroll_items")) + "}")
                  .find("\"tax_name\":\"City\""),
              std::string::npos);
    const std::string unused = create("Unused");
    ok("assign_local_tax_to_employee",
       "{\"assignment\":{\"employee_id\":7,\"local_tax_id\":" + unused + ",\"is_active\":true}}");
    // A bracket is added so that the deletion has both kinds of dependent rows to take along.
    company.exec("INSERT INTO local_tax_brackets (local_tax_id) VALUES (" + unused + ")");
    EXPECT_EQ(ok("delete_local_tax_definition", "{\"id\":" + unused + "}"), "null");
    // Filtered by tax, because the City assignment of employee 7 must remain. City has no
    // brackets, so the bracket count below can cover the whole table.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employee_local_taxes WHERE local_tax_id = " + unused), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM local_tax_brackets"), 0);
}

TEST_F(LocalTaxCommands, AnAssignmentToWhatDoesNotExistIsRefusedByName) {
    const std::string id = create("County");
    company.exec("INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (7, 'A', 'B', 1)");
    // One good assignment is stored first, so a refused call that still wrote something would have
    // a row to damage.
    ok("assign_local_tax_to_employee",
       "{\"assignment\":{\"employee_id\":7,\"local_tax_id\":" + id + ",\"is_active\":true}}");
    struct UnknownCase {
        std::string employee;
        std::string tax;
        std::string refusal;
    };
    const UnknownCase cases[] = {
        {"999", id, "Not found: Employee 999 not found"},
        {"7", "999", "Not found: Local tax 999 not found"},
        {"0", id, "Not found: Employee 0 not found"},
        {"7", "-1", "Not found: Local tax -1 not found"},
        {"999", "999", "Not found: Employee 999 not found"},  // the employee is named first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.employee + "/" + c.tax);
        // The digest is taken anew for each case, so a change is reported for the pair that caused
        // it. The calls send another rate and is_active false, which would show up if they were
        // written.
        const auto before = qv::test::table_digest(company.db());
        EXPECT_EQ(refused("assign_local_tax_to_employee",
                          "{\"assignment\":{\"employee_id\":" + c.employee + ",\"local_tax_id\":" + c.tax +
                              ",\"rate_override\":0.03,\"is_active\":false}}"),
                  c.refusal);
        EXPECT_EQ(qv::test::table_digest(company.db()), before);
    }
    EXPECT_EQ(text("SELECT group_concat(employee_id || ':' || local_tax_id || ':' || is_active) FROM "
                   "employee_local_taxes"),
              "7:" + id + ":1");
}

TEST_F(LocalTaxCommands, SummaryListsEveryDefinitionWithInRangeSums) {
    // With no definitions the summary is an empty list, so this must run before the first create.
    EXPECT_EQ(ok("get_local_tax_summary", "{\"startDate\":\"2026-01-01\",\"endDate\":\"2026-03-31\"}"), "[]");
    const std::string a = create("A tax");
    const std::string b = create("B tax");
    create("C tax");
    paycheck(a, "2026-01-01", "processed", 1000);
    paycheck(a, "2026-03-31", "processed", 500);
    paycheck(a, "2026-02-01", "draft", 9999);
    paycheck(b, "2026-04-01", "processed", 700);  // the day after the range
    // Both ends of the range count: January 1 and March 31 give 1000 + 500 = 1500 in wages and 10
    // + 5 = 15 in tax, while the draft run's 9999 is left out. B has pay only outside the range
    // and C has none, yet both are listed with zeros. C was created right after B, so its id is
    // taken as B's plus one.
    EXPECT_EQ(ok("get_local_tax_summary", "{\"startDate\":\"2026-01-01\",\"endDate\":\"2026-03-31\"}"),
              "[{\"local_tax_id\":" + a +
                  ",\"tax_name\":\"A tax\",\"jurisdiction\":null,\"total_taxable_wages\":1500.0,\"total_tax_amount\":15.0,"
                  "\"is_employer_paid\":false},{\"local_tax_id\":" + b +
                  ",\"tax_name\":\"B tax\",\"jurisdiction\":null,\"total_taxable_wages\":0.0,\"total_tax_amount\":0.0,"
                  "\"is_employer_paid\":false},{\"local_tax_id\":" + std::to_string(std::stoi(b) + 1) +
                  ",\"tax_name\":\"C tax\",\"jurisdiction\":null,\"total_taxable_wages\":0.0,\"total_tax_amount\":0.0,"
                  "\"is_employer_paid\":false}]");
}

}  // namespace
