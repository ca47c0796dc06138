/*
 * Stores the bytes of a receipt as a file in the company's receipts folder together with its
 * database row, and later finds and reads that file again. Uploads and picked paths differ only in
 * where the bytes, the suffix and the media type come from; both then meet in store_receipt_bytes,
 * which writes the file before it inserts the row. For reading, receipt_file_path turns a row into
 * a checked path, and read_receipt_file loads the bytes of that path.
 */
#include "services/receipts/receipt_files.hpp"

#include <system_error>

#include "db/company_files.hpp"
#include "repositories/receipts/receipt_rows.hpp"
#include "services/attachments/attachment_store.hpp"
#include "services/files/read_file.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"
#include "util/uuid.hpp"

namespace qv::receipts {

namespace fs = std::filesystem;

namespace {

// Counted without the dot, so a stored suffix has at most 11 characters.
constexpr std::size_t kMaxReceiptSuffixChars = 10;

// Plain ASCII ranges do not depend on the locale, and they refuse each byte of a multi-byte
// character, so the extension "jpég" gives no suffix.
bool receipt_suffix_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Writes and flushes the bytes under a new name, then inserts the row; the
// file goes again when the row cannot be inserted.
std::expected<std::int64_t, std::string> store_receipt_bytes(db::Database& db, const fs::path& folder,
                                                             const std::string& suffix,
                                                             const std::string& original_name,
                                                             std::span<const std::uint8_t> bytes,
                                                             const std::optional<std::string>& mime_type) {
    // The stored name takes nothing but the suffix from the user's name, so two receipts both
    // called "scan.pdf" get separate files; the original name lives only in the row.
    const std::string file_name = new_uuid_v4() + suffix;
    const fs::path path = folder / file_name;
    const std::span<const char> chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The file comes first, so a failed write returns before any row could name a file that was
    // not written.
    if (auto written = db::write_file(path, chars); !written)
        return std::unexpected("Failed to save receipt: " + written.error().message());
    auto id = repo::insert_receipt_record(db, file_name, original_name, db::path_text(path),
                                          static_cast<std::int64_t>(bytes.size()), mime_type);
    if (!id) {
        // The error_code form keeps a failed removal from throwing; its result is dropped because
        // the caller needs the insert's error.
        std::error_code ec;
        fs::remove(path, ec);  // no row names it: leave no orphan behind
        return std::unexpected(format_app_error(id.error()));
    }
    return *id;
}

}  // namespace

std::expected<fs::path, std::string> receipts_folder(const fs::path& company_dir) {
    const fs::path folder = company_dir / "receipts";
    std::error_code ec;
    // The return value is false for a folder that already exists, so only the error code tells a
    // failure.
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected("Failed to create receipts directory: " + AppError::from_io(ec).message());
    return folder;
}

std::string receipt_suffix_for_extension(std::string_view extension) {
    if (extension.empty() || extension.size() > kMaxReceiptSuffixChars) return {};
    for (char c : extension) {
        if (!receipt_suffix_char(c)) return {};
    }
    // The case is kept here; receipt_mime_for_suffix lower-cases for itself.
    return "." + std::string(extension);
}

std::string upload_name_suffix(std::string_view original_name) {
    // Only the text after the last dot counts: "archive.tar.gz" gives ".gz". With a dot at the
    // very end, substr starts at the end of the name and yields the empty extension, which gives
    // no suffix.
    const std::size_t dot = original_name.rfind('.');
    return receipt_suffix_for_extension(dot == std::string_view::npos ? original_name
                                                                      : original_name.substr(dot + 1));
}

std::string picked_path_suffix(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    // Unlike upload_name_suffix, a name without a dot or with only a leading one has no suffix
    // here: ".hidden" gives "" for a picked path but ".hidden" for an upload.
    if (dot == std::string::npos || dot == 0) return {};
    return receipt_suffix_for_extension(std::string_view(name).substr(dot + 1));
}

// Expects the suffix with its dot, as the suffix functions return it. A suffix such as ".heic" is
// stored but has no media type here.
std::optional<std::string> receipt_mime_for_suffix(std::string_view suffix) {
    const std::string s = util::ascii_lower(suffix);
    if (s == ".jpg" || s == ".jpeg") return "image/jpeg";
    if (s == ".png") return "image/png";
    if (s == ".gif") return "image/gif";
    if (s == ".webp") return "image/webp";
    if (s == ".pdf") return "application/pdf";
    return std::nullopt;
}

std::expected<std::int64_t, std::string> save_uploaded_receipt(db::Database& db, const fs::path& company_dir,
                                                               std::string_view original_name,
                                                               std::span<const std::uint8_t> bytes,
                                                               const std::optional<std::string>& mime_type) {
    auto folder = receipts_folder(company_dir);
    if (!folder) return std::unexpected(std::move(folder.error()));
    // The limit itself is allowed: 26,214,400 bytes pass and one more is refused. The folder has
    // been created by then, so a folder error is reported before a size error.
    if (bytes.size() > kMaxReceiptBytes)
        return std::unexpected(std::string("Failed to save receipt: the file is larger than 25 MB"));
    return store_receipt_bytes(db, *folder, upload_name_suffix(original_name), std::string(original_name), bytes,
                               mime_type);
}

std::expected<std::int64_t, std::string> store_receipt_from_path(db::Database& db, const fs::path& company_dir,
                                                                 const std::string& file_path) {
    auto folder = receipts_folder(company_dir);
    if (!folder) return std::unexpected(std::move(folder.error()));
    const fs::path path(file_path);
    const std::string last = path.filename().string();
    // This name is only for the row; the file is opened through file_path and stored under a
    // generated name.
    const std::string original_name = last.empty() || last == "." || last == ".." ? std::string("receipt")
                                                                                   : util::utf8_lossy(last);
    auto bytes = files::read_regular_file(file_path, kMaxReceiptBytes);
    if (!bytes) return std::unexpected("Failed to read file: " + bytes.error());
    // Taken from the path itself and not from original_name, which may have had bytes replaced.
    // The same suffix then decides both the stored name and the media type, so the two agree.
    const std::string suffix = picked_path_suffix(path);
    return store_receipt_bytes(db, *folder, suffix, original_name, *bytes, receipt_mime_for_suffix(suffix));
}

Result<fs::path> receipt_file_path(const fs::path& company_dir, const models::Receipt& receipt) {
    const std::string& name = receipt.file_name;
    const fs::path folder = company_dir / "receipts";
    // The slash must be refused before the join: joining a folder with an absolute name such as
    // "/x/y" drops the folder and yields "/x/y".
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
    if (!plain || !attachments::lies_directly_in(folder / name, folder))
        return fail(AppError::not_found("Receipt file not found: " + name));
    return folder / name;
}

std::expected<std::vector<std::uint8_t>, std::string> read_receipt_file(const fs::path& path) {
    // The same limit as for storing, so each receipt accepted above is small enough to be read
    // back.
    auto bytes = files::read_regular_file(path.string(), kMaxReceiptBytes);
    if (!bytes) return std::unexpected("Failed to read receipt file: " + bytes.error());
    return bytes;
}

}  // namespace qv::receipts
