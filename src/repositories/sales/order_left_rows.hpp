// The sales orders' kept figures of what is left to invoice
// (db/order_left_figures.hpp): the orders marked stale, the figures written
// back, and a page of the list in the figure's order. Every function runs on
// a connection whose lock the caller holds.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "db/db_error.hpp"
#include "models/sales/sales_order_args.hpp"

namespace qv::db {
class Connection;
}  // namespace qv::db

namespace qv::repo {

// The stale orders, ascending, at most `limit` of them.
DbResult<std::vector<std::int64_t>> stale_left_orders(db::Connection& conn, std::int64_t limit);

// An order and its figure (money, to cents).
using OrderLeft = std::pair<std::int64_t, double>;

// Inside the caller's write transaction: the kept figures of `orders` (every
// order's when null) dropped and `figures` written in their place, each with
// its order's customer and whether "open only" keeps it as the order now
// stands; then nothing is stale. An order of `figures` that no longer exists
// is left out. A failure: roll the transaction back.
DbResult<void> keep_left_figures(db::Connection& conn, const std::vector<std::int64_t>* orders,
                                 const std::vector<OrderLeft>& figures);

// One page of the kept figures: the orders `filter` keeps (customer_id,
// open_only), by the figure in its sort_dir ("asc" in any case ascending,
// else descending), ties by id in the same direction, cut by page and
// per_page as every list is.
DbResult<std::vector<OrderLeft>> kept_left_page(db::Connection& conn, const models::SalesOrderFilter& filter);

}  // namespace qv::repo
