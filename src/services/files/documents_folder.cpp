#include "services/files/documents_folder.hpp"

#include <glib.h>

#include <system_error>

namespace qv::files {

namespace {

constexpr int kMaxNameCandidates = 9999;

// `name` as the last component of a path: no separators, no NUL, never "." or "..".
std::string single_file_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '/' || c == '\0') c = '-';
    }
    if (out.empty() || out == "." || out == "..") return "Document";
    return out;
}

// Whether anything (a dangling link too) is at `p`; an unreadable entry counts as taken.
bool name_taken(const std::filesystem::path& p) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(p, ec);
    if (ec) return ec != std::errc::no_such_file_or_directory;
    return status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::filesystem::path documents_folder_of(const char* xdg_documents, const std::filesystem::path& home) {
    // "/home/u/" and "/home/u" name one folder.
    const auto bare = [](const std::filesystem::path& p) {
        auto n = p.lexically_normal();
        return n.has_filename() ? n : n.parent_path();
    };
    if (xdg_documents && *xdg_documents && bare(xdg_documents) != bare(home)) return xdg_documents;
    return home / "Documents";
}

std::filesystem::path documents_folder() {
    return documents_folder_of(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir());
}

std::expected<std::filesystem::path, std::string> unique_file_path(const std::filesystem::path& folder,
                                                                   std::string_view name) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(ec.message());
    if (!std::filesystem::is_directory(folder, ec)) return std::unexpected(std::string("not a folder"));
    const std::filesystem::path file(single_file_name(name));
    const std::string stem = file.stem().string(), ext = file.extension().string();
    if (!name_taken(folder / file)) return folder / file;
    for (int n = 2; n <= kMaxNameCandidates; ++n) {
        auto candidate = folder / (stem + " (" + std::to_string(n) + ")" + ext);
        if (!name_taken(candidate)) return candidate;
    }
    return std::unexpected(std::string("every name for the file is taken"));
}

}  // namespace qv::files
