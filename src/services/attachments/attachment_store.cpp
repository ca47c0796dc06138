/*
 * Keeps uploaded files on disk in step with the database rows that describe them. Storing writes
 * the file first and then inserts the row and its audit entry in one transaction; removing deletes
 * the row first and the file only after the commit. Reading and removing both compare the row's
 * path with the open company's attachments folder before they touch the file. Failures come back
 * as texts for the user, except that a file left behind after its row is gone is only reported on
 * standard error.
 */
#include "services/attachments/attachment_store.hpp"
#include "util/text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "util/field_checks.hpp"
#include "util/uuid.hpp"

namespace qv::attachments {

namespace fs = std::filesystem;

QV_JSON_RECORD(AttachmentDownload,
               field("original_name", &Self::original_name),
               field("mime_type", &Self::mime_type),
               field("data", &Self::data));

const char* const kOutsideAttachmentsFolderText = "the file is not in this company's attachments folder";

namespace {

constexpr std::size_t kMaxSuffixChars = 10;
constexpr std::string_view kAttachmentsTable = "attachments";

struct AttachmentMimeEntry {
    std::string_view extension;
    std::string_view mime;
};

// Extensions must be lower-case, because the name is lowered before the comparison. The array's
// size must match the list: a spare slot would hold an empty extension, and a name ending in a dot
// would then match it.
constexpr std::array<AttachmentMimeEntry, 13> kAttachmentMimeTypes{{
    {"pdf", "application/pdf"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"csv", "text/csv"},
    {"txt", "text/plain"},
    {"zip", "application/zip"},
}};

// Spelled out as ASCII ranges so that the locale plays no part; the bytes of an accented letter in
// UTF-8 fall outside them and are refused.
bool suffix_char_allowed(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string attachment_os_text(int err) { return AppError::from_io(err).message(); }

// The whole file, or the system's text.
std::expected<std::vector<std::uint8_t>, std::string> read_attachment_bytes(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(attachment_os_text(errno));
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 1 << 16> chunk{};
    for (;;) {
        // A read may return fewer bytes than asked for before the end of the file, so only a count
        // of 0 ends the loop.
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            // A signal that interrupts the read is no failure, and the same read is tried again.
            if (errno == EINTR) continue;
            // Saved before close, which can set errno itself and so hide the reason the read
            // failed.
            const int e = errno;
            ::close(fd);
            return std::unexpected(attachment_os_text(e));
        }
        if (n == 0) break;
        // Only the n bytes just read are taken; the rest of the chunk may hold data from an
        // earlier round.
        out.insert(out.end(), chunk.data(), chunk.data() + n);
    }
    ::close(fd);
    return out;
}

std::string upload_audit_values(std::string_view entity_type, std::string_view original_name) {
    // Built as a JSON value and not by joining strings, so that quotes or backslashes in a file
    // name are escaped.
    json::Value v = json::Value::object();
    v.set("entity_type", json::Value(std::string(entity_type)));
    v.set("original_name", json::Value(std::string(original_name)));
    return json::write(v);
}

void warn_file_not_deleted(std::string_view why) {
    // A string_view need not end in a NUL, so its length is passed as the precision.
    std::fprintf(stderr, "Warning: Failed to delete attachment file: %.*s\n", static_cast<int>(why.size()), why.data());
}

// The open company's attachments folder; none for a database without a file.
std::optional<fs::path> open_company_attachments(db::Database& db) {
    auto folder = db::database_folder(db);
    if (!folder) return std::nullopt;
    return attachments_folder(*folder);
}

bool attachment_path_trusted(db::Database& db, const std::string& file_path) {
    auto folder = open_company_attachments(db);
    // Answers false for a database without a folder too, so its attachments are neither read nor
    // deleted.
    return folder && lies_directly_in(fs::path(file_path), *folder);
}

}  // namespace

std::optional<std::string> mime_type_for_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // "Scan.PDF" gives "pdf" and finds application/pdf, and so does a name that is just "pdf".
    // "notes." gives an empty extension, which matches no entry.
    const std::string ext = util::ascii_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
    for (const AttachmentMimeEntry& e : kAttachmentMimeTypes) {
        if (e.extension == ext) return std::string(e.mime);
    }
    return std::nullopt;
}

// This suffix is the only part of the uploaded name that reaches the disk. For
// "C:\scans\Receipt.JPG" the last separator leaves "Receipt.JPG", the dot is at 7, and the result
// is ".JPG". For "photo.jp~g" the "~" is not allowed, so the file is stored with no extension.
std::string stored_name_suffix(std::string_view original_name) {
    const std::size_t sep = original_name.find_last_of("/\\");
    const std::string_view last = sep == std::string_view::npos ? original_name : original_name.substr(sep + 1);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view ext = last.substr(dot + 1);
    // An empty extension comes from a name that ends in a dot, such as "scan.".
    if (ext.empty() || ext.size() > kMaxSuffixChars) return {};
    for (char c : ext) {
        if (!suffix_char_allowed(c)) return {};
    }
    return "." + std::string(ext);
}

fs::path attachments_folder(const fs::path& company_dir) { return company_dir / "attachments"; }

