/*
 * Hashes a backup in pieces, keeps the result in a small file beside it and later compares the
 * two. Writer, reader and remover all get that file's name from digest_path, so they cannot
 * disagree about it. Sealing hashes and then records; checking reads the record first and hashes
 * the backup only when the record is usable. Nothing is kept in memory between calls, and failures
 * come back as values.
 */
#include "services/company_files/backup_digest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <vector>

#include "app_error.hpp"
#include "db/company_files.hpp"
#include "db/run_stop.hpp"
#include "util/sha256.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHexDigits = 64;
// A digest line is a digest and a file name: anything longer is not ours.
constexpr std::size_t kDigestFileLimit = 4096;

// True for an empty string, so the caller has to test the length as well.
bool is_lower_hex(const std::string& s) {
    for (const char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

// Appends to the full name and keeps the extension: "a.db" gives "a.db.sha256".
fs::path digest_path(const fs::path& file) {
    fs::path out = file;
    out += ".sha256";
    return out;
}

std::expected<std::string, std::error_code> file_sha256(const fs::path& file) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the type test below
    // then refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file tested is the one read even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    }
    util::Sha256Stream digest;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // Asked before every read of at most 1 MiB, so a large backup does not hold up the
        // program's end.
        if (db::every_run_stop_asked()) {  // the program is ending
            ::close(fd);
            return std::unexpected(std::make_error_code(std::errc::operation_canceled));
        }
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first because close may overwrite errno.
            const int e = errno;
            ::close(fd);
            return std::unexpected(std::error_code(e, std::generic_category()));
        }
        if (got == 0) break;
        digest.add(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    std::string hex = digest.finish_hex();
    if (hex.size() != kHexDigits) return std::unexpected(std::make_error_code(std::errc::io_error));
    return hex;
}

std::expected<void, std::string> write_digest(const fs::path& file, const std::string& hex) {
    // Only the file name is written, without its folder, so the pair can be moved together and
    // still be checked there.
    const std::string line = hex + "  " + file.filename().string() + "\n";
    if (auto written = db::write_file(digest_path(file), std::span<const char>(line.data(), line.size())); !written) {
        return std::unexpected(written.error().message());
    }
    return {};
}

// Records the bytes as they are at this call, so any later change to the file makes the check
// differ. When the digest cannot be written, the backup itself stays in place.
std::expected<std::string, std::string> seal_backup(const fs::path& file) {
    auto hex = file_sha256(file);
    if (!hex) return std::unexpected(hex.error().message());
    if (auto written = write_digest(file, *hex); !written) return std::unexpected(written.error());
    return *hex;
}

std::optional<std::string> recorded_digest(const fs::path& file) {
    const int fd = ::open(digest_path(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string text(kDigestFileLimit, '\0');
        const ssize_t got = ::read(fd, text.data(), text.size());
        // A failed read counts as empty text, which ends as "" (a record that cannot be used) and
        // not as none.
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        std::string hex = text.substr(0, kHexDigits);
        for (char& c : hex) {
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        }
        // A shorter text fails on its length. What follows the 64 digits, the file name included,
        // is not compared.
        out = hex.size() == kHexDigits && is_lower_hex(hex) ? hex : std::string();
    }
    ::close(fd);
    return out;
}

void remove_digest(const fs::path& file) {
    struct stat st {};
    const fs::path p = digest_path(file);
    // lstat looks at the entry itself, so a link or a folder under the digest's name is left
    // alone.
    if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(p.c_str());
}

DigestCheck check_recorded_digest(const fs::path& file) {
    const auto recorded = recorded_digest(file);
    if (!recorded) return DigestCheck::NotRecorded;
    // An unusable record counts as a difference, without reading the backup.
    if (recorded->empty()) return DigestCheck::Differs;
    auto actual = file_sha256(file);
    // Also the answer when the program's end cancels the hashing, so an unfinished read is never
    // reported as changed bytes.
    if (!actual) return DigestCheck::Unreadable;
    return *actual == *recorded ? DigestCheck::Matches : DigestCheck::Differs;
}

}  // namespace qv::company_files
