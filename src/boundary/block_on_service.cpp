/*
 * Keeps a process-wide wait limit and runs work inside an HTTPS deadline scope made from it,
 * reporting whether that deadline was reached.
 */
#include "boundary/block_on_service.hpp"

#include <atomic>

#include "util/https_client.hpp"

namespace qv::boundary {

namespace {
std::atomic<std::int64_t> g_wait_limit_ms{kServiceWaitLimit.count()};
}  // namespace

void set_service_wait_limit_for_tests(std::chrono::milliseconds limit) { g_wait_limit_ms.store(limit.count()); }

std::chrono::milliseconds service_wait_limit() { return std::chrono::milliseconds(g_wait_limit_ms.load()); }

bool run_under_service_deadline(const std::function<void()>& work) {
    // The limit is read once here, so changing it leaves a running call's deadline alone.
    util::HttpsDeadlineScope deadline(std::chrono::steady_clock::now() + service_wait_limit());
    work();
    return deadline.reached();
}

}  // namespace qv::boundary
