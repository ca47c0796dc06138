// Connection limits, and the client's relay against a scripted host.
#include <gtest/gtest.h>

#include <optional>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include "net/client/client_service.hpp"
#include "net/host/connection_limits.hpp"
#include "net/identity.hpp"
#include "net/link_words.hpp"
#include "support/lan_fixture.hpp"

namespace qv {
namespace {

using test::LanFixture;
using LimitClock = std::chrono::steady_clock;

// Walks one limiter through its rules with made-up times: admit() takes the clock value as an
// argument, so a whole minute passes without sleeping. A slot counts as active until its
// unique_ptr goes, which is why held keeps eight of them and the unstored results give theirs back
// within the same statement.
TEST(LanLimits, RateTotalAndPerAddressRules) {
    auto limits = std::make_shared<net::ConnectionLimits>();
    const auto t0 = LimitClock::now();
    std::vector<std::unique_ptr<net::ConnectionSlot>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(limits->admit("10.0.0.1", t0));
        ASSERT_TRUE(held.back());
    }
    // The refused ninth attempt still uses up one of the 30 allowed per minute; without that stamp
    // the sum further down would be 29 and the first refusal at t0 + 2 s would not happen.
    EXPECT_FALSE(limits->admit("10.0.0.1", t0));  // 9th at once from one address (recorded)
    EXPECT_TRUE(limits->admit("10.0.0.2", t0));   // another address is fine (slot given back at once)
    // Leaves seven slots held, so the 21 attempts below go from seven to eight active and back,
    // and stay clear of the limit of eight at once.
    held.pop_back();
    for (int i = 0; i < 21; ++i) EXPECT_TRUE(limits->admit("10.0.0.1", t0 + std::chrono::seconds(1))) << i;
    // 8 + 1 + 21 = 30 recorded attempts: the 31st within 60 s is refused and not recorded.
    EXPECT_FALSE(limits->admit("10.0.0.1", t0 + std::chrono::seconds(2)));
    // A second refusal shows that the window has not moved yet: the nine stamps of t0 are 59 s old
    // and still count. One second later they drop out and 21 remain.
    EXPECT_FALSE(limits->admit("10.0.0.1", t0 + std::chrono::seconds(59)));
    // The stamps at t0 are exactly 60 s old at t0 + 60 s: they go, and room is made.
    EXPECT_TRUE(limits->admit("10.0.0.1", t0 + std::chrono::seconds(60)));
    // The refused and the short-lived admissions must have left no trace in the active count, so
    // just the seven slots in held are seen.
    EXPECT_EQ(limits->active_from("10.0.0.1"), 7u);
    held.clear();
    EXPECT_EQ(limits->active_total(), 0u);
    EXPECT_EQ(limits->active_from("10.0.0.1"), 0u);
    limits->release("10.9.9.9");  // unknown address: only the total, not below zero
    EXPECT_EQ(limits->active_total(), 0u);

