// A TCP port for a test host that is stopped or killed and started again on
// the same port. The kernel hands ports of its ephemeral range to outgoing
// connections (other tests', run beside this one), and one of those may take
// the port in the moment between two hosts; a port below that range is never
// handed out, so the second host finds it as the first left it.
//
// Returns a port below the ephemeral range that could be bound at the time of
// asking, or 0 (any port) when none is found in 200 tries.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>

namespace qv::test {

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
        if (free) return static_cast<std::uint16_t>(port);
    }
    return 0;
}

}  // namespace qv::test
