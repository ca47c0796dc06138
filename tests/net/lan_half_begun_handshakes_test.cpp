// Half-begun handshakes, a slow host and a reconnect flood beside real
// sign-ins: a peer that began its TLS handshake and went quiet (or trickles
// bytes that complete nothing) gives its place in the unsigned pool to a
// newcomer as soon as a silent one would; a real client whose handshake the
// host itself is slow to work through never does; and an address connecting
// again as fast as it is closed does not keep a user at another address out,
// nor, refused by the attempt rate rule and held a moment before it is
// closed, fill the system's backlog.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "net/host/host_session.hpp"
#include "net/host/newcomers.hpp"
#include "net/host/refused_connections.hpp"
#include "support/lan_fixture.hpp"
#include "support/time_bound.hpp"

namespace qv {
namespace {

using test::LanFixture;
using Seconds = std::chrono::duration<double>;

bool fd_is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// The newcomers the accept loop holds go out one address at a time: of the
// addresses holding the fewest places in the unsigned pool, the first in
// turn. An address at its own limit, or holding the most when the room is
// full, loses its latest newcomer.
TEST(LanHalfBegunHandshakes, NewcomersAreHandedOutOneAddressAtATime) {
    std::vector<int> fds;
    const auto new_fd = [&] {
        fds.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return fds.back();
    };
    const auto holding_none = [](const std::string&) { return std::size_t{0}; };
    const auto take_all = [](net::Newcomers& room, const auto& held) {
        std::vector<std::string> order;
        while (auto n = room.next(held)) {
            EXPECT_TRUE(fd_is_open(n->fd));
            ::close(n->fd);
            order.push_back(n->address);
        }
        return order;
    };
    {
        net::Newcomers room(4, 3);
        for (int i = 0; i < 3; ++i) room.hold(new_fd(), "10.0.0.1");
        const int fourth = new_fd();
        room.hold(fourth, "10.0.0.1");  // over its own limit: closed
        EXPECT_FALSE(fd_is_open(fourth));
        room.hold(new_fd(), "10.0.0.2");
        EXPECT_EQ(room.size(), 4u);
        const int crowded_latest = fds[2];
        room.hold(new_fd(), "10.0.0.3");  // full: the crowded address gives up its latest
        EXPECT_FALSE(fd_is_open(crowded_latest));
        EXPECT_EQ(room.size(), 4u);
        const int more = new_fd();
        room.hold(more, "10.0.0.2");  // full, and it would hold as many as the most: closed
        EXPECT_FALSE(fd_is_open(more));
        EXPECT_EQ(take_all(room, holding_none),
                  (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.1"}));
    }
    {
        net::Newcomers room(16, 8);
        for (int i = 0; i < 3; ++i) room.hold(new_fd(), "10.0.0.1");
        room.hold(new_fd(), "10.0.0.2");
        room.hold(new_fd(), "10.0.0.3");
        const auto held = [](const std::string& a) { return a == "10.0.0.1" ? std::size_t{2} : std::size_t{1}; };
        EXPECT_EQ(take_all(room, held), (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.1", "10.0.0.1",
                                                                  "10.0.0.1"}));
        room.hold(new_fd(), "10.0.0.4");
        EXPECT_EQ(room.size(), 1u);
    }  // the room closes what it still holds
    for (const int fd : fds) EXPECT_FALSE(fd_is_open(fd));
}

// A loopback TCP connection from `source`; -1 on failure.
int connect_from_source(std::uint16_t port, const std::string& source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Peers that hold connections open, each opened again as soon as the host
// closes it: they send the first two bytes of a TLS record, `16 03`, and
// then nothing, or (trickling) one more byte of the record every 200 ms.
class HeldConnections {
public:
    enum class Kind { Silent, HalfBegun, Trickling };
    void start(std::uint16_t port, const std::string& source, Kind kind) {
        threads_.emplace_back([this, port, source, kind] {
            while (!stop_.load()) {
                const int fd = connect_from_source(port, source);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                ++opened_;
                bool open = kind == Kind::Silent || ::send(fd, "\x16\x03", 2, MSG_NOSIGNAL) == 2;
                auto next_byte = std::chrono::steady_clock::now();
                while (open && !stop_.load()) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 20) > 0) break;  // the host closed it
                    if (kind == Kind::Trickling && std::chrono::steady_clock::now() >= next_byte) {
                        open = ::send(fd, "\x01", 1, MSG_NOSIGNAL) == 1;
                        next_byte += std::chrono::milliseconds(200);
                    }
                }
                ::close(fd);
            }
        });
    }
    int opened() const { return opened_.load(); }
    ~HeldConnections() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::vector<std::thread> threads_;
};

struct SignInClient {
    std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>();
    net::ClientState state;
    net::ClientTimeouts timeouts;
};

std::vector<std::unique_ptr<SignInClient>> make_sign_in_clients(LanFixture& lan, int n, const std::function<std::string(int)>& source) {
    auto profile = net::load_host_profile(lan.client_dir());
    EXPECT_TRUE(profile);
    std::vector<std::unique_ptr<SignInClient>> out;
    for (int i = 0; i < n; ++i) {
        auto c = std::make_unique<SignInClient>();
        c->timeouts.source_ip = source(i);
        EXPECT_TRUE(net::save_host_profile(c->dir->path(), *profile).has_value());
        out.push_back(std::move(c));
    }
    return out;
}

// Signs every client in at once; the failures, and the seconds until the last.
struct SignInRun {
    std::vector<std::string> failures;
    double seconds = 0;
};
SignInRun sign_in_all(std::vector<std::unique_ptr<SignInClient>>& clients, const std::string& login) {
    SignInRun run;
    std::mutex m;
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        threads.emplace_back([&, i] {
            SignInClient& c = *clients[i];
            auto r = net::sign_in_to_host(c.dir->path(), c.state, login, test::kLanPassword, c.timeouts);
            if (!r) {
                std::lock_guard l(m);
                run.failures.push_back("sign-in " + std::to_string(i) + ": " + r.error());
            }
        });
    }
    for (auto& t : threads) t.join();
    run.seconds = Seconds(std::chrono::steady_clock::now() - started).count();
    for (auto& c : clients) c->state.exchange(nullptr);
    return run;
}

