// The host's captured receipts (purchasing). The files live in the open
// company's "receipts" folder on the host and cross the connection as base64
// text (or, on upload, an array of byte values). Each change is booked on
// (receipts, id); marking a receipt processed also announces its bill. A
// stored file is always found through the receipts folder and the row's file
// name, never through the row's stored path.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "boundary/bookkeeping.hpp"
#include "boundary/commands/attachments/upload_bytes.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/receipts/receipt.hpp"
#include "models/receipts/receipt_list.hpp"
#include "repositories/receipts/receipt_list_rows.hpp"
#include "repositories/receipts/receipt_rows.hpp"
#include "services/audit/row_audit.hpp"
#include "services/receipts/receipt_files.hpp"
#include "services/receipts/receipt_ocr.hpp"

namespace qv::boundary {

namespace receipt_handlers {

// Lists, reads, scans, stores and updates captured receipts, keeping a database row and a file on
// disk in step. Commands that need the file turn a receipt id into a path through
// stored_receipt_file, and upload hands the bytes and the folder to the receipt service. Changes
// to a row are booked or announced only after the repository or service call has succeeded. Errors
// end a command at once, except for a missing receipt or an unremovable file during a delete.
constexpr const char* kReceipts = "receipts";
constexpr const char* kBills = "bills";

// Used where a call fails with plain text or its own error type and is not passed through
// remote(); the client then gets the text under the internal code.
BoundaryError internal_text(std::string text) { return boundary_error(std::string(codes::kInternal), std::move(text)); }

// The stored file of receipt `id`, through the host's receipts folder.
std::expected<std::filesystem::path, BoundaryError> stored_receipt_file(db::Database& db, std::int64_t id) {
    // The row is read first because it supplies the file name. Its error keeps its code, which
    // remote_delete_receipt compares with kNotFound.
    auto receipt = remote(repo::load_receipt_record(db, id));
    if (!receipt) return std::unexpected(std::move(receipt.error()));
    auto folder = require_attachments_folder(db);
    if (!folder) return std::unexpected(std::move(folder.error()));
    // Only the path is worked out here; opening the file is left to the caller.
    return remote(receipts::receipt_file_path(*folder, *receipt));
}

RemoteResult remote_get_receipts(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReceiptListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A missing filter becomes a default-constructed one, so a call without arguments also works.
    auto rows = remote(repo::list_receipt_records(db, a->filter.value_or(models::ReceiptFilter{})));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

RemoteResult remote_get_receipt(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto r = remote(repo::load_receipt_record(db, a->id));
    if (!r) return std::unexpected(std::move(r.error()));
    return record_result(*r);
}

RemoteResult remote_get_receipt_image(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto path = stored_receipt_file(db, a->id);
    if (!path) return std::unexpected(std::move(path.error()));
    auto bytes = receipts::read_receipt_file(*path);
    // By this point the row and the folder were found, so a failure concerns reading the file and
    // is reported as internal.
    if (!bytes) return std::unexpected(internal_text(std::move(bytes.error())));
    return bytes_result(*bytes);
}

RemoteResult remote_get_pending_receipts_count(const SessionActor&, db::Database& db, json::Value) {
    auto n = remote(repo::count_pending_receipts(db));
    if (!n) return std::unexpected(std::move(n.error()));
    return integer_result(*n);
}

RemoteResult remote_check_ocr_available(const SessionActor&, db::Database&, json::Value) {
    // The answer is a plain JSON value that tells whether OCR can be used, so its absence is a
    // normal reply and not an error.
    return json::Value(receipts::tesseract_available());
}

RemoteResult remote_scan_receipt(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto path = stored_receipt_file(db, a->id);
    if (!path) return std::unexpected(std::move(path.error()));
    // OCR runs on the host against the stored file, so the image need not be sent again. The
    // result is returned to the client and this handler writes nothing to the receipt.
    auto scan = remote(receipts::run_receipt_ocr(path->string()));
    if (!scan) return std::unexpected(std::move(scan.error()));
    return record_result(*scan);
}

RemoteResult remote_upload_receipt(const SessionActor&, db::Database& db, json::Value args) {
    // Content and details come from the same arguments in two reads: the bytes here, the original
    // name and MIME type next. Unreadable content is therefore reported before a faulty name.
    auto bytes = read_upload_bytes(args);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto a = read_remote_args<models::UploadReceiptArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The folder must be known before saving, and its absence ends the upload before anything is
    // stored.
    auto folder = require_attachments_folder(db);
    if (!folder) return std::unexpected(std::move(folder.error()));
    auto id = receipts::save_uploaded_receipt(db, *folder, a->original_name, *bytes, a->mime_type);
    if (!id) return std::unexpected(internal_text(std::move(id.error())));
    // receipts carry no author columns: audited as an insert and announced.
    ledger::audit_row_change(db, kReceipts, *id, true);
    // The announcement is a separate call because the upload does not go through
    // record_remote_create, which the other create commands use.
    announce_row_change(db, kReceipts, *id);
    return integer_result(*id);
}

RemoteResult remote_update_receipt(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReceiptArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(repo::update_receipt_record(db, a->receipt)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kReceipts, a->receipt.id.value_or(0));
    return json::Value();
}

// The row goes first; a file that cannot be removed afterwards is only
// reported on the host's standard error.
RemoteResult remote_delete_receipt(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The path has to be resolved before the row is deleted, since the file name comes from that
    // row.
    auto path = stored_receipt_file(db, a->id);
    // Not found is let through with no path, so the delete continues and the file step is skipped.
    // Other errors stop here while row and file are both untouched.
    if (!path && path.error().code != codes::kNotFound) return std::unexpected(std::move(path.error()));
    if (auto gone = repo::delete_receipt_record(db, a->id); !gone)
        return std::unexpected(internal_text(gone.error().message()));
    if (path) {
        // With an error code, remove reports failure without throwing, so the booking below still
        // runs. A file that is already gone counts as no error and prints no warning.
        std::error_code ec;
        std::filesystem::remove(*path, ec);
        if (ec) std::fprintf(stderr, "Warning: Failed to delete receipt file: %s\n", ec.message().c_str());
    }
    // Runs whether or not the file could be removed, because the row is already deleted and other
    // users must learn of it.
    record_remote_change(actor, db, kReceipts, a->id);
    return json::Value();
}

RemoteResult remote_discard_receipt(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Discarding is a status change with no bill attached; this handler deletes neither the row
    // nor the file.
    if (auto r = remote(repo::set_receipt_status(db, a->id, models::ReceiptStatus::Discarded, std::nullopt)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kReceipts, a->id);
    return json::Value();
}

RemoteResult remote_mark_receipt_processed(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProcessedArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Status and bill are set in one call. For receipt 5 and bill 12, receipt 5 becomes Processed
    // with bill 12, the change is booked on receipt 5, and bill 12 is announced.
    if (auto r = remote(repo::set_receipt_status(db, a->receipt_id, models::ReceiptStatus::Processed, a->bill_id)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kReceipts, a->receipt_id);
    // The bill is announced but not booked, because this command changes the receipt's row.
    announce_row_change(db, kBills, a->bill_id);
    return json::Value();
}

}  // namespace receipt_handlers

// The handlers live in a named namespace, so the using directive makes their short names visible
// here. Keeping it inside the function leaves the rest of qv::boundary unaffected.
void register_receipt_handlers(RemoteHandlerBinder& binder) {
    using namespace receipt_handlers;
    binder.bind("get_receipts", &remote_get_receipts);
    binder.bind("get_receipt", &remote_get_receipt);
    binder.bind("get_receipt_image", &remote_get_receipt_image);
    binder.bind("get_pending_receipts_count", &remote_get_pending_receipts_count);
    binder.bind("check_ocr_available", &remote_check_ocr_available);
    binder.bind("scan_receipt", &remote_scan_receipt);
    binder.bind("upload_receipt", &remote_upload_receipt);
    binder.bind("update_receipt", &remote_update_receipt);
    binder.bind("delete_receipt", &remote_delete_receipt);
    binder.bind("discard_receipt", &remote_discard_receipt);
    binder.bind("mark_receipt_processed", &remote_mark_receipt_processed);
}

}  // namespace qv::boundary
