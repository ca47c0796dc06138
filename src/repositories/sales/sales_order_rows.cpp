#include "repositories/sales/sales_order_rows.hpp"
#include "util/text.hpp"

#include <cctype>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/natural_number_key.hpp"
#include "repositories/rows/number_order_merge.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

models::SalesOrderStatus listed_sales_order_status(std::string_view stored) {
    using S = models::SalesOrderStatus;
    if (stored == "partially_invoiced") return S::PartiallyInvoiced;
    if (stored == "closed") return S::Closed;
    if (stored == "cancelled") return S::Cancelled;
    return S::Open;
}

// The sort column of a list key; none for any other text (exact match).
std::optional<std::string_view> sales_order_sort_column(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    static constexpr std::pair<std::string_view, std::string_view> kSalesOrderSorts[] = {
        {"number", "so.order_number COLLATE NATURALSORT"}, {"date", "so.order_date"},
        {"customer", "customer_listed_name COLLATE NOCASE"}, {"status", "so.status"},
        {"total", "so.total"},                             {"left", "uninvoiced_total"},
    };
    for (const auto& [k, col] : kSalesOrderSorts)
        if (*key == k) return col;
    return std::nullopt;
}

bool ascending_word(const std::optional<std::string>& dir) {
    return dir && util::ascii_iequal(*dir, "asc");
}

}  // namespace

std::string_view sales_order_status_word(models::SalesOrderStatus status) {
    using S = models::SalesOrderStatus;
    switch (status) {
        case S::PartiallyInvoiced: return "partially_invoiced";
        case S::Closed: return "closed";
        case S::Cancelled: return "cancelled";
        case S::Open: break;
    }
    return "open";
}

DbResult<models::SalesOrderSummary> read_sales_order_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SalesOrderSummary row;
    row.id = r.integer(0);
    row.order_number = r.text(1);
    row.customer_id = r.integer(2);
    row.customer_name = r.opt_text(3).value_or("");
    row.order_date = r.text(4);
    row.expected_date = r.opt_text(5);
    row.status = listed_sales_order_status(r.opt_text(6).value_or(""));
    row.total = r.real(7);
    row.uninvoiced_total = r.money(8);
    return r.finish(std::move(row));
}

Result<std::string> next_sales_order_number(db::Connection& conn) {
    return next_series_number(conn, DocumentSeries::SalesOrder);
}

DbResult<std::int64_t> insert_sales_order_row(db::Connection& conn, const models::SalesOrder& o,
                                              std::optional<std::string_view> import_key) {
    // A key goes in with the row as its stamp after the insert would leave it:
    // the stamp's update counted once in row_version.
    const std::int64_t row_version = import_key ? 1 : 0;
    auto r = conn.execute(
        "INSERT INTO sales_orders (order_number, customer_id, estimate_id, project_id, order_date, expected_date, "
        "status, customer_po_number, subtotal, tax_amount, discount_percent, discount_amount, total, notes, terms, "
        "ship_via, freight_amount, bill_to, ship_to, external_ref, row_version) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)",
        o.order_number, o.customer_id, o.estimate_id, o.project_id, o.order_date, o.expected_date,
        sales_order_status_word(o.status), o.customer_po_number, o.subtotal, o.tax_amount, o.discount_percent,
        o.discount_amount, o.total, o.notes, o.terms, o.ship_via, o.freight_amount, o.bill_to, o.ship_to, import_key,
        row_version);
    if (!r) return std::unexpected(r.error());
    return conn.last_insert_rowid();
}

DbResult<std::int64_t> update_sales_order_row(db::Connection& conn, const models::SalesOrder& o) {
    return conn.execute(
        "UPDATE sales_orders SET order_number = ?1, customer_id = ?2, project_id = ?3, order_date = ?4, "
        "expected_date = ?5, customer_po_number = ?6, subtotal = ?7, tax_amount = ?8, discount_percent = ?9, "
        "discount_amount = ?10, total = ?11, notes = ?12, terms = ?13, ship_via = ?14, freight_amount = ?15, "
        "bill_to = ?16, ship_to = ?17, updated_at = datetime('now') WHERE id = ?18",
        o.order_number, o.customer_id, o.project_id, o.order_date, o.expected_date, o.customer_po_number, o.subtotal,
        o.tax_amount, o.discount_percent, o.discount_amount, o.total, o.notes, o.terms, o.ship_via, o.freight_amount,
        o.bill_to, o.ship_to, o.id);
}

