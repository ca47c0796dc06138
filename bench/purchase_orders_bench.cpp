// Purchase orders and recurring bills on a company of realistic size: 1,000
// vendors, 20,000 purchase orders of 1 to 20 lines over 2025 with 15,000
// receipts (one item per line of the order received), and 500 monthly
// recurring bills three periods behind. Measures, through the dispatch, the
// order list unfiltered and for one vendor, the open orders, one receipt of a
// 20-line order, billing a 20-line order with `receive` true, and the due run
// of the 500 recurring bills (1,500 bills). The fixture is built once with
// plain SQL in one transaction, in a temporary folder. Each figure is the
// median of 5 repetitions (3 for the due run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

// Builds one SQLite company at first use and times dispatch commands against it, so the benchmarks
// share one database and whatever earlier ones left in it. po_fixture makes the company behind a
// function-local static, po_call sends it a command with JSON arguments, and twenty_line_order
// supplies the orders that receiving and billing use up. The three list benchmarks are registered
// before those that add orders; placed after them they would also read the added orders, which
// belong to vendor 42, the one the vendor list filters on.
constexpr int kPoVendors = 1'000;
constexpr int kOrders = 20'000;
// The test n % 4 != 3 picks exactly 15,000 of 20,000 orders, so this cap is reached only with the
// last receipt; changing either number alone breaks the match.
constexpr int kReceipts = 15'000;
constexpr int kTemplates = 500;

struct PoFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t cogs = 0;
};



// The lambda runs once, at the first call, and later calls return the same object. It is never
// deleted, so the database in its state stays available to every benchmark until the process ends.
PoFixture& po_fixture() {
    static PoFixture* f = [] {
        auto* fx = new PoFixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-po-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        auto cogs = c.query_row("SELECT id FROM accounts WHERE account_number = '5000'",
                                [](qv::db::Stmt& s) { return s.get_int64(0); });
        qv::bench::fixture_check(cogs.has_value(), "5000");
        fx->cogs = *cogs;
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        // Vendors and products go in before the orders, which refer to them by number and count on
        // a new company giving out ids from 1: vendors 1 to 1,000, products 1 to 200.
        for (int i = 0; i < kPoVendors; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO vendors (vendor_number, company_name) VALUES (?1, ?2)",
                               "V-" + std::to_string(10000 + i), "Vendor " + std::to_string(i))
                         .has_value(),
                     "vendor");
        for (int i = 0; i < 200; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO products (name, quantity_on_hand, track_inventory) VALUES (?1, 0, 1)",
                               "Part " + std::to_string(i))
                         .has_value(),
                     "product");
        // The fixed seed and the plain remainders give the same company on each run. The draws
        // follow one order, vendor, line count, then a product per line, so an extra draw anywhere
        // changes all the data after it.
        std::mt19937 rng(27);
        int receipts = 0;
        for (int n = 0; n < kOrders; ++n) {
            const std::int64_t vendor = 1 + static_cast<std::int64_t>(rng() % kPoVendors);
            const int lines = 1 + static_cast<int>(rng() % 20);
            const bool received = receipts < kReceipts && n % 4 != 3;
            // Over eight orders in a row, n % 8 of 0, 2, 4 and 6 gives partial, 1 and 5 received,
            // 3 draft and 7 sent. For 20,000 orders that is 10,000 partial, 5,000 received, 2,500
            // draft and 2,500 sent.
            const char* status = received ? (n % 2 ? "received" : "partial") : (n % 8 == 3 ? "draft" : "sent");
            const std::string date = qv::bench::day_of_2025(n);
            qv::bench::fixture_check(c.execute("INSERT INTO purchase_orders (po_number, vendor_id, order_date, status, subtotal, "
                               "tax_amount, total) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?5)",
                               "PO-" + std::to_string(100000 + n), vendor, date, std::string(status), 10.0 * lines)
                         .has_value(),
                     "order");
            // Has to be read before the next insert, because last_insert_rowid gives the
            // connection's latest row, whichever table it went into.
            const std::int64_t order = c.last_insert_rowid();
            std::int64_t receipt = 0;
            if (received) {
                qv::bench::fixture_check(c.execute("INSERT INTO purchase_order_receipts (purchase_order_id, receipt_date) VALUES "
                                   "(?1, ?2)",
                                   order, date)
                             .has_value(),
                         "receipt");
                receipt = c.last_insert_rowid();
                ++receipts;
            }
            for (int l = 0; l < lines; ++l) {
                // Each line orders 5: a received order has all 5 in, a partial one 2. The same
                // figure goes on the order line and its receipt item, so the two agree.
                const double got = received ? (n % 2 ? 5.0 : 2.0) : 0.0;
                qv::bench::fixture_check(c.execute("INSERT INTO purchase_order_line_items (purchase_order_id, product_id, description, "
                                   "quantity, unit_price, received_quantity, line_total, line_order) "
                                   "VALUES (?1, ?2, 'Part', 5, 2, ?3, 10, ?4)",
                                   order, 1 + static_cast<std::int64_t>(rng() % 200), got, l)
                             .has_value(),
                         "line");
                // Here last_insert_rowid is the order line just written, so no other insert may
                // come between the two.
                if (received)
                    qv::bench::fixture_check(c.execute("INSERT INTO purchase_order_receipt_items (receipt_id, line_item_id, "
                                       "quantity_received) VALUES (?1, ?2, ?3)",
                                       receipt, c.last_insert_rowid(), got)
                                 .has_value(),
                             "receipt item");
            }
        }
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        std::fprintf(stderr, "fixture: %d vendors, %d orders, %d receipts\n", kPoVendors, kOrders, receipts);
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

