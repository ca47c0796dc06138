// A LAN host in a child process of the test (fork, no exec), over a company
// file another process also has open, so that it can be ended as a real host
// is: SIGKILL at a named point of a save, or the stop signals the program
// answers with its orderly close.
//
//   pid_t pid = test::start_host_process(folder, db_path, port, net::RequestStop::AfterCommit);
//   ASSERT_TRUE(test::wait_for_port(port));
//   ... a client saves; the host kills itself as the first create_invoice reaches the point ...
//   auto end = test::wait_for_end(pid);   // end.signal == SIGKILL
//
// Fork only while the test process runs no other thread of its own (the
// child takes a copy of a single thread). The child never returns into the
// test: it ends with _exit or a signal.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "db/connection.hpp"
#include "lib/stop_signals.hpp"
#include "net/host/host_session.hpp"
#include "net/host/lan_host.hpp"
#include "services/crypto/session_key.hpp"

namespace qv::test {

namespace host_process_detail {
// The child's kill point (set in the child only).
inline std::optional<net::RequestStop> g_kill_at;
inline bool kill_at_point(net::RequestStop point, std::string_view command) {
    if (command == "create_invoice" && g_kill_at && *g_kill_at == point) ::raise(SIGKILL);
    return false;
}
}  // namespace host_process_detail

// Exit statuses of the child besides a signal's end.
inline constexpr int kHostProcessStopped = 0;      // a stop signal, every thread ended
inline constexpr int kHostProcessNotStarted = 3;   // the books or the host did not open
inline constexpr int kHostProcessStuck = 4;        // a stop signal, threads still running after the drain

// Starts the host child: it opens `db_path` with the program's own opening,
// hosts it on `port` with the identity of `folder`, and, with `kill_at`,
// kills itself (SIGKILL) whenever a create_invoice reaches that point. A stop
// signal (SIGTERM, SIGINT, SIGHUP) drains the host as the program's close
// does and ends the child. The child's pid; -1 when fork failed.
inline pid_t start_host_process(const std::filesystem::path& folder, const std::filesystem::path& db_path,
                                std::uint16_t port, std::optional<net::RequestStop> kill_at) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (!lib::install_stop_signals()) ::_exit(kHostProcessNotStarted);
    host_process_detail::g_kill_at = kill_at;
    net::set_request_stop_hook_for_tests(&host_process_detail::kill_at_point);
    auto db = db::open_company_database(db_path.string());
    if (!db) {
        std::fprintf(stderr, "host process: the books did not open: %s\n", db.error().message.c_str());
        ::_exit(kHostProcessNotStarted);
    }
    static crypto::SessionKey key;  // no password held on this host
    net::HostStartOptions o;
    o.folder = folder;
    o.port = port;
    o.db = *db;
    o.session_key = &key;
    o.timings.accept_pause = std::chrono::milliseconds(20);
    auto host = net::start_lan_host(std::move(o));
    if (!host) {
        std::fprintf(stderr, "host process: hosting did not start: %s\n", host.error().c_str());
        ::_exit(kHostProcessNotStarted);
    }
    for (;;) {
        pollfd p{lib::stop_signal_fd(), POLLIN, 0};
        if (::poll(&p, 1, 1000) > 0) break;
    }
    const bool ended = (*host)->drain_and_wait(std::chrono::seconds(10));
    ::_exit(ended ? kHostProcessStopped : kHostProcessStuck);
}

// A free loopback port at the time of asking.
inline std::uint16_t free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Whether a TCP connection to 127.0.0.1:port is taken within `limit` (the
// connection is closed at once); false at once when the child `pid` (if
// given) has ended meanwhile.
inline bool wait_for_port(std::uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(20),
                          pid_t pid = -1) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (pid > 0) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return false;  // ended (left to wait_for_end to reap)
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct HostProcessEnd {
    bool ended = false;  // false: still running after the wait (then killed)
    int signal = 0;      // the signal that ended it, or 0
    int status = -1;     // the exit status when it exited
};

// Waits up to `limit` for the child to end; kills it (SIGKILL) when it has not.
inline HostProcessEnd wait_for_end(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    HostProcessEnd out;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return out;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out.ended = true;
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    if (WIFEXITED(status)) out.status = WEXITSTATUS(status);
    return out;
}

}  // namespace qv::test
