// The store of scanned receipts: one row of `receipts` per uploaded file.
// Each function holds the connection lock for its length; every write is one
// statement, so a failure leaves the table as it was. Storing and removing
// the file itself belongs to the callers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"
#include "models/receipts/receipt.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The receipt; NotFound "Receipt {id} not found" when there is no row. An
// unreadable row or a database failure stays the database error (a damaged
// file is never reported as a missing receipt). The status by
// parse_receipt_status.
Result<models::Receipt> load_receipt_record(db::Database& db, std::int64_t id);

// A new row with status "pending" and nothing read from it yet; gives its id.
Result<std::int64_t> insert_receipt_record(db::Database& db, const std::string& file_name,
                                           const std::string& original_name, const std::string& file_path,
                                           std::int64_t file_size, const std::optional<std::string>& mime_type);

// Rows whose stored status is exactly "pending".
Result<std::int64_t> count_pending_receipts(db::Database& db);

// Writes the status and the bill id as given (none clears it), in one
// transaction with its checks: a bill id no bill has is NotFound "Bill {id}
// not found", an unknown receipt id NotFound "Receipt {id} not found".
Status set_receipt_status(db::Database& db, std::int64_t id, models::ReceiptStatus status,
                          std::optional<std::int64_t> bill_id);

// Writes what was read from the receipt (vendor_name, amount, receipt_date,
// category, notes), its status and bill id; never the file columns. No id:
// Validation "Receipt ID required". A bill id or receipt id no row has is
// refused as set_receipt_status refuses it.
Status update_receipt_record(db::Database& db, const models::Receipt& receipt);

// Deletes the row and gives its file path for the caller to remove. A missing
// row is the database error "Query returned no rows" and deletes nothing.
Result<std::string> delete_receipt_record(db::Database& db, std::int64_t id);

}  // namespace qv::repo
