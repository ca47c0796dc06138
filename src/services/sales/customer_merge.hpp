// Folding a customer entered twice (the loser) into the record to keep (the
// survivor): the preview of what would move, the period checks, and the
// merge, which moves the loser's rows, retires it with a note and writes its
// audit row, all in one transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db
namespace qv::models {
struct Customer;
}

namespace qv::sales {

// The company name when it is not empty, else first and last name joined by
// one space and trimmed (possibly empty).
std::string customer_display_name(const models::Customer& customer);

// (table, rows naming the loser) for each moved table in its fixed order
// ("invoices", "estimates", "sales_orders", "recurring_invoices",
// "customer_credits", "received_payments", "sales_receipts", "bank_rules",
// "projects", "time_entries", "mileage_entries", "customer_contacts"), only
// tables with at least one row. The first failing count is the error.
Result<std::vector<std::pair<std::string, std::int64_t>>> count_merge_records(db::Database& db,
                                                                              std::int64_t loser_id);

// Refuses a merge that would move a document of the customer (invoice,
// estimate, sales order, sales receipt by its date) dated on or before the
// closed-through date, or inside a filed sales tax period. A failing read is
// the database error (the check fails closed). The caller holds the lock.
Status check_merge_periods(db::Connection& conn, std::int64_t customer_id, std::string_view name);

// Moves every row of the fixed tables from the loser to the survivor (moved
// contacts lose their primary flag when the survivor already has a primary
// contact) and retires the loser (inactive, with the merge note). Gives the
// number of rows moved. Inside the caller's transaction.
Result<std::int64_t> move_customer_records(db::Connection& conn, const models::Customer& survivor,
                                           std::int64_t loser_id);

// "Pick two different customers to merge."; NotFound "Customer {id} not
// found" (survivor first); then in one transaction the period checks (loser
// first), the moves and retirement and the audit row on "customers".
Status merge_customer_records(db::Database& db, std::int64_t survivor_id, std::int64_t loser_id);

}  // namespace qv::sales
