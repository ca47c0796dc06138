// The receipt list: the one query of the receipt screen, with its filter.
#pragma once

#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/receipts/receipt.hpp"
#include "models/receipts/receipt_list.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One list row from the columns id, original_name, file_size, mime_type,
// status, vendor_name, amount, receipt_date, bill_id, created_at (in this
// order); the status through parse_receipt_status.
DbResult<models::ReceiptRow> read_receipt_list_row(const db::Stmt& st);

// The receipts matching every given filter field, newest upload first: status
// equal to the text, vendor name LIKE "%text%" (the user's "%" and "_" act as
// wildcards; ASCII case ignored), receipt_date at or after date_from and at or
// before date_to (compared as text, so a receipt without a date never
// matches). A given but empty text still narrows ("" as status lists nothing).
// Parameters are numbered in that order. A failing statement is the database
// error.
Result<std::vector<models::ReceiptRow>> list_receipt_records(db::Database& db, const models::ReceiptFilter& filter);

}  // namespace qv::repo
