// A stop signal (SIGTERM, as a system shutdown sends first) while eight
// clients save over the LAN: the program's close path stops taking requests,
// lets the saves under way finish and be answered, and closes the books.
// Every save a client was answered for is in the file whole, nothing it was
// not answered for is stored, and the file opens whole with its log
// checkpointed.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "lib/app_state.hpp"
#include "lib/stop_signals.hpp"
#include "support/lan_fixture.hpp"

namespace qv {
namespace {

using test::LanFixture;

struct SavingClient {
    test::TempDir dir;
    net::ClientState state;
    net::ClientTimeouts timeouts;
};

TEST(LanShutdown, ASigtermFinishesTheAnsweredSavesAndClosesTheBooks) {
    // Eight handshakes at once are slow in the sanitizer build; this test is
    // about what the close keeps, not about time-outs.
    net::HostTimings t = LanFixture::short_timings();
    t.greeting_deadline = std::chrono::seconds(60);
    t.io_timeout = std::chrono::seconds(60);
    LanFixture lan(t);
    ASSERT_TRUE(lan.pair().has_value());
    constexpr int kClients = 8;
    for (int i = 0; i < kClients; ++i)
        lan.add_user("saver" + std::to_string(i), "Saver " + std::to_string(i), {{"books", true, true}});
    const auto cash = lan.count("SELECT id FROM accounts WHERE account_number = '1010'");
    const auto sales = lan.count("SELECT id FROM accounts WHERE account_number = '4000'");
    const std::filesystem::path file = lan.company_folder() / "company.db";
    auto profile = net::load_host_profile(lan.client_dir());
    ASSERT_TRUE(profile);
    std::vector<std::unique_ptr<SavingClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        auto c = std::make_unique<SavingClient>();
        c->timeouts.source_ip = "127.0.3.1";
        ASSERT_TRUE(net::save_host_profile(c->dir.path(), *profile).has_value());
        clients.push_back(std::move(c));
    }

    // The program's states, holding the host and the books, as the desktop's.
    auto state = std::make_unique<lib::AppState>();
    state->database = lan.hand_over_database();
    state->host.exchange(lan.host);
    lan.host.reset();
    ASSERT_TRUE(lib::install_stop_signals());

    std::mutex m;
    std::set<std::int64_t> answered;
    std::vector<std::string> sign_in_failures;
    std::atomic<int> saves{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            SavingClient& c = *clients[i];
            auto s = net::sign_in_to_host(c.dir.path(), c.state, "saver" + std::to_string(i), test::kLanPassword,
                                          c.timeouts);
            if (!s) {
                std::lock_guard l(m);
                sign_in_failures.push_back(s.error());
                return;
            }
            for (int k = 0;; ++k) {
                const std::string amount = std::to_string(1 + k % 40) + ".50";
                const std::string args = R"({"entry":{"entry_number":"SIG-)" + std::to_string(i) + "-" +
                                         std::to_string(k) +
                                         R"(","entry_date":"2026-03-10","is_posted":true,"lines":[{"account_id":)" +
                                         std::to_string(cash) + R"(,"debit_amount":)" + amount +
                                         R"(,"line_order":1},{"account_id":)" + std::to_string(sales) +
                                         R"(,"credit_amount":)" + amount + R"(,"line_order":2}]}})";
                auto r = net::relay_command(c.state, "create_journal_entry", *json::parse(args));
                if (!r) return;  // the host closed the connection
                const auto* ok = r->find("ok");
                if (!ok || !ok->unsigned_if()) return;  // refused: the host is closing
                std::lock_guard l(m);
                answered.insert(static_cast<std::int64_t>(*ok->unsigned_if()));
                ++saves;
            }
        });
    }
    ASSERT_TRUE(LanFixture::eventually([&] { return saves.load() >= 80; }, std::chrono::seconds(60)));

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    pollfd p{lib::stop_signal_fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(lib::stop_signal(), SIGTERM);
    // What the desktop does once its main loop ended.
    state.reset();
    lib::remove_stop_signals();
    for (auto& th : threads) th.join();
    EXPECT_TRUE(sign_in_failures.empty()) << sign_in_failures.front();

    // Closed cleanly: the log was checkpointed into the file and removed. The
    // last holder of the books may be a session's thread finishing its reply,
    // so the close can end a moment after the state is gone.
    const std::string wal = file.string() + "-wal";
    EXPECT_TRUE(LanFixture::eventually(
        [&] {
            std::error_code ec;
            return !std::filesystem::exists(wal, ec) || std::filesystem::file_size(wal, ec) == 0;
        },
        std::chrono::seconds(10)))
        << "the log was not checkpointed into the file and removed";
    auto reopened = db::open_company_database(file.string());
    ASSERT_TRUE(reopened.has_value());
    auto g = db::lock_connection(**reopened);
    auto check = g->query_row("PRAGMA integrity_check", [](db::Stmt& st) { return st.get_text(0); });
    ASSERT_TRUE(check);
    EXPECT_EQ(*check, "ok");
    auto stored = g->query_all("SELECT id FROM journal_entries WHERE entry_number LIKE 'SIG-%'",
                               [](db::Stmt& st) { return st.get_int64(0); });
    ASSERT_TRUE(stored);
    const std::set<std::int64_t> kept(stored->begin(), stored->end());
    EXPECT_EQ(kept, answered) << "answered " << answered.size() << ", stored " << kept.size();
    auto half = g->query_row(
        "SELECT COUNT(*) FROM journal_entries e WHERE e.entry_number LIKE 'SIG-%' AND ((SELECT COUNT(*) FROM "
        "journal_entry_lines l WHERE l.journal_entry_id = e.id) != 2 OR (SELECT ROUND(SUM(debit_amount) - "
        "SUM(credit_amount), 2) FROM journal_entry_lines l WHERE l.journal_entry_id = e.id) != 0)",
        [](db::Stmt& st) { return st.get_int64(0); });
    ASSERT_TRUE(half);
    EXPECT_EQ(*half, 0);
}

}  // namespace
}  // namespace qv
