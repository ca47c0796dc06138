// A scanned receipt: one uploaded image or PDF file and what the user read
// from it, one row of the receipts table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/declare.hpp"
#include "models/receipts/document_kinds.hpp"

namespace qv::models {

// 15 fields, in this order.
struct Receipt {
    std::optional<std::int64_t> id;
    std::string file_name;       // required: the stored file's name
    std::string original_name;   // required: the name the user's file had
    std::string file_path;       // required: where the stored file lies
    std::int64_t file_size = 0;  // required: bytes
    std::optional<std::string> mime_type;
    ReceiptStatus status = ReceiptStatus::Pending;  // required
    std::optional<std::string> vendor_name;
    std::optional<double> amount;
    std::optional<std::string> receipt_date;
    std::optional<std::string> category;
    std::optional<std::string> notes;
    std::optional<std::int64_t> bill_id;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(Receipt);

// The receipt list's filter; each given field narrows the list (status equal,
// vendor name containing the text, receipt date on or after / on or before).
struct ReceiptFilter {
    std::optional<std::string> status;
    std::optional<std::string> vendor_name;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
};
QV_JSON_RECORD_DECLARE(ReceiptFilter);

// The host's get_receipts: no filter lists every receipt. (The sales
// receipts' list record of the same message name is SalesReceiptListArgs.)
struct ReceiptListArgs {
    std::optional<ReceiptFilter> filter;
};
QV_JSON_RECORD_DECLARE(ReceiptListArgs);

// The host's update_receipt.
struct ReceiptArgs {
    Receipt receipt;  // required
};
QV_JSON_RECORD_DECLARE(ReceiptArgs);

// The host's upload_receipt; the file's bytes travel beside this record.
struct UploadReceiptArgs {
    std::string original_name;  // required: the user's file name
    std::optional<std::string> mime_type;
};
QV_JSON_RECORD_DECLARE(UploadReceiptArgs);

// A stored status text, ASCII case ignored: "reviewed", "processed",
// "discarded"; any other text reads as pending. Never fails.
ReceiptStatus parse_receipt_status(std::string_view stored);
// The stored and JSON word of a status.
std::string_view receipt_status_word(ReceiptStatus status);

}  // namespace qv::models
