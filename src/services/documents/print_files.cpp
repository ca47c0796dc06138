/*
 * Hands a finished PDF to the desktop's print dialog, or to a PDF viewer if that fails, and
 * deletes the file afterwards in nearly every case. Files to print live in one folder, which
 * print_folder() makes on demand. temp_print_path() creates a uniquely named empty file there,
 * is_print_file() tells whether a path belongs there, and print_pdf_via_portal() does the
 * printing.
 */
#include "services/documents/print_files.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "services/documents/pdf_files.hpp"
#include "services/files/desktop_portal.hpp"
#include "services/files/read_file.hpp"
#include "util/uuid.hpp"

namespace qv::documents {

namespace fs = std::filesystem;

namespace {

// The largest file the viewer fallback reads back.
constexpr std::uint64_t kMaxPrintFileBytes = 256ull * 1024 * 1024;

std::string print_os_text(int err) { return std::strerror(err); }

// Sends the open file to the portal's Print; the failure's text otherwise.
std::expected<void, std::string> print_through_portal(const std::string& parent, const std::string& title, int fd) {
    // The same token goes into the options and to portal_request, as the portal builds the path of
    // its request object from it.
    const std::string token = files::portal_handle_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "token", g_variant_new_uint32(0));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    // The "h" value is an index into the descriptors sent with the message, so 0 means the first
    // one; fd itself is passed to portal_request.
    GVariant* params = g_variant_new("(ssha{sv})", parent.c_str(), title.c_str(), 0, &options);
    auto response = files::portal_request("org.freedesktop.portal.Print", "Print", params, token, fd);
    if (!response) return std::unexpected(response.error());
    return {};  // printed, cancelled or ended otherwise: the dialog had its say
}

}  // namespace

std::expected<std::string, std::string> print_folder() {
    auto preview = preview_folder();
    if (!preview) return std::unexpected(preview.error());
    const std::string folder = *preview + "/quorvane-print";
    // A folder left by an earlier call is fine, so EEXIST is not a failure.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(print_os_text(errno));
    struct stat st {};
    // lstat doesn't follow links, so a link of this name is refused below even when it leads to a
    // folder.
    if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(print_os_text(errno));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(std::string("the print folder is not a folder"));
    return folder;
}

std::string print_file_stem(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // "a/b/" leaves nothing after the slash and so gives "print".
    if (last.empty() || last == "." || last == "..") return "print";
    const std::size_t dot = last.rfind('.');
    if (dot != std::string_view::npos && dot != 0) last = last.substr(0, dot);
    // The extension is cut first because sanitising replaces dots, after which it could no longer
    // be told from the rest.
    std::string stem = sanitize_preview_name(last);
    return stem.empty() ? std::string("print") : stem;
}

std::expected<std::string, std::string> temp_print_path(std::string_view name) {
    auto folder = print_folder();
    if (!folder) return std::unexpected(folder.error());
    const std::string stem = print_file_stem(name);
    // Only a name already taken is tried again, with new random digits; any other error ends the
    // loop at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string path = *folder + "/" + stem + "-" + new_uuid_v4().substr(0, 8) + ".pdf";
        // O_EXCL makes the check and the creation one step, so no other process can take the name
        // in between. The empty file stays after the close and holds the name.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return std::unexpected(print_os_text(errno));
    }
    return std::unexpected(print_os_text(EEXIST));
}

bool is_print_file(const std::string& path) {
    auto folder = print_folder();
    if (!folder) return false;
    std::error_code ec;
    // Follows a link in the last component too, so a link in the folder leading elsewhere fails
    // the parent comparison.
    const fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (ec || !resolved.has_filename()) return false;
    const fs::path dir = fs::weakly_canonical(fs::path(*folder), ec);
    if (ec || resolved.parent_path() != dir) return false;
    struct stat st {};
    // Looks at the path as given, not as resolved, so a link is refused even when its target lies
    // in the folder.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::expected<std::string, std::string> print_pdf_via_portal(const std::string& parent_window,
                                                             const std::string& title, const std::string& path) {
    // Why printing failed; shown only if the viewer fails as well.
    std::string why;
    if (auto reached = files::portal_reachable(kPrintPortalReach); !reached) {
        why = "no print service on this desktop";
    } else {
        // A link at this path makes the open fail, which leads on to the viewer branch, not to an
        // immediate error.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            why = print_os_text(errno);
        } else {
            // The portal works from the descriptor and not the path, so removing the name
            // afterwards doesn't take the data from a process that still has it open.
            auto printed = print_through_portal(parent_window, title, fd);
            ::close(fd);
            if (printed) {
                ::unlink(path.c_str());
                return std::string("portal");
            }
            why = printed.error();
        }
    }
    // The viewer helper gets the bytes and not the path, so the file can go whether or not a
    // viewer opened.
    auto bytes = files::read_regular_file(path, kMaxPrintFileBytes);
    if (!bytes) return std::unexpected(bytes.error());
    auto shown = preview_file_helper(*bytes, "print");
    ::unlink(path.c_str());
    if (!shown) return std::unexpected("Could not print (" + why + ") or open a PDF viewer (" + shown.error() + ").");
    return std::string("viewer");
}

std::string file_uri_of(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return "file://" + path;
    // Copied first, because the string belongs to GLib's allocator and must be released with
    // g_free.
    std::string out(uri);
    g_free(uri);
    return out;
}

}  // namespace qv::documents
