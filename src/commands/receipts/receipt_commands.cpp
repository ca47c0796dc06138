// The twelve captured-receipt commands. Each is one service or store call;
// the stored file is always found through the open company's receipts folder
// and the row's file name, never through the row's stored path.
//
// upload_receipt_from_path reads any regular file up to 25 MB the page names,
// as read_file_base64 does: the page learns paths only from the desktop's own
// file dialogs, and dropped files arrive as bytes through upload_receipt.
#include <cstdint>
#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "models/receipts/receipt.hpp"
#include "models/receipts/receipt_list.hpp"
#include "repositories/receipts/receipt_list_rows.hpp"
#include "repositories/receipts/receipt_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/receipts/receipt_files.hpp"
#include "services/receipts/receipt_ocr.hpp"

namespace qv::commands::receipts_detail {

namespace {

// Handles captured receipts from upload to deletion: a receipt is stored as a database row plus a
// file, and later commands start from the row's id. Reading the image and scanning it share one
// path: load the row, derive the file's path from the company folder, then open that file. Status
// changes touch the row alone, while deletion has to keep row, file and audit trail in step.
// Handlers answering with `std::string` errors turn an AppError into text through
// format_app_error; the others pass it on as it is. This constant is the table name written to the
// audit log.
constexpr std::string_view kReceiptsTable = "receipts";

// Builds the one-key JSON object that both audit rows use, for example
// {"original_name":"lunch.jpg"}. An upload passes it as the new values with nullopt for the old
// ones; a deletion passes it the other way round.
std::string receipt_audit_values(const std::string& original_name) {
    json::Value v = json::Value::object();
    v.set("original_name", json::Value(original_name));
    return json::write(v);
}

std::expected<std::int64_t, std::string> upload_receipt_from_path(db::Database& db, const lib::ActiveCompanyDir& dir,
                                                                  lib::Arg<"filePath", std::string> file_path) {
    // The error is already text here, so it needs no format_app_error.
    return receipts::store_receipt_from_path(db, dir.path, *file_path);
}

std::expected<std::int64_t, std::string> upload_receipt(db::Database& db, const lib::ActiveCompanyDir& dir,
                                                        lib::Arg<"originalName", std::string> original_name,
                                                        lib::Arg<"fileData", std::vector<std::uint8_t>> file_data,
                                                        lib::Arg<"mimeType", std::optional<std::string>> mime_type) {
    // The save comes first because the audit row needs the new receipt's id.
    auto id = receipts::save_uploaded_receipt(db, dir.path, *original_name, *file_data, *mime_type);
    // A refused upload leaves before the audit write, so the log gets no insert for a receipt that
    // was not stored.
    if (!id) return id;
    // A failed audit write is reported by the writer; the upload stands.
    (void)ledger::write_audit_log(db, kReceiptsTable, *id, ledger::kAuditInsert, std::nullopt,
                                  receipt_audit_values(*original_name));
    return id;
}

Result<std::vector<models::ReceiptRow>> get_receipts(db::Database& db,
                                                     lib::Arg<"filter", std::optional<models::ReceiptFilter>> filter) {
    // A missing filter becomes a default-constructed one, so the store is handed a filter in
    // either case.
    return repo::list_receipt_records(db, filter->value_or(models::ReceiptFilter{}));
}

Result<models::Receipt> get_receipt(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::load_receipt_record(db, *id);
}

// Answers the file's raw bytes. There are three places to fail, in this order: the row, the path
// derived from it, and the read itself, whose error is returned as it comes.
std::expected<std::vector<std::uint8_t>, std::string> get_receipt_image(db::Database& db,
                                                                        const lib::ActiveCompanyDir& dir,
                                                                        lib::Arg<"id", std::int64_t> id) {
    auto receipt = repo::load_receipt_record(db, *id);
    if (!receipt) return std::unexpected(format_app_error(receipt.error()));
    auto path = receipts::receipt_file_path(dir.path, *receipt);
    if (!path) return std::unexpected(format_app_error(path.error()));
    return receipts::read_receipt_file(*path);
}

Result<std::int64_t> get_pending_receipts_count(db::Database& db) { return repo::count_pending_receipts(db); }

// Follows the same row-then-path steps as get_receipt_image but keeps AppError as its error type,
// so errors are moved on rather than formatted. The scan result is returned to the caller; this
// handler does not write it to the receipt, which takes a separate update_receipt call.
Result<models::ReceiptScanResult> scan_receipt(db::Database& db, const lib::ActiveCompanyDir& dir,
                                               lib::Arg<"id", std::int64_t> id) {
    auto receipt = repo::load_receipt_record(db, *id);
    if (!receipt) return fail(std::move(receipt.error()));
    auto path = receipts::receipt_file_path(dir.path, *receipt);
    if (!path) return fail(std::move(path.error()));
    return receipts::run_receipt_ocr(path->string());
}

// Needs neither a database nor a company folder, and answers a plain bool, so a missing OCR
// program is an ordinary false and not an error.
bool check_ocr_available() { return receipts::tesseract_available(); }

Status update_receipt(db::Database& db, lib::Arg<"receipt", models::Receipt> receipt) {
    return repo::update_receipt_record(db, *receipt);
}

// Changes the status and keeps both the row and the file, unlike delete_receipt. The nullopt
// stands where mark_receipt_processed passes its bill id.
Status discard_receipt(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::set_receipt_status(db, *id, models::ReceiptStatus::Discarded, std::nullopt);
}

// Sets the status and the bill id in one store call, so the handler has no step between the two
// that could fail.
Status mark_receipt_processed(db::Database& db, lib::Arg<"receiptId", std::int64_t> receipt_id,
                              lib::Arg<"billId", std::int64_t> bill_id) {
    return repo::set_receipt_status(db, *receipt_id, models::ReceiptStatus::Processed, *bill_id);
}

// Reports to stderr only: by the time it is called the row is gone, and the command still
// succeeds.
void warn_receipt_file_kept(const std::string& why) {
    std::fprintf(stderr, "Warning: Failed to delete receipt file: %s\n", why.c_str());
}

// The row goes first (an unknown id rejects the call and touches nothing),
// then the file, then the audit row. A row whose file name would leave the
// receipts folder is refused before anything changes.
std::expected<void, std::string> delete_receipt(db::Database& db, const lib::ActiveCompanyDir& dir,
                                                lib::Arg<"id", std::int64_t> id) {
    // The outcome is kept rather than returned at once, because load errors are treated
    // differently: NotFound ends the call, while any other error lets the deletion go on without a
    // file path.
    auto receipt = repo::load_receipt_record(db, *id);
    // No row: "Not found: Receipt {id} not found", nothing deleted, no audit row.
    if (!receipt && receipt.error().kind() == AppError::Kind::NotFound)
        return std::unexpected(format_app_error(receipt.error()));
    // Stays empty when the row could not be read; the later steps use that to skip the file
    // removal.
    std::optional<std::filesystem::path> file;
    if (receipt) {
        auto path = receipts::receipt_file_path(dir.path, *receipt);
        // This return has to stay ahead of delete_receipt_record; after it, a refused path would
        // leave the file without its row.
        if (!path) return std::unexpected(format_app_error(path.error()));
        file = std::move(*path);
    }
    // A failed row deletion returns here with the file still on disk, so the remaining row does
    // not point at a missing file.
    if (auto gone = repo::delete_receipt_record(db, *id); !gone) return std::unexpected(format_app_error(gone.error()));
    if (!file) {
        warn_receipt_file_kept("the receipt's file name could not be read");
    } else {
        std::error_code ec;
        // The overload with an error code does not throw for file system errors. It returns false
        // both on failure and when there was no file to remove.
        if (!std::filesystem::remove(*file, ec)) {
            // With a file already missing, `remove` returns false and leaves `ec` clear, so the
            // message is built from no_such_file_or_directory instead; otherwise the warning would
            // describe a success.
            warn_receipt_file_kept(ec ? AppError::from_io(ec).message()
                                      : AppError::from_io(std::make_error_code(std::errc::no_such_file_or_directory))
                                            .message());
        }
    }
    (void)ledger::write_audit_log(db, kReceiptsTable, *id, ledger::kAuditDelete,
                                  receipt_audit_values(receipt ? receipt->original_name : std::string()),
                                  std::nullopt);
    // Reached even if the file stayed behind or the audit write failed: success means that the row
    // is gone.
    return {};
}

}  // namespace

}  // namespace qv::commands::receipts_detail

namespace qv::commands {

// Handlers may differ in parameters and return type, some wanting the company folder and one
// wanting nothing; add_command accepts them all by function pointer.
void register_receipt_commands(lib::CommandRegistry& r) {
    using namespace receipts_detail;
    lib::add_command(r, "upload_receipt_from_path", &upload_receipt_from_path);
    lib::add_command(r, "upload_receipt", &upload_receipt);
    lib::add_command(r, "get_receipts", &get_receipts);
    lib::add_command(r, "get_receipt", &get_receipt);
    lib::add_command(r, "get_receipt_image", &get_receipt_image);
    lib::add_command(r, "get_pending_receipts_count", &get_pending_receipts_count);
    lib::add_command(r, "scan_receipt", &scan_receipt);
    lib::add_command(r, "check_ocr_available", &check_ocr_available);
    lib::add_command(r, "update_receipt", &update_receipt);
    lib::add_command(r, "discard_receipt", &discard_receipt);
    lib::add_command(r, "mark_receipt_processed", &mark_receipt_processed);
    lib::add_command(r, "delete_receipt", &delete_receipt);
}

}  // namespace qv::commands