bool lies_directly_in(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    // Links and ".." are resolved before the comparison, so a link inside the folder counts as the
    // place it points to. A path that cannot be resolved answers false.
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    // The parent must be the folder itself: "attachments/a.pdf" passes, while
    // "attachments/old/a.pdf" does not.
    return f.has_filename() && f.parent_path() == d;
}

std::expected<std::int64_t, std::string> store_attachment(db::Database& db, const fs::path& company_dir,
                                                          std::string_view entity_type, std::int64_t entity_id,
                                                          std::string_view original_name,
                                                          std::span<const std::uint8_t> bytes,
                                                          const std::optional<std::string>& mime_type,
                                                          const std::optional<std::string>& description) {
    if (auto named = require_non_empty(original_name, "The attachment's file name"); !named)
        return std::unexpected(named.error().message());
    if (auto plain = require_plain_text(original_name, kNameMaxChars, "The attachment's file name"); !plain)
        return std::unexpected(plain.error().message());
    const fs::path folder = attachments_folder(company_dir);
    std::error_code ec;
    // A folder that is already there is not an error, so each upload may call this.
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected("Failed to create attachments directory: " + AppError::from_io(ec).message());

    // A fresh UUID keeps two uploads of the same name apart; the name the user knows lives only in
    // the row's original_name.
    const std::string file_name = new_uuid_v4() + stored_name_suffix(original_name);
    const fs::path path = folder / file_name;
    // Views the same bytes as char for write_file, without copying them.
    const std::span<const char> chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto written = db::write_file(path, chars); !written)
        return std::unexpected("Failed to save attachment: " + written.error().message());

    auto id = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto inserted = c.execute(
            "INSERT INTO attachments (entity_type, entity_id, file_name, original_name, file_path, file_size, "
            "mime_type, description, is_encrypted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
            entity_type, entity_id, file_name, original_name, db::path_text(path),
            static_cast<std::int64_t>(bytes.size()), mime_type, description, std::int64_t{0});
        if (!inserted) return fail(AppError::json(inserted.error().message));
        // Must be read before the audit entry is written, because that insert on the same database
        // would move the last row id on to the audit row.
        const std::int64_t new_id = c.last_insert_rowid();
        // A failed audit insert is reported by the writer; the upload stands.
        (void)ledger::write_audit_log(db, kAttachmentsTable, new_id, ledger::kAuditInsert, std::nullopt,
                                      upload_audit_values(entity_type, original_name));
        return new_id;
    });
    if (!id) {
        // The shared ec takes up a failure to remove the file, so the caller sees the database's
        // reason and not this one.
        fs::remove(path, ec);  // no row names it: leave no orphan behind
        return std::unexpected(id.error().message());
    }
    return *id;
}

std::expected<AttachmentContent, std::string> read_attachment(db::Database& db, std::int64_t id) {
    auto row = load_attachment(db, id);
    if (!row) return std::unexpected(std::move(row.error()));
    // The outer check was for a failed query; this one is for a query that worked but found no
    // row.
    if (!*row) return std::unexpected(std::string("Attachment not found"));
    // The check comes before the file is opened, so a row pointing elsewhere yields an error and
    // none of that file's bytes.
    if (!attachment_path_trusted(db, (*row)->file_path))
        return std::unexpected(std::string("Failed to read attachment file: ") + kOutsideAttachmentsFolderText);
    auto bytes = read_attachment_bytes(fs::path((*row)->file_path));
    if (!bytes) return std::unexpected("Failed to read attachment file: " + bytes.error());
    return AttachmentContent{std::move(**row), std::move(*bytes)};
}

std::expected<void, std::string> remove_attachment(db::Database& db, std::int64_t id) {
    auto file_path = db::with_transaction(db, [&](db::Connection& c) -> Result<std::string> {
        // The path has to be fetched before the row goes, since it is needed after the commit to
        // find the file.
        auto path = c.query_row("SELECT file_path FROM attachments WHERE id = ?1",
                                [](db::Stmt& st) { return db::read_text(st, 0); }, id);
        if (!path) return fail(db::not_found_or_error(path.error(), "Attachment", id));
        // Taken before the delete, while there is still a row to record; if the snapshot can't be
        // read, the audit entry holds an empty object instead.
        const auto before = ledger::read_row_snapshot(db, kAttachmentsTable, id);
        if (auto gone = c.execute("DELETE FROM attachments WHERE id = ?1", id); !gone)
            return fail(AppError::json(gone.error().message));
        (void)ledger::write_audit_log(db, kAttachmentsTable, id, ledger::kAuditDelete, before.value_or("{}"),
                                      std::nullopt);
        return std::move(*path);
    });
    // If the transaction failed, the function ends here with the file untouched, so a row that is
    // still there keeps its file.
    if (!file_path) return std::unexpected(file_path.error().message());

    // The row is gone for good; the file goes now, outside the lock.
    if (!attachment_path_trusted(db, *file_path)) {
        warn_file_not_deleted(kOutsideAttachmentsFolderText);
    } else if (::unlink(file_path->c_str()) != 0) {
        // A failed unlink is only a warning, because the row's removal is already committed and
        // the call still answers success. A file that had vanished earlier ends up here too.
        warn_file_not_deleted(attachment_os_text(errno));
    }
    return {};
}

}  // namespace qv::attachments
