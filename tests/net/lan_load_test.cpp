// Bounded load over loopback: 30 signed-in clients (at most 8 per source
// address 127.0.0.1-4) sending 100 mixed commands each, then a check that
// nothing acknowledged is lost and nothing unacknowledged was stored; and 64
// simultaneous sign-ins with the 65th connection refused while the others
// keep being served.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "support/lan_fixture.hpp"
#include "support/time_bound.hpp"

namespace qv {
namespace {

using test::LanFixture;

std::string load_source_ip(int client) { return "127.0.0." + std::to_string(1 + client / 8); }

std::int64_t peak_memory_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // VmHWM is the peak resident size of the whole process, host and clients together. stoll skips
    // the blanks before the number and stops at the unit behind it. Without such a line the result
    // is -1.
    while (std::getline(in, line))
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
    return -1;
}

// Directory and session state belong to one client, so the threads share nothing on the client
// side. The objects live behind unique_ptr and keep their address while the vector grows.
struct LoadClient {
    test::TempDir dir;
    net::ClientState state;
    net::ClientTimeouts timeouts;
};

// Each client gets its own copy of the one paired profile.
std::vector<std::unique_ptr<LoadClient>> make_clients(LanFixture& lan, int n) {
    // The profile exists once lan.pair() has succeeded, so pairing must come before this call.
    auto profile = net::load_host_profile(lan.client_dir());
    EXPECT_TRUE(profile);
    std::vector<std::unique_ptr<LoadClient>> out;
    for (int i = 0; i < n; ++i) {
        auto c = std::make_unique<LoadClient>();
        c->timeouts.source_ip = load_source_ip(i);
        EXPECT_TRUE(net::save_host_profile(c->dir.path(), *profile).has_value());
        out.push_back(std::move(c));
    }
    return out;
}

TEST(LanLoad, ThirtyClientsLoseNothingAcknowledged) {
    // Thirty TLS handshakes and password checks at once take longer than
    // the fixture's short greeting bound in the sanitizer build; this test
    // is about what the host keeps, not about its time-outs.
    net::HostTimings t = LanFixture::short_timings();
    t.greeting_deadline = std::chrono::seconds(60);
    t.io_timeout = std::chrono::seconds(60);
    LanFixture lan(t);
    ASSERT_TRUE(lan.pair().has_value());
    constexpr int kClients = 30, kCommands = 100;
    for (int i = 0; i < kClients; ++i)
        lan.add_user("load" + std::to_string(i), "Load " + std::to_string(i), {{"books", true, true}});
    // count() returns the number a query yields, which here is an account id and not a count.
    const auto cash = lan.count("SELECT id FROM accounts WHERE account_number = '1010'");
    const auto sales = lan.count("SELECT id FROM accounts WHERE account_number = '4000'");
    auto clients = make_clients(lan, kClients);

    const auto started = std::chrono::steady_clock::now();
    // Guards acked and failures, which the client threads fill together.
    std::mutex m;
    std::vector<std::int64_t> acked;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // i is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined further down.
        threads.emplace_back([&, i] {
            LoadClient& c = *clients[i];
            auto s = net::sign_in_to_host(c.dir.path(), c.state, "load" + std::to_string(i), test::kLanPassword,
                                          c.timeouts);
            if (!s) {
                std::lock_guard l(m);
                failures.push_back("sign-in " + s.error());
                return;
            }
            // Seeding with the client's index gives each client its own mix of commands, and the
            // same mix on each run.
            std::mt19937 rng(static_cast<unsigned>(i));
            for (int k = 0; k < kCommands; ++k) {
                // The roll splits the work into 15 % for each of the four reads, 30 % journal
                // entries and 10 % lease commands, so of 3000 commands roughly 900 store an entry.
                const int roll = static_cast<int>(rng() % 100);
                std::string command, args = "null";
                if (roll < 15) command = "list_accounts";
                else if (roll < 30) {
                    command = "list_journal_entries";
                    args = R"({"filter":{"date_from":"2026-03-01","date_to":"2026-03-31"}})";
                } else if (roll < 45) command = "get_company_settings";
                else if (roll < 60) {
                    command = "catch_up";
                    args = R"({"seen":0})";
                } else if (roll < 90) {
                    command = "create_journal_entry";
                    // Runs from 1.25 to 50.25; k = 57 gives 8.25. Debit and credit get the same
                    // amount, so the entry balances, and a quarter is exact in binary, so the sums
                    // pick up no rounding error.
                    const std::string amount = std::to_string(1 + (k % 50)) + ".25";
                    // Client and command index together make the entry number unique, and the LD-
                    // prefix lets the count at the end find these entries.
                    args = R"({"entry":{"entry_number":"LD-)" + std::to_string(i) + "-" + std::to_string(k) +
                           R"(","entry_date":"2026-03-10","is_posted":true,"lines":[{"account_id":)" +
                           std::to_string(cash) + R"(,"debit_amount":)" + amount + R"(,"line_order":1},{"account_id":)" +
                           std::to_string(sales) + R"(,"credit_amount":)" + amount + R"(,"line_order":2}]}})";
                } else {
                    static const char* kLeaseCommands[] = {"acquire_lease", "renew_lease", "release_lease"};
                    // k decides the command but the roll decides whether it is sent, so the three
                    // do not arrive in order. The record id differs per client, so clients do not
                    // compete for a lease.
                    command = kLeaseCommands[k % 3];
                    args = R"({"table":"journal_entries","id":)" + std::to_string(1000 + i) + "}";
                }
                auto r = net::relay_command(c.state, command, *json::parse(args));
                // Taken after the reply is in; holding it during the relay would make the clients
                // take turns and remove the load.
                std::lock_guard l(m);
                // Here the relay itself failed, not the command, so this client stops. An err
                // reply further down is noted and the client goes on.
                if (!r) {
                    failures.push_back(command + ": " + r.error());
                    return;
                }
                if (const auto* ok = r->find("ok")) {
                    if (command == "create_journal_entry" && ok->unsigned_if())
                        acked.push_back(static_cast<std::int64_t>(*ok->unsigned_if()));
                } else if (command != "renew_lease") {  // a renew after a release may find no lease
                    failures.push_back(command + ": " + json::write(*r));
                }
            }
        });
    }
    // After the joins no thread touches acked or failures any more, so they are read without the
    // mutex.
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("lan load: %d clients x %d commands in %.2f s (%.0f commands/s), %zu entries\n", kClients, kCommands,
                seconds, kClients * kCommands / seconds, acked.size());
    // The streamed text is evaluated just when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
    EXPECT_LT(std::chrono::duration<double>(seconds), test::time_bound(std::chrono::duration<double>(120.0)));