DbResult<void> insert_sales_order_line_rows(db::Connection& conn, std::int64_t order_id,
                                            const std::vector<models::SalesOrderLineItem>& lines,
                                            const std::vector<std::optional<std::string>>& attributes_json) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        auto r = conn.execute(
            "INSERT INTO sales_order_line_items (sales_order_id, product_id, line_order, description, attributes, "
            "quantity, quantity_invoiced, unit_price, discount_percent, tax_rate_id, tax_amount, line_total, "
            "service_id, class_id, location_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)",
            order_id, l.product_id, static_cast<std::int64_t>(i), l.description,
            i < attributes_json.size() ? attributes_json[i] : std::nullopt, l.quantity, l.quantity_invoiced,
            l.unit_price, l.discount_percent, l.tax_rate_id, l.tax_amount, l.line_total, l.service_id, l.class_id,
            l.location_id);
        if (!r) return std::unexpected(r.error());
    }
    return {};
}

DbResult<std::int64_t> delete_sales_order_lines(db::Connection& conn, std::int64_t order_id) {
    return conn.execute("DELETE FROM sales_order_line_items WHERE sales_order_id = ?1", order_id);
}

DbResult<std::int64_t> delete_sales_order_row(db::Connection& conn, std::int64_t order_id) {
    return conn.execute("DELETE FROM sales_orders WHERE id = ?1", order_id);
}

DbResult<std::int64_t> set_sales_order_status_row(db::Connection& conn, std::int64_t order_id,
                                                  models::SalesOrderStatus status) {
    return conn.execute("UPDATE sales_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2",
                        sales_order_status_word(status), order_id);
}

DbResult<std::int64_t> add_quantity_invoiced(db::Connection& conn, std::int64_t line_id, double quantity) {
    return conn.execute(
        "UPDATE sales_order_line_items SET quantity_invoiced = MIN(quantity, quantity_invoiced + ?1) WHERE id = ?2",
        quantity, line_id);
}

DbResult<std::vector<std::int64_t>> fetch_sales_order_invoice_ids(db::Connection& conn, std::int64_t order_id) {
    return conn.query_all("SELECT id FROM invoices WHERE sales_order_id = ?1 ORDER BY invoice_date, id",
                          [](db::Stmt& st) { return st.get_int64(0); }, order_id);
}

DbResult<std::vector<std::pair<std::int64_t, std::string>>> fetch_sales_order_invoice_refs(db::Connection& conn,
                                                                                          std::int64_t order_id) {
    return conn.query_all(
        "SELECT id, invoice_number FROM invoices WHERE sales_order_id = ?1 ORDER BY invoice_date, id",
        [](db::Stmt& st) { return std::pair<std::int64_t, std::string>(st.get_int64(0), st.get_text(1)); },
        order_id);
}

DbResult<void> retire_cancelled_order_number(db::Connection& conn, std::int64_t order_id) {
    auto number = conn.query_row("SELECT order_number FROM sales_orders WHERE id = ?1",
                                 [](db::Stmt& st) { return st.get_text(0); }, order_id);
    if (!number) return std::unexpected(number.error());
    std::string candidate = *number + "-CANCELLED";
    for (std::int64_t n = 2;; ++n) {
        auto used = conn.query_row("SELECT COUNT(*) FROM sales_orders WHERE order_number = ?1",
                                   [](db::Stmt& st) { return st.get_int64(0); }, candidate);
        if (!used) return std::unexpected(used.error());
        if (*used == 0) break;
        candidate = *number + "-CANCELLED" + std::to_string(n);
    }
    auto r = conn.execute(
        "UPDATE sales_orders SET order_number = ?1, external_ref = NULL, updated_at = datetime('now') WHERE id = ?2",
        candidate, order_id);
    if (!r) return std::unexpected(r.error());
    return {};
}

const std::vector<std::int64_t> kStaleLeftOrders;

