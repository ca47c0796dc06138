/*
 * Checks how stored pay runs are read back, both one run with its paychecks and the list of runs.
 * Each test writes rows with the fixture's helpers, changes columns by raw SQL and compares what
 * load_pay_run and query_pay_runs return. Some odd values must read as a default, while others
 * must fail the whole read.
 */
#include <gtest/gtest.h>

#include "repositories/payroll/pay_run_rows.hpp"
#include "services/payroll_tax/paycheck_books.hpp"

namespace {

using qv::models::PayRunStatus;

class PayRunRows : public qv::test::PaycheckBooks {};

TEST_F(PayRunRows, PaychecksOfOlderSchemasAndTheirFlags) {
    const auto employee = add_employee();
    const auto run = add_pay_run("2026-03-13", "draft");
    // Only a stored 1 reads as true; 2 does not count as a truthy number.
    const struct {
        const char* flag;
        bool reads;
    } flags[] = {{"1", true}, {"0", false}, {"2", false}};
    for (const auto& f : flags) {
        add_paycheck(run, employee);
        // The three NULL amounts must read as 0 instead of failing the load.
        company.exec(std::string("UPDATE payroll_items SET retirement_employee = NULL, tips = NULL, "
                                 "bonus_pay = NULL, supplemental_flat = ") + f.flag +
                     " WHERE id = " + std::to_string(last_id()));
    }
    auto loaded = qv::repo::load_pay_run(db(), run);
    ASSERT_TRUE(loaded.has_value()) << qv::format_app_error(loaded.error());
    ASSERT_EQ(loaded->items.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& p = loaded->items[i];
        EXPECT_EQ(p.supplemental_flat, flags[i].reads) << flags[i].flag;
        EXPECT_EQ(p.retirement_employee + p.tips + p.bonus_pay, 0.0);
        EXPECT_EQ(p.gross_pay, 1000.0);
        EXPECT_EQ(p.employee_name, std::optional<std::string>("Ada Lovelace"));
    }
    // Items come in id order, which is what lets the loop above pair items[i] with flags[i].
    EXPECT_LT(*loaded->items[0].id, *loaded->items[1].id);
    // A NULL net_pay, unlike the NULLs above, fails the load of the run, its two good paychecks
    // included.
    company.exec("UPDATE payroll_items SET net_pay = NULL WHERE id = " + std::to_string(*loaded->items[2].id));
    auto broken = qv::repo::load_pay_run(db(), run);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind(), qv::AppError::Kind::Database);
    EXPECT_EQ(qv::format_app_error(qv::repo::load_pay_run(db(), 777).error()), "Not found: Pay run 777 not found");
}

TEST_F(PayRunRows, StatusTextsAndTheRunList) {
    // The match is exact, so capitalised or empty text falls back to Draft.
    const struct {
        const char* stored;
        PayRunStatus reads;
    } cases[] = {{"draft", PayRunStatus::Draft},       {"approved", PayRunStatus::Approved},
                 {"processed", PayRunStatus::Processed}, {"void", PayRunStatus::Void},
                 {"Approved", PayRunStatus::Draft},    {"", PayRunStatus::Draft}};
    for (const auto& c : cases) {
        const auto run = add_pay_run("2026-03-13", c.stored);
        auto loaded = qv::repo::load_pay_run(db(), run);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->status, c.reads) << c.stored;
        EXPECT_EQ(loaded->run_type, "regular");
        EXPECT_TRUE(loaded->items.empty());
    }
    auto listed = qv::repo::query_pay_runs(db(), {});
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), std::size(cases));
    // The six runs share one pay date, so row 0 answers to cases[5] and row 5 to cases[0].
    for (std::size_t i = 0; i < listed->size(); ++i) {
        const auto& row = (*listed)[i];
        EXPECT_EQ(row.status, cases[std::size(cases) - 1 - i].reads);  // same date: newest id first
        EXPECT_EQ(row.employee_count, 0);
    }
    // Unknown text reads as Draft, but one NULL status fails the entire list.
    company.exec("UPDATE pay_runs SET status = NULL WHERE id = 1");
    EXPECT_FALSE(qv::repo::query_pay_runs(db(), {}).has_value());
}

}  // namespace
