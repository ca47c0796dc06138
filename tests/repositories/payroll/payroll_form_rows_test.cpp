/*
 * Feeds literal SELECT rows to the liability and filing readers, so column order and types are set
 * by the test without filling tables. Good rows are checked by value or as JSON, and bad columns
 * must fail the read.
 */
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/payroll/payroll_form_rows.hpp"
#include "support/company_db.hpp"

namespace {

TEST(PayrollFormRows, ReadTheLiabilityAndFilingRowsOrFailOnABadColumn) {
    qv::test::CompanyDb company;
    auto guard = qv::db::lock_connection(company.db());
    // The five amounts add up to one liability: 100.25 + 62 + 62 + 14.5 + 14.5 = 253.25.
    auto day = guard->query_row("SELECT '2026-04-10', 100.25, 62, 62, 14.5, 14.5", qv::repo::read_liability_day_row);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->pay_date, "2026-04-10");
    EXPECT_DOUBLE_EQ(day->liability, 253.25);
    EXPECT_FALSE(guard->query_row("SELECT '2026-04-10', NULL", qv::repo::read_liability_day_row));

    auto filing = guard->query_row("SELECT 4, 'W-2', 2025, 'efw2', 'generated', NULL, 12, 50000.5, "
                                   "'2026-01-20 10:00:00', NULL",
                                   qv::repo::read_filing_row);
    ASSERT_TRUE(filing);
    EXPECT_EQ(qv::json::write(*filing),
              "{\"id\":4,\"form_type\":\"W-2\",\"channel\":\"efw2\",\"status\":\"generated\",\"tax_year\":2025,"
              "\"file_name\":null,\"record_count\":12,\"total_wages\":50000.5,\"generated_at\":\"2026-01-20 "
              "10:00:00\",\"marked_submitted_at\":null}");
    // Text in the tax_year place must fail; SQLite's own conversion would turn it into 0.
    EXPECT_FALSE(guard->query_row("SELECT 4, 'W-2', 'twenty', 'efw2', 'generated', NULL, NULL, NULL, NULL, NULL",
                                  qv::repo::read_filing_row));
}

}  // namespace
