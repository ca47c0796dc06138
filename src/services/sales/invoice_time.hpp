// Time billed on a new invoice, and the invoicing progress of a sales order.
#pragma once

#include <cstdint>
#include <span>

#include "app_error.hpp"
#include "models/sales/sales_lines.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
}

namespace qv::sales {

// A new invoice from a form (the window's, a LAN client's): validate_invoice,
// then save_new_invoice and the marking of its time entries, in one
// transaction (joining the caller's): neither stays without the other. A
// date in the closed period is refused for that ahead of anything else.
Result<models::Invoice> save_new_invoice_with_time(db::Database& db, models::Invoice invoice,
                                                   std::span<const std::int64_t> time_entry_ids);

// Marks each time entry billed on the invoice, in order: a missing entry
// gives NotFound "One of the time entries being billed no longer exists.";
// one billed on another invoice Validation "Some of this time was already
// billed on invoice {n}." (empty when that invoice is gone). Entries billed on
// this invoice, or marked billed without an invoice, pass.
Status bill_time_entries(db::Database& db, std::int64_t invoice_id, std::span<const std::int64_t> time_entry_ids);

// The status the order's lines call for: cancelled stays; every line with at
// most 0.0005 left to invoice (also no lines): closed; something invoiced:
// partially_invoiced; else open. Reads and writes nothing.
models::SalesOrderStatus sales_order_progress(const models::SalesOrder& order);

// Stores the order's status word (updated_at now).
Status set_sales_order_status(db::Database& db, std::int64_t order_id, models::SalesOrderStatus status);

}  // namespace qv::sales
