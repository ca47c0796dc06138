// Where the program saves a file itself when the desktop has no file chooser
// service: the user's documents folder, under a name no file there has yet.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::files {

// The documents folder given the desktop's XDG documents directory (null or
// empty when none is set; the home folder itself counts as none) and the home
// folder: the XDG directory, else "Documents" in the home folder.
std::filesystem::path documents_folder_of(const char* xdg_documents, const std::filesystem::path& home);

// The user's documents folder, from GLib's XDG user directories.
std::filesystem::path documents_folder();

// A path in `folder` (created with its parents when missing) that names no
// file, folder or link yet: `name` itself, else "{stem} (2){ext}",
// "{stem} (3){ext}" … An existing file is never chosen. `name` is one file
// name: "/" and NUL become "-", and an empty name, "." or ".." becomes
// "Document"; a name longer than 255 bytes is cut (its extension kept when
// it has at most 16 bytes) so that it and its counter fit. The failure's text
// when the folder cannot be made, a candidate cannot be looked at, or every
// candidate up to 9999 is taken.
std::expected<std::filesystem::path, std::string> unique_file_path(const std::filesystem::path& folder,
                                                                   std::string_view name);

}  // namespace qv::files
