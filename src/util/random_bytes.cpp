/*
 * Fills the caller's buffer from getrandom in a loop, since one call may deliver fewer bytes than
 * asked or be interrupted by a signal.
 */
#include "util/random_bytes.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace qv::util {

std::expected<void, std::string> random_bytes(void* out, std::size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        const ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(std::string("random source failed: ") + std::strerror(errno));
        }
        // After a short read, the next call asks only for the remainder.
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace qv::util
