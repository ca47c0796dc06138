// Products, stock and services on a large company: 20,000 products (15,000
// tracked), 300,000 stock movements over two years (half referencing
// invoices, bills, sales receipts and customer credits, half manual; one
// product carries about 3,000 of them) and 2,000 services. Measures the
// product list, a search, the low-stock view, the busiest product's history,
// a manual adjustment through the dispatch, the valuation a year back and
// today, its posting, the service list and a service created with a
// generated code. The fixture is built once with bulk SQL in one transaction.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include <unistd.h>

#include "support/dispatch_call.hpp"
#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "util/dates.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

// The state holds the open database that the commands run on. The two dates are worked out once,
// so the valuation benchmarks ask for the same days throughout the run.
struct Fixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::string today;
    std::string year_back;
};


// Day n (0..729) of the two years before today, as SQL.
constexpr const char* kDayExpr = "date('now', '-730 days', '+' || (%s) || ' days')";

// Wraps an SQL expression over the row number i, so SQLite works out the date for each row. The
// brackets around the expression matter: || binds tighter than % in SQLite, so '+' || i % 730
// without them would take the remainder of the joined text.
std::string day_of(const std::string& n) {
    char buf[256];
    // Longer text is cut at 255 characters instead of overrunning the buffer, which would leave
    // broken SQL; the expressions used here are far shorter.
    std::snprintf(buf, sizeof buf, kDayExpr, n.c_str());
    return buf;
}

