// The e-file mandate on pay-run, prior-payroll and vendor rows written
// directly: who counts as a W-2, the year's 1099 threshold, and the line at 10.
#include <gtest/gtest.h>

#include <string>

#include "services/payroll_tax/efile_mandate.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// The helpers insert pay runs, prior payroll and paid bills for a chosen year, and status() then
// runs the count over those rows.
class EfileMandate : public ::testing::Test {
protected:
    PurchasesCompany co;
    std::int64_t bank = 0;
    // Gives each pay run its own number: PR-1, PR-2 and so on.
    int runs = 0;
    void SetUp() override { bank = co.bank_account("Operating", "checking", co.account("1010")); }

    // MAX(id) is the employee just added, provided that ids grow and nothing else inserts in
    // between. The name goes into the SQL unescaped, so it can't hold an apostrophe.
    std::int64_t employee(const std::string& name) {
        co.exec("INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('" + name + "', 'Test', 20)");
        return co.scalar_int("SELECT MAX(id) FROM employees");
    }
    // Adds one run with one paycheck of 1000. The item finds its run by MAX(id), so it must follow
    // the run's insert directly. The period and the pay date are the same day, which leaves no
    // doubt about the year.
    void paid(std::int64_t employee_id, const std::string& pay_date, const std::string& status = "processed") {
        ++runs;
        co.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status) VALUES ('PR-" +
                std::to_string(runs) + "', '" + pay_date + "', '" + pay_date + "', '" + pay_date + "', '" + status + "')");
        co.exec("INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay) VALUES ((SELECT MAX(id) FROM pay_runs), " +
                std::to_string(employee_id) + ", 1000)");
    }
    void prior(std::int64_t employee_id, int year) {
        co.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, gross_wages) VALUES (" +
                std::to_string(employee_id) + ", " + std::to_string(year) + ", '" + std::to_string(year) +
                "-03-31', 5000)");
    }
    // A 1099 vendor paid `amount` for one bill in `year`.
    void contractor(const std::string& name, double amount, int year) {
        const std::int64_t v = co.vendor(name, true);
        // The bill and its payment share this date, so they can't fall in different years.
        const std::string date = std::to_string(year) + "-02-01";
        const std::int64_t b = co.bill(co.bill_record(
            v, name + "-1", amount, {PurchasesCompany::bill_line(co.account("6400"), amount)}, date));
        co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, bank_account_id) VALUES (" +
                std::to_string(b) + ", '" + date + "', " + std::to_string(amount) + ", 'check', " +
                std::to_string(bank) + ")");
    }
    models::EfileMandateStatus status(int year) {
        auto s = payroll_tax::efile_mandate_status(co.db(), year);
        EXPECT_TRUE(s) << (s ? "" : format_app_error(s.error()));
        return s ? *s : models::EfileMandateStatus{};
    }
};

TEST_F(EfileMandate, ThresholdOfTheYearDecidesWhichVendorsCount) {
    // 1500 is above the 2025 line and below the 2026 one, while 2000 meets the 2026 line exactly.
    // Each year should therefore count one vendor.
    contractor("Paid 1500 in 2025", 1500, 2025);
    contractor("Paid 1500 in 2026", 1500, 2026);
    contractor("Paid 2000 in 2026", 2000, 2026);
    EXPECT_EQ(status(2025).form1099_count, 1);  // 600 through 2025
    EXPECT_EQ(status(2026).form1099_count, 1);  // 2000 from 2026
}

TEST_F(EfileMandate, EmployeesCountOnceAndOnlyFromProcessedRuns) {
    for (int i = 0; i < 6; ++i) paid(employee("Paid" + std::to_string(i)), "2025-06-15");
    // Two paychecks and a prior-payroll row in the same year still make one W-2.
    const std::int64_t both = employee("Both");
    paid(both, "2025-01-15");
    paid(both, "2025-02-15");
    prior(both, 2025);
    // Nobody from here to the 2024 prior payroll adds to 2025: two have runs that aren't
    // processed, two have only 2024 rows.
    paid(employee("Draft"), "2025-06-15", "draft");
    paid(employee("Approved"), "2025-06-15", "approved");
    paid(employee("Last year"), "2024-12-31");
    prior(employee("Prior 2024"), 2024);
    contractor("A", 700, 2025);
    contractor("B", 800, 2025);

    // Six paid employees and "Both" make 7, vendors A and B make 2: 9 in all, one short of the
    // line.
    auto nine = status(2025);
    EXPECT_EQ(nine.tax_year, 2025);
    EXPECT_EQ(nine.w2_count, 7);
    EXPECT_EQ(nine.form1099_count, 2);
    EXPECT_EQ(nine.total, 9);
    EXPECT_EQ(nine.mandate_threshold, 10);
    EXPECT_FALSE(nine.mandated);

    // Exactly 600 counts for a vendor, and a total of exactly 10 is already mandated, so both
    // limits are inclusive.
    contractor("C", 600, 2025);
    auto ten = status(2025);
    EXPECT_EQ(ten.total, 10);
    EXPECT_TRUE(ten.mandated);
    EXPECT_EQ(status(2024).w2_count, 2);  // the 2024 run and the 2024 prior payroll
}

}  // namespace
}  // namespace qv::test
