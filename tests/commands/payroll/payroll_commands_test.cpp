/*
 * Drives the employee, garnishment, advance-balance and check-number commands as JSON through the
 * dispatch, then checks the reply text or the rows left in the company database. Calls that should
 * succeed go through ok and expected refusals through refused; both hand back the reply body, to
 * be compared whole or searched for a fragment. Each test builds on rows it made earlier, with ids
 * spliced as text into later JSON and SQL, so the order of statements inside a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"

namespace {

// The payroll tax fixture's one-call helpers serve the payroll commands too.
class PayrollCommands : public qv::test::PayrollTaxCommands {
protected:
    // Returns the new employee's id as text, ready for splicing. `extra` lands inside the employee
    // object right after hire_date, so it must be empty or begin with a comma.
    std::string create(const std::string& extra = "") {
        const std::string body =
            ok("create_employee", "{\"employee\":{\"first_name\":\"Ada\",\"last_name\":\"Lovelace\",\"pay_rate\":52000,"
                                      "\"hire_date\":\"2026-01-05\"" +
                                      extra + "}}");
        // The id must be the first member of the reply: its digits start at offset 6 and end at
        // the first comma. For {"id":12,... the comma is at 8, so substr(6, 2) gives 12.
        return body.substr(6, body.find(',') - 6);  // {"id":N,...
    }
};

TEST_F(PayrollCommands, EmployeesThroughTheDispatch) {
    // Encryption is switched on and the session key set before create, because that call carries
    // the SSN and bank account number whose stored form is checked below.
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
                 "key_hash = '$argon2id$stand-in' WHERE id = 1");
    state.session_key.set("correct horse");
    const std::string id = create(",\"ssn\":\"123-45-6789\",\"bank_account_number\":\"000123456789\"");
    const std::string got = ok("get_employee", "{\"id\":" + id + "}");
    // The closing quote is part of the search, so "ssn_last_four" does not count as a match.
    EXPECT_EQ(got.find("\"ssn\""), std::string::npos);
    // Searching the three members as one piece also pins their order: both full numbers come back
    // as null and only the last four digits are shown.
    EXPECT_NE(got.find("\"bank_routing_number\":null,\"bank_account_number\":null,\"bank_account_last_four\":\"6789\""),
              std::string::npos);
    EXPECT_NE(got.find("\"ssn_last_four\":\"6789\""), std::string::npos);
    // Reads the column itself, since the reply can't show how the number is stored. Only the
    // four-character prefix is compared.
    EXPECT_EQ(text("SELECT substr(ssn_encrypted, 1, 4) FROM employees"), "ENC:");

    // This number has its nine digits, so it is the leading 666 that gets it refused.
    EXPECT_EQ(refused("create_employee", "{\"employee\":{\"first_name\":\"A\",\"last_name\":\"B\",\"pay_rate\":1,"
                                         "\"ssn\":\"666-12-3456\"}}"),
              "SSN must be 9 digits and cannot begin with 9, 000, or 666.");
    // A missing `employee` argument and a missing field inside the employee object are told apart:
    // the first names the command and the key, the next one names the field.
    EXPECT_EQ(refused("create_employee", "{}"),
              "invalid args `employee` for command `create_employee`: command create_employee missing required key "
              "employee");
    EXPECT_NE(refused("create_employee", "{\"employee\":{\"first_name\":\"A\",\"last_name\":\"B\"}}")
                  .find("missing field `pay_rate`"),
              std::string::npos);

    // Sends ssn_last_four back without any ssn, the way a client would return what it had read,
    // and the update is still accepted.
    const std::string updated = ok("update_employee", "{\"employee\":{\"id\":" + id +
                                                          ",\"first_name\":\"Ada\",\"last_name\":\"King\","
                                                          "\"pay_rate\":60000,\"ssn_last_four\":\"6789\"}}");
    EXPECT_NE(updated.find("\"last_name\":\"King\""), std::string::npos);
    EXPECT_EQ(refused("update_employee", "{\"employee\":{\"first_name\":\"A\",\"last_name\":\"B\",\"pay_rate\":1}}"),
              "Validation error: Employee ID required");

    const std::string list = ok("get_employees", "{\"filter\":{\"search\":\"Ada\"}}");
    // rfind with position 0 tries only the start of the text, so 0 means the list begins with this
    // entry. The surname King shows that the update was stored.
    EXPECT_EQ(list.rfind("[{\"id\":" + id + ",\"employee_number\":null,\"full_name\":\"Ada King\"", 0), 0u);
    // The one employee is active, so asking for inactive ones gives an empty array, not null or an
    // error.
    EXPECT_EQ(ok("get_employees", "{\"filter\":{\"is_active\":false}}"), "[]");
    EXPECT_EQ(refused("get_employee", "{\"id\":999}"), "Not found: Employee 999 not found");

    EXPECT_EQ(ok("delete_employee", "{\"id\":" + id + "}"), "null");
    // The row itself must be gone; an employee merely marked inactive would still be counted.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees"), 0);
}

TEST_F(PayrollCommands, GarnishmentsAndAdvanceBalance) {
    const std::string id = create();
    // Adds the employee, the type and a comma before `fields`, so `fields` must not start with
    // one.
    auto garnishment = [&](const std::string& fields) {
        return "{\"garnishment\":{\"employee_id\":" + id + ",\"garnishment_type\":\"creditor\"," + fields + "}}";
    };
    struct GarnishmentCase {
        const char* fields;
        const char* refusal;  // "" when accepted
    };
    // The first row breaks two rules, a negative amount and the capital F, and expects the amount
    // message, so amounts are checked before the method. The third row has only the capital F, so
    // the method is case-sensitive. Max percent 100 and 0 are both accepted while 100.5 is not:
    // the limits are inclusive.
    const GarnishmentCase cases[] = {
        {"\"method\":\"Fixed\",\"amount\":-1,\"percent\":0,\"max_percent\":25,\"priority\":5,\"is_active\":true",
         "Validation error: Garnishment amounts cannot be negative"},
        {"\"method\":\"fixed\",\"amount\":1,\"percent\":0,\"max_percent\":100.5,\"priority\":5,\"is_active\":true",
         "Validation error: Max percent must be between 0 and 100"},
        {"\"method\":\"Fixed\",\"amount\":1,\"percent\":0,\"max_percent\":25,\"priority\":5,\"is_active\":true",
         "Validation error: Method must be 'fixed' or 'percent'"},
        {"\"method\":\"fixed\",\"amount\":50,\"percent\":0,\"max_percent\":100,\"priority\":5,\"is_active\":false", ""},
        {"\"method\":\"percent\",\"amount\":0,\"percent\":10,\"max_percent\":0,\"priority\":1,\"is_active\":true", ""},
        {"\"method\":\"fixed\",\"amount\":20,\"percent\":0,\"max_percent\":25,\"priority\":5,\"is_active\":true", ""},
    };
    for (const GarnishmentCase& c : cases) {
        // An empty refusal string starts with the terminating zero, which sends that row down the
        // accepted path.
        if (*c.refusal) EXPECT_EQ(refused("create_garnishment", garnishment(c.fields)), c.refusal) << c.fields;
        else ok("create_garnishment", garnishment(c.fields));
    }
    const std::string listed = ok("get_garnishments", "{\"employeeId\":" + id + "}");
    // The percent garnishment was created second but has priority 1, so it must be listed first.
    // The 50 and the 20 share priority 5 and keep the order they were created in.
    const auto first = listed.find("\"priority\":1");
    const auto fifty = listed.find("\"amount\":50");
    const auto twenty = listed.find("\"amount\":20");
    EXPECT_TRUE(first < fifty && fifty < twenty) << listed;  // priority, then id; inactive included

    // Neither of these two updates carries an id. The negative amount is reported first, so the
    // field checks come before the check for an id.
    EXPECT_EQ(refused("update_garnishment", garnishment("\"method\":\"fixed\",\"amount\":-3,\"percent\":0,"
                                                        "\"max_percent\":25,\"priority\":5,\"is_active\":true")),
              "Validation error: Garnishment amounts cannot be negative");
    EXPECT_EQ(refused("update_garnishment", garnishment("\"method\":\"fixed\",\"amount\":3,\"percent\":0,"
                                                        "\"max_percent\":25,\"priority\":5,\"is_active\":true")),
              "Validation error: Garnishment ID required");
    // A garnishment may also be sent as an array of its fields in order. Three elements are too
    // few; the next call gives all 11 and is accepted.
    EXPECT_NE(refused("create_garnishment", "{\"garnishment\":[null," + id + ",\"creditor\"]}")
                  .find("struct Garnishment with 11 elements"),
              std::string::npos);
    ok("create_garnishment", "{\"garnishment\":[null," + id + ",\"other\",null,\"fixed\",1,0,25,9,true,null]}");
    // The row just created has the highest id, as no garnishment has been deleted yet.
    const std::string gid = std::to_string(scalar("SELECT MAX(id) FROM garnishments"));
    EXPECT_EQ(ok("update_garnishment", garnishment("\"id\":" + gid + ",\"method\":\"fixed\",\"amount\":7,"
                                                   "\"percent\":0,\"max_percent\":25,\"priority\":9,"
                                                   "\"is_active\":true")),
              "null");
    EXPECT_EQ(scalar("SELECT CAST(amount AS INTEGER) FROM garnishments WHERE id = " + gid), 7);
    EXPECT_EQ(ok("delete_garnishment", "{\"id\":" + gid + "}"), "null");

    company.exec("INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status) VALUES "
                 "(1, 'PR-1', '2026-01-01', '2026-01-14', '2026-01-16', 'processed'), "
                 "(2, 'PR-2', '2026-01-15', '2026-01-28', '2026-01-30', 'draft'), "
                 "(3, 'PR-3', '2026-01-15', '2026-01-28', '2026-01-30', 'void')");
    // Balance is advances less repayments: 500 from the processed run minus 125 from the draft run
    // is 375. The draft repayment counts, while the 900 in the void run does not.
    company.exec("INSERT INTO payroll_items (pay_run_id, employee_id, advance_amount, advance_repayment) VALUES "
                 "(1, " + id + ", 500, 0), (2, " + id + ", 0, 125), (3, " + id + ", 900, 0)");
    EXPECT_EQ(ok("get_advance_balance", "{\"employeeId\":" + id + "}"), "375.0");
    // An unknown employee has a balance of zero and is not refused.
    EXPECT_EQ(ok("get_advance_balance", "{\"employeeId\":999}"), "0.0");
}

TEST_F(PayrollCommands, NextCheckNumberOfABankAccount) {
    // ASSERT_TRUE needs a function returning void and leaves only this lambda when it fails. `g`
    // lives for one call, so it is gone before a command is dispatched.
    auto exec = [&](const std::string& sql) {
        auto g = qv::db::lock_connection(company.db());
        ASSERT_TRUE(g->exec_batch(sql)) << sql;
    };
    exec("INSERT INTO bank_accounts (id, name, ledger_account_id) SELECT 7, 'Operating', id FROM accounts "
         "WHERE account_number = '1010'");
    // Both bank accounts point at the same ledger account, so the null expected for account 8
    // shows that check numbers are kept per bank account, not per ledger account.
    exec("INSERT INTO bank_accounts (id, name, ledger_account_id) SELECT 8, 'Savings', id FROM accounts "
         "WHERE account_number = '1010'");
    exec("INSERT INTO vendors (id, company_name) VALUES (1, 'V')");
    exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date) VALUES (1, 'B1', 1, '2026-01-01', "
         "'2026-01-31')");
    // The surrounding spaces of ' 120 ' must be ignored and the highest number must win: 120 + 1
    // is 121. Going by the latest payment, '0099', would give 100.
    exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, bank_account_id) "
         "VALUES (1, '2026-01-02', 5, 'check', ' 120 ', 7), (1, '2026-01-03', 5, 'check', '0099', 7)");
    EXPECT_EQ(ok("get_next_check_number", "{\"bankAccountId\":7}"), "\"121\"");
    // An account without any check payments gets null instead of a made-up first number.
    EXPECT_EQ(ok("get_next_check_number", "{\"bankAccountId\":8}"), "null");
    EXPECT_NE(refused("get_next_check_number", "{}").find("bankAccountId"), std::string::npos);
}

}  // namespace
