#include "services/files/documents_folder.hpp"

#include <glib.h>

#include <string>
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

// A file system's longest file name, in bytes, and the room kept in it for a
// " (9999)" counter.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kCounterBytes = 7;

// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string cut_to_bytes(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Whether anything (a dangling link too) is at `p`; none when the entry
// cannot be looked at (the failure's text).
std::expected<bool, std::string> name_taken(const std::filesystem::path& p) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(p, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return false;
        return std::unexpected(ec.message());
    }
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
    std::string stem = file.stem().string(), ext = file.extension().string();
    // A name longer than the file system takes is shortened, its extension
    // kept when it is a short one, so that the counter still fits.
    if (ext.size() > 16) {
        stem += ext;
        ext.clear();
    }
    stem = cut_to_bytes(stem, kMaxNameBytes - kCounterBytes - ext.size());
    if (stem.empty()) stem = "Document";
    for (int n = 1; n <= kMaxNameCandidates; ++n) {
        auto candidate = folder / (n == 1 ? stem + ext : stem + " (" + std::to_string(n) + ")" + ext);
        auto taken = name_taken(candidate);
        if (!taken) return std::unexpected(taken.error());
        if (!*taken) return candidate;
    }
    return std::unexpected(std::string("every name for the file is taken"));
}

}  // namespace qv::files