namespace {

// The filter's narrowing of `sales_orders so`, binding the customer as ?1;
// with `orders`, to those orders alone (ids the list read, never input).
std::string sales_order_filter_sql(const models::SalesOrderFilter& filter,
                                   const std::vector<std::int64_t>* orders = nullptr) {
    // The customer's test only when one is asked, so that it reads that
    // customer's orders by index; the status tested on each row (its unary
    // plus keeps the status index out), so that a page walks the index of
    // its order and stops at the page: the open share of the orders is what
    // it passes over.
    std::string sql = filter.customer_id ? " AND so.customer_id = ?1" : " AND ?1 IS NULL";
    if (filter.open_only) sql += " AND +so.status IN ('open','partially_invoiced')";
    if (orders == &kStaleLeftOrders) {
        sql += " AND so.id IN (SELECT order_id FROM qv_perf_orderleft_stale)";
    } else if (orders) {
        sql += " AND so.id IN (";
        for (std::size_t k = 0; k < orders->size(); ++k) sql += (k ? ", " : "") + std::to_string((*orders)[k]);
        sql += orders->empty() ? "NULL)" : ")";
    }
    return sql;
}

// Whether a page by customer is read walking the customers in name order
// (the listed-name index; each one's orders after) rather than sorting every
// order: when the customers walked to fill the page (the rows up to its
// last, times customers per order) cost less than the sort of every order
// (a customer's step about a third of an order's sort). The largest ids
// stand for the counts (read at once; the estimate only picks the plan,
// both give the same rows).
bool walk_customers_in_name_order(db::Connection& conn, const models::SalesOrderFilter& filter) {
    if (!filter.sort_by || *filter.sort_by != "customer" || filter.customer_id) return false;
    if (!filter.page && !filter.per_page) return false;
    auto ids = conn.query_row(
        "SELECT COALESCE((SELECT MAX(id) FROM customers), 0), COALESCE((SELECT MAX(id) FROM sales_orders), 0)",
        [](db::Stmt& st) { return std::pair<double, double>(st.get_double(0), st.get_double(1)); });
    if (!ids) return false;
    const auto [offset, limit] = rows::page_window(filter.page, filter.per_page);
    const double needed = static_cast<double>(offset) + static_cast<double>(limit);
    const auto [customers, orders] = *ids;
    return orders > 0 && needed * customers < 3.0 * orders * orders;
}

// How many orders have a number that is not keyed (a cancelled order's
// retired number among them): none when more than a list by number merges.
std::optional<std::int64_t> unkeyed_order_count(db::Connection& conn) {
    return rows::count_unkeyed_numbers(conn, "sales_orders", "order_number", "qv_perf_sales_orders_number_odd");
}

// The list by number (db/speed_indexes.cpp: qv_perf_sales_orders_number_key)
// after `select` (the list's columns up to the listed name): the keyed
// orders walked in the key's index, the filter tested on each, up to the
// page's last row, instead of sorting every order in the collation; the
// `unkeyed` others read apart in the collation and merged in by it, ties by
// id in the list's direction. The same rows as the general read.
Result<std::vector<models::SalesOrderSummary>> query_sales_orders_by_number_key(
    db::Connection& conn, const models::SalesOrderFilter& filter, const std::string& select, std::int64_t unkeyed) {
    const bool asc = ascending_word(filter.sort_dir);
    const std::string_view dir = asc ? "ASC" : "DESC";
    const auto read = [&](const std::string& sql) {
        return rows::mapped(
            conn.query_all(sql, [](db::Stmt& st) { return read_sales_order_list_row(st); }, filter.customer_id));
    };
    // Its condition stated so that the key's index serves.
    std::string keyed_sql = select +
                            " AS customer_listed_name FROM sales_orders so CROSS JOIN customers c ON c.id = "
                            "so.customer_id WHERE " +
                            natural_number_keyed_sql("so.order_number") + sales_order_filter_sql(filter) +
                            fmt::format(" ORDER BY {} {}, so.id {}", natural_number_key_sql("so.order_number"), dir,
                                        dir);
    if (unkeyed == 0) return read(keyed_sql + rows::pagination_clause(filter.page, filter.per_page));
    const bool paged = filter.page || filter.per_page;
    if (paged) keyed_sql += " LIMIT " + std::to_string(rows::page_end(filter.page, filter.per_page));
    auto keyed = read(keyed_sql);
    if (!keyed) return keyed;
    auto odd = read(select +
                    " AS customer_listed_name FROM sales_orders so INDEXED BY qv_perf_sales_orders_number_odd CROSS "
                    "JOIN customers c ON c.id = so.customer_id WHERE NOT " +
                    natural_number_keyed_sql("so.order_number") + sales_order_filter_sql(filter) +
                    fmt::format(" ORDER BY so.order_number COLLATE NATURALSORT {}, so.id {}", dir, dir));
    if (!odd) return odd;
    return rows::merge_in_number_order(std::move(*keyed), std::move(*odd), asc,
                                       paged ? std::optional(rows::page_window(filter.page, filter.per_page))
                                             : std::nullopt,
                                       [](const models::SalesOrderSummary& o) {
                                           return rows::NumberPlace{o.order_number, o.id};
                                       });
}

}  // namespace