// Builds the company on the first call and returns the same object afterwards. The connection lock
// belongs to the lambda, so it is released before any command runs through the dispatch.
Fixture& fixture() {
    static Fixture* f = [] {
        auto* fx = new Fixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-inventory-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        auto run = [&](const std::string& sql, const char* what) { qv::bench::fixture_check(c.exec_batch(sql).has_value(), what); };
        // The start of a row generator that each statement completes with its count: adding 2000)
        // gives the numbers 1 to 2000 as i.
        const std::string seq = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ";
        run("BEGIN", "begin");
        // These two rows have the fixed id 1 that the documents below refer to, so they go in
        // first.
        run("INSERT INTO customers (id, company_name) VALUES (1, 'Bench customer');"
            "INSERT INTO vendors (id, company_name) VALUES (1, 'Bench vendor')",
            "parties");
        run(seq + "2000) INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date) "
                  "SELECT i, 'B-' || i, 1, " + day_of("i % 730") + ", " + day_of("i % 730") + " FROM n",
            "invoices");
        // The factors 7, 3 and 11 used for bills, receipts and credits share no divisor with 730,
        // so 730 rows in a row fall on 730 different days, in another order for each kind.
        run(seq + "1000) INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date) "
                  "SELECT i, 'BB-' || i, 1, " + day_of("(i * 7) % 730") + ", " + day_of("(i * 7) % 730") + " FROM n",
            "bills");
        run(seq + "1000) INSERT INTO sales_receipts (id, receipt_number, customer_id, receipt_date, amount, "
                  "income_account_id) SELECT i, 'SR-' || i, 1, " + day_of("(i * 3) % 730") +
                  ", 10, (SELECT id FROM accounts WHERE account_number = '4000') FROM n",
            "sales receipts");
        run(seq + "1000) INSERT INTO customer_credits (id, credit_number, customer_id, credit_date) "
                  "SELECT i, 'CC-' || i, 1, " + day_of("(i * 11) % 730") + " FROM n",
            "credits");
        // Every fourth product is untracked and every tenth inactive. Stock on hand runs from -20
        // to 179 and the reorder point from 0 to 29, so the low-stock view has rows both to find
        // and to skip. These quantities are set directly and not summed from the movements.
        run(seq + "20000) INSERT INTO products (id, sku, name, cost_price, unit_price, track_inventory, "
                  "quantity_on_hand, reorder_point, is_active) SELECT i, 'SKU-' || i, 'Product ' || i, "
                  "1 + (i % 50), 2 + (i % 80), CASE WHEN i % 4 = 0 THEN 0 ELSE 1 END, (i % 200) - 20, i % 30, "
                  "CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END FROM n",
            "products");
        // Tracked products are those with id % 4 != 0: map k to the k-th of them.
        const std::string tracked = "(CASE WHEN i % 100 = 0 THEN 1 ELSE ((i * 7919) % 15000) / 3 * 4 + "
                                    "((i * 7919) % 15000) % 3 + 1 END)";
        // For i = 1 the product formula gives 7919 / 3 * 4 + 7919 % 3 + 1 = 10559, a tracked id.
        // Each hundredth row goes to product 1, which makes its 3,000 movements; as multiples of
        // 100 leave 0 or 4 modulo 8, all of them are sales. Even i refer to a document, with ids
        // kept within the rows made above, and odd i are manual with no reference.
        run(seq + "300000) INSERT INTO stock_adjustments (product_id, adjustment_type, quantity_change, "
                  "quantity_before, quantity_after, reference_type, reference_id, adjusted_at) SELECT " + tracked +
                  ", CASE i % 8 WHEN 0 THEN 'sale' WHEN 2 THEN 'purchase' WHEN 4 THEN 'sale' WHEN 6 THEN 'return' "
                  "ELSE 'adjustment_add' END, CASE WHEN i % 8 IN (0, 4) THEN -1 ELSE 1 END, 0, 0, "
                  "CASE i % 8 WHEN 0 THEN 'invoice' WHEN 2 THEN 'bill' WHEN 4 THEN 'sales_receipt' "
                  "WHEN 6 THEN 'customer_credit' ELSE 'manual' END, "
                  "CASE i % 8 WHEN 0 THEN 1 + i % 2000 WHEN 2 THEN 1 + i % 1000 WHEN 4 THEN 1 + i % 1000 "
                  "WHEN 6 THEN 1 + i % 1000 ELSE NULL END, " + day_of("i % 730") + " || ' 12:00:00' FROM n",
            "stock adjustments");
        run(seq + "2000) INSERT INTO services (code, name, default_price) "
                  "SELECT printf('SVC-%04d', i), 'Service ' || i, 50 FROM n",
            "services");
        run("COMMIT", "commit");
        // Run after the load, so the query planner's statistics describe the full tables.
        run("ANALYZE", "analyze");
        fx->today = qv::dates::local_today();
        auto back = c.query_row("SELECT date('now', 'localtime', '-1 year')", [](qv::db::Stmt& s) { return s.get_text(0); });
        qv::bench::fixture_check(back.has_value(), "year back");
        fx->year_back = *back;
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

// One untimed call, for the benchmark that runs its own timing loop.
qv::lib::CommandReply call(const std::string& name, const std::string& args) {
    return qv::bench::call_command(fixture().state, name, args);
}

void run_command(benchmark::State& state, const std::string& name, const std::string& args) {
    qv::bench::time_command(state, fixture().state, name, args);
}

void BM_ProductsFirstPage(benchmark::State& s) {
    run_command(s, "get_products", R"({"filter":{"is_active":true,"per_page":200}})");
}
BENCHMARK(BM_ProductsFirstPage)->Unit(benchmark::kMillisecond);

// Eleven of the fixture's SKUs begin with this text: SKU-1234 itself and SKU-12340 to SKU-12349.
void BM_ProductsSearch(benchmark::State& s) { run_command(s, "get_products", R"({"filter":{"search":"SKU-1234"}})"); }
BENCHMARK(BM_ProductsSearch)->Unit(benchmark::kMillisecond);

void BM_ProductsLowStock(benchmark::State& s) { run_command(s, "get_products", R"({"filter":{"low_stock":true}})"); }
BENCHMARK(BM_ProductsLowStock)->Unit(benchmark::kMillisecond);

void BM_StockHistoryOfTheBusiest(benchmark::State& s) { run_command(s, "get_stock_history", R"({"productId":1})"); }
BENCHMARK(BM_StockHistoryOfTheBusiest)->Unit(benchmark::kMillisecond);

// Every iteration adds a unit and is not undone, so product 2's stock and history grow during the
// run. It is not the product whose history is measured.
void BM_AdjustStock(benchmark::State& s) {
    run_command(s, "adjust_stock", R"({"productId":2,"quantityChange":1,"adjustmentType":"adjustment_add"})");
}
BENCHMARK(BM_AdjustStock)->Unit(benchmark::kMillisecond);

// The movements are spread evenly over two years, so about half of them lie after this date.
void BM_ValuationAYearBack(benchmark::State& s) {
    run_command(s, "get_inventory_valuation", "{\"asOfDate\":\"" + fixture().year_back + "\"}");
}
BENCHMARK(BM_ValuationAYearBack)->Unit(benchmark::kMillisecond);

void BM_ValuationToday(benchmark::State& s) {
    run_command(s, "get_inventory_valuation", "{\"asOfDate\":\"" + fixture().today + "\"}");
}
BENCHMARK(BM_ValuationToday)->Unit(benchmark::kMillisecond);

// Each round moves one unit first, so every post books a difference.
void BM_PostValuation(benchmark::State& state) {
    const std::string args = "{\"asOfDate\":\"" + fixture().today + "\"}";
    for (auto _ : state) {
        // The adjustment is setup for the post and must stay outside the clock.
        state.PauseTiming();
        (void)call("adjust_stock", R"({"productId":3,"quantityChange":1,"adjustmentType":"adjustment_add"})");
        state.ResumeTiming();
        auto r = call("post_inventory_valuation", args);
        // A null reply is treated as a failure too, since the loop is meant to time a post that
        // books something.
        if (!r.ok || r.body == "null") state.SkipWithError(r.body.c_str());
    }
}
BENCHMARK(BM_PostValuation)->Unit(benchmark::kMillisecond);

void BM_Services(benchmark::State& s) { run_command(s, "get_services", R"({"filter":{}})"); }
BENCHMARK(BM_Services)->Unit(benchmark::kMillisecond);

// The request carries no code. Each iteration leaves one more service behind, on top of the
// fixture's 2,000.
void BM_CreateServiceWithGeneratedCode(benchmark::State& s) {
    run_command(s, "create_service", R"({"service":{"name":"Bench service"}})");
}
BENCHMARK(BM_CreateServiceWithGeneratedCode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is a mistake and ends the
    // program before the costly fixture is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    (void)fixture();
    std::fprintf(stderr, "fixture: 20000 products, 300000 stock movements, 2000 services, built in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // QV_BENCH_KEEP=1 keeps the company file for looking at query plans.
    if (!std::getenv("QV_BENCH_KEEP")) {
        // With an error code the removal reports failure without throwing, so a leftover folder
        // does not turn a finished run into a crash.
        std::error_code ec;
        std::filesystem::remove_all(fixture().dir, ec);
    } else {
        std::fprintf(stderr, "fixture kept in %s\n", fixture().dir.c_str());
    }
    return 0;
}
