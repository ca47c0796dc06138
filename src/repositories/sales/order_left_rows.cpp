#include "repositories/sales/order_left_rows.hpp"

#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/rows/paging.hpp"
#include "util/text.hpp"

namespace qv::repo {

DbResult<std::vector<std::int64_t>> stale_left_orders(db::Connection& conn, std::int64_t limit) {
    return conn.query_all("SELECT order_id FROM qv_perf_orderleft_stale ORDER BY order_id LIMIT ?1",
                          [](db::Stmt& st) { return st.get_int64(0); }, limit);
}

DbResult<void> keep_left_figures(db::Connection& conn, const std::vector<std::int64_t>* orders,
                                 const std::vector<OrderLeft>& figures) {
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
    if (auto r = conn.exec_batch("DELETE FROM qv_perf_orderleft_stale"); !r) return r;
    return {};
}

DbResult<std::vector<OrderLeft>> kept_left_page(db::Connection& conn, const models::SalesOrderFilter& filter) {
    const std::string_view dir =
        filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc") ? "ASC" : "DESC";
    std::string sql = "SELECT order_id, left_amount FROM qv_perf_orderleft_figures WHERE ";
    sql += filter.customer_id ? "customer_id = ?1" : "?1 IS NULL";
    if (filter.open_only) sql += " AND is_open = 1";
    sql += fmt::format(" ORDER BY left_amount {0}, order_id {0}", dir);
    sql += rows::pagination_clause(filter.page, filter.per_page);
    return conn.query_all(
        sql, [](db::Stmt& st) { return OrderLeft{st.get_int64(0), st.get_double(1)}; }, filter.customer_id);
}

}  // namespace qv::repo
