// The files of captured receipts: one file per receipt in the company
// folder's "receipts" folder, named by a random UUID and a short extension
// taken from the user's file name, and one `receipts` row describing it.
//
// Stored names: the extension is kept only when it is 1 to 10 ASCII letters,
// digits, "_" or "-" (case kept), so no uploaded name can put "/" or ".."
// into a stored name; any other extension gives the bare UUID.
//
// Reading and removing never trust a row's `file_path`: rows that came with a
// restored backup or an accountant's changes file may name any file. The file
// is the open company's receipts folder joined with the row's `file_name`,
// which must be one plain name lying directly in that folder.
//
// Files are written and flushed before the row is inserted and removed again
// when the insert fails. No file larger than 25 MB is stored or handed out.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/receipts/receipt.hpp"

namespace qv::db {
class Database;
}

namespace qv::receipts {

// The largest receipt file stored or read back: 25 MB.
inline constexpr std::uint64_t kMaxReceiptBytes = 25ull * 1024 * 1024;

// company_dir/"receipts", created with its missing parents (an existing
// folder is fine). "Failed to create receipts directory: {os text}".
std::expected<std::filesystem::path, std::string> receipts_folder(const std::filesystem::path& company_dir);

// "." and `extension` when it is 1..10 characters of A-Z, a-z, 0-9, "_", "-";
// else "".
std::string receipt_suffix_for_extension(std::string_view extension);

// The stored suffix of an uploaded name: its text after the last "." (the
// whole name when it has none). "photo" -> ".photo", "scan.JPG" -> ".JPG",
// "../../x/evil.png" -> ".png", "a/b" -> "", "x." -> "".
std::string upload_name_suffix(std::string_view original_name);

// The stored suffix of a picked file: its last component's extension (none
// for "notes", ".hidden" or a name ending in "."). "Scan.JPG" -> ".JPG".
std::string picked_path_suffix(const std::filesystem::path& path);

// The media type of a stored suffix, lower-cased: jpg/jpeg, png, gif, webp,
// pdf; none for any other suffix and for none.
std::optional<std::string> receipt_mime_for_suffix(std::string_view suffix);

// Stores uploaded bytes as a new pending receipt with the media type as the
// caller gives it; the new row id. Failures: "Failed to create receipts
// directory: {os}", "Failed to save receipt: {os}" (also "... the file is
// larger than 25 MB"), the database error's text (the file is removed again).
std::expected<std::int64_t, std::string> save_uploaded_receipt(db::Database& db,
                                                               const std::filesystem::path& company_dir,
                                                               std::string_view original_name,
                                                               std::span<const std::uint8_t> bytes,
                                                               const std::optional<std::string>& mime_type);

// Stores a copy of the regular file at `file_path` as a new pending receipt:
// its original name is the path's last component ("receipt" when it has
// none), its media type follows from the stored suffix. Failures as
// save_uploaded_receipt, and "Failed to read file: {why}" (a missing file, not
// a regular file, "the file is larger than 25 MB").
std::expected<std::int64_t, std::string> store_receipt_from_path(db::Database& db,
                                                                 const std::filesystem::path& company_dir,
                                                                 const std::string& file_path);

// The stored file of `receipt` in the company's receipts folder. NotFound
// "Receipt file not found: {file_name}" when the name is empty, ".", "..",
// holds "/" or a NUL, or does not lie directly in the folder once links are
// resolved. The file need not exist.
Result<std::filesystem::path> receipt_file_path(const std::filesystem::path& company_dir,
                                                const models::Receipt& receipt);

// The stored file's bytes. "Failed to read receipt file: {why}".
std::expected<std::vector<std::uint8_t>, std::string> read_receipt_file(const std::filesystem::path& path);

}  // namespace qv::receipts
