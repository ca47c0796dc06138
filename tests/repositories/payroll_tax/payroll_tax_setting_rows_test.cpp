/*
 * Checks how payroll tax settings are read when stored values are loose: flags other than 0 and 1,
 * missing columns and tax kinds in odd spellings. Literal SELECTs stand in for table rows, and the
 * kind parser is called directly.
 */
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "repositories/payroll_tax/payroll_tax_setting_rows.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "support/company_db.hpp"

namespace {

TEST(PayrollTaxSettingRows, FlagsKindsAndOldPaymentRows) {
    qv::test::CompanyDb company;
    auto g = qv::db::lock_connection(company.db());
    // The subquery yields one class for each flag value 1, 2 and -1; only the 1 reads as active.
    auto classes = g->query_all("SELECT 1, 'C1', NULL, NULL, 0.5, v FROM (SELECT 1 v UNION ALL SELECT 2 UNION ALL SELECT -1)",
                                qv::repo::read_workers_comp_class_rows);
    ASSERT_TRUE(classes);
    ASSERT_EQ(classes->size(), 3u);
    EXPECT_TRUE((*classes)[0].is_active);
    EXPECT_FALSE((*classes)[1].is_active);
    EXPECT_FALSE((*classes)[2].is_active);
    EXPECT_FALSE((*classes)[0].description);
    EXPECT_FALSE(g->query_all("SELECT NULL, NULL, NULL, NULL, 0.5, 1", qv::repo::read_workers_comp_class_rows));

    // This row lacks the bank account and journal entry columns altogether, and the reader must
    // leave both fields empty instead of failing.
    auto old = g->query_row("SELECT 3 AS id, '941' AS tax_type, '2026-01-15' AS payment_date, 12.5 AS amount, "
                            "'2025-10-01' AS period_start, '2025-12-31' AS period_end, NULL AS reference_number, "
                            "NULL AS notes, NULL AS created_at",
                            qv::repo::read_tax_payment_rows);
    ASSERT_TRUE(old) << old.error().message;
    EXPECT_FALSE(old->bank_account_id);
    EXPECT_FALSE(old->journal_entry_id);

    using qv::models::StateTaxType;
    // Case is ignored, but spaces are not trimmed and a partial word does not match; what is not
    // recognised reads as FlatRate.
    EXPECT_EQ(qv::repo::parse_state_tax_type("BrAcKeTeD"), StateTaxType::Bracketed);
    EXPECT_EQ(qv::repo::parse_state_tax_type(" bracketed"), StateTaxType::FlatRate);
    EXPECT_EQ(qv::repo::parse_state_tax_type("bracket"), StateTaxType::FlatRate);
    EXPECT_EQ(qv::repo::parse_state_tax_type(""), StateTaxType::FlatRate);
    EXPECT_EQ(qv::repo::parse_state_tax_type("NO_TAX"), StateTaxType::NoTax);
}

}  // namespace
