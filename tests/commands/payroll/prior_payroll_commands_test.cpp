/*
 * Saves, lists, checks and deletes the payroll totals an employee brings from earlier in a tax
 * year, all through the dispatch. SetUp inserts one employee, and prior() builds a complete
 * request for that employee which each test varies by date or by extra members. Refusals are
 * checked by their text, and the table is counted at the end to show that unreadable requests
 * stored nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"

namespace {

class PriorPayrollCommands : public qv::test::PayrollTaxCommands {
protected:
    // Kept as text because it is only spliced into JSON.
    std::string employee_id;

    void SetUp() override {
        // Runs first, so that the insert below works on the company the base fixture has prepared.
        PayrollTaxCommands::SetUp();
        company.exec("INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('Ada', 'Lovelace', 52000)");
        employee_id = std::to_string(scalar("SELECT MAX(id) FROM employees"));
    }

    // A prior record as JSON for 2026 with `as_of` and extra members (", ...").
    std::string prior(const std::string& as_of = "2026-03-15", const std::string& extra = "") {
        // The amounts agree with each other, so the check finds nothing to report: 620 is 6.2% of
        // the 10000 wages and 145 is 1.45%. `extra` comes last and must start with a comma.
        return "{\"prior\":{\"employee_id\":" + employee_id + ",\"tax_year\":2026,\"as_of\":\"" + as_of +
               "\",\"gross_wages\":10000,\"box1_wages\":10000,\"federal_tax\":1200,\"state_tax\":300,"
               "\"state_wages\":10000,\"ss_taxable_wages\":10000,\"employee_ss_tax\":620,"
               "\"medicare_taxable_wages\":10000,\"employee_medicare_tax\":145,\"ss_tips\":0,"
               "\"employer_ss_tax\":620,\"employer_medicare_tax\":145,\"employer_futa\":42" +
               extra + "}}";
    }
};

TEST_F(PriorPayrollCommands, SaveListCheckAndDeleteThroughTheDispatch) {
    const std::string id = ok("set_prior_payroll", prior());
    // A second save for the same employee and year, with a null id, returns the first id: it
    // overwrites that record and adds none. The list below has one entry with the April date.
    EXPECT_EQ(ok("set_prior_payroll", prior("2026-04-30", ",\"id\":null")), id);
    EXPECT_EQ(ok("get_prior_payroll", "{\"employeeId\":" + employee_id + "}"),
              "[{\"id\":" + id + ",\"employee_id\":" + employee_id +
                  ",\"tax_year\":2026,\"as_of\":\"2026-04-30\",\"gross_wages\":10000.0,\"box1_wages\":10000.0,"
                  "\"federal_tax\":1200.0,\"state_tax\":300.0,\"state_wages\":10000.0,\"ss_taxable_wages\":10000.0,"
                  "\"employee_ss_tax\":620.0,\"medicare_taxable_wages\":10000.0,\"employee_medicare_tax\":145.0,"
                  "\"ss_tips\":0.0,\"employer_ss_tax\":620.0,\"employer_medicare_tax\":145.0,"
                  "\"employer_futa\":42.0}]");
    // The date is a real one but lies in 2025, while prior() keeps tax_year at 2026.
    EXPECT_EQ(refused("set_prior_payroll", prior("2025-12-31")),
              "Validation error: The 'as of' date must fall inside tax year 2026 (got 2025-12-31).");

    EXPECT_EQ(ok("check_prior_payroll", prior()), "[]");
    // employer_futa now appears twice in the object, 42 and then 43.01. The message quotes 43.01,
    // so the later value is the one used.
    EXPECT_EQ(ok("check_prior_payroll", prior("2026-03-15", ",\"employer_futa\":43.01")).rfind("[\"Employer FUTA ($43.01)", 0),
              0u);

    EXPECT_EQ(ok("delete_prior_payroll", "{\"id\":" + id + "}"), "null");
    // Deleting the same id again is refused, not quietly accepted.
    EXPECT_EQ(refused("delete_prior_payroll", "{\"id\":" + id + "}"), "Not found: Prior payroll record " + id + " not found");
    EXPECT_EQ(ok("get_prior_payroll", "{\"employeeId\":" + employee_id + "}"), "[]");
}

TEST_F(PriorPayrollCommands, UnreadableArgumentsAreRefusedBeforeAnythingRuns) {
    // The three members before gross_wages are given, so gross_wages is the first one found
    // missing.
    EXPECT_NE(refused("set_prior_payroll", "{\"prior\":{\"employee_id\":" + employee_id +
                                               ",\"tax_year\":2026,\"as_of\":\"2026-03-15\"}}")
                  .find("missing field `gross_wages`"),
              std::string::npos);
    EXPECT_NE(refused("check_prior_payroll", "{}").find("missing required key prior"), std::string::npos);
    // Command arguments are spelled employeeId, unlike the employee_id inside a record; the other
    // spelling counts as missing.
    EXPECT_NE(refused("get_prior_payroll", "{\"employee_id\":1}").find("missing required key employeeId"),
              std::string::npos);
    EXPECT_NE(refused("delete_prior_payroll", "{\"id\":\"one\"}").find("invalid args `id`"), std::string::npos);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM prior_payroll"), 0);
}

}  // namespace
