#include "util/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace qv::util {

namespace {

std::filesystem::path own_temp_name(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> writes{0};
    std::filesystem::path temp = target;
    temp += "." + std::to_string(::getpid()) + "-" + std::to_string(writes.fetch_add(1)) + ".part";
    return temp;
}

// Writes all of `data` or answers the errno of the failed write.
int write_all(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::expected<void, int> replace_with(const std::filesystem::path& target, const char* data, std::size_t size,
                                      const ReplaceFileOptions& options) {
    const std::filesystem::path temp = options.temp.empty() ? own_temp_name(target) : options.temp;
    if (!options.temp.empty()) (void)::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, options.mode);
    if (fd < 0) return std::unexpected(errno);
    int err = 0;
    // A file that is replaced keeps its permission bits: a private file stays
    // private when its content is written again.
    struct stat old {};
    if (options.exact_mode) {
        if (::fchmod(fd, options.mode) != 0) err = errno;
    } else if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    }
    // An injected failure strikes part-way: half of the bytes are already in
    // the temporary file, as when the disk fills up during the write.
    const std::size_t first_part = options.inject_write_error != 0 ? size / 2 : size;
    if (err == 0) err = write_all(fd, data, first_part);
    if (err == 0) err = options.inject_write_error;
    if (err == 0) err = write_all(fd, data + first_part, size - first_part);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        (void)::unlink(temp.c_str());
        return std::unexpected(err);
    }
    return {};
}

}  // namespace

std::expected<void, int> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                      const ReplaceFileOptions& options) {
    return replace_with(target, reinterpret_cast<const char*>(bytes.data()), bytes.size(), options);
}

std::expected<void, int> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                      const ReplaceFileOptions& options) {
    return replace_with(target, bytes.data(), bytes.size(), options);
}

}  // namespace qv::util
