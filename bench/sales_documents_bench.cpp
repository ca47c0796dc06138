// Estimates, sales orders and the customer merge on a company of realistic
// size: 20,000 customers, 10,000 sales orders of 1 to 6 lines (a third partly
// invoiced, set directly on `quantity_invoiced`), 20,000 estimates of 1 to 6
// lines (2,000 of them draft or sent with an expiry date in the past), and a
// duplicate customer holding 500 invoices (plain SQL), 300 estimates and 200
// orders. Measures, through the dispatch, the sales-order list (synchronous:
// it blocks the window) unfiltered, open only, by what is left and by number;
// one order; a 20-line order created; the estimate list on the first call
// (the sweep expiring 2,000 estimates) and on later calls; one estimate; a
// 20-line estimate created; invoicing a whole order; converting an estimate;
// and the merge preview and merge of the duplicate. The fixture is built once
// with plain SQL in one transaction, in a temporary folder. Each figure is
// the median of 5 repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "util/dates.hpp"
#include "support/bench_statistics.hpp"

namespace {

// The build loops and the benchmarks share these counts: kSdExpiring and the three kSdDup values
// also size the id ranges that BM_EstimatesFirstCall and BM_MergeCustomers rewrite. kSdExpiring
// must not exceed kSdEstimates, because the expiring estimates are the first ones of that loop.
constexpr int kSdCustomers = 20'000;
constexpr int kSdOrders = 10'000;
constexpr int kSdEstimates = 20'000;
constexpr int kSdExpiring = 2'000;
constexpr int kSdDupInvoices = 500;
constexpr int kSdDupEstimates = 300;
constexpr int kSdDupOrders = 200;

// Shared by the benchmarks in this program, which also write to it, so a later one sees the rows
// that earlier ones added or moved.
struct SalesDocsFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t survivor = 0;
    std::int64_t duplicate = 0;  // the customer now holding the duplicate's records
    // Each is the start of a run of consecutive ids. The benchmarks address the records as "first
    // up to first + count", so nothing else may insert into these tables while a run is being
    // built.
    std::int64_t dup_invoice_first = 0, dup_estimate_first = 0, dup_order_first = 0;
    std::int64_t expiring_first = 0;  // first of the kSdExpiring estimates past their date
};

// Counts from the machine's local day, so an offset of -5 lies in the past on whatever day the
// benchmark runs. The arithmetic is on calendar dates: -5 from 3 March 2025 gives 26 February
// 2025.
std::string sd_days_from_today(std::int64_t offset) {
    const auto today = qv::dates::parse_civil_date(qv::dates::local_today());
    return qv::dates::format_civil_date(*qv::dates::add_days(*today, offset));
}

// For fixed statements without bound values; the SQL text itself serves as the failure message.
void sd_exec(qv::db::Connection& c, const std::string& sql) {
    qv::bench::fixture_check(c.exec_batch(sql).has_value(), sql.c_str());
}

// One estimate with `lines` lines of 1 x 10; gives its id.
std::int64_t sd_estimate(qv::db::Connection& c, const std::string& number, std::int64_t customer, const std::string& date,
                         const std::string& expiry, const char* status, int lines) {
    // An empty expiry is stored as NULL, meaning no expiry date. ?6 fills both subtotal and total,
    // so three lines give 30 in each, matching the line totals inserted below.
    qv::bench::fixture_check(c.execute("INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                                       "status, subtotal, total) VALUES (?1, ?2, ?3, NULLIF(?4, ''), ?5, ?6, ?6)",
                                       number, customer, date, expiry, std::string(status), 10.0 * lines)
                                 .has_value(),
                             "estimate");
    // Read before the lines go in, since each line insert changes the connection's last row id.
    const std::int64_t id = c.last_insert_rowid();
    for (int l = 0; l < lines; ++l)
        qv::bench::fixture_check(c.execute("INSERT INTO estimate_line_items (estimate_id, line_order, description, quantity, "
                                           "unit_price, line_total) VALUES (?1, ?2, 'Work', 1, 10, 10)",
                                           id, l)
                                     .has_value(),
                                 "estimate line");
    return id;
}

