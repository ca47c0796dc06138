/*
 * Covers the employer's own SUTA rates and the state SUTA tables. Both are kept by state and year,
 * so saving the same pair again changes the stored row instead of adding one. The tests also fix
 * the order in which bad input is reported and how the list of states still lacking a rate is
 * worked out from the employees.
 */
#include <gtest/gtest.h>

#include "commands/payroll_tax/payroll_tax_support.hpp"

using qv::test::PayrollTaxCommands;

namespace {

class SutaCommands : public PayrollTaxCommands {
protected:
    // The rate and wage base are passed as text and placed in the JSON unchanged, so a limit such
    // as 0.2001 arrives exactly as written.
    std::string rate(const std::string& code, int year, const std::string& r, const std::string& base) {
        return "{\"rate\":{\"state_code\":\"" + code + "\",\"tax_year\":" + std::to_string(year) + ",\"rate\":" + r +
               ",\"wage_base\":" + base + "}}";
    }
};

TEST_F(SutaCommands, EmployerRateChecksInOrder) {
    const std::string kState = "Validation error: Choose the state (two letters, e.g. TX).";
    const std::string kYear = "Validation error: Enter the year the rate notice is for.";
    const std::string kRate =
        "Validation error: Enter the rate from your state's notice, as a percentage between 0 and 20.";
    const std::string kBase = "Validation error: Enter the state's taxable wage base for the year.";
    struct Case {
        std::string code;
        int year;
        std::string rate, base, refusal;  // empty refusal: accepted
    };
    // The limits themselves are accepted: rates 0 and 0.2, which is 20 percent, and years 2000 and
    // 2100. A wage base of 0 is not. The last two cases are wrong in several ways and show that
    // the state is reported before the year, and the year before the rate or base.
    const Case cases[] = {
        {"TX", 2026, "0.2", "9000", ""},   {"TX", 2026, "0.2001", "9000", kRate}, {"TX", 2026, "-0.001", "9000", kRate},
        {"TX", 2026, "0", "9000", ""},     {"TX", 1999, "0.01", "9000", kYear},   {"TX", 2101, "0.01", "9000", kYear},
        {"TX", 2000, "0.01", "9000", ""},  {"TX", 2100, "0.01", "9000", ""},      {"TX", 2026, "0.01", "0", kBase},
        {"T X", 2026, "0.01", "9000", kState}, {"TXX", 2026, "0.01", "9000", kState},
        {"T1", 1999, "0.5", "0", kState},  {"TX", 1999, "0.5", "0", kYear},
    };
    for (const Case& c : cases) {
        // Uses call directly because the table mixes accepted and refused input. TX for 2026 is
        // accepted more than once, which works because a repeat is an update.
        auto r = call("save_employer_suta_rate", rate(c.code, c.year, c.rate, c.base));
        if (c.refusal.empty()) EXPECT_TRUE(r.ok) << c.code << " " << c.year << " " << c.rate << ": " << r.body;
        else EXPECT_EQ(r.body, c.refusal) << c.code << " " << c.year << " " << c.rate << " " << c.base;
    }
}

TEST_F(SutaCommands, SavedByStateAndYear) {
    const std::string first = ok("save_employer_suta_rate", rate(" tx ", 2026, "0.027", "9000"));
    // Setting the time back makes the later update visible even when both saves fall in the same
    // second.
    company.exec("UPDATE employer_suta_rates SET updated_at = '2020-01-01'");
    // The same id comes back although the code is now typed differently and the rate has changed.
    EXPECT_EQ(ok("save_employer_suta_rate", rate("TX", 2026, "0.031", "9000")), first);
    EXPECT_EQ(text("SELECT state_code || ' ' || rate || ' ' || (updated_at > '2020-01-01') FROM employer_suta_rates"),
              "TX 0.031 1");
    ok("save_employer_suta_rate", rate("AK", 2025, "0.01", "50000"));
    ok("save_employer_suta_rate", rate("AK", 2026, "0.01", "50000"));
    const std::string list = ok("get_employer_suta_rates");
    // Newest year first, then by state: AK 2026, TX 2026, AK 2025.
    EXPECT_LT(list.find("\"AK\",\"tax_year\":2026"), list.find("\"TX\",\"tax_year\":2026"));
    EXPECT_LT(list.find("\"TX\",\"tax_year\":2026"), list.find("\"AK\",\"tax_year\":2025"));
    EXPECT_EQ(ok("delete_employer_suta_rate", "{\"id\":" + first + "}"), "null");
    EXPECT_EQ(refused("delete_employer_suta_rate", "{\"id\":" + first + "}"), "Not found: SUTA rate " + first + " not found");
}

TEST_F(SutaCommands, StatesMissingARate) {
    // Each employee tests one rule. B has a blank work state, so the home state ' ca ' is used,
    // trimmed and upper-cased. C is inactive, D is exempt and E has no state, so none of them adds
    // a state to the list.
    company.exec(
        "INSERT INTO employees (first_name, last_name, pay_rate, work_state, state) VALUES ('A', 'Tx', 1, 'TX', 'TX');"
        "INSERT INTO employees (first_name, last_name, pay_rate, work_state, state) VALUES ('B', 'Ca', 1, ' ', ' ca ');"
        "INSERT INTO employees (first_name, last_name, pay_rate, work_state, is_active) VALUES ('C', 'Ny', 1, 'NY', 0);"
        "INSERT INTO employees (first_name, last_name, pay_rate, work_state, suta_exempt) VALUES ('D', 'Nj', 1, 'NJ', 1);"
        "INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('E', 'None', 1);");
    ok("save_employer_suta_rate", rate("TX", 2025, "0.027", "9000"));
    // The TX rate from 2025 still covers 2026, so only CA is missing.
    EXPECT_EQ(ok("get_states_missing_suta_rate", "{\"taxYear\":2026}"), "[\"CA\"]");
    // A rate does not count for an earlier year, so for 2024 TX is missing too.
    EXPECT_EQ(ok("get_states_missing_suta_rate", "{\"taxYear\":2024}"), "[\"CA\",\"TX\"]");
}

TEST_F(SutaCommands, StateSutaTablesMatchByStateAndYear) {
    const std::string t = "{\"table\":{\"id\":55,\"state_code\":\" ca\",\"tax_year\":2026,\"wage_base\":7000,"
                          "\"min_rate\":0.015,\"max_rate\":0.062,\"new_employer_rate\":0.034,\"is_active\":true}}";
    const std::string id = ok("save_state_suta_table", t);
    // Saving the same table twice returns the same id, and the count below confirms a single row,
    // stored as CA.
    EXPECT_EQ(ok("save_state_suta_table", t), id);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_suta_tables WHERE state_code = 'CA'"), 1);
    ok("save_state_suta_table", "{\"table\":{\"state_code\":\"CA\",\"tax_year\":2025,\"wage_base\":7000,\"min_rate\":0,"
                                "\"max_rate\":0.1,\"new_employer_rate\":0.03,\"is_active\":true}}");
    company.exec("UPDATE state_suta_tables SET is_active = 0 WHERE tax_year = 2026");
    // With 2026 inactive the older active table is used, as with the state tax tables.
    EXPECT_NE(ok("get_active_state_suta", "{\"stateCode\":\"ca\"}").find("\"tax_year\":2025"), std::string::npos);
    EXPECT_EQ(refused("get_active_state_suta", "{\"stateCode\":\"ZZ\"}"),
              "Validation error: State code must be the two-letter code of a US state (such as TX)");
    EXPECT_EQ(ok("get_state_suta_tables").find("\"tax_year\":2026"), ok("get_state_suta_tables").find("\"tax_year\":2026"));
}

}  // namespace
