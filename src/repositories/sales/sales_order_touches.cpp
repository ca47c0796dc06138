#include "repositories/sales/sales_order_touches.hpp"

#include <sqlite3.h>

#include <array>
#include <set>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace qv::repo {

// The ids named since the last take, up to kMostTouchedOrders, under the
// connection's lock (the triggers run under the writer's).
struct SalesOrderTouches::Log {
    std::set<std::int64_t> ids;
    bool all = false;
    void note(std::int64_t id) {
        if (all || ids.contains(id)) return;
        if (ids.size() >= kMostTouchedOrders) {
            all = true;
            ids.clear();
            return;
        }
        ids.insert(id);
    }
};

namespace {

constexpr std::string_view kFunction = "qv_sales_order_touched";

void sales_order_touched(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* log = static_cast<SalesOrderTouches::Log*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) log->note(sqlite3_value_int64(argv[0]));
    sqlite3_result_null(ctx);
}

// The name, the event and its body's orders (a SELECT list or a query) of
// each trigger. A row of the order's own tables names its order; an invoice
// the order it was made from; an invoice line its invoice's order; a
// customer every order of theirs (its name is the list's; a customer row
// missing leaves the order out).
struct TriggerSql {
    std::string_view name;
    std::string_view event;
    std::string_view body;
};
constexpr std::array<TriggerSql, 15> kTriggers = {{
    {"qv_order_touch_so_ins", "AFTER INSERT ON main.sales_orders", "SELECT qv_sales_order_touched(NEW.id)"},
    {"qv_order_touch_so_upd", "AFTER UPDATE ON main.sales_orders",
     "SELECT qv_sales_order_touched(OLD.id), qv_sales_order_touched(NEW.id)"},
    {"qv_order_touch_so_del", "AFTER DELETE ON main.sales_orders", "SELECT qv_sales_order_touched(OLD.id)"},
    {"qv_order_touch_sol_ins", "AFTER INSERT ON main.sales_order_line_items",
     "SELECT qv_sales_order_touched(NEW.sales_order_id)"},
    {"qv_order_touch_sol_upd", "AFTER UPDATE ON main.sales_order_line_items",
     "SELECT qv_sales_order_touched(OLD.sales_order_id), qv_sales_order_touched(NEW.sales_order_id)"},
    {"qv_order_touch_sol_del", "AFTER DELETE ON main.sales_order_line_items",
     "SELECT qv_sales_order_touched(OLD.sales_order_id)"},
    {"qv_order_touch_inv_ins", "AFTER INSERT ON main.invoices WHEN NEW.sales_order_id IS NOT NULL",
     "SELECT qv_sales_order_touched(NEW.sales_order_id)"},
    {"qv_order_touch_inv_upd",
     "AFTER UPDATE ON main.invoices WHEN OLD.sales_order_id IS NOT NULL OR NEW.sales_order_id IS NOT NULL",
     "SELECT qv_sales_order_touched(OLD.sales_order_id), qv_sales_order_touched(NEW.sales_order_id)"},
    {"qv_order_touch_inv_del", "AFTER DELETE ON main.invoices WHEN OLD.sales_order_id IS NOT NULL",
     "SELECT qv_sales_order_touched(OLD.sales_order_id)"},
    {"qv_order_touch_il_ins", "AFTER INSERT ON main.invoice_line_items",
     "SELECT qv_sales_order_touched(sales_order_id) FROM invoices WHERE id = NEW.invoice_id AND sales_order_id "
     "IS NOT NULL"},
    {"qv_order_touch_il_upd", "AFTER UPDATE ON main.invoice_line_items",
     "SELECT qv_sales_order_touched(sales_order_id) FROM invoices WHERE id IN (OLD.invoice_id, NEW.invoice_id) "
     "AND sales_order_id IS NOT NULL"},
    {"qv_order_touch_il_del", "AFTER DELETE ON main.invoice_line_items",
     "SELECT qv_sales_order_touched(sales_order_id) FROM invoices WHERE id = OLD.invoice_id AND sales_order_id "
     "IS NOT NULL"},
    {"qv_order_touch_cu_ins", "AFTER INSERT ON main.customers",
     "SELECT qv_sales_order_touched(id) FROM sales_orders WHERE customer_id = NEW.id"},
    {"qv_order_touch_cu_upd", "AFTER UPDATE OF id, company_name, first_name, last_name ON main.customers",
     "SELECT qv_sales_order_touched(id) FROM sales_orders WHERE customer_id IN (OLD.id, NEW.id)"},
    {"qv_order_touch_cu_del", "AFTER DELETE ON main.customers",
     "SELECT qv_sales_order_touched(id) FROM sales_orders WHERE customer_id = OLD.id"},
}};

}  // namespace

DbResult<bool> SalesOrderTouches::watch(db::Connection& c) {
    if (!log_) {
        auto* log = new Log;
        const int rc = sqlite3_create_function_v2(
            c.raw(), kFunction.data(), 1, SQLITE_UTF8, log, sales_order_touched, nullptr, nullptr,
            [](void* p) { delete static_cast<Log*>(p); });
        // A failed registration has freed the log already.
        if (rc != SQLITE_OK) return std::unexpected(DbError{rc, sqlite3_errmsg(c.raw()), false});
        log_ = log;
    }
    auto have = c.query_row(
        "SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger' AND name GLOB 'qv_order_touch_*' AND "
        "tbl_name IN ('sales_orders', 'sales_order_line_items', 'invoices', 'invoice_line_items', 'customers')",
        [](db::Stmt& st) { return st.get_int64(0); });
    if (!have) return std::unexpected(have.error());
    if (*have == static_cast<std::int64_t>(kTriggers.size())) return true;
    for (const auto& t : kTriggers) {
        const std::string sql = "CREATE TEMP TRIGGER IF NOT EXISTS " + std::string(t.name) + " " +
                                std::string(t.event) + " BEGIN " + std::string(t.body) + "; END";
        if (auto r = c.exec_batch(sql); !r) return std::unexpected(r.error());
    }
    (void)take();
    return false;
}

TouchedSalesOrders SalesOrderTouches::take() {
    TouchedSalesOrders out;
    if (!log_) return out;
    out.all = log_->all;
    out.ids.assign(log_->ids.begin(), log_->ids.end());
    log_->ids.clear();
    log_->all = false;
    return out;
}

DbResult<std::int64_t> other_commits_version(db::Connection& c) {
    return c.query_row("PRAGMA data_version", [](db::Stmt& st) { return st.get_int64(0); });
}

}  // namespace qv::repo
