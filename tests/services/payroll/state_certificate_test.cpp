/*
 * Checks what describe_state_certificate tells a form about a state's withholding certificate: its
 * fields, labels, help, choices and notes. Three of the tests empty state_tax_tables and add just
 * the rows they need, so the expected words and amounts follow from those rows. The last test
 * covers the refusals for codes and years that can't be described.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/payroll/payroll_company.hpp"
#include "services/payroll/state_certificate.hpp"

namespace {

class StateCertificateDescription : public qv::test::PayrollCompanyTest {
protected:
    // Adds one active row with fixed figures: a 4% rate, deductions of 4400 single and 8800
    // married, and a zero allowance. The extra columns and values are pasted straight after the
    // last ones, so each must begin with a comma and the two must match in number.
    void add_table(const char* code, int year, const char* type, const std::string& extra_columns = "",
                   const std::string& extra_values = "") {
        company.exec(std::string("INSERT INTO state_tax_tables (state_code, tax_year, tax_type, flat_rate, "
                                 "standard_deduction_single, standard_deduction_married, "
                                 "standard_deduction_married_separately, standard_deduction_head_of_household, "
                                 "allowance_value, additional_exemption, minimum_withholding_threshold, is_active") +
                     extra_columns + ") VALUES ('" + code + "', " + std::to_string(year) + ", '" + type +
                     "', 0.04, 4400, 8800, 4400, 6600, 0, 0, 0, 1" + extra_values + ")");
    }
    // ASSERT_TRUE can't be used in a function that returns a value. A failure is recorded here and
    // an empty certificate returned, so the caller goes on without reading a missing result.
    qv::models::StateCertificate describe(const char* code, int year) {
        auto r = qv::payroll::describe_state_certificate(db(), code, year);
        EXPECT_TRUE(r);
        return r ? *r : qv::models::StateCertificate{};
    }
};

TEST_F(StateCertificateDescription, NewYorkAllowancesWithTheYearsAmount) {
    company.exec("DELETE FROM state_tax_tables");
    add_table("NY", 2026, "bracketed");
    // add_table writes an allowance of 0; this 1000 is the amount the help text must quote as
    // "$1000 each".
    company.exec("UPDATE state_tax_tables SET allowance_value = 1000 WHERE state_code = 'NY'");
    const auto c = describe(" ny ", 2026);
    EXPECT_EQ(c.state, "NY");
    EXPECT_EQ(c.form, "IT-2104");
    EXPECT_TRUE(c.has_income_tax);
    // Stops the test here if the count is wrong, since the next lines index the first field.
    ASSERT_EQ(c.fields.size(), 1u);
    EXPECT_EQ(c.fields[0].field, "allowances");
    EXPECT_EQ(c.fields[0].label, "Allowances / exemptions (IT-2104)");
    EXPECT_EQ(c.fields[0].help, "The count from the state certificate. $1000 each off annual wages.");
    EXPECT_EQ(c.filing_statuses.size(), 4u);
    EXPECT_TRUE(c.rate_tables.empty() && c.notes.empty() && c.elected_rates.empty());
    // 2027 without its own table uses the newest active one.
    EXPECT_EQ(describe("NY", 2027).form, "IT-2104");
}

TEST_F(StateCertificateDescription, StatesWithoutTaxKeepTheirChoices) {
    company.exec("DELETE FROM state_tax_tables");
    add_table("NJ", 2026, "no_tax");
    add_table("CT", 2026, "no_tax");
    // A state marked no_tax loses its form and fields but still offers its rate tables, with one
    // note.
    for (const char* code : {"NJ", "CT"}) {
        const auto c = describe(code, 2026);
        EXPECT_FALSE(c.has_income_tax) << code;
        EXPECT_FALSE(c.form) << code;
        EXPECT_TRUE(c.fields.empty()) << code;
        EXPECT_FALSE(c.rate_tables.empty()) << code;
        EXPECT_EQ(c.notes.size(), 1u) << code;
    }
    EXPECT_EQ(describe("CT", 2026).rate_tables.size(), 7u);
    // A missing table counts as no income tax, not as an error: describe would record a failure if
    // the call were refused.
    EXPECT_FALSE(describe("WY", 2026).has_income_tax);  // no table at all
}

TEST_F(StateCertificateDescription, ArizonaColoradoAndTheFederalW4States) {
    company.exec("DELETE FROM state_tax_tables");
    for (const char* code : {"AZ", "CO", "ND", "NM", "UT"}) add_table(code, 2026, "flat_rate");
    const auto az = describe("az", 2026);
    // The vectors are compared exactly, so each rate must be the same double as the literal here;
    // rates built by adding 0.005 repeatedly could differ in the last bit.
    EXPECT_EQ(az.elected_rates, (std::vector<double>{0, 0.005, 0.01, 0.015, 0.02, 0.025, 0.03, 0.035}));
    ASSERT_EQ(az.fields.size(), 1u);
    EXPECT_EQ(az.fields[0].field, "elected_rate");
    EXPECT_EQ(az.fields[0].label, "Withholding percentage (A-4)");

    const auto co = describe("CO", 2026);
    ASSERT_EQ(co.fields.size(), 1u);
    EXPECT_EQ(co.fields[0].field, "exemption_amount");
    // The two amounts are the single and married deductions that add_table put in the row.
    EXPECT_EQ(co.fields[0].help,
              "Line 2 of the DR 0004, in dollars, in place of the default. With no DR 0004, the default from the "
              "W-4: $4400, or $8800 married filing jointly.");

    for (const char* code : {"ND", "NM", "UT"}) {
        const auto c = describe(code, 2026);
        EXPECT_TRUE(c.uses_federal_w4) << code;
        EXPECT_FALSE(c.form) << code;
    }
}

// A code that names no state, or a year without tax tables, describes no
// certificate: refused in words before anything is read, through whichever
// door the call came.
TEST_F(StateCertificateDescription, NoStateOrNoTaxYearIsRefusedInWords) {
    const std::string state = "Validation error: State must be the two-letter code of a US state (such as TX)";
    const std::string year =
        "Validation error: Tax year must be from 2000 to 2100, the years the program has tax tables for";
    struct Case {
        const char* code;
        int year;
        std::string refusal;
    };
    // Spaces are trimmed only at the ends, so "N Y" is refused. "ZZ" with year 0 is wrong twice
    // and gets the state message, so the state is checked before the year. 1999 and 2101 lie just
    // outside the range.
    const Case cases[] = {
        {"NYC", 2026, state}, {"ZZ", 2026, state},  {"", 2026, state},   {"../../etc", 2026, state},
        {"N Y", 2026, state}, {"ZZ", 0, state},     {"NY", 1999, year},  {"NY", 2101, year},
        {"NY", -1, year},
    };
    for (const Case& c : cases) {
        auto r = qv::payroll::describe_state_certificate(db(), c.code, c.year);
        ASSERT_FALSE(r) << c.code << " " << c.year;
        EXPECT_EQ(qv::format_app_error(r.error()), c.refusal) << c.code << " " << c.year;
    }
    // Both end years are accepted, and DC counts as a state.
    EXPECT_EQ(describe(" dc ", 2100).state, "DC");
    EXPECT_EQ(describe("wy", 2000).state, "WY");
}

}  // namespace
