/*
 * Keeps one run's session list, accept flag and thread count under a single mutex, with a
 * condition variable for whoever waits for the host to go idle. Both stop requests set the stop
 * flag under that mutex, so a session is either listed in time to be reached or turned away by
 * enter_session.
 */
#include "net/host/host_context.hpp"

#include "net/tls_stream.hpp"

namespace qv::net {

bool HostShared::enter_session(TlsStream* stream, std::uint64_t ticket) {
    std::lock_guard lock(sessions_mutex_);
    if (stop.load()) return false;
    sessions_.emplace(stream, ticket);
    return true;
}

void HostShared::leave_session(TlsStream* stream) {
    std::lock_guard lock(sessions_mutex_);
    sessions_.erase(stream);
}

void HostShared::interrupt_connection(std::uint64_t ticket) {
    std::lock_guard lock(sessions_mutex_);
    // The lock stays held during the interrupt, so leave_session cannot remove the stream before
    // the call returns.
    for (const auto& [s, t] : sessions_)
        if (t == ticket) s->interrupt();
}

void HostShared::request_stop() {
    std::lock_guard lock(sessions_mutex_);
    stop.store(true);
    for (const auto& [s, t] : sessions_) s->interrupt();
}

void HostShared::request_drain() {
    std::lock_guard lock(sessions_mutex_);
    stop.store(true);
    for (const auto& [s, t] : sessions_) s->stop_reading();
}

void HostShared::accept_started() {
    std::lock_guard lock(sessions_mutex_);
    accept_running_ = true;
}

void HostShared::accept_ended() {
    {
        std::lock_guard lock(sessions_mutex_);
        accept_running_ = false;
    }
    idle_.notify_all();
}

void HostShared::thread_starting() {
    std::lock_guard lock(sessions_mutex_);
    ++threads_;
}

void HostShared::thread_ended() {
    {
        std::lock_guard lock(sessions_mutex_);
        // The count is unsigned: going below 0 would wrap it to a huge value and idle would not be
        // reached.
        if (threads_ > 0) --threads_;
    }
    idle_.notify_all();
}

bool HostShared::wait_until_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(sessions_mutex_);
    return idle_.wait_for(lock, limit, [this] { return !accept_running_ && threads_ == 0; });
}

std::size_t HostShared::running_sessions() const {
    std::lock_guard lock(sessions_mutex_);
    return sessions_.size();
}

}  // namespace qv::net