    // Two acknowledgements naming the same entry would shrink the set and show that one of them
    // stood for nothing stored.
    std::set<std::int64_t> unique(acked.begin(), acked.end());
    EXPECT_EQ(unique.size(), acked.size());
    // Fewer rows than acknowledgements means an entry was lost, more means one was stored without
    // being acknowledged. The loop below then looks up the ids one by one, since a loss and a
    // surplus together would leave the count right.
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM journal_entries WHERE entry_number LIKE 'LD-%'"),
              static_cast<std::int64_t>(acked.size()));
    for (std::int64_t id : acked)
        ASSERT_EQ(lan.count("SELECT COUNT(*) FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(id)),
                  2)
            << id;
    // Covers the lines of the whole table. Rounding to cents before multiplying by 100 turns the
    // difference into a whole number, so a single cent out of balance gives 1 or -1 instead of 0.
    EXPECT_EQ(lan.count("SELECT ROUND(SUM(debit_amount) - SUM(credit_amount), 2) * 100 FROM journal_entry_lines"), 0);
}

// True when the connection is accepted and then closed in order with nothing sent within 3 s.
// Binding to source first lets the caller choose the address the host sees; a connect that fails
// outright gives false.
bool refused_without_a_byte(std::uint16_t port, const char* source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool refused = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        pollfd p{fd, POLLIN, 0};
        char c;
        refused = ::poll(&p, 1, 3000) > 0 && ::recv(fd, &c, 1, 0) == 0;
    }
    ::close(fd);
    return refused;
}

TEST(LanLoad, SixtyFourSimultaneousSignInsAndTheSixtyFifthIsRefused) {
    net::HostTimings t = LanFixture::short_timings();
    t.greeting_deadline = std::chrono::seconds(60);
    t.io_timeout = std::chrono::seconds(60);
    LanFixture lan(t);
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("many", "Many Hands", {{"books", true, false}});
    constexpr int kClients = 64;
    auto profile = net::load_host_profile(lan.client_dir());
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        auto c = std::make_unique<LoadClient>();
        c->timeouts.source_ip = "127.0.1." + std::to_string(1 + i / 8);
        // All 64 sign-ins wait on the host at once; on a slow, busy machine
        // (the sanitizer build beside other tests) the last welcome comes
        // later than a client's usual wait for it.
        c->timeouts.handshake_io = test::time_bound(c->timeouts.handshake_io);
        ASSERT_TRUE(net::save_host_profile(c->dir.path(), *profile).has_value());
        clients.push_back(std::move(c));
    }
    const auto started = std::chrono::steady_clock::now();
    // Atomic because the sign-in threads count up without a mutex.
    std::atomic<int> welcomed{0};
    std::vector<std::thread> threads;
    for (auto& c : clients) {
        threads.emplace_back([&, client = c.get()] {
            if (net::sign_in_to_host(client->dir.path(), client->state, "many", test::kLanPassword, client->timeouts))
                ++welcomed;
        });
    }
    for (auto& th : threads) th.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("lan load: %d simultaneous sign-ins in %.2f s, peak memory %lld KiB\n", kClients, seconds,
                static_cast<long long>(peak_memory_kib()));
    // The next check depends on this: with one sign-in missing, a place would be free and the 65th
    // connection would be let in. The sessions stay open because clients still holds their states.
    EXPECT_EQ(welcomed.load(), kClients);
    EXPECT_TRUE(refused_without_a_byte(lan.host->port(), "127.0.2.1"));
    for (auto& c : clients) {
        auto r = net::relay_command(c->state, "period_closed_through", json::Value());
        ASSERT_TRUE(r.has_value());
        // The host must have replied with a result; an err object would also count as a successful
        // relay and pass the check above.
        EXPECT_NE(r->find("ok"), nullptr) << json::write(*r);
    }
}

}  // namespace
}  // namespace qv
