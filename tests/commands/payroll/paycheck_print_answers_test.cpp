// A long paycheck print through the dispatch leaves the window answering:
// while 300 paychecks are laid out, other commands are answered at once
// instead of waiting for the whole print, and the print keeps what it
// delivered (every paycheck numbered, one stored copy of each).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

class PaycheckPrintAnswers : public test::PaycheckCompanyTest {
protected:
    lib::AppState state;
    test::TempDir dir;

    void SetUp() override {
        PaycheckCompanyTest::SetUp();
        state.database = company.shared();
    }
};

TEST_F(PaycheckPrintAnswers, OtherCommandsAnswerWhileAPrintIsLaidOut) {
    constexpr int kPaychecks = 300;
    company.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(kPaychecks - 2) +
                 ") INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency, address_line1, "
                 "city, state, postal_code) SELECT '芳 ' || i, 'Nguyễn', 'hourly', 25, 'weekly', i || ' Elm St', "
                 "'Austin', 'TX', '78701' FROM n");
    const auto run = run_on("2026-03-06");
    std::string ids;
    {
        auto g = db::lock_connection(db());
        auto rows = g->query_all("SELECT employee_id FROM payroll_items WHERE pay_run_id = ?1 ORDER BY employee_id",
                                 [](const db::Stmt& st) { return DbResult<std::int64_t>(st.get_int64(0)); }, run);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), static_cast<std::size_t>(kPaychecks));
        for (const auto id : *rows) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    }
    const std::string path = (dir / "Paychecks.pdf").string();
    const std::string print = "{\"request\":{\"pay_run_id\":" + std::to_string(run) + ",\"bank_account_id\":" +
                              std::to_string(bank) + ",\"first_check_number\":\"5001\",\"employee_ids\":[" + ids +
                              "]},\"filePath\":\"" + path + "\"}";

    auto done = std::make_shared<std::promise<lib::CommandReply>>();
    auto printed = done->get_future();
    const auto start = Clock::now();
    lib::dispatch_command(state, "print_paychecks", print, [done](lib::CommandReply r) { done->set_value(std::move(r)); });
    // Other commands while the print runs, one after the other: the longest
    // any of them waited, and how many were answered.
    double longest_ms = 0;
    int answered = 0;
    while (printed.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        const auto asked = Clock::now();
        const auto reply = test::dispatch_and_wait(state, "get_pay_run", "{\"id\":" + std::to_string(run) + "}");
        ASSERT_TRUE(reply.ok) << reply.body;
        longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        ++answered;
    }
    const auto reply = printed.get();
    const double print_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_TRUE(reply.ok) << reply.body;
    // The company is held only to number and read the paychecks and to keep
    // them, not while the pages are laid out (most of the print).
    EXPECT_GE(answered, 3) << "print took " << print_ms << " ms";
    EXPECT_LT(longest_ms, 0.5 * print_ms) << answered << " answers; the print took " << print_ms << " ms";

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM payroll_items WHERE pay_run_id = " + std::to_string(run) +
                     " AND check_number IS NOT NULL"),
              kPaychecks);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM paycheck_copies"), kPaychecks);
    EXPECT_EQ(scalar("SELECT MAX(LENGTH(pdf)) < 20000 FROM paycheck_copies"), 1);
    EXPECT_EQ(text("SELECT MAX(check_number) FROM payroll_items WHERE pay_run_id = " + std::to_string(run)),
              std::to_string(5000 + kPaychecks));
}

}  // namespace
