// The money waiting in Undeposited Funds: sales receipts, single-invoice
// payments and received payments not yet deposited, each read into an
// UndepositedItem. The caller holds the connection lock; the first failing
// row of any of the three queries fails the whole list (database error).
#pragma once

#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/banking/deposit.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// Positions 0 source id, 1 date, 2 amount, 3 payer (listed name, never
// NULL), 4 customer id, 5 reference, 6 payment method, 7 document number
// (NULL fails the row), 8 notes (absent when blank, else unchanged). The
// received payment reader also takes 9, the numbers of the invoices it paid
// joined by ", ": present and not empty, the document number becomes
// "{receipt} ({invoices})". Each sets its own source_type.
DbResult<models::UndepositedItem> read_undeposited_sales_receipt_row(const db::Stmt& st);
DbResult<models::UndepositedItem> read_undeposited_payment_row(const db::Stmt& st);
DbResult<models::UndepositedItem> read_undeposited_received_payment_row(const db::Stmt& st);

// Sales receipts (no bank account, no deposit, not voided), then payments to
// Undeposited Funds (to_undeposited_funds exactly 1, no deposit, not voided,
// not part of a received payment), then received payments to Undeposited
// Funds not deposited; sorted stably by date (bytes) then source id.
Result<std::vector<models::UndepositedItem>> fetch_undeposited_items(db::Connection& conn);

}  // namespace qv::repo
