// Rows of sales orders: the list reader and query, the statements of the
// order store (row, lines, status, invoiced quantities, the retired number of
// a cancelled order) and the invoices made from an order. Every function runs
// on a connection whose lock the caller holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/sales_order_args.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

std::string_view sales_order_status_word(models::SalesOrderStatus status);

// One row of the list query by position: id, order_number, customer_id,
// customer_name (NULL: ""), order_date, expected_date, status (unknown: open),
// total, uninvoiced_total (rounded to cents).
DbResult<models::SalesOrderSummary> read_sales_order_list_row(const db::Stmt& st);

// The next number of the latest order's "SO-" series
// (repositories/settings/series_numbers.hpp): "SO-2026-0010" after
// "SO-2026-0009", "SO-1001" for the first; a cancelled order's renamed number
// ("SO-1004-CANCELLED2") starts no series. Nothing is reserved.
Result<std::string> next_sales_order_number(db::Connection& conn);

// The order row's 19 stored columns and, when given, its import key in
// external_ref (row_version 1, as a stamp after the insert leaves it; else 0);
// its new id.
DbResult<std::int64_t> insert_sales_order_row(db::Connection& conn, const models::SalesOrder& order,
                                              std::optional<std::string_view> import_key = std::nullopt);
// The header columns of an update (not status, estimate_id, external_ref),
// updated_at now. Rows changed.
DbResult<std::int64_t> update_sales_order_row(db::Connection& conn, const models::SalesOrder& order);
// Each line in list order with line_order = its position (from 0), the stored
// form of its attributes given per line (same order). The first failure stops.
DbResult<void> insert_sales_order_line_rows(db::Connection& conn, std::int64_t order_id,
                                            const std::vector<models::SalesOrderLineItem>& lines,
                                            const std::vector<std::optional<std::string>>& attributes_json);
DbResult<std::int64_t> delete_sales_order_lines(db::Connection& conn, std::int64_t order_id);
DbResult<std::int64_t> delete_sales_order_row(db::Connection& conn, std::int64_t order_id);

// "UPDATE sales_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2".
DbResult<std::int64_t> set_sales_order_status_row(db::Connection& conn, std::int64_t order_id,
                                                  models::SalesOrderStatus status);
// quantity_invoiced = MIN(quantity, quantity_invoiced + quantity).
DbResult<std::int64_t> add_quantity_invoiced(db::Connection& conn, std::int64_t line_id, double quantity);

// Invoices naming the order, oldest invoice_date first, then id.
DbResult<std::vector<std::int64_t>> fetch_sales_order_invoice_ids(db::Connection& conn, std::int64_t order_id);
DbResult<std::vector<std::pair<std::int64_t, std::string>>> fetch_sales_order_invoice_refs(db::Connection& conn,
                                                                                          std::int64_t order_id);

// The order's number becomes "{n}-CANCELLED" (then "-CANCELLED2", "3", ... while
// taken), external_ref is cleared and updated_at set. An unknown id is a
// database error ("Query returned no rows").
DbResult<void> retire_cancelled_order_number(db::Connection& conn, std::int64_t order_id);

// Quantities within this of each other are the same: an order line with at
// most this left is fully invoiced.
inline constexpr double kOrderQuantityTolerance = 0.0005;

// Given as `orders` below: the orders the kept figures left to invoice hold
// stale (db/order_left_figures.hpp), read by statements whose text never
// changes, instead of ids named in the statement.
extern const std::vector<std::int64_t> kStaleLeftOrders;

// The list: customer_id and open_only narrow it; the six sort keys (exact),
// "asc" in any case ascending, ties by so.id in the same direction; default
// newest order_date first. Orders without their customer row are left out.
// page and per_page cut the page (not by "left": every order is read).
// uninvoiced_total is 0 here (the key "left" orders by so.id alone): the
// service works it out from query_uninvoiced_order_lines and
// query_order_invoicing_terms. With `orders`, only those of them the filter
// keeps (ids, never input).
Result<std::vector<models::SalesOrderSummary>> query_sales_order_list(
    db::Connection& conn, const models::SalesOrderFilter& filter, const std::vector<std::int64_t>* orders = nullptr);

// The lines with more than kOrderQuantityTolerance left to invoice of the
// orders `filter` keeps (customer_id, open_only), by order id then line
// order. Only the figures the tax rule needs are read: id, sales_order_id,
// product_id, service_id, line_order, quantity, quantity_invoiced,
// unit_price, discount_percent, tax_rate_id and tax_amount (NULL as 0).
// Both read only the orders of `orders` among those when it is given (the
// list's page).
// Of the orders `filter` keeps (customer_id, open_only), in id order, what
// the rest of each is billed under: the order's discount_percent and
// freight_amount, and the freight stored on its invoices that are not void
// (NULLs as 0).
struct OrderInvoicingTerms {
    std::int64_t order_id = 0;
    double discount_percent = 0;
    double freight_amount = 0;
    double freight_invoiced = 0;
    double total = 0;              // the order's own total
    // What its invoices that are not void bill of it: their totals less the
    // tax on their freight (a tax the order's total does not hold).
    double invoiced_total = 0;
    std::int64_t invoice_count = 0;  // those invoices
};
Result<std::vector<OrderInvoicingTerms>> query_order_invoicing_terms(db::Connection& conn,
                                                                     const models::SalesOrderFilter& filter,
                                                                     const std::vector<std::int64_t>* orders = nullptr);

Result<std::vector<models::SalesOrderLineItem>> query_uninvoiced_order_lines(db::Connection& conn,
                                                                             const models::SalesOrderFilter& filter,
                                                                             const std::vector<std::int64_t>* orders = nullptr);

}  // namespace qv::repo