// One order with `lines` lines of 6 x 5 (tax 1.5 each), `invoiced` of each invoiced; gives its id.
std::int64_t sd_order(qv::db::Connection& c, const std::string& number, std::int64_t customer, const std::string& date,
                      int lines, double invoiced) {
    // Callers pass 0 or 2 of the 6 on each line, so an order is either untouched or partly
    // invoiced; no case here yields a fully invoiced status.
    const char* status = invoiced > 0 ? "partially_invoiced" : "open";
    // The header amounts are computed from the line count and must agree with the line values
    // below: four lines give 120 subtotal, 6 tax and 126 total.
    qv::bench::fixture_check(c.execute("INSERT INTO sales_orders (order_number, customer_id, order_date, status, subtotal, "
                                       "tax_amount, total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                       number, customer, date, std::string(status), 30.0 * lines, 1.5 * lines,
                                       31.5 * lines)
                                 .has_value(),
                             "order");
    const std::int64_t id = c.last_insert_rowid();
    for (int l = 0; l < lines; ++l)
        qv::bench::fixture_check(c.execute("INSERT INTO sales_order_line_items (sales_order_id, line_order, description, "
                                           "quantity, quantity_invoiced, unit_price, tax_amount, line_total) "
                                           "VALUES (?1, ?2, 'Widget', 6, ?3, 5, 1.5, 30)",
                                           id, l, invoiced)
                                     .has_value(),
                                 "order line");
    return id;
}

// Built on the first call and kept in a function-local static, so later calls return the same
// object. Benchmarks reach it before their timed part, which keeps the build out of the figures.
SalesDocsFixture& sd_fixture() {
    static SalesDocsFixture* f = [] {
        auto* fx = new SalesDocsFixture;
        // The process id keeps the folders of two simultaneous runs apart.
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-sales-docs-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        // This guard lives until the lambda returns, so the whole build runs under one lock.
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        // Without one surrounding transaction, SQLite would commit every insert separately and the
        // build would take far longer.
        sd_exec(c, "BEGIN");
        // A fixed seed gives the same customers and line counts on every run, so figures stay
        // comparable. An extra draw anywhere shifts all the values drawn after it.
        std::mt19937 rng(22);
        // The code below counts on these rows having ids 1 to 20,000.
        for (int i = 0; i < kSdCustomers; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO customers (customer_number, company_name, first_name, last_name) "
                                               "VALUES (?1, ?2, 'Pat', ?3)",
                                               "C-" + std::to_string(100000 + i), "Customer " + std::to_string(i),
                                               "Buyer" + std::to_string(rng() % 1000))
                                         .has_value(),
                                     "customer");
        // The rate the forms' lines are taxed at (2 % of 37.50 is 0.75).
        sd_exec(c, "INSERT INTO tax_rates (name, rate, is_active) VALUES ('County', 2, 1)");
        // The first two customers are set aside for the merge; the random picks below start at id
        // 3, so neither receives any of the general orders or estimates.
        fx->survivor = 1;
        fx->duplicate = 2;
        for (int n = 0; n < kSdOrders; ++n) {
            // The remainder runs from 0 to 19,997, which gives ids 3 to 20,000.
            const std::int64_t customer = 3 + static_cast<std::int64_t>(rng() % (kSdCustomers - 2));
            const int lines = 1 + static_cast<int>(rng() % 6);
            // Every third order has 2 of 6 invoiced on each line: n = 0, 3, up to 9,999, which
            // makes 3,334 orders.
            sd_order(c, "SO-" + std::to_string(10000 + n), customer, qv::bench::day_of_2025(n), lines,
                     n % 3 == 0 ? 2.0 : 0.0);
        }
        const std::string past = sd_days_from_today(-5), future = sd_days_from_today(60);
        // Statuses for the estimates outside the expiring group, taken in turn by n % 6.
        const char* const kept[] = {"draft", "sent", "accepted", "rejected", "expired", "converted"};
        for (int n = 0; n < kSdEstimates; ++n) {
            const std::int64_t customer = 3 + static_cast<std::int64_t>(rng() % (kSdCustomers - 2));
            const int lines = 1 + static_cast<int>(rng() % 6);
            // The expiring estimates come first in the loop, so their ids form one unbroken range
            // from expiring_first.
            const bool expiring = n < kSdExpiring;
            // After the first 2,000, odd n gets a future date and even n none, so the drafts and
            // sent ones among them are not past their date. For example, n = 2,001 is rejected
            // with a future date, and n = 2,000 is accepted without one.
            const std::string expiry = expiring ? past : (n % 2 ? future : std::string());
            // Within the expiring group even n is draft and odd n is sent. BM_EstimatesFirstCall
            // restores the same pattern from the distance to expiring_first, so the two must
            // change together.
            const std::int64_t id = sd_estimate(c, "Q-" + std::to_string(100000 + n), customer, qv::bench::day_of_2025(n),
                                                expiry, expiring ? (n % 2 ? "sent" : "draft") : kept[n % 6], lines);
            if (n == 0) fx->expiring_first = id;
        }
        // The duplicate's records.
        for (int n = 0; n < kSdDupInvoices; ++n) {
            // Only the invoice row is written, without lines. ?3 serves as both invoice and due
            // date, and the full 10 is still owed.
            qv::bench::fixture_check(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, "
                                               "status, subtotal, total, balance_due) VALUES (?1, ?2, ?3, ?3, 'sent', 10, "
                                               "10, 10)",
                                               "D-" + std::to_string(1000 + n), fx->duplicate, qv::bench::day_of_2025(n))
                                         .has_value(),
                                     "duplicate invoice");
            if (n == 0) fx->dup_invoice_first = c.last_insert_rowid();
        }
        for (int n = 0; n < kSdDupEstimates; ++n) {
            // The future expiry keeps the duplicate's estimates out of the expiry sweep, so the
            // 2,000 above remain the ones it finds.
            const std::int64_t id = sd_estimate(c, "DQ-" + std::to_string(1000 + n), fx->duplicate,
                                                qv::bench::day_of_2025(n), future, "sent", 2);
            if (n == 0) fx->dup_estimate_first = id;
        }
        for (int n = 0; n < kSdDupOrders; ++n) {
            const std::int64_t id = sd_order(c, "DSO-" + std::to_string(1000 + n), fx->duplicate,
                                             qv::bench::day_of_2025(n), 2, 0.0);
            if (n == 0) fx->dup_order_first = id;
        }
        // Must come before the fixture is handed out, or the benchmarks' commands would start
        // inside this open transaction.
        sd_exec(c, "COMMIT");
        std::fprintf(stderr, "fixture: %d customers, %d orders, %d estimates (%d expiring), duplicate with %d/%d/%d\n",
                     kSdCustomers, kSdOrders, kSdEstimates, kSdExpiring, kSdDupInvoices, kSdDupEstimates, kSdDupOrders);
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