    // Two different addresses fill a total of two, so the refusal of the third cannot come from
    // the per-address rule. Resetting b frees its place at once, at the same clock value.
    net::ConnectionLimitValues small;
    small.max_total = 2;
    auto two = std::make_shared<net::ConnectionLimits>(small);
    auto a = two->admit("a", t0), b = two->admit("b", t0);
    EXPECT_FALSE(two->admit("c", t0));
    b.reset();
    EXPECT_TRUE(two->admit("c", t0));
}

// True when the peer closed the connection without sending a byte.
bool closed_without_a_byte(int fd) {
    pollfd p{fd, POLLIN, 0};
    // An orderly close makes the socket readable, so poll wakes for it as it does for data. A
    // time-out after 2 s or a poll error counts as not closed.
    if (::poll(&p, 1, 2000) <= 0) return false;
    char c;
    // recv gives 0 for an orderly end, 1 when a byte was sent and -1 for a reset, so a connection
    // that is reset does not pass as closed here.
    return ::recv(fd, &c, 1, 0) == 0;
}

// Connects to loopback; port is in host byte order. The caller owns the returned descriptor and
// must close it. A failed connect is reported through EXPECT, since ASSERT cannot be used in a
// function that returns a value, and the descriptor is returned all the same.
int tcp_connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

TEST(LanLimits, TheNinthConnectionFromOneAddressIsClosedBeforeAnyByte) {
    net::HostTimings t = LanFixture::short_timings();
    // The sockets below send nothing at all, so the host's waits must outlast the whole test; if a
    // session timed out early, its slot would come free and the ninth connection could be let in.
    t.greeting_deadline = std::chrono::seconds(10);
    t.io_timeout = std::chrono::seconds(10);
    LanFixture lan(t);
    std::vector<int> fds;
    for (int i = 0; i < 8; ++i) fds.push_back(tcp_connect(lan.host->port()));
    // connect() succeeds as soon as the kernel has queued the connection, before the host has
    // taken it. Waiting for eight running sessions makes sure that the next connection really is
    // the ninth.
    ASSERT_TRUE(LanFixture::eventually([&] { return lan.host->shared().running_sessions() == 8; }));
    const int ninth = tcp_connect(lan.host->port());
    EXPECT_TRUE(closed_without_a_byte(ninth));
    ::close(ninth);
    ::close(fds.back());
    fds.pop_back();
    // The host learns of the close on its own threads, so the slot comes back a little later.
    // Connecting before the total has dropped to seven could still meet the limit.
    ASSERT_TRUE(LanFixture::eventually([&] { return lan.host->shared().limits->active_total() == 7; }));
    auto raw = lan.raw_connect();  // admitted again
    EXPECT_TRUE(raw);
    for (int fd : fds) ::close(fd);
}

// One relayed list_accounts as text: the reply, or "rejected: {why}".
std::string relay_text(net::ClientState& state) {
    auto r = net::relay_command(state, "list_accounts", json::Value());
    return r ? json::write(*r) : "rejected: " + r.error();
}

// A host that dies before its greeting: at the handshake (the socket closed as
// soon as it is accepted) or once the hello is read (the socket reset). The
// sign-in says so in words.
TEST(LanClient, AHostThatDiesBeforeItsGreetingIsToldInWords) {
    test::TempDir host_dir;
    // Both cases share one identity and TLS setup; the profile saved in each round carries this
    // certificate's fingerprint, so the client is told to expect the host it meets.
    auto id = net::load_or_create_host_identity(host_dir.path());
    ASSERT_TRUE(id.has_value());
    auto tls = net::make_server_tls(id->cert_der, id->key_der);
    ASSERT_TRUE(tls.has_value());
    struct Case {
        const char* name;
        bool after_hello;
        // Used just for the case after the hello. The handshake message contains the address,
        // whose port is not known until bind, so it is put together inside the loop.
        std::string words;
    };
    const std::vector<Case> cases = {
        {"handshake", false, ""},
        {"greeting", true, net::greeting_failed_words(net::LinkFault::Ended)},
    };
    for (const Case& c : cases) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays 0, so the kernel picks a free port. getsockname then writes the chosen
        // port back into a, and needs len to hold the size of a beforehand.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Listening starts before the server thread and the sign-in, so the client's connection is
        // queued even if the thread has not reached accept yet.
        ASSERT_EQ(::listen(listener, 4), 0);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        const std::string address = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
        // The lambda holds listener, c and tls by reference; the join after the sign-in keeps them
        // alive for as long as the thread runs.
        std::thread server([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            if (!c.after_hello) {
                ::close(fd);
                return;
            }
            net::prepare_stream_socket(fd);
            net::TlsStream s(fd, *tls);
            s.set_read_timeout(std::chrono::seconds(5));
            std::string error, body;
            // The two calls report in opposite senses: accept_handshake gives true on success,
            // while read_frame gives a value that tests true on failure.
            if (!s.accept_handshake(error) || boundary::read_frame(s, body)) return;
            // Linger switched on with a time of zero makes the close of this socket send a reset
            // instead of an orderly end. It must be set before the stream goes out of scope at the
            // end of the lambda.
            const linger now{1, 0};
            (void)::setsockopt(s.fd(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        });
        test::TempDir dir;
        // The token is a mere filler of 64 letters, as this server reads the hello without looking
        // into it.
        ASSERT_TRUE(net::save_host_profile(dir.path(), {address, net::format_host_fingerprint(id->cert_der),
                                                        std::string(64, 'a'), ""})
                        .has_value());
        net::ClientState state;
        auto r = net::sign_in_to_host(dir.path(), state, "pat", "pw");
        server.join();
        ::close(listener);
        ASSERT_FALSE(r.has_value()) << c.name;
        const std::string expected =
            c.after_hello ? c.words
                          : "The computer at " + address +
                                " ended the connection before it could be secured. Check that Quorvane is still "
                                "hosting there, then try again in a moment.";
        EXPECT_EQ(r.error(), expected) << c.name;
        // A sign-in that fails leaves the state as not connected rather than cut off, so the relay
        // answers with the plain words and not with those of a lost session.
        EXPECT_EQ(relay_text(state), "rejected: Not connected to a host. Sign in first.") << c.name;
    }
}

// serve() compares a script's whole answer with these two texts and acts on them; neither is sent
// to the client.
constexpr const char* kResetConnection = "<reset>";
constexpr const char* kCloseConnection = "<close>";

// A host that welcomes any hello, then answers each request with `script(id)`
// (an empty text: no answer at all; kResetConnection / kCloseConnection: the
// connection is reset / closed once the request is read).
class ScriptedHost {
public:
    // Sets up the identity, the TLS configuration and a listener on a port chosen by the kernel.
    // The thread starts last, because serve() reads tls_ and listener_ without a lock, and because
    // port and fingerprint must be ready for the client when the constructor returns.
    explicit ScriptedHost(std::function<std::string(std::uint64_t)> script) : script_(std::move(script)) {
        auto id = net::load_or_create_host_identity(dir_.path());
        EXPECT_TRUE(id.has_value());
        fingerprint = net::format_host_fingerprint(id->cert_der);
        tls_ = *net::make_server_tls(id->cert_der, id->key_der);
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedHost() {
        // The order matters: the flag ends the loop in serve(), the shutdown wakes a thread still
        // blocked in accept, and the listener is closed after the join so that its descriptor
        // number cannot be reused while the thread may still use it. A thread waiting in
        // read_frame is not woken by this; it ends when the client leaves or its 5 s read time-out
        // passes.
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }

    std::uint16_t port = 0;
    std::string fingerprint;

private:
    // Runs on thread_ and serves a single connection, so a second sign-in to the same ScriptedHost
    // would get no greeting. Leaving the function destroys the TLS stream and with it ends the
    // session.
    void serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        net::prepare_stream_socket(fd);
        net::TlsStream s(fd, tls_);
        s.set_read_timeout(std::chrono::seconds(5));
        std::string error, body;
        if (!s.accept_handshake(error) || boundary::read_frame(s, body)) return;
        (void)boundary::write_frame(s, boundary::write_host_greeting(boundary::WelcomeGreeting{"Scripted"}));
        // The client's ids go on from a base of its own (never reused across
        // sessions); the script sees them counted from 1, and a reply it
        // writes for its number goes out with the client's id.
        std::optional<std::uint64_t> first;
        // read_frame tests true on failure, so the loop also ends when the client disconnects or
        // sends nothing for 5 s.
        while (!stop_ && !boundary::read_frame(s, body)) {
            auto req = json::read_text_unique_keys<boundary::BoundaryRequest>(body);
            if (req && !first) first = req->id;
            // With a first id of 41, the requests 41, 42 and 43 reach the script as 1, 2 and 3. A
            // body that cannot be read as a request is passed on as 0.
            const std::uint64_t n = req ? req->id - *first + 1 : 0;
            std::string answer = script_(n);
            const std::string scripted = "{\"id\":" + std::to_string(n);
            // The character after the number is checked too, so that for n = 1 a reply starting
            // with id 12 is not taken for id 1. With n = 1 and client id 41, {"id":1,"ok":[]} goes
            // out as {"id":41,"ok":[]}. A reply written with another number keeps it, which is how
            // a script plays a host that answers the wrong request.
            if (req && answer.rfind(scripted, 0) == 0 && answer.size() > scripted.size() &&
                (answer[scripted.size()] == ',' || answer[scripted.size()] == '}')) {
                answer = "{\"id\":" + std::to_string(req->id) + answer.substr(scripted.size());
            }
            if (answer.empty()) {
                // Keeps the connection open well past the 500 ms that RelayClient waits, so the
                // client runs into its own time-out instead of seeing the stream end.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                return;
            }
            if (answer == kResetConnection) {  // the host dies: the client reads a reset
                // As in the test above, zero linger turns the close on return into a reset.
                const linger now{1, 0};
                (void)::setsockopt(s.fd(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
                return;
            }
            if (answer == kCloseConnection) return;  // the stream ends without a reply
            if (boundary::write_frame(s, answer)) return;
        }
    }

    test::TempDir dir_;
    // Called on the server thread, so whatever a test's lambda captures by reference must be
    // declared before the host and outlive it.
    std::function<std::string(std::uint64_t)> script_;
    std::shared_ptr<net::TlsConfig> tls_;
    int listener_ = -1;
    // Atomic because the destructor sets it on the test's thread while serve() reads it on its
    // own.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Signs in while it is constructed, so a test can relay at once. Declare it after its
// ScriptedHost: it is then destroyed first, and the host's thread is not left waiting for a client
// that is still there.
struct RelayClient {
    explicit RelayClient(const ScriptedHost& host) {
        EXPECT_TRUE(net::save_host_profile(dir.path(), {"127.0.0.1:" + std::to_string(host.port), host.fingerprint,
                                                        std::string(64, 'a'), ""})
                        .has_value());
        net::ClientTimeouts t;
        // Must stay below the 1500 ms for which a silent ScriptedHost holds the connection;
        // otherwise a silent host would look like one that closed.
        t.session_io = std::chrono::milliseconds(500);
        auto r = net::sign_in_to_host(dir.path(), state, "pat", "pw", t);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    }
    std::string relay(const std::string& command = "list_accounts") {
        auto r = net::relay_command(state, command, json::Value());
        // The prefix tells a command the relay itself turned down from a reply that carries an err
        // object, which comes back as plain JSON.
        return r ? json::write(*r) : "rejected: " + r.error();
    }
    test::TempDir dir;
    net::ClientState state;
};

TEST(LanRelay, IdsCountOnAndRepliesAreReadAsTheClientPromises) {
    std::vector<std::uint64_t> seen;
    // seen is filled on the server thread without a lock. Reading it at the end works because the
    // client has by then received the reply to the sixth request, which was sent after the last
    // push.
    ScriptedHost host([&](std::uint64_t id) -> std::string {
        seen.push_back(id);
        switch (id) {
            case 1: return R"({"id":1,"err":{"code":"stale","message":"Changed.","details":{"table":"accounts"}}})";
            case 2: return R"({"id":2,"ok":[1,2]})";
            case 3: return R"({"id":3})";
            case 4: return R"({"id":4,"err":{"message":"no code"}})";
            case 5: return R"({"id":5,"ok":1,"err":{"code":"validation","message":"both"}})";
            // The sixth request gets id 0, which serve() does not rewrite, so the client sees a
            // reply that does not belong to its request.
            default: return R"({"id":0,"err":{"code":"invalid_request","message":"x"}})";
        }
    });
    RelayClient c(host);
    // Code and message pass through, while the details object and the id are left out of what the
    // caller gets.
    EXPECT_EQ(c.relay(), R"({"err":{"code":"stale","message":"Changed."}})");
    EXPECT_EQ(c.relay(), R"({"ok":[1,2]})");
    // A reply with neither ok nor err counts as success with a null result.
    EXPECT_EQ(c.relay(), R"({"ok":null})");
    // An err without a code is given the code unknown and keeps its message.
    EXPECT_EQ(c.relay(), R"({"err":{"code":"unknown","message":"no code"}})");
    // When ok and err are both present, err wins, so a contradictory reply is not shown as a
    // success.
    EXPECT_EQ(c.relay(), R"({"err":{"code":"validation","message":"both"}})");
    // After a mismatched id the client can no longer tell which reply belongs to which request, so
    // it reports a transport error and gives up the session.
    EXPECT_EQ(c.relay(), R"({"err":{"code":"transport","message":"the host answered a different request"}})");
    EXPECT_EQ(c.relay(), "rejected: " + net::cut_off_words("The connection to the host was ended (the host answered a "
                                                           "different request), so nothing of this request was sent. "
                                                           "Sign in to the host again from the company menu."));
    // Seven commands were relayed but six arrived: the last one was turned down on the client's
    // side, as its words promise.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
    // Cut off: the status says so, with the words the session ended with.
    auto status = net::client_status_of(c.dir.path(), c.state);
    EXPECT_FALSE(status.connected);
    EXPECT_TRUE(status.cut_off);
    // The status holds the bare reason, while the relay's rejection above passes the same text
    // through cut_off_words.
    EXPECT_EQ(status.cut_off_words.value_or(""),
              "The connection to the host was ended (the host answered a different request), so nothing of this "
              "request was sent. Sign in to the host again from the company menu.");
}

TEST(LanRelay, ASilentHostEndsTheSessionWithTransport) {
    ScriptedHost host([](std::uint64_t) { return std::string(); });
    RelayClient c(host);  // session reads time out after 0.5 s
    const std::string r = c.relay();
    // The message goes through json::write so that the expected text is quoted and escaped the
    // same way as in the real reply.
    EXPECT_EQ(r, R"({"err":{"code":"transport","message":)" + json::write(json::Value(net::lost_host_words(
                                                                  net::LinkFault::TimedOut))) +
                     "}}");
    // The first command reports the loss as a reply; later ones are rejected outright, with the
    // time-out remembered as the reason.
    EXPECT_EQ(c.relay(), "rejected: " + net::cut_off_words(net::still_lost_words(net::LinkFault::TimedOut)));
}

// A host that dies with a request in flight: the reply says so in words, and
// so does every command after it, until the user disconnects (or signs in).
TEST(LanRelay, AHostLostMidRequestIsToldInWordsUntilASignInOrDisconnect) {
    struct Case {
        const char* name;
        const char* answer;
        net::LinkFault fault;
    };
    for (const Case& k : {Case{"reset", kResetConnection, net::LinkFault::Ended},
                          Case{"closed", kCloseConnection, net::LinkFault::Ended},
                          Case{"silent", "", net::LinkFault::TimedOut}}) {
        // The first request is answered properly, so the loss hits a session known to work, with
        // the second request in flight.
        ScriptedHost host([&](std::uint64_t id) { return id == 1 ? std::string(R"({"id":1,"ok":[]})") : k.answer; });
        RelayClient c(host);
        EXPECT_EQ(c.relay(), R"({"ok":[]})") << k.name;
        const std::string lost = c.relay();
        EXPECT_EQ(lost, R"({"err":{"code":"transport","message":)" + json::write(json::Value(net::lost_host_words(k.fault))) +
                            "}}")
            << k.name;
        // The raw wording of the system or the TLS layer must not leak into a message meant for
        // the user.
        for (const char* raw : {"os error", "Connection reset", "connection closed", "Broken pipe", "timed out"})
            EXPECT_EQ(lost.find(raw), std::string::npos) << k.name << ": " << lost;
        // Repeating a different command shows that the lost state neither wears off nor depends on
        // which command met the loss.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.relay("create_invoice"), "rejected: " + net::cut_off_words(net::still_lost_words(k.fault)))
                << k.name << " " << i;
        const auto cut_off = net::client_status_of(c.dir.path(), c.state);
        EXPECT_FALSE(cut_off.connected) << k.name;
        EXPECT_TRUE(cut_off.cut_off) << k.name;
        EXPECT_EQ(cut_off.cut_off_words.value_or(""), net::still_lost_words(k.fault)) << k.name;
        // Disconnecting clears the remembered loss: the relay goes back to its plain words and the
        // status to cut_off false with no text.
        net::disconnect_client(c.state);
        EXPECT_EQ(c.relay(), "rejected: Not connected to a host. Sign in first.") << k.name;
        EXPECT_EQ(json::write(net::client_status_of(c.dir.path(), c.state)),
                  R"({"connected":false,"display_name":null,"address":null,"cut_off":false,"cut_off_words":null})")
            << k.name;
    }
}

TEST(LanClient, AddressesAndProfilesAreReadAsTyped) {
    // Spaces around the address are dropped and port 46600 is added when none was typed; a port
    // that was given stays.
    EXPECT_EQ(net::normalize_host_address("  192.168.1.20 "), "192.168.1.20:46600");
    EXPECT_EQ(net::normalize_host_address("192.168.1.20:5000"), "192.168.1.20:5000");
    auto v6 = net::connect_to_host("[fe80::1]:46600", std::nullopt);
    ASSERT_FALSE(v6.has_value());
    EXPECT_EQ(v6.error(), "'[fe80::1]' cannot be used by the TLS layer as a server name.");
    // connect_to_host adds no port of its own, so an address has to pass through
    // normalize_host_address first. Just the start of the message is compared, as the rest comes
    // from the lookup.
    auto no_port = net::connect_to_host("192.168.1.20", std::nullopt);
    ASSERT_FALSE(no_port.has_value());
    EXPECT_TRUE(no_port.error().starts_with("'192.168.1.20' is not an address this machine can look up: "));
    // A closed port on loopback is refused at once.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 and closing again yields a port number on which nothing listens, without
    // fixing one in the test.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    const auto port = ntohs(a.sin_port);
    ::close(probe);
    auto refused = net::connect_to_host("127.0.0.1:" + std::to_string(port), std::nullopt);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), net::cannot_reach_words("127.0.0.1:" + std::to_string(port),
                                                       "nothing accepts connections on that port", port));

    test::TempDir dir;
    EXPECT_FALSE(net::load_host_profile(dir.path()));
    {
        // The inner block closes the stream, which flushes the text to disk before the profile is
        // loaded.
        std::ofstream f(dir / net::kHostProfileFile);
        f << R"({"address":"h:1","fingerprint":"f","device_token":"t"})";
    }
    auto p = net::load_host_profile(dir.path());
    ASSERT_TRUE(p);
    // A profile without last_login still loads, with an empty text in its place.
    EXPECT_EQ(p->last_login, "");
    {
        std::ofstream f(dir / net::kHostProfileFile);
        f << "{nope";
    }
    net::ClientState state;
    // A profile that cannot be parsed is treated like a missing one, so the user is told to pair
    // instead of being shown a parse error.
    auto s = net::sign_in_to_host(dir.path(), state, "a", "b");
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error(), "This machine is not paired with a host yet. Pair it first.");
    // Forgetting works on the unreadable file too, and succeeds again once the file is gone, so
    // callers need not check first.
    EXPECT_TRUE(net::forget_host(dir.path(), state).has_value());
    EXPECT_FALSE(std::filesystem::exists(dir / net::kHostProfileFile));
    EXPECT_TRUE(net::forget_host(dir.path(), state).has_value());
}

TEST(LanHosting, TailscaleInterfaceRule) {
    const std::uint32_t cgnat = (100u << 24) | (101u << 16) | (102u << 8) | 103u;
    EXPECT_TRUE(net::is_tailscale_interface("tailscale0", cgnat));
    EXPECT_TRUE(net::is_tailscale_interface("utun3", cgnat));
    // The name is compared without regard to case.
    EXPECT_TRUE(net::is_tailscale_interface("WG0", cgnat));
    EXPECT_FALSE(net::is_tailscale_interface("eth0", cgnat));
    EXPECT_FALSE(net::is_tailscale_interface("tailscale0", (10u << 24) | 5u));
    EXPECT_FALSE(net::is_tailscale_interface("tailscale0", (100u << 24) | (128u << 16)));
    // A name shorter than the prefixes must be refused without reading past its end.
    EXPECT_FALSE(net::is_tailscale_interface("w", cgnat));
}

}  // namespace
}  // namespace qv
