// Writing a finished PDF where the user or the desktop wants it: a file the
// user chose, or a preview file in this run's private preview folder opened
// with the desktop's default program.
//
// Both write the bytes to a new temporary file beside the target (created
// exclusively, so no link placed there is followed) and rename it onto the
// target: a failed write leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qv::documents {

// Writes `bytes` to `path` (no folder is created); the operating system's
// text of the failure otherwise.
std::expected<void, std::string> write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes);

// Opens a file with the desktop's default program; the failure's text
// otherwise. The window shell installs one; until then "xdg-open" is run.
using FileOpener = std::function<std::expected<void, std::string>(const std::string& path)>;
// Installs `opener` for every later preview and gives the one it replaces
// (an empty function restores the built-in one).
FileOpener install_file_opener(FileOpener opener);

// The preview name: letters and digits of any script and "_" kept, every
// other character "-" ("INV/2026 #7" -> "INV-2026--7").
std::string sanitize_preview_name(std::string_view name);

// The temporary folder: TMPDIR when set and not empty, else "/tmp".
std::string temporary_folder();

// This run's private preview folder, made on first use (mode 0700) as a new
// uniquely named folder under XDG_RUNTIME_DIR when that is set and not empty,
// else under temporary_folder(); another user can neither read the previews
// nor plant a file or link among them. The folder is checked on each call
// (a real folder of this user, closed to others) and made afresh when it is
// gone or was replaced. Removed with its files by remove_preview_folder(),
// which also runs when the program ends. The failure's text otherwise.
std::expected<std::string, std::string> preview_folder();

// Removes the preview folder with its files; the next preview makes a new
// one. Files the desktop's viewer still shows stay open for it.
void remove_preview_folder();

// Writes "quorvane-{sanitised name}.pdf" (mode 0600) in the preview folder,
// replacing an earlier preview of that name, and opens it. "Could not write
// the preview file: {error}"; when no viewer can be started, the words of
// `viewer_failure_words` (the file stays where it was written).
// What is said when a written PDF at `path` cannot be shown: it was saved, where, and that no viewer opened.
std::string viewer_failure_words(std::string_view path);

std::expected<void, std::string> preview_file_helper(std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace qv::documents
