#include "services/company_files/file_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <vector>

#include "db/run_stop.hpp"
#include "util/sha256.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

std::error_code copy_whole_file(const fs::path& from, const fs::path& to, util::Sha256Stream* digest) {
    const auto error = [](int e) { return std::error_code(e, std::generic_category()); };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return error(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return error(e);
    }
    std::vector<char> buffer(1 << 20);
    std::error_code failed;
    // The copy's pages are sent to the disk as it goes, and the copy waits
    // for those written kSyncBehind earlier: at most that much is waiting
    // for the disk when the caller flushes, so that flush is short and a
    // stop asked meanwhile is looked at after each buffer, not after the
    // disk took in the whole file. (A hint only: the caller's flush is what
    // makes the copy durable.)
    constexpr off_t kSyncBehind = off_t{8} << 20;
    off_t written_to = 0;
    for (;;) {
        // The program is ending: the copy is given up (the caller removes it).
        if (db::every_run_stop_asked()) {
            failed = error(ECANCELED);
            break;
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed = error(errno);
            break;
        }
        if (got == 0) break;
        if (digest != nullptr) digest->add(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)));
        for (ssize_t done = 0; done < got && !failed;) {
            const ssize_t wrote = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) failed = error(wrote < 0 ? errno : ENOSPC);
            else done += wrote;
        }
        if (failed) break;
        (void)::sync_file_range(out, written_to, got, SYNC_FILE_RANGE_WRITE);
        written_to += got;
        if (written_to > kSyncBehind)
            (void)::sync_file_range(out, 0, written_to - kSyncBehind,
                                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
    ::close(in);
    if (::close(out) != 0 && !failed) failed = error(errno);
    return failed;
}

std::error_code send_file_to_disk(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::error_code(errno, std::generic_category());
    struct stat st {};
    const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    constexpr off_t kPiece = off_t{8} << 20;
    std::error_code failed;
    for (off_t at = 0; at < size; at += kPiece) {
        if (db::every_run_stop_asked()) {
            failed = std::error_code(ECANCELED, std::generic_category());
            break;
        }
        (void)::sync_file_range(fd, at, std::min(kPiece, size - at),
                                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
    ::close(fd);
    return failed;
}

bool is_same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

fs::path with_suffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

void remove_file_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

bool is_plain_single_file(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

}  // namespace qv::company_files