Result<std::vector<models::SalesOrderSummary>> query_sales_order_list(db::Connection& conn,
                                                                      const models::SalesOrderFilter& filter,
                                                                      const std::vector<std::int64_t>* orders) {
    std::string sql = "SELECT so.id, so.order_number, so.customer_id, ";
    sql += kCustomerDisplayNameSql;
    sql += " AS customer_name, so.order_date, so.expected_date, so.status, so.total, 0.0 AS uninvoiced_total, ";
    // The name the customers' listed-name index holds: the same order as the
    // name shown (which is NULL where this is ''; no name shown is ''), so
    // that a page by customer walks the customers in that order.
    sql += kCustomerListedNameSql;
    if (!orders && filter.sort_by && *filter.sort_by == "number")
        if (const auto unkeyed = unkeyed_order_count(conn))
            return query_sales_orders_by_number_key(conn, filter, sql, *unkeyed);
    // The walk by customer stops at the page. Counting every customer, the
    // planner would first build a Bloom filter over every order once the
    // orders have statistics and a filter of their own (open only): a pass
    // over all of them. The likelihood (of a test always true) says the
    // walk is short.
    sql += !orders && walk_customers_in_name_order(conn, filter)
               ? " AS customer_listed_name FROM customers c CROSS JOIN sales_orders so ON c.id = so.customer_id "
                 "WHERE likelihood(c.id = c.id, 0.0001)"
               : " AS customer_listed_name FROM sales_orders so JOIN customers c ON c.id = so.customer_id WHERE 1=1";
    sql += sales_order_filter_sql(filter, orders);
    if (auto column = sales_order_sort_column(filter.sort_by)) {
        const std::string_view dir = ascending_word(filter.sort_dir) ? "ASC" : "DESC";
        sql += fmt::format(" ORDER BY {} {}, so.id {}", *column, dir, dir);
    } else {
        sql += " ORDER BY so.order_date DESC, so.id DESC";
    }
    // By what is left to invoice, the page is cut once that is worked out.
    if (!(filter.sort_by && *filter.sort_by == "left")) sql += rows::pagination_clause(filter.page, filter.per_page);
    return rows::mapped(
        conn.query_all(sql, [](db::Stmt& st) { return read_sales_order_list_row(st); }, filter.customer_id));
}

Result<std::vector<models::SalesOrderLineItem>> query_uninvoiced_order_lines(db::Connection& conn,
                                                                             const models::SalesOrderFilter& filter,
                                                                             const std::vector<std::int64_t>* orders) {
    std::string sql =
        "SELECT li.id, li.sales_order_id, li.product_id, li.service_id, li.line_order, li.quantity, "
        "li.quantity_invoiced, li.unit_price, li.discount_percent, li.tax_rate_id, li.tax_amount "
        "FROM sales_order_line_items li JOIN sales_orders so ON so.id = li.sales_order_id "
        "WHERE li.quantity - li.quantity_invoiced > ?2";
    sql += sales_order_filter_sql(filter, orders);
    sql += " ORDER BY li.sales_order_id, li.line_order, li.id";
    return rows::mapped(conn.query_all(
        sql,
        [](db::Stmt& st) -> DbResult<models::SalesOrderLineItem> {
            rows::RowReader r(st);
            models::SalesOrderLineItem l;
            l.id = r.integer(0);
            l.sales_order_id = r.integer(1);
            l.product_id = r.opt_integer(2);
            l.service_id = r.opt_integer(3);
            l.line_order = r.int32(4);
            l.quantity = r.real(5);
            l.quantity_invoiced = r.real(6);
            l.unit_price = r.real(7);
            l.discount_percent = r.real(8);
            l.tax_rate_id = r.opt_integer(9);
            l.tax_amount = r.opt_real(10).value_or(0.0);
            return r.finish(std::move(l));
        },
        filter.customer_id, kOrderQuantityTolerance));
}

Result<std::vector<OrderInvoicingTerms>> query_order_invoicing_terms(db::Connection& conn,
                                                                     const models::SalesOrderFilter& filter,
                                                                     const std::vector<std::int64_t>* orders) {
    std::string sql =
        "SELECT so.id, COALESCE(so.discount_percent, 0), COALESCE(so.freight_amount, 0), "
        "(SELECT COALESCE(SUM(i.freight_amount), 0) FROM invoices i WHERE i.sales_order_id = so.id "
        "AND i.status <> 'void'), COALESCE(so.total, 0), "
        "(SELECT COALESCE(SUM(i.total - i.tax_amount + COALESCE((SELECT SUM(il.tax_amount) FROM invoice_line_items il "
        "WHERE il.invoice_id = i.id), 0)), 0) FROM invoices i WHERE i.sales_order_id = so.id AND i.status <> 'void'), "
        "(SELECT COUNT(*) FROM invoices i WHERE i.sales_order_id = so.id AND i.status <> 'void') "
        "FROM sales_orders so WHERE 1=1";
    sql += sales_order_filter_sql(filter, orders);
    sql += " ORDER BY so.id";
    return rows::mapped(conn.query_all(
        sql,
        [](db::Stmt& st) -> DbResult<OrderInvoicingTerms> {
            rows::RowReader r(st);
            OrderInvoicingTerms t;
            t.order_id = r.integer(0);
            t.discount_percent = r.real(1);
            t.freight_amount = r.real(2);
            t.freight_invoiced = r.real(3);
            t.total = r.real(4);
            t.invoiced_total = r.real(5);
            t.invoice_count = r.integer(6);
            return r.finish(std::move(t));
        },
        filter.customer_id));
}

}  // namespace qv::repo
