// The files attached to records: one file per attachment in the company
// folder's "attachments" folder, one `attachments` row describing it, and one
// audit row per upload and per removal, written in the row's transaction.
//
// Stored files are named by a random UUID and the uploaded name's extension
// (stored_name_suffix). Reading and removing trust a row's `file_path` only
// when it names a file directly inside the open company's own "attachments"
// folder: rows that came with a restored backup, a rebuilt file or an
// accountant's copy may point into another company's folder, and that file is
// neither handed out nor deleted.
//
// Failures are whole texts for the user; database failures are the database's
// own text. Files are written and flushed before the row is inserted (and
// removed again when the insert fails), and deleted only after the row's
// removal has committed, outside the connection lock.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "repositories/attachments/attachment_rows.hpp"

namespace qv::db {
class Database;
}

namespace qv::attachments {

// The MIME type for a file name: the text after its last "." (the whole name
// without one), lower-cased, looked up in the twelve known extensions (pdf,
// jpg, jpeg, png, gif, webp, doc, docx, xls, xlsx, csv, txt, zip); none else.
std::optional<std::string> mime_type_for_extension(std::string_view name);

// "." and the extension of the name's last path component ("/" or "\"
// separated) when it has one after a dot that is not its first character and
// it is 1 to 10 ASCII letters or digits, letter case kept; else the empty
// text. "Scan 01.PDF" -> ".PDF", "archive.tar.gz" -> ".gz", "README",
// ".hidden" and "x./../y" -> "".
std::string stored_name_suffix(std::string_view original_name);

// The folder holding `company_dir`'s attachments.
std::filesystem::path attachments_folder(const std::filesystem::path& company_dir);

// Refuses an original name empty after trimming ("The attachment's file name
// cannot be empty") or with control characters or past kNameMaxChars. Writes
// the file into company_dir/"attachments" (created as needed), then
// inserts its row and the audit row (table "attachments", "INSERT", no old
// values, new values {"entity_type":…,"original_name":…}) in one transaction.
// Answers the new id. Failures: "Failed to create attachments directory: {os}",
// "Failed to save attachment: {os}", the database's text (the file is removed
// again). A failed audit insert is reported by the audit writer and the
// upload stands.
std::expected<std::int64_t, std::string> store_attachment(db::Database& db, const std::filesystem::path& company_dir,
                                                          std::string_view entity_type, std::int64_t entity_id,
                                                          std::string_view original_name,
                                                          std::span<const std::uint8_t> bytes,
                                                          const std::optional<std::string>& mime_type,
                                                          const std::optional<std::string>& description);

struct AttachmentContent {
    AttachmentRow row;
    std::vector<std::uint8_t> bytes;
};

extern const char* const kOutsideAttachmentsFolderText;

// The download command's reply: keys in member order, the bytes as an array
// of numbers 0..255.
struct AttachmentDownload {
    std::string original_name;
    std::optional<std::string> mime_type;
    std::vector<std::uint8_t> data;
};
QV_JSON_RECORD_DECLARE(AttachmentDownload);

// The row and the whole file. Failures: the database's text, "Attachment not
// found", "Failed to read attachment file: {os text, or
// kOutsideAttachmentsFolderText}".
std::expected<AttachmentContent, std::string> read_attachment(db::Database& db, std::int64_t id);

// Deletes the row and writes its audit row ("DELETE", old values "", no new
// values) in one transaction, then deletes the file. An unknown id fails with
// "Query returned no rows" and writes nothing. A file that cannot be deleted,
// or lies outside the company's attachments folder (then left alone), is only
// reported on standard error ("Warning: Failed to delete attachment file: {}").
std::expected<void, std::string> remove_attachment(db::Database& db, std::int64_t id);

// True when `file` names an entry directly inside `folder`, symbolic links
// and ".." resolved (neither needs to exist).
bool lies_directly_in(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace qv::attachments