// 300 connections from 38 addresses (at most 8 each), held silent after
// `16 03` or trickling a byte every 200 ms, beside 20 real sign-ins at once
// from 20 other addresses and 20 one after another: every one signs in, and
// not much later than with no one else there.
TEST(LanHalfBegunHandshakes, ThreeHundredHalfBegunHandshakesDoNotKeepTwentySignInsOut) {
    net::HostTimings t;  // the real graces, deadlines and time-outs
    t.accept_pause = std::chrono::milliseconds(20);
    LanFixture lan(t);
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("real", "Real User", {{"books", true, false}});
    const auto source = [](int i) { return "127.0.1." + std::to_string(1 + i); };

    // 20 at once, and 20 one after another from one more address (each run
    // its own: the host's attempt rate rule allows 30 a minute).
    int in_turn_runs = 0;
    const auto in_turn = [&] {
        const std::string from = "127.0.1." + std::to_string(30 + in_turn_runs++);
        auto one_by_one = make_sign_in_clients(lan, 1, [&](int) { return from; });
        SignInRun all;
        for (int k = 0; k < 20; ++k) {
            const SignInRun one = sign_in_all(one_by_one, "real");
            all.seconds += one.seconds;
            all.failures.insert(all.failures.end(), one.failures.begin(), one.failures.end());
        }
        return all;
    };
    auto quiet_clients = make_sign_in_clients(lan, 20, source);
    (void)sign_in_all(quiet_clients, "real");  // the first run pays the host's warming up
    const SignInRun quiet = sign_in_all(quiet_clients, "real");
    ASSERT_TRUE(quiet.failures.empty()) << quiet.failures.front();
    const SignInRun quiet_in_turn = in_turn();
    ASSERT_TRUE(quiet_in_turn.failures.empty()) << quiet_in_turn.failures.front();

    for (const auto kind : {HeldConnections::Kind::HalfBegun, HeldConnections::Kind::Trickling}) {
        const bool trickling = kind == HeldConnections::Kind::Trickling;
        SCOPED_TRACE(trickling ? "trickling" : "silent after 16 03");
        HeldConnections held;
        // Each kind from addresses of its own: the host's attempt rate rule
        // has already counted the first kind's.
        const int first_address = trickling ? 40 : 2;
        for (int i = 0; i < 300; ++i)
            held.start(lan.host->port(), "127.0.0." + std::to_string(first_address + i % 38), kind);
        const auto& limits = lan.host->shared().limits;
        ASSERT_TRUE(LanFixture::eventually(
            [&] { return held.opened() >= 300 && limits->active_unsigned() >= limits->values().max_unsigned; },
            test::time_bound(std::chrono::seconds(10))))
            << held.opened() << " opened";
        auto clients = make_sign_in_clients(lan, 20, source);
        const SignInRun run = sign_in_all(clients, "real");
        const SignInRun run_in_turn = in_turn();
        std::printf("lan half-begun handshakes: 20 sign-ins at once in %.2f s quiet, %.2f s beside 300 %s; one "
                    "after another %.2f s quiet, %.2f s beside them (%d connections opened)\n",
                    quiet.seconds, run.seconds, trickling ? "trickling" : "silent after 16 03",
                    quiet_in_turn.seconds, run_in_turn.seconds, held.opened());
        EXPECT_TRUE(run.failures.empty()) << run.failures.front();
        EXPECT_TRUE(run_in_turn.failures.empty()) << run_in_turn.failures.front();
        // About twice the quiet figures; the margin is for a busy machine.
        const auto margin = test::time_bound(std::chrono::seconds(2));
        EXPECT_LT(Seconds(run.seconds), 3 * Seconds(quiet.seconds) + margin);
        EXPECT_LT(Seconds(run_in_turn.seconds), 3 * Seconds(quiet_in_turn.seconds) + margin);
        EXPECT_GT(held.opened(), 300);  // the held ones were given up and came again
    }
}