qv::lib::CommandReply po_call(const std::string& name, const std::string& args) {
    return qv::bench::call_command(po_fixture().state, name, args);
}

// A new sent order of 20 lines of 5 at 2; gives its id and first line id.
std::pair<std::string, std::int64_t> twenty_line_order(const std::string& number) {
    // Uses products 1 to 20. The 20 lines of 5 at 2 make the subtotal of 200, and 16 of tax the
    // total of 216; these are literals and must change together.
    std::string lines;
    for (int l = 0; l < 20; ++l) {
        if (l) lines += ",";
        lines += R"({"product_id":)" + std::to_string(1 + l) +
                 R"(,"description":"Part","quantity":5,"unit_price":2,"received_quantity":0,"line_total":10,)"
                 R"("line_order":0})";
    }
    auto r = po_call("create_purchase_order", R"({"order":{"po_number":")" + number +
                                                  R"(","vendor_id":42,"order_date":"2026-02-01","status":"sent",)"
                                                  R"("subtotal":200,"tax_amount":16,"total":216,"line_items":[)" +
                                                  lines + "]}}");
    if (!r.ok) return {"", 0};
    // Taken after the command has answered and released on return, so the lock is not held while
    // the caller sends its next command.
    auto g = qv::db::lock_connection(*po_fixture().state.database);
    auto first = g->query_row("SELECT MIN(id) FROM purchase_order_line_items WHERE purchase_order_id = ?1",
                              [](qv::db::Stmt& s) { return s.get_int64(0); }, std::stoll(r.body));
    return {r.body, first ? *first : 0};
}

