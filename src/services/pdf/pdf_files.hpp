// Writing a finished PDF where the user or the desktop wants it: a file the
// user chose, or a preview file in the temporary folder opened with the
// desktop's default program.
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

namespace qv::pdf {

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

// Writes "quorvane-{sanitised name}.pdf" in the temporary folder (replacing an
// earlier preview of that name) and opens it. "Could not write the preview
// file: {error}" / "Could not open a PDF viewer: {error}".
std::expected<void, std::string> preview_file_helper(std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace qv::pdf
