/*
 * Saves employees with one variation each in their state withholding fields, and checks either the
 * exact refusal or the text that lands in the database. A single table drives it: each case edits
 * a fresh employee, insert_employee validates and cleans the values, and the stored column is read
 * back as text. All cases share one database, so the final row count also shows that refused
 * employees leave nothing behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app_error.hpp"
#include "services/payroll/payroll_company.hpp"
#include "services/payroll/payroll_service.hpp"
#include "services/payroll/state_certificate_fields.hpp"

namespace {

using qv::models::Employee;

// The error text decides which half of a case is used: column and stored matter only when it is
// empty. It must be "" and not null, because the loop reads its first character.
struct CertificateCase {
    const char* name;
    std::function<void(Employee&)> set;
    const char* error;   // "" when accepted
    const char* column;  // stored column checked when accepted
    const char* stored;  // its stored text (NULL as "NULL")
};

const char* const kNjText = "New Jersey's NJ-W4 rate table is A, B, C, D or E.";
const char* const kAzText =
    "Arizona's A-4 rate is one of 0.5%, 1.0%, 1.5%, 2.0%, 2.5%, 3.0% or 3.5% (or 0% with no Arizona tax expected).";

class StateCertificateFields : public qv::test::PayrollCompanyTest {};

TEST_F(StateCertificateFields, ChecksInOrderAndStoresCleanedValues) {
    // Cleaning differs by field. A filing status is accepted with spaces around it and stored with
    // them, while a reduced withholding of -5 becomes 0.0 and 12.345 becomes 12.35. The double for
    // 1.005 lies just under that value, so it rounds down to 1.0.
    const CertificateCase cases[] = {
        {"spaced married", [](Employee& e) { e.state_filing_status = " married "; }, "", "state_filing_status",
         " married "},
        {"capital Married", [](Employee& e) { e.state_filing_status = "Married"; },
         "\"Married\" isn't a state filing status.", "", ""},
        {"negative allowances first", [](Employee& e) {
             // Both values are wrong, and only the allowances message may come back, which pins
             // the order of the checks.
             e.state_allowances = -1;
             e.state_exemption_amount = -5;
         },
         "State allowances can't be negative.", "", ""},
        {"negative exemption", [](Employee& e) { e.state_exemption_amount = -1; },
         "The state exemption amount can't be negative.", "", ""},
        {"nj b", [](Employee& e) {
             e.work_state = "NJ";
             e.state_rate_table = " b ";
         },
         "", "state_rate_table", "B"},
        {"ct N by lower-case work state", [](Employee& e) {
             e.work_state = "ct";
             e.state_rate_table = "N";
         },
         "", "state_rate_table", "N"},
        {"empty work state wins over CT home", [](Employee& e) {
             // An empty work state doesn't fall back to the home state: "N" is good for CT, yet
             // the New Jersey message is expected.
             e.work_state = "";
             e.state = "CT";
             e.state_rate_table = "N";
         },
         kNjText, "", ""},
        {"rate 0.025", [](Employee& e) { e.state_withholding_rate = 0.025; }, "", "state_withholding_rate", "0.025"},
        {"rate near 0.025", [](Employee& e) { e.state_withholding_rate = 0.0250000000001; }, "",
         "state_withholding_rate", "0.0250000000001"},
        {"rate 0.04", [](Employee& e) { e.state_withholding_rate = 0.04; }, kAzText, "", ""},
        {"reduced -5", [](Employee& e) { e.state_reduced_withholding = -5; }, "", "state_reduced_withholding", "0.0"},
        {"reduced 12.345", [](Employee& e) { e.state_reduced_withholding = 12.345; }, "", "state_reduced_withholding",
         "12.35"},
        {"reduced 1.005", [](Employee& e) { e.state_reduced_withholding = 1.005; }, "", "state_reduced_withholding",
         "1.0"},
        {"blank table", [](Employee& e) { e.state_rate_table = "  "; }, "", "state_rate_table", "NULL"},
    };
    for (const CertificateCase& c : cases) {
        Employee e = employee(c.name);
        c.set(e);
        auto id = qv::payroll::insert_employee(db(), e);
        if (*c.error) {
            ASSERT_FALSE(id) << c.name;
            EXPECT_EQ(qv::format_app_error(id.error()), std::string("Validation error: ") + c.error) << c.name;
            // A refused case has no id and names no column, so the query below can't be run for
            // it.
            continue;
        }
        ASSERT_TRUE(id) << c.name << ": " << qv::format_app_error(id.error());
        EXPECT_EQ(text(std::string("SELECT COALESCE(CAST(") + c.column + " AS TEXT), 'NULL') FROM employees WHERE id = " +
                       std::to_string(*id)),
                  c.stored)
            << c.name;
    }
    // Fourteen cases less five refusals; a case added to the table changes this number if it is
    // accepted.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees"), 9);  // nothing written for the five refusals
}

}  // namespace
