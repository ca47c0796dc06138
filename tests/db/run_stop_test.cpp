// A statement under a StatementStop is reached by the program's end even
// while it never returns to SQLite's step loop; a connection once its stop
// is gone is not, and one closing meanwhile is never touched. (The stop
// asked of every run lasts for the rest of the process, so these cases use
// the interrupt alone; the stop-signal tests ask the stop in a child.)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "db/run_stop.hpp"

namespace {

using namespace std::chrono_literals;

// Endless unless interrupted.
constexpr const char* kEndless =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n";

std::unique_ptr<qv::db::Connection> scratch() {
    auto c = qv::db::Connection::open(":memory:", qv::db::Connection::default_flags());
    EXPECT_TRUE(c);
    return c ? std::move(*c) : nullptr;
}

TEST(StatementStops, TheEndInterruptsAStatementUnderAStopAndNoOther) {
    auto under = scratch();
    auto plain = scratch();
    ASSERT_TRUE(under && plain);
    std::atomic<int> code{-1};
    std::thread runner([&] {
        const qv::db::StatementStop stop(under->raw());
        auto r = under->query_row(kEndless, [](qv::db::Stmt& s) { return s.get_int64(0); });
        code = r ? SQLITE_OK : (r.error().code & 0xff);
    });
    // The interrupt is asked until the statement gives up: one asked before
    // it began is not kept by SQLite.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (code.load() == -1 && std::chrono::steady_clock::now() < until) {
        qv::db::interrupt_stopped_statements();
        std::this_thread::sleep_for(1ms);
    }
    const bool reached = code.load() != -1;
    if (!reached) sqlite3_interrupt(under->raw());  // the test's own way out
    runner.join();
    EXPECT_TRUE(reached) << "the statement under a stop ran on for 10 s of interrupts";
    EXPECT_EQ(code.load(), SQLITE_INTERRUPT);

    // Its stop gone, the same connection runs to the end beside the
    // interrupts, as does one that never had a stop.
    std::atomic<bool> done{false};
    std::thread asker([&] {
        while (!done) qv::db::interrupt_stopped_statements();
    });
    const char* counted = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                          "SELECT count(*) FROM n";
    for (auto* c : {under.get(), plain.get()}) {
        auto r = c->query_row(counted, [](qv::db::Stmt& s) { return s.get_int64(0); });
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(*r, 200000);
    }
    done = true;
    asker.join();
}

// Connections opened, stopped and closed on many threads while the end
// interrupts without pause: the interrupt never reaches a closed connection
// (the sanitizer pass sees any that did).
TEST(StatementStops, ConnectionsClosingBesideTheInterruptsAreNeverTouched) {
    std::atomic<bool> done{false};
    std::thread asker([&] {
        while (!done) qv::db::interrupt_stopped_statements();
    });
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                auto c = scratch();
                if (!c) return;
                const qv::db::StatementStop stop(c->raw());
                // Finishes or is interrupted; either is fine here.
                (void)c->query_row("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                   "SELECT count(*) FROM n",
                                   [](qv::db::Stmt& s) { return s.get_int64(0); });
            }
        });
    }
    for (auto& u : users) u.join();
    done = true;
    asker.join();
}

}  // namespace
