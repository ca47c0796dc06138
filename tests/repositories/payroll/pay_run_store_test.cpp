/*
 * Checks the writes to pay runs and prior payroll records: status changes with their time stamps,
 * run totals, and deletion. Each test calls a store function and then reads the columns back by
 * plain SQL, so the result does not rest on the repository's own readers. Refused writes are
 * checked by their error text or by the row staying as it was.
 */
#include <gtest/gtest.h>

#include "repositories/payroll/pay_run_store.hpp"
#include "services/payroll_tax/paycheck_books.hpp"

namespace {

using qv::models::PayRun;
using qv::models::PayRunStatus;

class PayRunStore : public qv::test::PaycheckBooks {};

TEST_F(PayRunStore, ApproveThenProcessKeepsBothStamps) {
    const auto run = add_pay_run("2026-03-13", "draft");
    // Shared tail of the SELECTs below; each puts its column in front of it.
    const std::string where = " FROM pay_runs WHERE id = " + std::to_string(run);
    ASSERT_TRUE(qv::repo::set_pay_run_status(db(), run, PayRunStatus::Approved));
    EXPECT_EQ(books_text("SELECT status" + where), "approved");
    const auto approved_at = books_text("SELECT approved_at" + where);
    EXPECT_TRUE(approved_at.has_value());
    // A NULL column comes back as an empty optional, so no value here means not yet processed.
    EXPECT_FALSE(books_text("SELECT processed_at" + where).has_value());

    // A fixed past stamp makes a second write of approved_at visible; the two real stamps could
    // fall within the same second.
    company.exec("UPDATE pay_runs SET approved_at = '2026-03-10 08:00:00' WHERE id = " + std::to_string(run));
    ASSERT_TRUE(qv::repo::set_pay_run_status(db(), run, PayRunStatus::Processed));
    EXPECT_EQ(books_text("SELECT status" + where), "processed");
    EXPECT_EQ(books_text("SELECT approved_at" + where), "2026-03-10 08:00:00");
    EXPECT_TRUE(books_text("SELECT processed_at" + where).has_value());

    // A processed run can't be voided, and the refusal leaves its status alone.
    EXPECT_FALSE(qv::repo::set_pay_run_status(db(), run, PayRunStatus::Void));
    EXPECT_EQ(books_text("SELECT status" + where), "processed");
}

TEST_F(PayRunStore, TotalsWrittenAsGivenZerosIncluded) {
    const auto run = add_pay_run("2026-03-13", "draft");
    // Starting from 5 tells a written zero from a column the update skipped.
    company.exec("UPDATE pay_runs SET total_gross_pay = 5, total_deductions = 5, total_net_pay = 5, "
                 "total_employer_taxes = 5 WHERE id = " + std::to_string(run));
    PayRun totals;
    totals.id = run;
    // The half cent must be stored as given, not rounded to 1234.57.
    totals.total_gross_pay = 1234.565;
    ASSERT_TRUE(qv::repo::update_pay_run_totals(db(), totals));
    const std::string where = " FROM pay_runs WHERE id = " + std::to_string(run);
    EXPECT_DOUBLE_EQ(books_real("SELECT total_gross_pay" + where), 1234.565);
    EXPECT_DOUBLE_EQ(books_real("SELECT total_deductions + total_net_pay + total_employer_taxes" + where), 0.0);

    PayRun no_id;
    auto refused = qv::repo::update_pay_run_totals(db(), no_id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(qv::format_app_error(refused.error()), "Validation error: Pay run ID required");
}

TEST_F(PayRunStore, DeletingAPriorPayrollRecordTwice) {
    const auto employee = add_employee();
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, gross_wages) VALUES (" +
                 std::to_string(employee) + ", 2026, '2026-03-31', 9000)");
    const auto id = last_id();
    ASSERT_TRUE(qv::repo::delete_prior_payroll_row(db(), id));
    // The second delete matches no row, which is reported as an error and not as a quiet success.
    auto again = qv::repo::delete_prior_payroll_row(db(), id);
    ASSERT_FALSE(again);
    EXPECT_EQ(qv::format_app_error(again.error()), "Not found: Prior payroll record " + std::to_string(id) + " not found");
    EXPECT_EQ(books_count("SELECT COUNT(*) FROM prior_payroll"), 0);
}

}  // namespace
