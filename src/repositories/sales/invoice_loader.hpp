// Loading one whole sales document: an invoice (with the overdue rule) or a
// sales order, each with its lines, and the line attributes text they share
// with purchase order lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/documents/line_attribute.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_lines.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::repo {

// The invoice with its lines, under one hold of the connection lock (so no
// other thread changes it between the header and the lines). First the
// overdue rule for this invoice against the local date of today (a failure
// of that update is ignored and the stored status is read); then the header
// with the customer's display name (absent when the customer has none or its
// row is missing); then the lines. No row: NotFound "Invoice {id} not found";
// an unreadable row or a database failure stays a database error (a damaged
// file gives the damaged-file text). Inside a transaction the overdue update
// becomes part of it.
Result<models::Invoice> load_invoice(db::Database& db, std::int64_t id);
// The same on a connection whose lock the caller holds, with the date the
// overdue rule compares against ("%Y-%m-%d").
Result<models::Invoice> load_invoice_on(db::Connection& conn, std::int64_t id, std::string_view today);
// Both give the status the invoice list gives on `today` (a mark the clock
// set back reads as taken back, though only the list's refresh writes that).
// The same read without any write: the row is not touched (no updated_at,
// no row_version change). For readers that must not change the books, such
// as the answers to outside queries.
Result<models::Invoice> peek_invoice_on(db::Connection& conn, std::int64_t id, std::string_view today);
Result<models::Invoice> peek_invoice(db::Database& db, std::int64_t id);

// The invoice's lines by line_order (equal orders as the database returns
// them); empty when it has none. The caller holds the connection lock.
Result<std::vector<models::InvoiceLineItem>> load_invoice_lines(db::Connection& conn, std::int64_t invoice_id);

// The sales order with its customer's display name and its lines, under one
// hold of the lock. No row, also when the customer row is missing (inner
// join): NotFound "Sales order {id} not found"; anything else unreadable is a
// database error.
Result<models::SalesOrder> load_sales_order(db::Database& db, std::int64_t id);
Result<models::SalesOrder> load_sales_order_on(db::Connection& conn, std::int64_t id);

// A line's `attributes` column: none, empty or white-space-only text, and any
// text that is not a JSON array of objects each with exactly one string
// "label" and one string "value" (other keys ignored), give an empty list.
// Never fails.
std::vector<models::LineAttribute> parse_line_attributes(const std::optional<std::string>& text);

}  // namespace qv::repo
