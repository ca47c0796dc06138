// Silent and half-open connections beside real sign-ins: a connection still
// waiting for its greeting gives its place in the small unsigned pool to a
// newer one once its grace is over, a connection that sent its greeting or
// signed in keeps it, and a flood of silent connections from many addresses
// lets every real sign-in through within seconds.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "net/host/connection_limits.hpp"
#include "support/lan_fixture.hpp"
#include "support/time_bound.hpp"

namespace qv {
namespace {

using test::LanFixture;
using LimitClock = std::chrono::steady_clock;

TEST(LanSilentConnections, TheOldestWaitingConnectionGivesWayAndNoOtherDoes) {
    net::ConnectionLimitValues v;
    v.max_total = 3;
    auto limits = std::make_shared<net::ConnectionLimits>(v);
    const auto t0 = LimitClock::now();
    auto a = limits->admit_making_room("10.0.0.1", t0);
    auto b = limits->admit_making_room("10.0.0.2", t0);
    auto c = limits->admit_making_room("10.0.0.3", t0);
    ASSERT_TRUE(a.slot && b.slot && c.slot);
    EXPECT_FALSE(a.evicted || b.evicted || c.evicted);
    for (auto* s : {&a, &b, &c}) EXPECT_TRUE(s->slot->waiting_for_peer(t0, true));
    EXPECT_FALSE(limits->admit("10.0.0.4", t0));  // the plain rule still refuses a full host

    // Full: once its grace is over, the oldest still waiting (a) is evicted,
    // its place given back at once.
    const auto later = t0 + v.peer_grace;
    auto d = limits->admit_making_room("10.0.0.4", later);
    ASSERT_TRUE(d.slot);
    EXPECT_EQ(d.evicted, a.slot->ticket());
    EXPECT_TRUE(d.slot->waiting_for_peer(later, true));
    EXPECT_TRUE(a.slot->evicted());
    EXPECT_FALSE(a.slot->greeted());  // a greeting arriving after the eviction ends the session
    EXPECT_EQ(limits->active_total(), 3u);
    EXPECT_EQ(limits->active_from("10.0.0.1"), 0u);
    a.slot.reset();  // its own release changes nothing more
    EXPECT_EQ(limits->active_total(), 3u);

    // A greeted connection and a signed-in one are never evicted.
    EXPECT_TRUE(b.slot->greeted());
    c.slot->signed_in();
    auto e = limits->admit_making_room("10.0.0.5", later + v.peer_grace);
    ASSERT_TRUE(e.slot);
    EXPECT_EQ(e.evicted, d.slot->ticket());
    e.slot->signed_in();
    EXPECT_EQ(limits->active_unsigned(), 1u);  // b, greeted
    b.slot->signed_in();
    auto f = limits->admit_making_room("10.0.0.6", later + v.peer_grace);
    EXPECT_FALSE(f.slot);  // every place is a signed-in user's
    EXPECT_FALSE(f.evicted);
    EXPECT_EQ(limits->active_unsigned(), 0u);
    b.slot.reset();
    c.slot.reset();
    d.slot.reset();
    e.slot.reset();
    EXPECT_EQ(limits->active_total(), 0u);

    // The rate and per-address rules refuse without evicting anyone.
    v.max_total = 64;
    v.max_per_address = 1;
    auto per = std::make_shared<net::ConnectionLimits>(v);
    auto held = per->admit_making_room("10.0.0.7", t0);
    auto again = per->admit_making_room("10.0.0.7", t0);
    EXPECT_FALSE(again.slot || again.evicted);
    EXPECT_FALSE(held.slot->evicted());
}

// Who gives way when the unsigned pool is full, by how long the host has
// waited for each connection not yet greeted; and what the accept loop is
// told to do with the next newcomer meanwhile. Only the host's waits for the
// peer count: its own work between them (a busy host, a slow key exchange)
// never does, a flight that moves the handshake on starts the grace afresh,
// bytes that move nothing (`16 03` and silence, a trickle) only pause it, and
// all the waits together are capped.
TEST(LanSilentConnections, AWaitingConnectionGivesWayOnlyOnceItKeptTheHostWaitingTooLong) {
    net::ConnectionLimitValues v;
    v.max_unsigned = 2;
    v.peer_grace = std::chrono::milliseconds(250);
    v.peer_wait_cap = std::chrono::seconds(2);
    using ms = std::chrono::milliseconds;
    using Room = net::ConnectionLimits::Room;
    // What the session tells its slot, from the test's start: the host
    // begins a wait (after the exchange moved on, or not) or the peer acted.
    struct Step {
        int at_ms;
        enum { Waits, WaitsOn, Acted } what;
    };
    using Steps = std::vector<Step>;
    // A peer moving its handshake on every 210 ms, each wait 200 ms (within
    // the grace each time), in `waits` waits, the last still going on.
    const auto stepper = [](int waits) {
        Steps steps;
        for (int i = 0; i < waits; ++i) {
            steps.push_back({i * 210, Step::Waits});
            steps.push_back({i * 210 + 200, Step::Acted});
        }
        steps.pop_back();
        return steps;
    };
    struct Case {
        const char* name;
        Steps first, second;  // the first admitted before the second
        int asked_ms;
        Room room;
        int evicted;  // 0 none, 1 the first, 2 the second
    };
    const Case cases[] = {
        {"both silent, neither past its grace", {{0, Step::Waits}}, {{10, Step::Waits}}, 100, Room::Wait, 0},
        {"both silent, the older past its grace", {{0, Step::Waits}}, {{10, Step::Waits}}, 300, Room::Admit, 1},
        {"the host not yet waiting for the older: the newer silent one goes", {}, {{10, Step::Waits}}, 5000,
         Room::Admit, 2},
        {"the host busy with the older's bytes however long: the newer silent one goes",
         {{0, Step::Waits}, {50, Step::Acted}}, {{10, Step::Waits}}, 5000, Room::Admit, 2},
        {"`16 03` and then silence: the same grace as silence",
         {{0, Step::Waits}, {20, Step::Acted}, {25, Step::WaitsOn}},
         {{10, Step::Waits}, {20, Step::Acted}, {200, Step::Waits}}, 260, Room::Admit, 1},
        {"a flight that moved the handshake on starts the grace afresh",
         {{0, Step::Waits}, {200, Step::Acted}, {1000, Step::Waits}},
         {{10, Step::Waits}, {20, Step::Acted}, {900, Step::Waits}}, 1100, Room::Wait, 0},
        {"a trickle that moves nothing keeps the one wait going",
         {{0, Step::Waits}, {100, Step::Acted}, {110, Step::WaitsOn}, {210, Step::Acted}, {220, Step::WaitsOn}},
         {{10, Step::Waits}, {20, Step::Acted}, {100, Step::Waits}}, 280, Room::Admit, 1},
        {"a step at a time, each within its grace, until the cap", stepper(11), {{2000, Step::Waits}}, 2150,
         Room::Admit, 1},
        {"a step at a time, each within its grace, short of the cap", stepper(10), {{2000, Step::Waits}}, 2040,
         Room::Wait, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto limits = std::make_shared<net::ConnectionLimits>(v);
        const auto t0 = LimitClock::now();
        auto first = limits->admit_making_room("10.0.0.1", t0);
        auto second = limits->admit_making_room("10.0.0.2", t0);
        ASSERT_TRUE(first.slot && second.slot);
        for (const auto& [slot, steps] : {std::pair{first.slot.get(), &c.first}, {second.slot.get(), &c.second}}) {
            for (const Step& step : *steps) {
                const auto at = t0 + ms(step.at_ms);
                EXPECT_TRUE(step.what == Step::Acted ? slot->peer_acted(at)
                                                     : slot->waiting_for_peer(at, step.what == Step::Waits));
            }
        }
        const auto at = t0 + ms(c.asked_ms);
        EXPECT_EQ(limits->room_for_newcomer(at), c.room);
        auto third = limits->admit_making_room("10.0.0.3", at);
        EXPECT_EQ(third.slot != nullptr, c.evicted != 0);
        const std::optional<std::uint64_t> expected =
            c.evicted == 1 ? std::optional(first.slot->ticket())
                           : c.evicted == 2 ? std::optional(second.slot->ticket()) : std::nullopt;
        EXPECT_EQ(third.evicted, expected);
        EXPECT_EQ(limits->active_unsigned(), 2u);
        if (c.evicted == 1) {  // an evicted session ends at its next step
            EXPECT_FALSE(first.slot->peer_acted(at));
        }
        if (c.evicted == 2) {
            EXPECT_FALSE(second.slot->waiting_for_peer(at, true));
        }
    }

    // Of those past their grace, the address holding the most unsigned
    // places gives one up first, however old the others.
    v.max_unsigned = 3;
    auto shared = std::make_shared<net::ConnectionLimits>(v);
    const auto t1 = LimitClock::now();
    auto lone = shared->admit_making_room("10.0.0.1", t1);
    auto many1 = shared->admit_making_room("10.0.0.9", t1);
    auto many2 = shared->admit_making_room("10.0.0.9", t1);
    for (auto* s : {&lone, &many1, &many2}) EXPECT_TRUE(s->slot->waiting_for_peer(t1, true));
    EXPECT_EQ(shared->unsigned_from("10.0.0.9"), 2u);
    auto newcomer = shared->admit_making_room("10.0.0.2", t1 + ms(300));
    EXPECT_EQ(newcomer.evicted, many1.slot->ticket());
    EXPECT_EQ(shared->unsigned_from("10.0.0.9"), 1u);
    newcomer.slot->signed_in();
    EXPECT_EQ(shared->unsigned_from("10.0.0.2"), 0u);
    EXPECT_FALSE(lone.slot->evicted());

    // Signed-in users holding every place: the newcomer is taken and closed,
    // not left waiting; a greeted one checking its password makes it wait.
    v.max_total = 2;
    auto full = std::make_shared<net::ConnectionLimits>(v);
    const auto t0 = LimitClock::now();
    auto a = full->admit_making_room("10.0.0.1", t0);
    auto b = full->admit_making_room("10.0.0.2", t0);
    a.slot->signed_in();
    EXPECT_TRUE(b.slot->greeted());
    EXPECT_EQ(full->room_for_newcomer(t0 + std::chrono::minutes(1)), Room::Wait);
    b.slot->signed_in();
    EXPECT_EQ(full->room_for_newcomer(t0 + std::chrono::minutes(1)), Room::Refuse);
    EXPECT_EQ(full->active_signed_in(), 2u);
    a.slot.reset();
    EXPECT_EQ(full->room_for_newcomer(t0), Room::Admit);
}

// A loopback TCP connection from `source` that sends nothing; -1 on failure.
int silent_connect(std::uint16_t port, const std::string& source) {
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

// 64 silent connections from 127.0.0.2-17 (4 each, within the per-address
// limit), each opened again as soon as the host closes it, beside 15 real
// sign-ins: every sign-in is welcomed within seconds, and the signed-in
// users are served while the flood goes on.
TEST(LanSilentConnections, SixtyFourSilentConnectionsDoNotKeepRealSignInsOut) {
    net::HostTimings t;  // the real greeting deadline and time-outs
    t.accept_pause = std::chrono::milliseconds(20);
    LanFixture lan(t);
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("real", "Real User", {{"books", true, false}});
    const std::uint16_t port = lan.host->port();

    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < 64; ++i) {
        flood.emplace_back([&, i] {
            const std::string source = "127.0.0." + std::to_string(2 + i / 4);
            while (!stop.load()) {
                const int fd = silent_connect(port, source);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                ++opened;
                // Silent until the host closes it (or the test ends).
                while (!stop.load()) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 50) > 0) break;
                }
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // All 64 connected: the unsigned pool's places are held, the rest wait in
    // the backlog.
    const auto& limits = lan.host->shared().limits;
    const std::size_t pool = net::ConnectionLimitValues{}.max_unsigned;
    ASSERT_TRUE(LanFixture::eventually([&] { return opened.load() >= 64 && limits->active_unsigned() >= pool; },
                                       std::chrono::seconds(10)))
        << opened.load() << " opened, " << limits->active_unsigned() << " unsigned";

    auto profile = net::load_host_profile(lan.client_dir());
    ASSERT_TRUE(profile);
    const auto bound = test::time_bound(std::chrono::duration<double>(5.0));
    std::vector<std::unique_ptr<net::ClientState>> signed_in;
    std::vector<std::unique_ptr<test::TempDir>> dirs;
    double slowest = 0;
    for (int k = 0; k < 15; ++k) {
        auto dir = std::make_unique<test::TempDir>();
        ASSERT_TRUE(net::save_host_profile(dir->path(), *profile).has_value());
        net::ClientTimeouts timeouts;
        timeouts.source_ip = "127.0.1." + std::to_string(1 + k / 5);  // at most 5 at once per address
        auto state = std::make_unique<net::ClientState>();
        const auto started = std::chrono::steady_clock::now();
        auto r = net::sign_in_to_host(dir->path(), *state, "real", test::kLanPassword, timeouts);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(r.has_value()) << "sign-in " << k << ": " << r.error();
        EXPECT_LT(took, bound) << "sign-in " << k;
        slowest = std::max(slowest, took.count());
        signed_in.push_back(std::move(state));
        dirs.push_back(std::move(dir));
    }
    std::printf("lan silent connections: 15 sign-ins beside the flood, the slowest in %.2f s\n", slowest);
    // The flood is still on, and every signed-in user is answered.
    EXPECT_GT(opened.load(), 64);
    // A sign-in is counted once the host has sent its welcome, which the
    // client may read first.
    EXPECT_TRUE(LanFixture::eventually([&] { return limits->active_signed_in() == 15u; }, std::chrono::seconds(5)))
        << limits->active_signed_in() << " signed in";
    EXPECT_LE(limits->active_unsigned(), pool);
    for (auto& s : signed_in) {
        auto r = net::relay_command(*s, "period_closed_through", json::Value());
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_NE(r->find("ok"), nullptr) << json::write(*r);
    }
    stop = true;
    for (auto& th : flood) th.join();
    for (auto& s : signed_in) s->exchange(nullptr);
}

}  // namespace
}  // namespace qv
