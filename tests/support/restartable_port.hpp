// A TCP port for a test host that is stopped or killed and started again on
// the same port. The kernel hands ports of its ephemeral range to outgoing
// connections (other tests', run beside this one), and one of those may take
// the port in the moment between two hosts; a port below that range is never
// handed out, so the second host finds it as the first left it.
//
// Returns a port below the ephemeral range that could be bound at the time of
// asking, or 0 (any port) when none is found in 200 tries. The port is also
// claimed for this process in a lock file while its sixteen latest claims
// last (a test's stops and starts of one host), so that a test of another
// process run beside it, asking while the host is stopped, passes over it.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <system_error>

namespace qv::test {

// Claims `port` for this process (an flock on a file of the port's own in
// the temporary folder); false when another process holds it. A lock file
// that can't be made claims nothing and says true, as before claims were.
inline bool claim_test_port(int port) {
    static std::mutex mu;
    static std::deque<int> held;  // the claims' descriptors, oldest first
    const std::lock_guard lock(mu);
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / "qv-test-ports";
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / (std::to_string(port) + ".lock")).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    held.push_back(fd);
    if (held.size() > 16) {
        ::close(held.front());
        held.pop_front();
    }
    return true;
}

inline std::uint16_t restartable_port() {
    int low = 32768, high = 60999;
    if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range) range >> low >> high;
    constexpr int kFirst = 10000;
    if (low - 1 <= kFirst) return 0;
    std::random_device rd;
    std::uniform_int_distribution<int> pick(kFirst, low - 1);
    for (int i = 0; i < 200; ++i) {
        const int port = pick(rd);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        int one = 1;
        (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free && claim_test_port(port)) return static_cast<std::uint16_t>(port);
    }
    return 0;
}

}  // namespace qv::test
