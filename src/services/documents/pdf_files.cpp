#include "services/documents/pdf_files.hpp"
#include "util/replace_file.hpp"

#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "db/storage_faults.hpp"
#include "services/documents/utf8_walk.hpp"
#include "util/uuid.hpp"

extern char** environ;

namespace qv::documents {

namespace {

std::mutex g_opener_mutex;
FileOpener g_opener;

std::mutex g_preview_folder_mutex;
std::optional<std::string> g_preview_folder;  // guarded by g_preview_folder_mutex

std::string os_error_text(int err) { return std::strerror(err); }

// Runs "xdg-open {path}" (no shell) and waits for it: it hands the file to the
// desktop's default program and ends.
std::expected<void, std::string> open_with_xdg_open(const std::string& path) {
    std::string program = "xdg-open";
    std::string arg = path;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); err != 0) {
        return std::unexpected(os_error_text(err));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(os_error_text(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected(fmt::format("xdg-open ended with status {}", WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    }
    return {};
}

locale_t preview_name_locale() {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

bool keeps_in_preview_name(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (c < 170 || c == 0xFFFD) return false;
    const auto loc = preview_name_locale();
    return loc && iswalnum_l(static_cast<wint_t>(c), loc) != 0;
}

// A folder made by this run that is still ours: a real folder (no link),
// owned by this user, with no rights for anyone else.
bool is_private_folder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

void remove_preview_folder_at_exit() { remove_preview_folder(); }

// write_file_replacing with the new file's mode (before the umask). A full,
// read-only or failing disk is said in the words of every written file,
// naming the folder; anything else is the system's text.
std::expected<void, std::string> write_replacing_with_mode(const std::string& path, std::span<const std::uint8_t> bytes,
                                                           mode_t mode) {
    // A folder (a path ending in "/", or one that is there) is no file to write: said in the program's
    // words, not the system's "Directory not empty" of a rename onto it.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return std::unexpected(std::string("That is a folder, not a file. Choose a file name to save it as."));
    if (path.empty() || path.back() == '/')
        return std::unexpected(std::string("That names a folder (it ends in \"/\"), not a file. Choose a file name "
                                           "to save it as."));
    util::ReplaceFileOptions options;
    options.mode = mode;
    auto written = util::replace_file(path, bytes, options);
    if (!written) {
        const std::filesystem::path target(path);
        return std::unexpected(db::file_failure_words(std::error_code(written.error(), std::generic_category()),
                                                      db::StorageWork::FileOutput,
                                                      target.has_parent_path() ? target.parent_path()
                                                                               : std::filesystem::path("."),
                                                      ""));
    }
    return {};
}

}  // namespace

std::string viewer_failure_words(std::string_view path) {
    return fmt::format("The PDF was saved as {}, but no PDF viewer could be opened on this computer to show it. "
                       "Open the file from there with any PDF program.",
                       path);
}

std::expected<void, std::string> write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    return write_replacing_with_mode(path, bytes, 0666);
}

FileOpener install_file_opener(FileOpener opener) {
    std::lock_guard lock(g_opener_mutex);
    auto previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

std::string sanitize_preview_name(std::string_view name) {
    std::string out;
    std::size_t pos = 0;
    while (pos < name.size()) {
        const auto cp = next_code_point(name, pos);
        if (keeps_in_preview_name(cp.value)) out += name.substr(pos, cp.length);
        else out += '-';
        pos += cp.length;
    }
    return out;
}

std::string temporary_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? std::string(dir) : std::string("/tmp");
}

std::expected<std::string, std::string> preview_folder() {
    std::lock_guard lock(g_preview_folder_mutex);
    if (g_preview_folder && is_private_folder(*g_preview_folder)) return *g_preview_folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? std::string(runtime) : temporary_folder();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/quorvane-preview-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(os_error_text(errno));  // mode 0700
    static std::once_flag at_exit_once;
    std::call_once(at_exit_once, [] { std::atexit(&remove_preview_folder_at_exit); });
    g_preview_folder = pattern;
    return pattern;
}

void remove_preview_folder() {
    std::lock_guard lock(g_preview_folder_mutex);
    if (!g_preview_folder) return;
    std::error_code ec;
    if (is_private_folder(*g_preview_folder)) std::filesystem::remove_all(*g_preview_folder, ec);  // links not followed
    g_preview_folder.reset();
}

std::expected<void, std::string> preview_file_helper(std::span<const std::uint8_t> bytes, std::string_view name) {
    auto folder = preview_folder();
    if (!folder) return std::unexpected("Could not write the preview file: " + folder.error());
    const auto path = fmt::format("{}/quorvane-{}.pdf", *folder, sanitize_preview_name(name));
    if (auto w = write_replacing_with_mode(path, bytes, 0600); !w) {
        return std::unexpected("Could not write the preview file: " + w.error());
    }
    FileOpener opener;
    {
        std::lock_guard lock(g_opener_mutex);
        opener = g_opener;
    }
    // The file is written whatever the desktop can show: said with where it is, and without the system's
    // text of the missing program (which would read as if the file were missing).
    auto opened = opener ? opener(path) : open_with_xdg_open(path);
    if (!opened) return std::unexpected(viewer_failure_words(path));
    return {};
}

}  // namespace qv::documents
