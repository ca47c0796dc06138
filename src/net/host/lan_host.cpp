#include "net/host/lan_host.hpp"
#include "util/text.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "db/company_files.hpp"
#include "net/host/host_session.hpp"
#include "net/host/newcomers.hpp"
#include "net/host/refused_connections.hpp"
#include "net/identity.hpp"
#include "net/link_words.hpp"
#include "net/tls_stream.hpp"
#include "util/random_bytes.hpp"

namespace qv::net {

namespace {

// How often the accept loop looks again while the unsigned pool is full.
constexpr std::chrono::milliseconds kFullPoolPause{10};
// Connections taken from the backlog and held until there is a place for
// them (newcomers.hpp): enough for several hundred quiet peers at once.
constexpr std::size_t kMaxHeldNewcomers = 512;
// Connections taken from the backlog before the loop admits again.
constexpr std::size_t kAcceptRound = 64;
// Refused connections kept open a moment (refused_connections.hpp): in all,
// and from one address, so that one address cannot take every place. The
// whole is also kept to a quarter of the process's descriptor limit, so that
// held refusals never leave the books, their log or a backup without one.
constexpr std::size_t kMaxHeldRefusals = 1024;
constexpr std::size_t kMaxHeldRefusalsPerAddress = 64;

std::size_t held_refusals_cap() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return kMaxHeldRefusals;
    return std::clamp<std::size_t>(static_cast<std::size_t>(lim.rlim_cur / 4), 16, kMaxHeldRefusals);
}

using SteadyClock = std::chrono::steady_clock;

// A failure of the listener's or the accept thread's set-up, in words
// without the error number.
std::string host_os_error(int e) { return "Hosting could not start: " + socket_error_words(e) + "."; }

// Linux keeps 15 characters of a thread name; longer names are cut there.
void name_this_thread(std::string_view name) {
    const std::string cut(name.substr(0, 15));
    (void)pthread_setname_np(pthread_self(), cut.c_str());
}

std::optional<std::string> peer_address_text(const sockaddr_storage& addr) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        if (!inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf)) return std::nullopt;
        return std::string(buf);
    }
    if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        if (!inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf)) return std::nullopt;
        return std::string(buf);
    }
    return std::nullopt;
}

void run_session_thread(SessionContext ctx) {
    name_this_thread("quoracct-host-session");
    const std::shared_ptr<HostShared> host = ctx.host;
    host_session(std::move(ctx));  // closes the socket and gives the slot back when it returns
    release_tls_thread_state();    // before the end is reported: a waiter may be the process's exit
    host->thread_ended();
}

// Starts the session of an admitted connection, or hands it to `refused`.
void start_session(const std::shared_ptr<HostShared>& host, Newcomers::Newcomer newcomer,
                   RefusedConnections& refused) {
    auto admission = host->limits->admit_making_room(newcomer.address, host->now());
    if (admission.evicted) host->interrupt_connection(*admission.evicted);
    if (!admission.slot) {
        refused.refuse(newcomer.fd, newcomer.address, SteadyClock::now());  // before any TLS byte, unlogged
        return;
    }
    SessionContext ctx{host, newcomer.fd, std::move(newcomer.address), std::move(admission.slot)};
    host->thread_starting();
    try {
        std::thread(run_session_thread, std::move(ctx)).detach();
    } catch (const std::system_error&) {
        host->thread_ended();
        // A context not moved into a thread is dropped here: slot back, socket closed.
        if (ctx.fd >= 0) ::close(ctx.fd);
    }
}

// Waits until the listener has a connection queued, or `limit` passed.
void wait_for_connection(int listener, std::chrono::milliseconds limit) {
    pollfd p{listener, POLLIN, 0};
    (void)::poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(limit.count(), 0)));
}

// Takes and admits connections until hosting stops; every socket it still
// holds (newcomers, refusals) is closed when it returns.
void accept_until_stopped(int listener, const std::shared_ptr<HostShared>& host) {
    ConnectionLimits& limits = *host->limits;
    // Declared before the newcomers: those it lets go are held here, and on
    // the way out the newcomers close theirs first.
    RefusedConnections refused(held_refusals_cap(), kMaxHeldRefusalsPerAddress, host->timings.refusal_hold);
    Newcomers newcomers(kMaxHeldNewcomers, limits.values().max_per_address,
                        [&](int fd, const std::string& address) { refused.refuse(fd, address, SteadyClock::now()); });
    const auto rank = [&](const std::string& address) { return limits.queue_rank(address, host->now()); };
    while (!host->stop.load()) {
        refused.close_due(SteadyClock::now());
        // The connections the system has queued are taken at once (a round
        // at a time, so that peers connecting again as fast as they are
        // closed cannot keep the loop from admitting), so that its backlog
        // never fills; the newcomers wait here for a place.
        bool took = false;
        bool failed = false;  // out of descriptors or memory: the queue stays, so waiting on it would spin
        for (std::size_t n = 0; n < kAcceptRound; ++n) {
            sockaddr_storage addr{};
            socklen_t len = sizeof addr;
            const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR) continue;
                failed = errno != EAGAIN && errno != EWOULDBLOCK;
                break;  // none queued, or a failure: looked at again after the wait
            }
            took = true;
            const auto address = peer_address_text(addr);
            if (!address) {
                ::close(fd);
                continue;
            }
            newcomers.hold(fd, *address);
        }
        // The unsigned pool full of connections that keep their places a
        // moment more: the newcomers wait rather than being refused
        // (connection_limits.hpp).
        bool waiting = false;
        while (!newcomers.empty() && !host->stop.load()) {
            const auto room = limits.room_for_newcomer(host->now());
            if (room == ConnectionLimits::Room::Wait) {
                waiting = true;
                break;
            }
            auto newcomer = newcomers.next(rank);
            if (room == ConnectionLimits::Room::Refuse)  // signed-in users hold every place
                refused.refuse(newcomer->fd, newcomer->address, SteadyClock::now());
            else start_session(host, std::move(*newcomer), refused);
        }
        if (took) continue;
        // Nothing queued: wait for the next connection (taken as soon as it
        // comes), at most the pause (the stop flag is looked at after it),
        // less while newcomers wait for a place, and no later than the next
        // held refusal is due.
        auto limit = waiting ? std::min(host->timings.accept_pause, kFullPoolPause) : host->timings.accept_pause;
        if (const auto due = refused.next_due()) {
            const auto until = std::chrono::ceil<std::chrono::milliseconds>(*due - SteadyClock::now());
            limit = std::min(limit, std::max(until, std::chrono::milliseconds(0)));
        }
        if (failed) std::this_thread::sleep_for(limit);
        else wait_for_connection(listener, limit);
    }
}