void BM_PoListAll(benchmark::State& s) {
    qv::bench::time_command(s, po_fixture().state, "get_purchase_orders", R"({"filter":{}})");
}
void BM_PoListOneVendor(benchmark::State& s) {
    qv::bench::time_command(s, po_fixture().state, "get_purchase_orders", R"({"filter":{"vendor_id":42}})");
}
void BM_PoOpenOrders(benchmark::State& s) {
    qv::bench::time_command(s, po_fixture().state, "get_open_purchase_orders", "{}");
}
void BM_PoReceiveTwentyLines(benchmark::State& s) {
    // Static because the library enters this function again for each repetition; a plain local
    // would restart at 1 and repeat order numbers.
    static int n = 0;
    for (auto _ : s) {
        s.PauseTiming();
        // Receiving alters an order, so each iteration gets a new one, made with the clock
        // stopped. The items name the ids first to first + 19, which relies on the lines being
        // stored in a row without gaps: a first id of 500 gives 500 to 519.
        const auto [order, first] = twenty_line_order("RCV-" + std::to_string(++n));
        std::string items;
        for (int l = 0; l < 20; ++l)
            items += std::string(l ? "," : "") + R"({"line_item_id":)" + std::to_string(first + l) +
                     R"(,"quantity_received":3})";
        s.ResumeTiming();
        auto r = po_call("receive_purchase_order_items", R"({"request":{"purchase_order_id":)" + order +
                                                             R"(,"receipt_date":"2026-02-05","items":[)" + items + "]}}");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}
void BM_PoBillTwentyLinesWithReceive(benchmark::State& s) {
    static int n = 0;
    for (auto _ : s) {
        s.PauseTiming();
        const auto made = twenty_line_order("BIL-" + std::to_string(++n));
        s.ResumeTiming();
        auto r = po_call("bill_purchase_order", R"({"request":{"purchase_order_id":)" + made.first +
                                                    R"(,"bill_date":"2026-02-10","due_date":"2026-03-12","receive":true}})");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}
// Each repetition puts the 500 templates three months behind today again.
void BM_DueRecurringBills(benchmark::State& s) {
    auto& fx = po_fixture();
    std::size_t raised = 0;
    for (auto _ : s) {
        s.PauseTiming();
        {
            auto g = qv::db::lock_connection(*fx.state.database);
            (void)g->exec_batch("DELETE FROM recurring_bills");
            // The start date is two months and a day back. If today is 15 June it is 14 April, so
            // 14 April, 14 May and 14 June are due and 14 July is not: 3 bills for each of 500
            // templates, 1,500 in all. The delete comes first so that each run meets just these
            // 500.
            for (int i = 0; i < kTemplates; ++i)
                (void)g->execute(
                    "INSERT INTO recurring_bills (name, vendor_id, frequency, interval_count, next_run_date, due_days, "
                    "tax_amount, template_data, is_active) VALUES (?1, ?2, 'monthly', 1, "
                    "date('now', 'localtime', '-2 months', '-1 day'), 30, 0, ?3, 1)",
                    "Rent " + std::to_string(i), 1 + i % kPoVendors,
                    R"({"lines":[{"id":null,"bill_id":null,"account_id":)" + std::to_string(fx.cogs) +
                        R"(,"account_name":null,"description":"Rent","quantity":1,"unit_price":100,"line_total":100,)"
                        R"("line_order":0,"class_id":null,"location_id":null,"product_id":null}]})");
        }
        s.ResumeTiming();
        auto r = po_call("generate_due_recurring_bills", "{}");
        if (!r.ok) {
            s.SkipWithError(r.body.c_str());
            return;
        }
        // Counts opening braces in the answer, which equals the number of bills as long as each
        // one is a single object with none nested in it.
        raised = static_cast<std::size_t>(std::count(r.body.begin(), r.body.end(), '{'));
    }
    s.counters["bills_raised"] = static_cast<double>(raised);
}

#define QV_PO_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_PO_BENCH(BM_PoListAll);
QV_PO_BENCH(BM_PoListOneVendor);
QV_PO_BENCH(BM_PoOpenOrders);
QV_PO_BENCH(BM_PoReceiveTwentyLines);
QV_PO_BENCH(BM_PoBillTwentyLinesWithReceive);
// With one iteration per repetition, each of the 3 figures is a single due run over freshly reset
// templates.
BENCHMARK(BM_DueRecurringBills)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return qv::bench::run_with_fixture(argc, argv, [] { return po_fixture().dir; });
}
