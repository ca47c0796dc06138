// Customer account statements: one customer's statement for a period, and the
// customers who should get one. Both only read (no transaction, nothing written).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CustomerStatement;
struct StatementAging;
struct StatementCustomerRow;
}  // namespace qv::models

namespace qv::sales {

// The statement of `customer_id` from `start_date` to `end_date` inclusive:
//   dates: real YYYY-MM-DD days (Validation "Start date …"/"End date must be a
//     valid date in YYYY-MM-DD format", or "… cannot be empty" / "… must be
//     in YYYY-MM-DD format"); a start after the end: "The statement starts
//     after it ends";
//   the customer (NotFound "Customer {id} not found");
//   under one lock hold the customer's whole history as signed lines, sorted
//     stably (date, rank, id); lines before the start fold into the opening
//     balance, lines after the end are dropped, the others carry a running
//     balance rounded to cents;
//   under a second hold the aging of open invoices at the end date and the
//     credit still on account (both as they stand today).
Result<models::CustomerStatement> build_customer_statement(db::Database& db, std::int64_t customer_id,
                                                          std::string_view start_date, std::string_view end_date);

// The 31-60, 61-90 and over-90 buckets summed, rounded to cents once.
double statement_past_due_30(const models::StatementAging& aging);

// Every customer with a non-draft, non-void invoice, a received payment or a
// credit dated on or before `end_date`, whose statement for the period has a
// line or an opening or closing balance of at least 0.005 either way; sorted
// stably by the full Unicode lower-case of the name, compared byte by byte
// (equal names in customer id order). Each row's figures, name and e-mail are
// those of build_customer_statement for that customer: the same line queries
// over all customers at once, sorted and walked the same way, and the same
// aging. With no candidate the dates are not checked; otherwise the first
// failure fails the list: the dates as build_customer_statement checks them,
// then a candidate without a customer row (NotFound "Customer {id} not found",
// the lowest such id), then any read. A fixed number of whole-table queries,
// all under one hold of the connection lock (one consistent read); the walk
// runs after the lock is released.
Result<std::vector<models::StatementCustomerRow>> statement_customers_for_period(db::Database& db,
                                                                                std::string_view start_date,
                                                                                std::string_view end_date);

}  // namespace qv::sales
