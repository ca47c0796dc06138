/*
 * Checks the built-in tax tables written into a new company: how many there are, a few telling
 * values and the rules that hold across the whole set. It then checks when seeding must stay away
 * and what is left after it fails. The last two belong together, since seeding is skipped once a
 * state table is stored, so a half-written set would never be completed.
 */
#include <gtest/gtest.h>

#include "commands/payroll_tax/payroll_tax_support.hpp"
#include "services/company_files/default_data.hpp"
#include "services/payroll_tax/default_tax_tables.hpp"

using qv::test::PayrollTaxCommands;

namespace {

// Adds nothing to the base; it only gives these tests their own suite name.
class BuiltinTaxTables : public PayrollTaxCommands {};

TEST_F(BuiltinTaxTables, NewCompanyHoldsTheWhole2026Set) {
    ASSERT_TRUE(qv::company_files::seed_default_data(company.db()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables WHERE tax_year = 2026 AND is_active = 1"), 51);
    // Only 28 of the 51 tables have brackets, so a table without them is normal.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT state_tax_table_id) FROM state_tax_brackets"), 28);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets"), 312);
    // The length stands in for the full description. A change to that text needs a new number
    // here.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM local_tax_definitions WHERE name = 'MD County Income Tax (resident)' "
                     "AND tax_type = 'flat' AND default_rate = 0.033 AND LENGTH(description) = 634"),
              1);
    // Lists each state with a value other than zero, so a stray threshold in another state fails
    // the check just as a wrong amount does.
    EXPECT_EQ(text("SELECT group_concat(state_code || '=' || minimum_withholding_threshold) FROM "
                   "(SELECT * FROM state_tax_tables WHERE minimum_withholding_threshold <> 0 ORDER BY state_code)"),
              "CA=13190.0,MD=1600.0");
    // Ohio taxes only the income above its amount: no floor, no step.
    EXPECT_EQ(text("SELECT group_concat(state_code || '=' || exempt_income_threshold) FROM "
                   "(SELECT * FROM state_tax_tables WHERE exempt_income_threshold <> 0 ORDER BY state_code)"),
              "OH=26050.0");
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT b.filing_status) FROM state_tax_brackets b JOIN state_tax_tables t "
                     "ON t.id = b.state_tax_table_id WHERE t.state_code = 'NJ'"),
              5);
    // Delaware's lowest bracket starts at 2000 and not at 0, so code that reads brackets can't
    // assume that one covers the first dollar.
    EXPECT_EQ(scalar("SELECT MIN(b.threshold) FROM state_tax_brackets b JOIN state_tax_tables t ON t.id = "
                     "b.state_tax_table_id WHERE t.state_code = 'DE'"),
              2000);
    // Counts the rows that break a rule, so 0 is the good answer. The deduction for married filing
    // separately equals the single one, a flat table uses its rate for supplemental pay too, and a
    // no_tax table has no rates. The last rule needs IS NOT NULL, because a comparison with NULL
    // is not true in SQL.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables WHERE standard_deduction_married_separately <> "
                     "standard_deduction_single OR (tax_type = 'flat_rate' AND supplemental_rate <> flat_rate) OR "
                     "(tax_type = 'no_tax' AND (flat_rate IS NOT NULL OR supplemental_rate IS NOT NULL))"),
              0);
    // Each list is numbered 1, 2, 3 within its status.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT state_tax_table_id, filing_status FROM state_tax_brackets "
                     "GROUP BY 1, 2 HAVING MIN(bracket_order) <> 1 OR MAX(bracket_order) <> COUNT(*))"),
              0);
    // A second start writes nothing.
    ASSERT_TRUE(qv::company_files::seed_default_data(company.db()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables"), 51);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM local_tax_definitions"), 1);
}

TEST_F(BuiltinTaxTables, AnyStoredTableKeepsTheSeedingAway) {
    // One inactive table for an old year is enough, so neither year nor status matters to the
    // check.
    company.exec("INSERT INTO state_tax_tables (state_code, tax_year, is_active) VALUES ('OR', 2019, 0)");
    ASSERT_TRUE(qv::company_files::seed_default_data(company.db()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables"), 1);
    // The local definition is held back as well, though no local tax was stored.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM local_tax_definitions"), 0);
}

TEST_F(BuiltinTaxTables, AFailureKeepsNothingAndTheNextStartSeedsAll) {
    // The thirtieth table written is KS.
    company.exec("CREATE TEMP TRIGGER fail_ks BEFORE INSERT ON state_tax_tables WHEN NEW.state_code = 'KS' "
                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Calls the tax seeding directly, because this test needs its error text.
    auto seeded = qv::payroll_tax::seed_builtin_tax_tables(company.db());
    ASSERT_FALSE(seeded);
    EXPECT_EQ(qv::format_app_error(seeded.error()), "Database error: disk full");
    // Tables written before KS must be undone too; if they stayed, the next start would find
    // stored tables and skip the rest.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets"), 0);
    company.exec("DROP TRIGGER fail_ks");
    ASSERT_TRUE(qv::payroll_tax::seed_builtin_tax_tables(company.db()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables"), 51);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets"), 312);
}

}  // namespace
