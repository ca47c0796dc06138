// The sales orders' kept figures of what is left to invoice
// (db/order_left_figures.hpp): the orders marked stale, the figures written
// back, and a page of the list in the figure's order. Every function runs on
// a connection whose lock the caller holds.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/sales_order_args.hpp"

namespace qv::db {
class Connection;
}  // namespace qv::db

namespace qv::repo {

// The stale orders, ascending, at most `limit` of them.
DbResult<std::vector<std::int64_t>> stale_left_orders(db::Connection& conn, std::int64_t limit);

// The kept figures' generation (db/order_left_figures.hpp), or none when
// its row is missing.
DbResult<std::optional<std::int64_t>> left_figures_generation(db::Connection& conn);

// An order and its figure (money, to cents).
using OrderLeft = std::pair<std::int64_t, double>;

// Inside the caller's write transaction: the kept figures of `orders` (every
// order's when null) dropped and `figures` written in their place, each with
// its order's customer and whether "open only" keeps it as the order now
// stands; then nothing is stale and the generation has moved on. An order of `figures` that no longer exists
// is left out. A failure: roll the transaction back.
DbResult<void> keep_left_figures(db::Connection& conn, const std::vector<std::int64_t>* orders,
                                 const std::vector<OrderLeft>& figures);

// The list rows (as query_sales_order_list reads them) of the orders
// `filter` keeps (customer_id, open_only) that have a kept figure and are
// not stale, each with that figure as its uninvoiced_total, by the figure in
// the filter's sort_dir ("asc" in any case ascending, else descending), ties
// by id in the same direction: `rows` of them (every one when 0) after the
// first `skip`. Orders without their customer row are left out.
Result<std::vector<models::SalesOrderSummary>> query_kept_left_rows(db::Connection& conn,
                                                                    const models::SalesOrderFilter& filter,
                                                                    std::int64_t rows, std::int64_t skip = 0);

}  // namespace qv::repo
