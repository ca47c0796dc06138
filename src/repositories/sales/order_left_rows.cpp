/*
 * Keeps a table of per-order amounts in step with the orders and pages the order list from it. A
 * refresh reads the stale ids, then hands the new figures to keep_left_figures, which replaces
 * rows, empties the stale list and advances the generation. The list query joins those rows back
 * to orders and customers, and passes over an order for as long as it is marked stale.
 */
#include "repositories/sales/order_left_rows.hpp"

#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/sales/sales_order_rows.hpp"
#include "util/text.hpp"

namespace qv::repo {

DbResult<std::vector<std::int64_t>> stale_left_orders(db::Connection& conn, std::int64_t limit) {
    return conn.query_all("SELECT order_id FROM qv_perf_orderleft_stale ORDER BY order_id LIMIT ?1",
                          [](db::Stmt& st) { return st.get_int64(0); }, limit);
}

DbResult<std::optional<std::int64_t>> left_figures_generation(db::Connection& conn) {
    // An aggregate over an empty table still yields one row holding NULL; the HAVING turns that,
    // or a table of several rows, into no row at all.
    return conn.query_optional("SELECT MAX(n) FROM qv_perf_orderleft_generation HAVING COUNT(*) = 1",
                               [](db::Stmt& st) { return st.get_int64(0); });
}

DbResult<void> keep_left_figures(db::Connection& conn, const std::vector<std::int64_t>* orders,
                                 const std::vector<OrderLeft>& figures) {
    // Null and empty differ: null clears the whole table, an empty list deletes nothing.
    if (!orders) {
        if (auto r = conn.exec_batch("DELETE FROM qv_perf_orderleft_figures"); !r) return r;
    } else {
        for (const std::int64_t id : *orders)
            if (auto r = conn.execute("DELETE FROM qv_perf_orderleft_figures WHERE order_id = ?1", id); !r)
                return std::unexpected(r.error());
    }
    // The filters' own tests, as the list states them (a status of neither
    // word, or none, is not open).
    for (const auto& [id, left] : figures)
        if (auto r = conn.execute(
                "INSERT INTO qv_perf_orderleft_figures (order_id, customer_id, is_open, left_amount) SELECT so.id, "
                "so.customer_id, COALESCE(so.status IN ('open','partially_invoiced'), 0), ?2 FROM sales_orders so "
                "WHERE so.id = ?1",
                id, left);
            !r)
            return std::unexpected(r.error());
    // This empties the whole stale list, not just `orders`, so a stale order the caller did not
    // pass would have its old figure listed as current.
    if (auto r = conn.exec_batch("DELETE FROM qv_perf_orderleft_stale; UPDATE qv_perf_orderleft_generation SET n = n "
                                 "+ 1");
        !r)
        return r;
    return {};
}

Result<std::vector<models::SalesOrderSummary>> query_kept_left_rows(db::Connection& conn,
                                                                    const models::SalesOrderFilter& filter,
                                                                    std::int64_t rows, std::int64_t skip) {
    const std::string_view dir = filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc") ? "ASC" : "DESC";
    // The figures walked in their index's order (CROSS JOIN keeps them
    // outermost), each order and customer found by id.
    std::string sql = "SELECT so.id, so.order_number, so.customer_id, ";
    sql += kCustomerDisplayNameSql;
    sql += " AS customer_name, so.order_date, so.expected_date, so.status, so.total, k.left_amount, ";
    sql += kCustomerListedNameSql;
    sql += " AS customer_listed_name FROM qv_perf_orderleft_figures k CROSS JOIN sales_orders so ON so.id = "
           "k.order_id CROSS JOIN customers c ON c.id = so.customer_id WHERE ";
    // Both forms mention ?1, so the three bound values keep their places with or without a
    // customer.
    sql += filter.customer_id ? "k.customer_id = ?1" : "?1 IS NULL";
    if (filter.open_only) sql += " AND k.is_open = 1";
    sql += " AND NOT EXISTS (SELECT 1 FROM qv_perf_orderleft_stale s WHERE s.order_id = k.order_id)";
    // The id settles ties, so pages do not overlap: amounts 50 (id 3), 50 (id 7) and 20 (id 1)
    // descend as 7, 3, 1, and one row after skipping one is id 3.
    sql += fmt::format(" ORDER BY k.left_amount {0}, k.order_id {0}", dir);
    // The rows skipped are passed over before their columns are worked out.
    sql += " LIMIT ?2 OFFSET ?3";
    // SQLite reads a negative LIMIT as no limit, and OFFSET cannot stand without a LIMIT, hence -1
    // for zero rows.
    return rows::mapped(conn.query_all(
        sql,
        [](db::Stmt& st) -> DbResult<models::SalesOrderSummary> {
            // Columns are read by position, counted from 0: left_amount is 8, so a column added
            // before it shifts the figure.
            auto row = read_sales_order_list_row(st);
            // The figure as kept, not rounded again.
            if (row) row->uninvoiced_total = st.get_double(8);
            return row;
        },
        filter.customer_id, rows > 0 ? rows : std::int64_t{-1}, skip));
}

}  // namespace qv::repo
