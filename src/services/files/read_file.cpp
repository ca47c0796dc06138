#include "services/files/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace qv::files {

namespace {

// Closes the descriptor on every path out.
struct ReadFileDescriptor {
    int fd = -1;
    ~ReadFileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_regular_file(const std::string& path,
                                                                         std::uint64_t max_bytes) {
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
    // waiting; it is then refused as not a regular file.
    ReadFileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        return std::unexpected(fmt::format("the file is larger than {} MB", max_bytes / (1024 * 1024)));
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(std::string(std::strerror(errno)));
        }
        if (n == 0) break;  // the file shrank since it was measured
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace qv::files
