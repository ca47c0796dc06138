// An estimate made into another document: the one rule that an estimate is
// converted once (into a sales order or an invoice, whichever came first and
// still stands), and the sales order drafted from an estimate's lines.
#pragma once

#include <cstdint>
#include <string>

#include "app_error.hpp"
#include "models/sales/estimate.hpp"
#include "models/sales/sales_lines.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::sales {

// Validation when a sales order not cancelled, or an invoice not void, was
// already made of the estimate: "This estimate was already converted to
// sales order SO-1001. Open that order, or cancel it first if the estimate
// should be converted again." (or "... to invoice INV-7. ... void it first
// ..."). Database errors as such.
Status refuse_converted_estimate(db::Connection& conn, std::int64_t estimate_id);

// A new open sales order of the estimate, dated `order_date`: its customer,
// discount, notes and terms, and each line with its item, class, location,
// quantity, price, discount, tax rate, tax and attributes (nothing invoiced);
// estimate_id names it. No number (the save assigns one).
models::SalesOrder sales_order_from_estimate(const models::Estimate& estimate, std::string order_date);

// The order sales_order_from_estimate drafts of the stored estimate, dated
// today (local), for the new-order form; nothing is stored. NotFound for an
// unknown id; refuse_converted_estimate's refusal for a converted one.
Result<models::SalesOrder> draft_sales_order_from_estimate(db::Database& db, std::int64_t estimate_id);

// Marks the estimate converted (status and converted_at) once a sales order
// naming it was stored; run inside the order's transaction.
Status mark_estimate_ordered(db::Connection& conn, std::int64_t estimate_id);

}  // namespace qv::sales
