/*
 * Binds the receipt screen's list row, the scan proposal and the arguments for marking a receipt
 * processed to their JSON keys.
 */
#include "models/receipts/receipt_list.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ReceiptRow, field("id", &Self::id), field("original_name", &Self::original_name),
               field("file_size", &Self::file_size), field("mime_type", &Self::mime_type),
               field("status", &Self::status), field("vendor_name", &Self::vendor_name),
               field("amount", &Self::amount, money), field("receipt_date", &Self::receipt_date),
               field("bill_id", &Self::bill_id), field("created_at", &Self::created_at));
// The key is date here but receipt_date in Receipt, so a proposal cannot be copied over by key.
// is_available tells a scan that found nothing from one that could not run.
QV_JSON_RECORD(ReceiptScanResult, field("raw_text", &Self::raw_text), field("vendor_name", &Self::vendor_name),
               field("amount", &Self::amount, money), field("date", &Self::date),
               field("is_available", &Self::is_available));
QV_JSON_RECORD(ProcessedArgs, field("receipt_id", &Self::receipt_id), field("bill_id", &Self::bill_id));

}  // namespace qv::models