// The host's own work on each handshake step slowed past the grace (a pause
// each time a not-yet-greeted peer's bytes came, as a busy machine's key
// exchanges take): 64 sign-ins at once, while newcomers wait for the full
// unsigned pool, are never taken for silent peers and cut off.
TEST(LanHalfBegunHandshakes, SixtyFourSignInsOnASlowHostAreNeverRefused) {
    net::HostTimings t = LanFixture::short_timings();
    t.greeting_deadline = std::chrono::seconds(60);
    t.io_timeout = std::chrono::seconds(60);
    LanFixture lan(t);
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("many", "Many Hands", {{"books", true, false}});
    auto clients = make_sign_in_clients(lan, 64, [](int i) { return "127.0.1." + std::to_string(1 + i / 8); });
    for (auto& c : clients) c->timeouts.handshake_io = test::time_bound(std::chrono::milliseconds(60'000));

    static_assert(std::chrono::milliseconds(300) > net::ConnectionLimitValues{}.peer_grace);
    net::set_handshake_work_hook_for_tests([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    const SignInRun run = sign_in_all(clients, "many");
    net::set_handshake_work_hook_for_tests(nullptr);
    std::printf("lan half-begun handshakes: 64 sign-ins at once on a host pausing 300 ms a step in %.2f s\n",
                run.seconds);
    EXPECT_TRUE(run.failures.empty()) << run.failures.size() << " refused, the first " << run.failures.front();
}

// One address connecting again and again as fast as it is closed (32 peers
// at once, silent after `16 03`) on a host whose unsigned pool it could fill
// alone: a user at another address signs in every time within moments.
TEST(LanHalfBegunHandshakes, AReconnectFloodFromOneAddressDoesNotKeepAnotherUserOut) {
    net::HostTimings t;
    t.accept_pause = std::chrono::milliseconds(20);
    net::ConnectionLimitValues limits;
    limits.max_unsigned = 8;
    limits.max_per_address = 8;
    LanFixture lan(t, limits);
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("real", "Real User", {{"books", true, false}});
    auto clients = make_sign_in_clients(lan, 1, [](int) { return std::string("127.0.1.1"); });

    HeldConnections flood;
    for (int i = 0; i < 32; ++i) flood.start(lan.host->port(), "127.0.0.50", HeldConnections::Kind::HalfBegun);
    ASSERT_TRUE(LanFixture::eventually(
        [&] { return lan.host->shared().limits->unsigned_from("127.0.0.50") >= 8; },
        test::time_bound(std::chrono::seconds(10))));
    double slowest = 0;
    for (int k = 0; k < 5; ++k) {
        const SignInRun run = sign_in_all(clients, "real");
        ASSERT_TRUE(run.failures.empty()) << "sign-in " << k << ": " << run.failures.front();
        slowest = std::max(slowest, run.seconds);
    }
    std::printf("lan half-begun handshakes: 5 sign-ins beside a reconnect flood from one address, the slowest in "
                "%.2f s (%d flood connections)\n",
                slowest, flood.opened());
    EXPECT_LT(Seconds(slowest), test::time_bound(Seconds(2.0)));
    EXPECT_GT(flood.opened(), 32);
}

// Refused connections are held until their deadline, at most so many in all
// and from one address (beyond, closed at once), and all closed when the set
// ends.
TEST(LanHalfBegunHandshakes, RefusedConnectionsAreHeldUntilTheirDeadlineWithinTheirShares) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const auto hold = std::chrono::seconds(1);
    std::vector<int> fds;
    const auto new_fd = [&] {
        fds.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return fds.back();
    };
    struct Case {
        const char* name;
        std::vector<std::string> addresses;  // refused in this order at t0
        std::vector<bool> held;              // each one still open just after
    };
    const std::vector<Case> cases = {
        {"within both shares", {"a", "b", "a"}, {true, true, true}},
        {"beyond its address's share", {"a", "a", "a", "b"}, {true, true, false, true}},
        {"beyond the set's cap", {"a", "b", "c", "d", "e"}, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> mine;
        {
            net::RefusedConnections set(4, 2, hold);
            // Every socket made first: a closed one's number is not taken again meanwhile.
            for (std::size_t i = 0; i < c.addresses.size(); ++i) mine.push_back(new_fd());
            for (std::size_t i = 0; i < mine.size(); ++i) set.refuse(mine[i], c.addresses[i], t0);
            for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(fd_is_open(mine[i]), c.held[i]) << i;
            ASSERT_TRUE(set.next_due().has_value());
            EXPECT_EQ(*set.next_due(), t0 + hold);
            set.close_due(t0 + hold - std::chrono::milliseconds(1));  // not yet due
            for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(fd_is_open(mine[i]), c.held[i]) << i;
            set.close_due(t0 + hold);  // due: every one closed
            for (const int fd : mine) EXPECT_FALSE(fd_is_open(fd));
            EXPECT_EQ(set.size(), 0u);
            EXPECT_EQ(set.held_from("a"), 0u);
            const int later = new_fd();
            set.refuse(later, "a", t0 + hold);  // the shares are free again
            EXPECT_TRUE(fd_is_open(later));
            EXPECT_EQ(set.held_from("a"), 1u);
            mine.push_back(later);
        }  // the set closes what it still holds
        for (const int fd : mine) EXPECT_FALSE(fd_is_open(fd));
    }
    {
        net::RefusedConnections none(4, 2, std::chrono::milliseconds(0));  // no hold: closed at once
        const int fd = new_fd();
        none.refuse(fd, "a", t0);
        EXPECT_FALSE(fd_is_open(fd));
        EXPECT_FALSE(none.next_due().has_value());
    }
}

// Whether `fd`'s peer closed it without a byte within `limit`; "open" when
// it is still open then.
std::string end_within(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return "open";
    char c;
    const auto n = ::recv(fd, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET) ? "closed" : "sent a byte";
}

// A connection refused by the attempt rate rule is kept open (no byte sent)
// until its hold ends, and then closed; one held when hosting stops, or
// drains as the program's close does on a stop signal (app_state.cpp), is
// closed before the host reports it has ended.
TEST(LanHalfBegunHandshakes, ARefusedConnectionIsClosedAtTheEndOfItsHoldOrWhenHostingStops) {
    enum class End { Hold, Stop, Drain };
    for (const End end : {End::Hold, End::Stop, End::Drain}) {
        SCOPED_TRACE(end == End::Hold ? "its hold ends" : end == End::Stop ? "hosting stops" : "hosting drains");
        const bool stop_first = end != End::Hold;
        net::HostTimings t = LanFixture::short_timings();
        t.refusal_hold = stop_first ? std::chrono::milliseconds(60'000) : std::chrono::milliseconds(1'000);
        net::ConnectionLimitValues limits;
        limits.max_attempts = 1;
        LanFixture lan(t, limits);
        const int first = connect_from_source(lan.host->port(), "127.0.0.60");  // the one attempt recorded
        ASSERT_GE(first, 0);
        ASSERT_TRUE(LanFixture::eventually([&] { return lan.host->shared().limits->active_from("127.0.0.60") == 1; },
                                           test::time_bound(std::chrono::seconds(5))));
        const int refused = connect_from_source(lan.host->port(), "127.0.0.60");
        ASSERT_GE(refused, 0);
        EXPECT_EQ(end_within(refused, std::chrono::milliseconds(400)), "open");  // held
        if (stop_first) {
            const auto limit = test::time_bound(std::chrono::milliseconds(5'000));
            ASSERT_TRUE(end == End::Stop ? lan.host->stop_and_wait(limit) : lan.host->drain_and_wait(limit));
            EXPECT_EQ(end_within(refused, std::chrono::milliseconds(100)), "closed");
        } else {
            EXPECT_EQ(end_within(refused, test::time_bound(std::chrono::milliseconds(3'000))), "closed");
        }
        ::close(refused);
        ::close(first);
    }
}

// 300 connections from 38 addresses, half silent and half silent after
// `16 03`, each opened again as soon as the host closes it, past the onset of
// the attempt rate rule (made small here: two attempts a minute an
// address), so that the host refuses every one of them: sign-ins one after
// another, each from its own address, stay near their quiet time throughout.
TEST(LanHalfBegunHandshakes, AReconnectFloodRefusedByTheRateRuleDoesNotFillTheBacklog) {
    net::HostTimings t;  // the real graces, deadlines, time-outs and hold
    t.accept_pause = std::chrono::milliseconds(20);
    net::ConnectionLimitValues limits;
    limits.max_attempts = 2;
    LanFixture lan(t, limits);
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("real", "Real User", {{"books", true, false}});
    int next_source = 0;  // every sign-in from an address of its own: the rate rule allows two
    const auto sign_in_once = [&] {
        const std::string from = "127.0.3." + std::to_string(1 + next_source++);
        auto one = make_sign_in_clients(lan, 1, [&](int) { return from; });
        return sign_in_all(one, "real");
    };
    double quiet = 0;
    (void)sign_in_once();  // the first pays the host's warming up
    for (int k = 0; k < 5; ++k) {
        const SignInRun run = sign_in_once();
        ASSERT_TRUE(run.failures.empty()) << run.failures.front();
        quiet = std::max(quiet, run.seconds);
    }

    HeldConnections flood;
    for (int i = 0; i < 300; ++i)
        flood.start(lan.host->port(), "127.0.0." + std::to_string(2 + i % 38),
                    i % 2 ? HeldConnections::Kind::HalfBegun : HeldConnections::Kind::Silent);
    // Every flood address past the rule: its connections are refused now.
    ASSERT_TRUE(LanFixture::eventually([&] { return flood.opened() >= 300 + 2 * 38; },
                                       test::time_bound(std::chrono::seconds(10))))
        << flood.opened() << " opened";
    double slowest = 0;
    std::vector<std::string> failures;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    int runs = 0;
    while (std::chrono::steady_clock::now() < until) {
        const SignInRun run = sign_in_once();
        ++runs;
        failures.insert(failures.end(), run.failures.begin(), run.failures.end());
        slowest = std::max(slowest, run.seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::printf("lan half-begun handshakes: %d sign-ins beside 300 refused connections coming again at once, the "
                "slowest in %.2f s (quiet %.2f s; %d flood connections)\n",
                runs, slowest, quiet, flood.opened());
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first " << failures.front();
    // Near the quiet time, and under the second after which a system tries
    // again a connect dropped at a full backlog (the soonest it does).
    EXPECT_LT(Seconds(slowest), 3 * Seconds(quiet) + test::time_bound(Seconds(0.6)));
    EXPECT_LT(Seconds(slowest), test::time_bound(Seconds(0.9)));
}

}  // namespace
}  // namespace qv
