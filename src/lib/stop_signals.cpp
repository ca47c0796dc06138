/*
 * Turns the three stop signals into state that ordinary code can read. The handler stores the
 * signal number and then makes the pipe readable, so a loop woken by stop_signal_fd() already
 * finds stop_signal() set. Both ends of the pipe and the number are process-wide; a non-negative
 * read end is what marks the handlers as installed.
 */
#include "lib/stop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>

namespace qv::lib {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Lock-free atomics: safe to touch in a handler.
std::atomic<int> g_signal{0};
std::atomic<int> g_pipe_write{-1};
std::atomic<int> g_pipe_read{-1};
std::mutex g_install_mutex;  // install and remove only, never in a handler
static_assert(std::atomic<int>::is_always_lock_free);

// The exchange succeeds only while g_signal is 0: SIGINT followed by SIGTERM leaves SIGINT
// recorded. errno is restored because write() may change it under the interrupted code.
extern "C" void on_stop_signal(int signo) {
    const int saved_errno = errno;
    int none = 0;
    (void)g_signal.compare_exchange_strong(none, signo);
    const int fd = g_pipe_write.load();
    if (fd >= 0) {
        const char byte = 1;
        (void)!::write(fd, &byte, 1);  // a full pipe already says "readable"
    }
    errno = saved_errno;
}

}  // namespace

bool install_stop_signals() {
    std::lock_guard lock(g_install_mutex);
    if (g_pipe_read.load() >= 0) return true;
    int fds[2];
    // Non-blocking, so the handler's write cannot hang on a full pipe.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_signal.store(0);
    g_pipe_read.store(fds[0]);
    g_pipe_write.store(fds[1]);
    struct sigaction sa {};
    // Set after the pipe is stored, so the first signal already finds a descriptor to write to.
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kStopSignals) (void)::sigaction(s, &sa, nullptr);
    return true;
}

void remove_stop_signals() {
    std::lock_guard lock(g_install_mutex);
    if (g_pipe_read.load() < 0) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // The default actions return before the descriptors close, so a later signal does not enter
    // the handler.
    for (int s : kStopSignals) (void)::sigaction(s, &sa, nullptr);
    const int w = g_pipe_write.exchange(-1);
    const int r = g_pipe_read.exchange(-1);
    ::close(w);
    ::close(r);
    g_signal.store(0);
}

int stop_signal() { return g_signal.load(); }

int stop_signal_fd() { return g_pipe_read.load(); }

std::string stop_signal_name(int signo) {
    switch (signo) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signo);
    }
}

}  // namespace qv::lib
