// The sales receipt services behind the receipt commands: the checks and
// preparation of a new receipt, the filtered list and the void.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct SalesReceipt;
struct SalesReceiptFilter;
}  // namespace qv::models

namespace qv::sales {

// Checks, in this order (Validation unless said), nothing written before the
// transaction:
//   customer_id below 1: "Choose who the money came from";
//   receipt_date not a real zero-padded YYYY-MM-DD day: "A valid date is required";
//   the customer (display name, tax-exempt flag); missing: NotFound "customer {id} not found";
//   with lines, per line n from 1: quantity above 0 and a finite price, else
//     "Line {n} needs a quantity above zero and a price."; description trimmed,
//     empty: "Line {n} needs a description."; amount = qty × price and tax (an
//     active rate, not exempt) rounded to cents; the receipt's tax and amount
//     become their sums (the amount sent is ignored);
//   without lines: an income account of at least 1, else "Choose the income
//     account this belongs to";
//   amount above 0, else "Amount must be greater than zero".
// Then in one transaction: the default accounts ("4000" income when a receipt
// with lines names none, "1050" without a bank account, "2200" for a tax above
// 0.005), the bank account's ledger account, the income groups (line's own
// account, else its service's, else its product's, else the receipt's; class
// and location the line's, else the receipt's; one group per (class, location,
// account) in first-met order) and create_sales_receipt_tx. Blank memo,
// payment method and reference are stored as absent. Gives the stored receipt.
Result<models::SalesReceipt> create_receipt(db::Database& db, const models::SalesReceipt& receipt);

// The receipts of the filter, without lines, newest first (date, then id, descending).
Result<std::vector<models::SalesReceipt>> list_receipts(db::Database& db, const models::SalesReceiptFilter& filter);

// Voids receipt `id` in one transaction. Unknown: NotFound "sales receipt {id}
// not found". Already void: success, nothing changes. Held by a deposit:
// Validation "This receipt was taken to the bank in deposit {number}. Delete
// that deposit first, then void the receipt." Both checks are made inside the
// transaction on the row as it then is, so two voids at once reverse once.
Status void_receipt(db::Database& db, std::int64_t id);

}  // namespace qv::sales
