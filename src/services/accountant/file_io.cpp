#include "services/accountant/file_io.hpp"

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
    if (!f) return fail(AppError::from_io(errno));
    std::error_code ec;
    if (fs::is_directory(path, ec)) return fail(AppError::from_io(EISDIR));
    std::string out;
    char buf[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
        out.append(buf, n);
        if (n < sizeof buf) break;
    }
    if (std::ferror(f.get())) return fail(AppError::from_io(errno ? errno : EIO));
    return out;
}

fs::path partial_path_for(const fs::path& target, std::string_view extension) {
    fs::path p = target;
    p.replace_extension(std::string(extension));
    p += ".partial";
    return p;
}

Status write_through_partial(const fs::path& target, std::string_view extension, std::string_view bytes) {
    const fs::path partial = partial_path_for(target, extension);
    std::error_code ignored;
    auto write = [&]() -> Status {
        AccountantFile f(std::fopen(partial.c_str(), "wb"));
        if (!f) return fail(AppError::from_io(errno));
        if (g_fail_partial_write.exchange(false)) return fail(AppError::from_io(ENOSPC));
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
            return fail(AppError::from_io(errno ? errno : EIO));
        }
        if (std::fflush(f.get()) != 0) return fail(AppError::from_io(errno ? errno : EIO));
        if (std::fclose(f.release()) != 0) return fail(AppError::from_io(errno ? errno : EIO));
        return {};
    };
    if (auto w = write(); !w) {
        fs::remove(partial, ignored);
        return w;
    }
    std::error_code ec;
    fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ignored);
        return fail(AppError::from_io(ec));
    }
    return {};
}

void fail_next_partial_write_for_tests(bool fail) { g_fail_partial_write = fail; }

}  // namespace qv::accountant
