/*
 * Binds receipts, their filter and the host's argument records to JSON, and converts a status to
 * and from its stored word. A status thus has two ways in: JSON goes through the enum's own table,
 * stored text through parse_receipt_status, which accepts anything.
 */
#include "models/receipts/receipt.hpp"
#include "util/text.hpp"

#include <string>

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Receipt, field("id", &Self::id), field("file_name", &Self::file_name),
               field("original_name", &Self::original_name), field("file_path", &Self::file_path),
               field("file_size", &Self::file_size), field("mime_type", &Self::mime_type),
               field("status", &Self::status), field("vendor_name", &Self::vendor_name),
               field("amount", &Self::amount, money), field("receipt_date", &Self::receipt_date),
               field("category", &Self::category), field("notes", &Self::notes), field("bill_id", &Self::bill_id),
               field("created_at", &Self::created_at), field("updated_at", &Self::updated_at));

// Absent or null filter fields read as none, so an empty object or a short
// array is the filter of every receipt.
QV_JSON_RECORD(ReceiptFilter, field("status", &Self::status, defaulted),
               field("vendor_name", &Self::vendor_name, defaulted), field("date_from", &Self::date_from, defaulted),
               field("date_to", &Self::date_to, defaulted));
QV_JSON_RECORD(ReceiptListArgs, field("filter", &Self::filter, defaulted));
QV_JSON_RECORD(ReceiptArgs, field("receipt", &Self::receipt));
QV_JSON_RECORD(UploadReceiptArgs, field("original_name", &Self::original_name),
               field("mime_type", &Self::mime_type, defaulted));

// "PROCESSED" is folded to "processed" and matches; " processed" with a leading space does not and
// reads as pending, since nothing is trimmed.
ReceiptStatus parse_receipt_status(std::string_view stored) {
    const std::string word = util::ascii_lower(stored);
    if (word == "reviewed") return ReceiptStatus::Reviewed;
    if (word == "processed") return ReceiptStatus::Processed;
    if (word == "discarded") return ReceiptStatus::Discarded;
    // Reached by "pending" and by every unknown or empty text, so writing such a status back
    // through receipt_status_word gives "pending".
    return ReceiptStatus::Pending;
}

// The views point at string literals, so they stay valid after the call.
std::string_view receipt_status_word(ReceiptStatus status) {
    switch (status) {
        case ReceiptStatus::Reviewed: return "reviewed";
        case ReceiptStatus::Processed: return "processed";
        case ReceiptStatus::Discarded: return "discarded";
        // With no default label, a compiler can warn about an enumerator left out of the switch.
        case ReceiptStatus::Pending: break;
    }
    return "pending";
}

}  // namespace qv::models
