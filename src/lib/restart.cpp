/*
 * Keeps one restart handler for the whole process behind a mutex, so one thread can install it
 * while another asks for a restart.
 */
#include "lib/restart.hpp"

#include <cstdio>
#include <mutex>
#include <utility>

namespace qv::lib {

namespace {

std::mutex& handler_mutex() {
    static std::mutex m;
    return m;
}

RestartHandler& installed() {
    static RestartHandler h;
    return h;
}

}  // namespace

RestartHandler set_restart_handler(RestartHandler handler) {
    std::lock_guard lock(handler_mutex());
    // The former handler goes back to the caller, who can install it again later.
    return std::exchange(installed(), std::move(handler));
}

void request_restart() {
    RestartHandler h;
    {
        std::lock_guard lock(handler_mutex());
        h = installed();
    }
    // Called outside the lock: the handler may install another one.
    if (h) h();
    else std::fputs("A restart was requested, but no window shell is running to restart.\n", stderr);
}

}  // namespace qv::lib
