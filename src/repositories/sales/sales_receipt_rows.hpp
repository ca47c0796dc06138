// Rows of sales receipts: the header (with the names of its customer,
// accounts, class and deposit), its lines, the list under a filter and the
// receipt numbering. The caller holds the connection lock; every reader fails
// its row (database error) on a column of the wrong type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db
namespace qv::models {
struct SalesReceipt;
struct SalesReceiptLine;
struct SalesReceiptFilter;
}  // namespace qv::models

namespace qv::repo {

// SELECT of the header columns, in reader order, over sales_receipts r joined
// to customers c and the income account a (inner joins: a receipt whose
// income account is gone is not read), left-joined to classes, bank accounts
// and deposits. Ends before any WHERE.
extern const std::string_view kSalesReceiptHeaderSql;

// Positions: 0 id, 1 receipt_number, 2 customer_id, 3 receipt_date, 4 amount,
// 5 income_account_id, 6 class_id, 7 payment_method, 8 reference_number,
// 9 memo, 10 bank_account_id, 11 deposit_id, 12 journal_entry_id, 13
// voided_at, 14 created_at, 15 customer name (NULL when nameless), 16 income
// account name, 17 class name, 18 bank account name, 19 deposit number, 20
// tax_amount (NULL read as 0), 21 location_id, 22 goods_services_value. Lines
// are left empty.
DbResult<models::SalesReceipt> read_sales_receipt_header_row(const db::Stmt& st);

// Positions: 0 id, 1 product_id, 2 service_id, 3 description, 4 quantity,
// 5 unit_price, 6 income_account_id, 7 class_id, 8 tax_rate_id, 9 amount,
// 10 tax_amount, 11 location_id.
DbResult<models::SalesReceiptLine> read_sales_receipt_line_row(const db::Stmt& st);

// The header of receipt `id`; none when there is no such row.
Result<std::optional<models::SalesReceipt>> find_sales_receipt_header(db::Connection& conn, std::int64_t id);

// The lines of receipt `id` by line_order, then id.
Result<std::vector<models::SalesReceiptLine>> fetch_sales_receipt_lines(db::Connection& conn, std::int64_t id);

// The receipts the filter selects (without lines), newest first: by
// receipt_date descending, then id descending. The first bad row fails the list.
Result<std::vector<models::SalesReceipt>> query_sales_receipts(db::Connection& conn,
                                                              const models::SalesReceiptFilter& filter);

// The next number of the latest receipt's "SR-" series
// (repositories/settings/series_numbers.hpp): "SR-2026-0010" after
// "SR-2026-0009", "SR-1000" for the first. Nothing is reserved.
Result<std::string> next_sales_receipt_number(db::Connection& conn);

}  // namespace qv::repo
