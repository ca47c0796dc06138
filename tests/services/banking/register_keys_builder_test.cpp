// The first searched page of a large account is the one pass's, and starts
// the company's builder, which holds the account's lines on its own thread
// until the keys answer; a company closed while its builder runs waits for
// the step under way and closes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;

namespace {

bool building(RegisterBooks& b) {
    auto g = db::lock_connection(b.db());
    return banking::register_keys_building(g.conn());
}

}  // namespace

TEST(RegisterKeysBuilder, HoldsALargeAccountInTheBackground) {
    test::RegisterKeysLimitsFor limits({40, 5});
    RegisterBooks b;
    test::shuffled_books(b, 11u);
    const auto q = test::register_query("payee", "asc", "harbor");
    const auto first = banking::list_bank_register_matching(b.db(), b.bank_a, q, 10, 0);
    ASSERT_TRUE(first) << format_app_error(first.error());
    const auto passed = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, 10, 0);
    ASSERT_TRUE(passed);
    EXPECT_EQ(json::write(*first), json::write(*passed));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (building(b) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(building(b));
    const std::string checking = std::to_string(b.checking);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts WHERE held_through IS NULL AND account_id = " +
                           checking),
              1);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = " + checking),
              b.scalar_int("SELECT COUNT(*) FROM journal_entry_lines jel JOIN journal_entries je ON je.id = "
                           "jel.journal_entry_id WHERE je.is_posted = 1 AND jel.account_id = " + checking));
    test::expect_pages_equal_the_pass(b, b.bank_a, "held in the background");
    test::expect_day_sums_in_step(b, "held in the background");
}

TEST(RegisterKeysBuilder, ACompanyClosesWhileItsBuilderRuns) {
    test::RegisterKeysLimitsFor limits({40, 1});
    for (int round = 0; round < 3; ++round) {
        RegisterBooks b;
        test::shuffled_books(b, 54u);
        models::RegisterQuery q;
        q.sort = "memo";
        ASSERT_TRUE(banking::list_bank_register_matching(b.db(), b.bank_a, q, 10, 0));
        EXPECT_TRUE(building(b));
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 15));
    }
}