qv::lib::CommandReply sd_call(const std::string& name, const std::string& args) {
    return qv::bench::call_command(sd_fixture().state, name, args);
}

// 20 lines of 3 x 12.5 as the order and estimate forms send them.
std::string twenty_lines() {
    // The lines name tax rate id 1, which counts on the County rate being the first row of
    // tax_rates.
    std::string lines;
    for (int l = 0; l < 20; ++l)
        lines += std::string(l ? "," : "") + R"({"description":"Item )" + std::to_string(l) +
                 R"(","quantity":3,"unit_price":12.5,"tax_rate_id":1,"tax_amount":0.75})";
    return "[" + lines + "]";
}

void BM_SalesOrdersAll(benchmark::State& s) {
    // The fixture is an argument here, so if this benchmark runs first the build finishes before
    // time_command begins.
    qv::bench::time_command(s, sd_fixture().state, "get_sales_orders", R"({"filter":{}})");
}
void BM_SalesOrdersOpenOnly(benchmark::State& s) {
    qv::bench::time_command(s, sd_fixture().state, "get_sales_orders", R"({"filter":{"open_only":true}})");
}
void BM_SalesOrdersByLeftAsc(benchmark::State& s) {
    qv::bench::time_command(s, sd_fixture().state, "get_sales_orders", R"({"filter":{"sort_by":"left","sort_dir":"asc"}})");
}
void BM_SalesOrdersByNumber(benchmark::State& s) {
    qv::bench::time_command(s, sd_fixture().state, "get_sales_orders", R"({"filter":{"sort_by":"number"}})");
}
void BM_SalesOrderOne(benchmark::State& s) {
    // With ids counting from 1, this is n = 4,999 of the build loop: SO-14999, with nothing
    // invoiced, since 4,999 % 3 is 1.
    qv::bench::time_command(s, sd_fixture().state, "get_sales_order", R"({"id":5000})");
}
void BM_SalesOrderCreateTwentyLines(benchmark::State& s) {
    const std::string args = R"({"order":{"order_number":"","customer_id":7,"order_date":"2026-03-02","line_items":)" +
                             twenty_lines() + "}}";
    // Each timed call adds another order to the shared book.
    qv::bench::time_command(s, sd_fixture().state, "create_sales_order", args);
}
// Each repetition puts the 2,000 estimates back to sent/draft past their date.
void BM_EstimatesFirstCall(benchmark::State& s) {
    auto& fx = sd_fixture();
    std::size_t bytes = 0;
    for (auto _ : s) {
        // The previous call has already expired these estimates; without the reset, only the first
        // repetition would measure the sweep.
        s.PauseTiming();
        {
            // The inner block releases the lock before the timed call, which works on the same
            // database.
            auto g = qv::db::lock_connection(*fx.state.database);
            (void)g->execute("UPDATE estimates SET status = CASE WHEN (id - ?1) % 2 = 1 THEN 'sent' ELSE 'draft' END "
                             "WHERE id >= ?1 AND id < ?1 + ?2",
                             fx.expiring_first, static_cast<std::int64_t>(kSdExpiring));
        }
        s.ResumeTiming();
        auto r = sd_call("get_estimates", R"({"filter":{"per_page":100}})");
        // SkipWithError does not leave a range-based loop by itself, hence the return.
        if (!r.ok) {
            s.SkipWithError(r.body.c_str());
            return;
        }
        bytes = r.body.size();
    }
    s.counters["reply_bytes"] = static_cast<double>(bytes);
}
void BM_EstimatesLaterCall(benchmark::State& s) {
    (void)sd_call("get_estimates", R"({"filter":{"per_page":100}})");
    // The untimed call above has done the expiring, so these calls measure the list alone.
    qv::bench::time_command(s, sd_fixture().state, "get_estimates", R"({"filter":{"per_page":100}})");
}
void BM_EstimateOne(benchmark::State& s) {
    // This is n = 10,000 of the build loop, well past the expiring group: status expired (10,000 %
    // 6 is 4) and no expiry date.
    qv::bench::time_command(s, sd_fixture().state, "get_estimate", R"({"id":10001})");
}
void BM_EstimateCreateTwentyLines(benchmark::State& s) {
    const std::string args = R"({"estimate":{"estimate_number":"","customer_id":7,"estimate_date":"2026-03-02",)"
                             R"("line_items":)" +
                             twenty_lines() + "}}";
    qv::bench::time_command(s, sd_fixture().state, "create_estimate", args);
}
// Each iteration invoices all that is left of a fresh 6-line order.
void BM_InvoiceWholeOrder(benchmark::State& s) {
    auto& fx = sd_fixture();
    // The library may enter this function several times, for calibration and for repetitions.
    // Being static, the counter carries on, so no order number is used twice.
    static int n = 0;
    for (auto _ : s) {
        s.PauseTiming();
        std::int64_t order = 0;
        {
            auto g = qv::db::lock_connection(*fx.state.database);
            order = sd_order(g.conn(), "BSO-" + std::to_string(++n), 9, "2026-03-01", 6, 0.0);
        }
        s.ResumeTiming();
        // The empty lines list asks for everything left instead of chosen quantities: six lines of
        // 30 plus 1.5 tax, 189 in all.
        auto r = sd_call("create_invoice_from_sales_order",
                         R"({"request":{"sales_order_id":)" + std::to_string(order) +
                             R"(,"invoice_date":"2026-03-05","due_date":null,"lines":[]}})");
        if (!r.ok) {
            s.SkipWithError(r.body.c_str());
            return;
        }
    }
}
// Each iteration converts a fresh accepted 6-line estimate.
void BM_ConvertEstimate(benchmark::State& s) {
    auto& fx = sd_fixture();
    // Static for the same reason as in BM_InvoiceWholeOrder: the numbers go on across repetitions.
    static int n = 0;
    for (auto _ : s) {
        s.PauseTiming();
        std::int64_t estimate = 0;
        {
            auto g = qv::db::lock_connection(*fx.state.database);
            estimate = sd_estimate(g.conn(), "BQ-" + std::to_string(++n), 9, "2026-03-01", "", "accepted", 6);
        }
        s.ResumeTiming();
        auto r = sd_call("convert_to_invoice", R"({"estimateId":)" + std::to_string(estimate) + "}");
        if (!r.ok) {
            s.SkipWithError(r.body.c_str());
            return;
        }
    }
}
void BM_MergePreview(benchmark::State& s) {
    // Needs the documents still on `duplicate`, so it is registered ahead of BM_MergeCustomers,
    // which moves them away.
    qv::bench::time_command(s, sd_fixture().state, "preview_customer_merge",
                            R"({"loserId":)" + std::to_string(sd_fixture().duplicate) + "}");
}
// Each iteration hands the duplicate's 1,000 documents to a new customer and
// merges that one into the survivor.
void BM_MergeCustomers(benchmark::State& s) {
    auto& fx = sd_fixture();
    static int n = 0;
    for (auto _ : s) {
        s.PauseTiming();
        std::int64_t loser = 0;
        {
            auto g = qv::db::lock_connection(*fx.state.database);
            auto& c = g.conn();
            (void)c.execute("INSERT INTO customers (company_name) VALUES (?1)", "Duplicate " + std::to_string(++n));
            // Each iteration merges a customer of its own, so none depends on what the previous
            // merge did to its loser. The updates below find the documents by id range, not by
            // customer, because after a merge they no longer belong to `duplicate`.
            loser = c.last_insert_rowid();
            (void)c.execute("UPDATE invoices SET customer_id = ?1 WHERE id >= ?2 AND id < ?2 + ?3", loser,
                            fx.dup_invoice_first, static_cast<std::int64_t>(kSdDupInvoices));
            (void)c.execute("UPDATE estimates SET customer_id = ?1 WHERE id >= ?2 AND id < ?2 + ?3", loser,
                            fx.dup_estimate_first, static_cast<std::int64_t>(kSdDupEstimates));
            (void)c.execute("UPDATE sales_orders SET customer_id = ?1 WHERE id >= ?2 AND id < ?2 + ?3", loser,
                            fx.dup_order_first, static_cast<std::int64_t>(kSdDupOrders));
        }
        s.ResumeTiming();
        auto r = sd_call("merge_customers", R"({"survivorId":)" + std::to_string(fx.survivor) + R"(,"loserId":)" +
                                                std::to_string(loser) + "}");
        if (!r.ok) {
            s.SkipWithError(r.body.c_str());
            return;
        }
    }
}

