// Whole-file reads and the partial-file writes of the accountant's files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::accountant {

namespace fs = std::filesystem;

// The whole file in memory. No file there: NotFound "There is no file at
// {path}. ..."; a folder: Validation "{path} is a folder, ..."; another
// failure to read: Io with the system's text (no error number), or Storage
// for a failing disk.
Result<std::string> read_whole_file(const fs::path& path);

// "{target with its extension replaced by `extension`}.partial"
// ("books" -> "books.quorchanges.partial").
fs::path partial_path_for(const fs::path& target, std::string_view extension);

// Writes `bytes` to the partial file beside `target` and renames it onto
// `target`. A failed write or rename removes the partial file; `target` is
// only ever replaced by a complete file. A full, read-only or failing disk is
// Storage in words naming `target`'s folder; anything else is Io with the
// system's text.
Status write_through_partial(const fs::path& target, std::string_view extension, std::string_view bytes);

// Tests only: the next write_through_partial fails its write (after creating
// the partial file) when set.
void fail_next_partial_write_for_tests(bool fail);

}  // namespace qv::accountant
