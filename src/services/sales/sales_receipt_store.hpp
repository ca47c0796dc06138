// The store of sales receipts: numbering, the booking of a prepared receipt
// (journal entry, row, lines, tax rows and stock in the caller's
// transaction), the reading of one receipt and the voiding steps.
//
// The *_tx bodies run inside a transaction their caller opened
// (db::with_transaction) and leave commit or rollback to it: they return the
// first failure at once and undo nothing themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct SalesReceipt;
struct SalesReceiptLine;
struct TaxRate;
}  // namespace qv::models

namespace qv::sales {

// One credit of a receipt's journal entry: the summed line amounts of one
// (class, location, income account). A negative amount is posted as a debit.
struct ReceiptIncomePosting {
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::int64_t account_id = 0;
    double amount = 0;
};

// A receipt whose checks passed and whose amounts, lines and accounts the
// caller has prepared. `receipt` supplies customer_id, receipt_date, amount,
// income_account_id, class_id, location_id, payment_method,
// reference_number, memo, bank_account_id, tax_amount, goods_services_value
// and lines (stored as given); its number and ids are ignored.
struct ReceiptBooking {
    const models::SalesReceipt& receipt;
    std::string_view customer_name;  // display name, for the entry's description
    std::int64_t deposit_account_id = 0;
    const std::vector<ReceiptIncomePosting>& income;
    std::optional<std::int64_t> tax_account_id;  // none: no tax line
};

// The next number of the latest receipt's "SR-" series
// (repo::next_sales_receipt_number), SR-1000 for the first; nothing is reserved.
Result<std::string> next_receipt_number(db::Database& db);

// Books the receipt, in this order: its number; the entry "{number} — {customer}"
// (+ " ({memo})") posted through the ledger's new-entry road (number "JE-…",
// dated the receipt, source "sales_receipt"; the closed-period guard refuses a
// closed date): Dr deposit account the amount, one line per income posting,
// Cr tax account the tax described "{description} tax"; lines with neither
// debit nor credit dropped, the others keeping their built order numbers.
// Then the receipt row, the entry's source_id/customer_id, the lines
// (line_order 1, 2, …), the sales_receipt_tax rows
// (sales_tax::rewrite_receipt_tax_rows) and a "sale" stock
// movement per product line. Gives the stored receipt read back.
Result<models::SalesReceipt> create_sales_receipt_tx(db::Database& db, const ReceiptBooking& booking);

// Receipt `id` with its lines (line_order, then id) and names; NotFound
// "sales receipt {id} not found" when there is no such row.
Result<models::SalesReceipt> load_sales_receipt(db::Database& db, std::int64_t id);

// Voids receipt `id`: reverses its entry (when it has one) with "Void
// {receipt_number}" dated by the ledger's void rule, returns each product
// line's quantity to stock ("void"), deletes its tax rows and sets voided_at
// and updated_at. The row and its lines stay. No checks here.
Status void_sales_receipt_tx(db::Database& db, std::int64_t id, std::string_view receipt_number,
                             std::optional<std::int64_t> journal_entry_id,
                             const std::vector<models::SalesReceiptLine>& lines);

}  // namespace qv::sales