// The library picks the iteration count for each of the five repetitions and prints only the
// aggregates, the median among them.
#define QV_SD_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
// For benchmarks whose untimed setup rewrites a thousand rows or more: one iteration per
// repetition limits that setup to five rounds, and each sample is a single call.
#define QV_SD_ONCE(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
// Registration order matters: the order lists come before the benchmarks that create orders, and
// the estimate lists before those that create estimates, so the lists are measured on the book as
// built.
QV_SD_BENCH(BM_SalesOrdersAll);
QV_SD_BENCH(BM_SalesOrdersOpenOnly);
QV_SD_BENCH(BM_SalesOrdersByLeftAsc);
QV_SD_BENCH(BM_SalesOrdersByNumber);
QV_SD_BENCH(BM_SalesOrderOne);
QV_SD_BENCH(BM_SalesOrderCreateTwentyLines);
QV_SD_ONCE(BM_EstimatesFirstCall);
QV_SD_BENCH(BM_EstimatesLaterCall);
QV_SD_BENCH(BM_EstimateOne);
QV_SD_BENCH(BM_EstimateCreateTwentyLines);
QV_SD_BENCH(BM_InvoiceWholeOrder);
QV_SD_BENCH(BM_ConvertEstimate);
QV_SD_BENCH(BM_MergePreview);
QV_SD_ONCE(BM_MergeCustomers);

}  // namespace

int main(int argc, char** argv) {
    // The folder is passed as a callable, so main does not build the fixture itself; calling it
    // builds the fixture if no benchmark has done so yet.
    return qv::bench::run_with_fixture(argc, argv, [] { return sd_fixture().dir; });
}