void host_accept_loop(int listener, std::shared_ptr<HostShared> host) {
    name_this_thread("quoracct-host-accept");
    accept_until_stopped(listener, host);
    ::close(listener);
    host->accept_ended();
}

}  // namespace

LanHost::~LanHost() { stop(); }

std::string LanHost::begin_pairing() {
    std::uint32_t n[3];
    if (!util::random_bytes(n, sizeof n)) return {};
    char display[16];
    std::snprintf(display, sizeof display, "%03u %03u %03u", n[0] % 1000, n[1] % 1000, n[2] % 1000);
    PairingWindow window{db::normalize_pairing_code(display), shared_->now() + shared_->timings.pairing_lifetime, 3};
    std::lock_guard lock(shared_->pairing->mutex);
    shared_->pairing->window = std::move(window);
    return display;
}

void LanHost::cancel_pairing() {
    std::lock_guard lock(shared_->pairing->mutex);
    shared_->pairing->window.reset();
}

void LanHost::stop() { shared_->request_stop(); }

bool LanHost::stop_and_wait(std::chrono::milliseconds limit) {
    stop();
    return shared_->wait_until_idle(limit);
}

bool LanHost::drain_and_wait(std::chrono::milliseconds limit) {
    shared_->request_drain();
    if (shared_->wait_until_idle(limit)) return true;
    return stop_and_wait(std::chrono::seconds(1));
}

std::expected<std::shared_ptr<LanHost>, std::string> start_lan_host(HostStartOptions options) {
    ensure_tls_ready();
    auto identity = load_or_create_host_identity(options.folder);
    if (!identity) return std::unexpected(identity.error());
    std::string fingerprint = format_host_fingerprint(identity->cert_der);
    auto tls = make_server_tls(identity->cert_der, identity->key_der);
    if (!tls) return std::unexpected(tls.error());

    const std::string bind_text = "0.0.0.0:" + std::to_string(options.port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(bind_failed_words(bind_text, errno));
    int one = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(options.port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int e = errno;
        ::close(fd);
        return std::unexpected(bind_failed_words(bind_text, e));
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        const int e = errno;
        ::close(fd);
        return std::unexpected(host_os_error(e));
    }

    auto shared = std::make_shared<HostShared>();
    shared->db = std::move(options.db);
    shared->session_key = options.session_key;
    shared->tls = std::move(*tls);
    shared->cert_der = std::move(identity->cert_der);
    shared->limits = std::make_shared<ConnectionLimits>(options.limits);
    shared->timings = options.timings;
    if (options.now) shared->now = std::move(options.now);
    // Answers a stopped run of the host gave are known again.
    shared->requests->keep_in(shared->db, shared->now(), RequestMemory::WallClock::now());
    shared->accept_started();
    try {
        std::thread(host_accept_loop, fd, shared).detach();
    } catch (const std::system_error& e) {
        shared->accept_ended();
        ::close(fd);
        return std::unexpected(host_os_error(e.code().value()));
    }
    return std::make_shared<LanHost>(std::move(fingerprint), ntohs(local.sin_port), std::move(shared));
}

std::optional<std::string> lan_address_probe() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(80);
    remote.sin_addr.s_addr = htonl(0x08080808);  // a routable public address; nothing is sent to it
    std::optional<std::string> out;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0) {
        int rc;
        do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
        while (rc != 0 && errno == EINTR);
        sockaddr_in local{};
        socklen_t len = sizeof local;
        char buf[INET_ADDRSTRLEN] = {};
        if (rc == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
            inet_ntop(AF_INET, &local.sin_addr, buf, sizeof buf))
            out = std::string(buf);
    }
    ::close(fd);
    return out;
}

bool is_tailscale_interface(std::string_view name, std::uint32_t address) {
    if (name.size() < 2) return false;
    if ((address >> 24) != 100 || ((address >> 22) & 0x3) != 1) return false;
    const std::string lower = util::ascii_lower(name);
    return lower.find("tailscale") != std::string::npos || lower.starts_with("utun") || lower.starts_with("tun") ||
           lower.starts_with("wg");
}

std::optional<std::string> tailscale_address() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> out;
    for (ifaddrs* i = list; i && !out; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_name) continue;
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (!is_tailscale_interface(i->ifa_name, ntohl(a->sin_addr.s_addr))) continue;
        char buf[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf)) out = std::string(buf);
    }
    ::freeifaddrs(list);
    return out;
}

}  // namespace qv::net
