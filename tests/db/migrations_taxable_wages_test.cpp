// The taxable wages backfill that runs with step 45, on paychecks of a file
// made before the two columns existed.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "support/schema_fixture.hpp"
#include "support/temp_dir.hpp"

using namespace qv::db;
using qv::test::company_file_at_step;
using qv::test::exec_ok;
using qv::test::query_double;

namespace {

// Employees: 1 a shareholder-owner paid biweekly with 520 a month of health
// premiums and pre-tax insurance; 2 a high earner near the 2024 wage base;
// 3 with after-tax insurance and an HSA; 4 a shareholder-owner paid monthly.
constexpr const char* kPaychecks = R"sql(
INSERT INTO employees (id, first_name, last_name, pay_rate, pay_frequency, is_shareholder_owner,
                       shareholder_health_insurance, health_insurance_pretax) VALUES
    (1, 'Sam', 'Owner', 78000, 'biweekly', 1, 520, 1),
    (2, 'Hi', 'Earner', 400000, 'biweekly', 0, 0, 1),
    (3, 'Al', 'After', 26000, 'biweekly', 0, 0, 0),
    (4, 'Mo', 'Owner', 60000, 'monthly', 1, 600, 1);
INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status) VALUES
    (1, 'PR-1', '2024-06-15', '2024-06-28', '2024-06-28', 'processed'),
    (2, 'PR-2', '2024-06-29', '2024-07-12', '2024-07-12', 'draft'),
    (3, 'PR-3', '2024-07-13', '2024-07-26', '2024-07-26', 'processed'),
    (4, 'PR-4', '2025-01-01', '2025-01-10', '2025-01-10', 'processed'),
    (5, 'PR-5', '2025-01-11', '2025-01-24', '2025-01-24', 'approved');
INSERT INTO payroll_items (id, pay_run_id, employee_id, gross_pay, health_insurance, hsa_contribution) VALUES
    (10, 4, 1, 3000, 100, 0),
    (20, 1, 2, 168000, 0, 0),
    (21, 2, 2, 1000, 0, 0),
    (22, 3, 2, 1000, 0, 0),
    (23, 4, 2, 1000, 0, 0),
    (30, 4, 3, 1000, 50, 33.333),
    (31, 5, 3, 0, 0, 0),
    (40, 4, 4, 5000, 0, 0);
)sql";

std::unique_ptr<Connection> upgraded(const qv::test::TempDir& dir, const std::string& entity_type) {
    auto c = company_file_at_step(dir / (entity_type + ".db"), 44);
    if (!c) return nullptr;
    exec_ok(*c, "UPDATE company_settings SET entity_type = '" + entity_type + "'");
    exec_ok(*c, kPaychecks);
    auto r = apply_migrations(*c);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return c;
}

double ss(Connection& c, int id) {
    return query_double(c, "SELECT ss_taxable_wages FROM payroll_items WHERE id = " + std::to_string(id));
}
double medicare(Connection& c, int id) {
    return query_double(c, "SELECT medicare_taxable_wages FROM payroll_items WHERE id = " + std::to_string(id));
}

}  // namespace

TEST(TaxableWagesBackfill, SCorporationRemovesShareholderHealthPerPeriod) {
    for (const char* entity : {"s_corp", "llc_s_corp"}) {
        qv::test::TempDir dir;
        auto c = upgraded(dir, entity);
        ASSERT_TRUE(c);
        // 3000 - 100 pre-tax insurance - 520 x 12 / 26 = 2660.
        EXPECT_DOUBLE_EQ(medicare(*c, 10), 2660) << entity;
        EXPECT_DOUBLE_EQ(ss(*c, 10), 2660) << entity;
        // Monthly: 600 x 12 / 12 = 600 removed.
        EXPECT_DOUBLE_EQ(medicare(*c, 40), 4400) << entity;
        EXPECT_DOUBLE_EQ(ss(*c, 40), 4400) << entity;
    }
}

TEST(TaxableWagesBackfill, OtherCompaniesRemoveOnlyPreTaxDeductions) {
    qv::test::TempDir dir;
    auto c = upgraded(dir, "llc");
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(medicare(*c, 10), 2900);
    EXPECT_DOUBLE_EQ(ss(*c, 10), 2900);
    EXPECT_DOUBLE_EQ(medicare(*c, 40), 5000);
}

TEST(TaxableWagesBackfill, WageBaseCountsProcessedRunsPerEmployeeAndYear) {
    qv::test::TempDir dir;
    auto c = upgraded(dir, "s_corp");
    ASSERT_TRUE(c);
    // 2024 base 168600: the first check uses 168000 of it.
    EXPECT_DOUBLE_EQ(ss(*c, 20), 168000);
    EXPECT_DOUBLE_EQ(medicare(*c, 20), 168000);
    // A draft run's check is capped by what is left but does not use it up ...
    EXPECT_DOUBLE_EQ(ss(*c, 21), 600);
    EXPECT_DOUBLE_EQ(medicare(*c, 21), 1000);
    // ... so the next processed check still has 600 left.
    EXPECT_DOUBLE_EQ(ss(*c, 22), 600);
    // A new year starts the count again.
    EXPECT_DOUBLE_EQ(ss(*c, 23), 1000);
}

TEST(TaxableWagesBackfill, AfterTaxInsuranceStaysTaxableAndAmountsAreRoundedToCents) {
    qv::test::TempDir dir;
    auto c = upgraded(dir, "c_corp");
    ASSERT_TRUE(c);
    // Only the HSA is pre-tax: 1000 - 33.333 = 966.667 -> 966.67.
    EXPECT_DOUBLE_EQ(medicare(*c, 30), 966.67);
    EXPECT_DOUBLE_EQ(ss(*c, 30), 966.67);
    // A check without gross pay is left at 0.
    EXPECT_DOUBLE_EQ(medicare(*c, 31), 0);
    EXPECT_DOUBLE_EQ(ss(*c, 31), 0);
}
