// A LAN host in a process of its own (qv_lan_test_host, built beside the
// test binary from support/lan_host_program.cpp, started by fork and exec),
// over a company file the test also reads, so that it can be ended as a real
// host is: SIGKILL at a named point of a save, or the stop signals the
// program answers with its orderly close.
//
//   pid_t pid = test::start_host_process(folder, db_path, port, net::RequestStop::AfterCommit);
//   ASSERT_TRUE(test::wait_for_port(port, std::chrono::seconds(20), pid));
//   ... a client saves; the host kills itself as the create_invoice reaches the point ...
//   auto end = test::wait_for_end(pid);   // end.signal == SIGKILL
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/host/host_session.hpp"

namespace qv::test {

// Exit statuses of the host program besides a signal's end.
inline constexpr int kHostProcessStopped = 0;     // a stop signal, every thread ended
inline constexpr int kHostProcessNotStarted = 3;  // the books or the host did not open
// A stop signal with threads still running at the end: 128 + the signal.

// The host program's name for a kill point.
inline const char* kill_point_name(net::RequestStop p) {
    switch (p) {
        case net::RequestStop::BeforeRun: return "before-run";
        case net::RequestStop::BeforeCommit: return "before-commit";
        case net::RequestStop::RecordWritten: return "record-written";
        case net::RequestStop::AfterCommit: return "after-commit";
        case net::RequestStop::AnswerKept: return "answer-kept";
        case net::RequestStop::ReplyPartlySent: return "reply-partly-sent";
    }
    return "";
}

// Starts the host program on `db_path`, hosting it on `port` with the
// identity of `folder`; with `kill_at` it kills itself (SIGKILL) whenever a
// create_invoice reaches that point. Its pid; -1 when it could not be started.
// Call from the thread that outlives the host: it is killed when that thread
// (or the test process) ends.
// `mode` is the host program's last argument itself (a kill point's name,
// or "long-customer-save").
inline pid_t start_host_process(const std::filesystem::path& folder, const std::filesystem::path& db_path,
                                std::uint16_t port, std::optional<std::string> mode) {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "qv_lan_test_host";
    std::vector<std::string> args = {program.string(), folder.string(), db_path.string(), std::to_string(port)};
    if (mode) args.push_back(*mode);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The host ends with the test process that started it, however that ends,
    // so that no host outlives its test holding the test runner's output open.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::execv(argv[0], argv.data());
    std::fprintf(stderr, "could not start %s\n", argv[0]);
    ::_exit(127);
}

inline pid_t start_host_process(const std::filesystem::path& folder, const std::filesystem::path& db_path,
                                std::uint16_t port, std::optional<net::RequestStop> kill_at) {
    return start_host_process(folder, db_path, port,
                              kill_at ? std::optional<std::string>(kill_point_name(*kill_at)) : std::nullopt);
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
