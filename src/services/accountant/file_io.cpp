/*
 * Reads files whole into memory and writes them by way of a partial file beside the target. A
 * write derives the partial name from the target, hands the replacement to util::replace_file, and
 * turns a failure into an error that names the target's folder. One atomic flag, shared by the
 * process, lets a test make the next write fail.
 */
#include "services/accountant/file_io.hpp"
#include "util/replace_file.hpp"

#include "db/storage_faults.hpp"
#include "util/utf8.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace qv::accountant {

namespace {

struct AccountantFileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using AccountantFile = std::unique_ptr<std::FILE, AccountantFileClose>;

std::atomic<bool> g_fail_partial_write{false};

}  // namespace

Result<std::string> read_whole_file(const fs::path& path) {
    AccountantFile f(std::fopen(path.c_str(), "rb"));
    // errno is looked at straight after fopen, before another call can change it.
    if (!f && errno == ENOENT)
        return fail(AppError::not_found("There is no file at " + util::utf8_lossy(path.native()) +
                                        ". It may have been moved or renamed: choose the file again."));
    if (!f) return fail(AppError::from_io(errno));
    std::error_code ec;
    // On Linux a folder can be opened for reading and fails only at the first read, so it is
    // caught here and gets its own message.
    if (fs::is_directory(path, ec))
        return fail(AppError::validation(util::utf8_lossy(path.native()) + " is a folder, not a file. Choose the file inside it."));
    std::string out;
    char buf[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
        out.append(buf, n);
        // A short count means either end of file or an error, and ferror below tells which. A file
        // of exactly 65536 bytes takes a second read, which returns 0 and appends nothing.
        if (n < sizeof buf) break;
    }
    if (std::ferror(f.get())) return fail(AppError::from_io(errno ? errno : EIO));
    return out;
}

fs::path partial_path_for(const fs::path& target, std::string_view extension) {
    fs::path p = target;
    // Only the last extension is replaced: "march.v2" with ".quorchanges" becomes
    // "march.quorchanges.partial".
    p.replace_extension(std::string(extension));
    p += ".partial";
    return p;
}

Status write_through_partial(const fs::path& target, std::string_view extension, std::string_view bytes) {
    util::ReplaceFileOptions options;
    options.temp = partial_path_for(target, extension);
    // The exchange reads and clears the flag in one step, so a single write fails and the one
    // after it is normal.
    if (g_fail_partial_write.exchange(false)) options.inject_write_error = ENOSPC;
    auto written = util::replace_file(target, bytes, options);
    if (!written) {
        // A bare file name has no parent path, so the current folder stands in for it.
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        return fail(db::io_failure(std::error_code(written.error(), std::generic_category()), db::StorageWork::FileOutput,
                                   folder));
    }
    return {};
}

void fail_next_partial_write_for_tests(bool fail) { g_fail_partial_write = fail; }

}  // namespace qv::accountant
