/*
 * Holds the process's one window host behind a mutex; callers get their own shared_ptr, so a host
 * they hold outlives its replacement or removal.
 */
#include "lib/window_host.hpp"

#include <mutex>

namespace qv::lib {

namespace {
std::mutex g_window_host_mutex;
std::shared_ptr<WindowHost> g_window_host;  // guarded by g_window_host_mutex
}  // namespace

void install_window_host(std::shared_ptr<WindowHost> host) {
    std::lock_guard lock(g_window_host_mutex);
    g_window_host = std::move(host);
}

std::shared_ptr<WindowHost> window_host() {
    std::lock_guard lock(g_window_host_mutex);
    return g_window_host;
}

}  // namespace qv::lib
