#include "db/order_left_figures.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"

namespace qv::db {

namespace {

// The trigger texts use only plain statements (no UPSERT, no row values, no
// WITH), so any SQLite that reads the file can run them.
constexpr std::string_view kLeftFigures = "qv_perf_orderleft_figures";
constexpr std::string_view kLeftStale = "qv_perf_orderleft_stale";
constexpr std::string_view kLeftPending = "qv_perf_orderleft_pending";
constexpr std::string_view kLeftGeneration = "qv_perf_orderleft_generation";
constexpr std::string_view kLeftGlob = "qv_perf_orderleft_*";

std::string left_not_paused(std::string_view invoice_id) { return "NOT " + derived_pending_above(kLeftPending, invoice_id); }

// Makes the order `order` (SQL) stale unless it is already or is NULL. Not
// INSERT OR IGNORE: a trigger's statement takes the conflict clause of the
// statement that fired it, and an outer OR FAIL would refuse a write over
// an order already stale.
std::string left_stale_sql(std::string_view order) {
    return fmt::format("INSERT INTO {0} (order_id) SELECT {1} WHERE {1} IS NOT NULL AND NOT EXISTS (SELECT 1 FROM {0} "
                       "WHERE order_id = {1});\n",
                       kLeftStale, order);
}

// The same for the order of invoice `invoice` (SQL), when it names one.
std::string left_invoice_stale_sql(std::string_view invoice) {
    return fmt::format("INSERT INTO {0} (order_id) SELECT i.sales_order_id FROM invoices i WHERE i.id = {1} AND "
                       "i.sales_order_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM {0} WHERE order_id = "
                       "i.sales_order_id);\n",
                       kLeftStale, invoice);
}

// The same for every order of customer `customer` (SQL).
std::string left_customer_stale_sql(std::string_view customer) {
    return fmt::format("INSERT INTO {0} (order_id) SELECT so.id FROM sales_orders so WHERE so.customer_id = {1} AND "
                       "NOT EXISTS (SELECT 1 FROM {0} WHERE order_id = so.id);\n",
                       kLeftStale, customer);
}

std::vector<DerivedObject> order_left_objects() {
    std::vector<DerivedObject> out;
    out.push_back({std::string(kLeftFigures),
                   fmt::format("CREATE TABLE {} (order_id INTEGER PRIMARY KEY, customer_id INTEGER, is_open INTEGER "
                               "NOT NULL, left_amount REAL NOT NULL)",
                               kLeftFigures)});
    out.push_back({"qv_perf_orderleft_by_left",
                   fmt::format("CREATE INDEX qv_perf_orderleft_by_left ON {} (left_amount, order_id)", kLeftFigures)});
    out.push_back({"qv_perf_orderleft_open_by_left",
                   fmt::format("CREATE INDEX qv_perf_orderleft_open_by_left ON {} (is_open, left_amount, order_id)",
                               kLeftFigures)});
    out.push_back(
        {"qv_perf_orderleft_customer_by_left",
         fmt::format("CREATE INDEX qv_perf_orderleft_customer_by_left ON {} (customer_id, left_amount, order_id)",
                     kLeftFigures)});
    out.push_back({std::string(kLeftStale), fmt::format("CREATE TABLE {} (order_id INTEGER PRIMARY KEY)", kLeftStale)});
    out.push_back({std::string(kLeftPending), derived_pending_table_sql(kLeftPending)});
    out.push_back({std::string(kLeftGeneration),
                   fmt::format("CREATE TABLE {} (n INTEGER NOT NULL)", kLeftGeneration)});
    // Every trigger moves the generation on, whatever it marks.
    const std::string next = fmt::format("UPDATE {} SET n = n + 1;\n", kLeftGeneration);
    const auto trigger = [&](std::string_view name, const std::string& head, const std::string& body) {
        const std::string full = fmt::format("qv_perf_orderleft_{}", name);
        out.push_back({full, fmt::format("CREATE TRIGGER {} {} BEGIN\n{}{}END", full, head, body, next)});
    };
    // Orders: a write of any column the figure, the filters or a list row
    // reads (not the row's own version and stamps, which each write moves
    // again).
    trigger("order_added", "AFTER INSERT ON sales_orders FOR EACH ROW", left_stale_sql("NEW.id"));
    trigger("order_changed",
            "AFTER UPDATE OF id, order_number, customer_id, order_date, expected_date, status, total, "
            "discount_percent, freight_amount ON sales_orders FOR EACH ROW",
            left_stale_sql("OLD.id") + left_stale_sql("NEW.id"));
    trigger("order_removed", "AFTER DELETE ON sales_orders FOR EACH ROW", left_stale_sql("OLD.id"));
    trigger("line_added", "AFTER INSERT ON sales_order_line_items FOR EACH ROW", left_stale_sql("NEW.sales_order_id"));
    trigger("line_changed", "AFTER UPDATE ON sales_order_line_items FOR EACH ROW",
            left_stale_sql("OLD.sales_order_id") + left_stale_sql("NEW.sales_order_id"));
    trigger("line_removed", "AFTER DELETE ON sales_order_line_items FOR EACH ROW", left_stale_sql("OLD.sales_order_id"));
    // Invoices: what the figure reads of them is whether they are void,
    // their total, tax and freight, and their lines' tax. An invoice of a
    // paused batch, past its mark, passes by (the flush marks its order).
    trigger("invoice_added",
            fmt::format("AFTER INSERT ON invoices FOR EACH ROW WHEN NEW.sales_order_id IS NOT NULL AND {}",
                        left_not_paused("NEW.id")),
            left_stale_sql("NEW.sales_order_id"));
    std::string differs;
    for (const char* c : {"id", "sales_order_id", "total", "tax_amount", "freight_amount"})
        differs += fmt::format("{}OLD.{} IS NOT NEW.{}", differs.empty() ? "" : " OR ", c, c);
    trigger("invoice_changed",
            fmt::format("AFTER UPDATE OF id, sales_order_id, status, total, tax_amount, freight_amount ON invoices FOR "
                        "EACH ROW WHEN (OLD.sales_order_id IS NOT NULL OR NEW.sales_order_id IS NOT NULL) AND ({} OR "
                        "(OLD.status <> 'void') IS NOT (NEW.status <> 'void'))",
                        differs),
            left_stale_sql("OLD.sales_order_id") + left_stale_sql("NEW.sales_order_id"));
    trigger("invoice_removed", "AFTER DELETE ON invoices FOR EACH ROW WHEN OLD.sales_order_id IS NOT NULL",
            left_stale_sql("OLD.sales_order_id"));
    // A line without tax adds nothing to its invoice's sum of line taxes.
    trigger("invoice_line_added",
            fmt::format("AFTER INSERT ON invoice_line_items FOR EACH ROW WHEN NEW.tax_amount <> 0 AND {}",
                        left_not_paused("NEW.invoice_id")),
            left_invoice_stale_sql("NEW.invoice_id"));
    trigger("invoice_line_changed",
            "AFTER UPDATE OF invoice_id, tax_amount ON invoice_line_items FOR EACH ROW WHEN OLD.invoice_id IS NOT "
            "NEW.invoice_id OR OLD.tax_amount IS NOT NEW.tax_amount",
            left_invoice_stale_sql("OLD.invoice_id") + left_invoice_stale_sql("NEW.invoice_id"));
    trigger("invoice_line_removed", "AFTER DELETE ON invoice_line_items FOR EACH ROW WHEN OLD.tax_amount <> 0",
            left_invoice_stale_sql("OLD.invoice_id"));
    trigger("customer_added", "AFTER INSERT ON customers FOR EACH ROW", left_customer_stale_sql("NEW.id"));
    // A customer's name written: its orders' rows show it.
    trigger("customer_changed", "AFTER UPDATE OF company_name, first_name, last_name ON customers FOR EACH ROW", "");
    trigger("customer_renumbered", "AFTER UPDATE OF id ON customers FOR EACH ROW WHEN OLD.id IS NOT NEW.id",
            left_customer_stale_sql("OLD.id") + left_customer_stale_sql("NEW.id"));
    trigger("customer_removed", "AFTER DELETE ON customers FOR EACH ROW", left_customer_stale_sql("OLD.id"));
    return out;
}

std::string left_refill_sql() {
    return fmt::format("DELETE FROM {0}; DELETE FROM {1}; DELETE FROM {2};\nINSERT INTO {2} (order_id) SELECT id FROM "
                       "sales_orders;\nDELETE FROM {3}; INSERT INTO {3} (n) VALUES (0);\n",
                       kLeftPending, kLeftFigures, kLeftStale, kLeftGeneration);
}

}  // namespace

void create_order_left_figures(Connection& conn, bool refill) {
    keep_derived_objects(conn, kLeftGlob, order_left_objects(), left_refill_sql(), refill, "Sales orders' figures left");
    // The generation's one row, should it have gone (a rebuilt file's tables
    // are emptied and refilled row by row): written only then.
    auto rows = conn.query_row(fmt::format("SELECT COUNT(*) FROM {}", kLeftGeneration),
                               [](Stmt& st) { return st.get_int64(0); });
    if (rows && *rows != 1 && conn.autocommit())
        if (auto r = conn.exec_batch(fmt::format("BEGIN; DELETE FROM {0}; INSERT INTO {0} (n) VALUES (0); COMMIT",
                                                 kLeftGeneration));
            !r) {
            if (!conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
            std::fprintf(stderr, "Sales orders' figures left: %s\n", r.error().message.c_str());
        }
}

bool order_left_figures_ready(Connection& conn) {
    return derived_objects_ready(conn, kOrderLeftObjects) && !derived_pending_mark(conn, kLeftPending);
}

bool pause_order_left_figures(Connection& conn) {
    static const std::string sql = derived_pause_mark_sql(kLeftPending, "after_id", "invoices");
    if (conn.autocommit() || !derived_objects_ready(conn, kOrderLeftObjects)) return false;
    return conn.execute(sql).has_value();
}

DbResult<void> flush_order_left_figures(Connection& conn) {
    const auto mark = derived_pending_mark(conn, kLeftPending);
    if (!mark) return {};
    // Every order an invoice past the mark names (its lines go with it).
    return conn.exec_batch(fmt::format("INSERT INTO {0} (order_id) SELECT DISTINCT i.sales_order_id FROM invoices i "
                                       "WHERE i.id > {1} AND i.sales_order_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                                       "{0} WHERE order_id = i.sales_order_id);\nDELETE FROM {2};\nUPDATE {3} SET n = n "
                                       "+ 1;\n",
                                       kLeftStale, *mark, kLeftPending, kLeftGeneration));
}

}  // namespace qv::db
