// The window's day rule judges what the command's own body wrote: a body that
// answers an impossible day without writing is refused in the rule's words
// though another session writes rows on the shared connection all the while,
// and a body that wrote keeps its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "lib/dispatch.hpp"
#include "support/busy_writer.hpp"
#include "support/command_call.hpp"
#include "support/company_db.hpp"

namespace qv::lib {
namespace {

// A body that reads a figure for the day and writes nothing.
Result<std::int64_t> count_for_day(db::Database& db, Arg<"date", std::string>) {
    auto g = db::lock_connection(db);
    auto n = g->query_row("SELECT COUNT(*) FROM accounts", [](db::Stmt& st) { return st.get_int64(0); });
    if (!n) return fail(AppError::from_sqlite(n.error()));
    return *n;
}

// A body that takes the text as its own reading of it and writes a row.
Result<std::int64_t> note_for_day(db::Database& db, Arg<"date", std::string>) {
    auto g = db::lock_connection(db);
    auto r = g->execute("INSERT INTO day_notes (n) VALUES (1)");
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

constexpr std::string_view kRefusal = "Validation error: Date must be a valid date in YYYY-MM-DD format";

TEST(WindowDayRule, AnotherSessionsWritesNeverLetAnImpossibleDayAnswer) {
    test::CompanyDb company;
    AppState state;
    state.database = company.shared();
    {
        auto g = db::lock_connection(company.db());
        ASSERT_TRUE(g->exec_batch("CREATE TEMP TABLE day_notes (n INTEGER)"));
    }
    // Two names of the command table carry the probes (the dispatch runs a
    // name as the table says).
    CommandRegistry registry;
    add_command(registry, "count_bills", &count_for_day);
    add_command(registry, "get_bills", &note_for_day);
    ASSERT_TRUE(registry.problems().empty());

    test::BusyWriter other(company.db());
    const std::string_view impossible[] = {"2026-02-30", "0000-00-00", "9999-99-99", "abc"};
    std::int64_t seen_before = other.written();
    int interleaved = 0;
    // At least 25 rounds, and more while the other session has written between
    // too few calls (a loaded machine schedules it less often), for up to 30 s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int round = 0; round < 25 || (interleaved <= 50 && std::chrono::steady_clock::now() < until); ++round) {
        for (std::string_view day : impossible) {
            const std::string args = "{\"date\":\"" + std::string(day) + "\"}";
            const auto read = test::call_command(registry, state, "count_bills", args);
            EXPECT_FALSE(read.ok) << day << " round " << round << ": " << read.body;
            EXPECT_EQ(read.body, kRefusal) << day << " round " << round;
            // The real window command of the same shape, through the real dispatch.
            const auto bills =
                test::call_command(command_registry(), state, "count_bills", R"({"filter":{"date_to":")" +
                                                                                  std::string(day) + "\"}}");
            EXPECT_FALSE(bills.ok) << day << " round " << round << ": " << bills.body;
            EXPECT_EQ(bills.body, "Validation error: To date must be a valid date in YYYY-MM-DD format") << day;
            const auto wrote = test::call_command(registry, state, "get_bills", args);
            EXPECT_TRUE(wrote.ok) << day << " round " << round << ": " << wrote.body;
            EXPECT_EQ(wrote.body, "1") << day;
            const std::int64_t seen = other.written();
            interleaved += seen != seen_before;
            seen_before = seen;
        }
    }
    EXPECT_GT(interleaved, 50);
}

}  // namespace
}  // namespace qv::lib
