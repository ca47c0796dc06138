// The records of the receipt screen beside the stored Receipt: one row of the
// list, what text recognition proposes for a receipt, and the host's
// argument record of marking a receipt processed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"
#include "models/receipts/document_kinds.hpp"

namespace qv::models {

// One receipt of the list, written only; keys in this order. The stored file
// name and path, category and notes are not part of it.
struct ReceiptRow {
    std::int64_t id = 0;
    std::string original_name;
    std::int64_t file_size = 0;
    std::optional<std::string> mime_type;
    ReceiptStatus status = ReceiptStatus::Pending;
    std::optional<std::string> vendor_name;
    std::optional<double> amount;
    std::optional<std::string> receipt_date;
    std::optional<std::int64_t> bill_id;
    std::string created_at;
};
QV_JSON_RECORD_DECLARE(ReceiptRow);

// What text recognition read from a receipt file, written only; nothing of
// it is stored. `is_available` is false only when an image was to be read and
// the recognition program cannot run; the other fields are then empty.
struct ReceiptScanResult {
    std::string raw_text;  // the whole recognised text, untrimmed
    std::optional<std::string> vendor_name;
    std::optional<double> amount;    // not rounded
    std::optional<std::string> date;  // "YYYY-MM-DD"
    bool is_available = true;
};
QV_JSON_RECORD_DECLARE(ReceiptScanResult);

// The host's mark_receipt_processed: both keys required.
struct ProcessedArgs {
    std::int64_t receipt_id = 0;
    std::int64_t bill_id = 0;
};
QV_JSON_RECORD_DECLARE(ProcessedArgs);

}  // namespace qv::models
