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

// A stored status text, ASCII case ignored: "reviewed", "processed",
// "discarded"; any other text reads as pending. Never fails.
ReceiptStatus parse_receipt_status(std::string_view stored);
// The stored and JSON word of a status.
std::string_view receipt_status_word(ReceiptStatus status);

}  // namespace qv::models
