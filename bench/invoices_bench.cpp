// Invoices on a company with many of them: 100,000 invoices of 1 to 6 lines
// over 20,000 customers, dated over the two years before today in mixed
// statuses. Measures loading one whole invoice (with its overdue check), one
// page of the invoice list (100 rows) in the default order and sorted by
// customer name, and the overdue refresh of the whole list when nothing is
// due (the fixture has run it once as of yesterday, and once as of today to
// show the next day's refresh marking only what fell due since). Before the
// first refresh the same invoices are copied to a plain table in a file of
// its own (no secondary index, no trigger) and the same rows marked there by
// one status UPDATE, printed beside the refresh as its floor. The repository functions are called
// directly under the connection lock, as the invoice services will. The
// fixture is built once per run with plain SQL in one transaction, in a
// temporary folder. Each figure is the median of 5 repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "util/dates.hpp"
#include "support/bench_fixture.hpp"
#include "support/bench_statistics.hpp"

namespace {

constexpr int kBenchCustomers = 20'000;
// QV_BENCH_INVOICES sets another number of invoices (the large book: 200000).
const int kBenchInvoices = [] {
    const char* n = std::getenv("QV_BENCH_INVOICES");
    return n ? std::atoi(n) : 100'000;
}();

struct InvoiceFixture {
    std::filesystem::path dir;
    std::shared_ptr<qv::db::Database> db;
    std::int64_t some_invoice = 0;  // a six-line invoice in the middle of the table
    std::int64_t lines = 0;
};


const char* const kInvLast[] = {"Smith", "Jones", "Garcia", "Brown", "Miller", "Davis", "Wilson", "Moore"};
const char* const kInvStatus[] = {"draft", "sent", "paid", "paid", "void", "partial", "overdue", "viewed"};

std::string days_from_today(std::int64_t offset) {
    const auto today = qv::dates::parse_civil_date(qv::dates::local_today());
    return qv::dates::format_civil_date(*qv::dates::add_days(*today, offset));
}

InvoiceFixture& fixture() {
    static InvoiceFixture* f = [] {
        auto* fx = new InvoiceFixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-invoices-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->db = *db;
        auto g = qv::db::lock_connection(*fx->db);
        auto& c = g.conn();
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        std::mt19937 rng(29);
        for (int i = 0; i < kBenchCustomers; ++i) {
            const std::string last = kInvLast[rng() % std::size(kInvLast)];
            const bool business = i % 2 == 0;
            qv::bench::fixture_check(c.execute("INSERT INTO customers (company_name, first_name, last_name) VALUES (?1, ?2, ?3)",
                            business ? std::optional<std::string>(last + " Supply " + std::to_string(i)) : std::nullopt,
                            "Ann", last + std::to_string(i))
                      .has_value(),
                  "customer");
        }
        for (int n = 0; n < kBenchInvoices; ++n) {
            const std::int64_t customer = 1 + static_cast<std::int64_t>(rng() % kBenchCustomers);
            const std::string status = kInvStatus[rng() % std::size(kInvStatus)];
            const std::int64_t age = static_cast<std::int64_t>(rng() % 730);
            const int line_count = 1 + static_cast<int>(rng() % 6);
            double subtotal = 0;
            const std::string date = days_from_today(-age), due = days_from_today(30 - age);
            qv::bench::fixture_check(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status) "
                            "VALUES (?1, ?2, ?3, ?4, ?5)",
                            "INV-" + std::to_string(1000 + n), customer, date, due, status)
                      .has_value(),
                  "invoice");
            const std::int64_t id = c.last_insert_rowid();
            for (int k = 0; k < line_count; ++k) {
                const double price = 5.0 + static_cast<double>(rng() % 20000) / 100.0;
                const double qty = 1 + static_cast<double>(rng() % 5);
                subtotal += price * qty;
                qv::bench::fixture_check(c.execute("INSERT INTO invoice_line_items (invoice_id, line_order, description, quantity, "
                                "unit_price, line_total, attributes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                id, k, "Item " + std::to_string(k), qty, price, price * qty,
                                k == 0 ? std::optional<std::string>(R"([{"label":"Size","value":"L"}])")
                                       : std::nullopt)
                          .has_value(),
                      "line");
                ++fx->lines;
            }
            const double balance = status == "paid" || status == "void" ? 0.0 : subtotal;
            qv::bench::fixture_check(c.execute("UPDATE invoices SET subtotal = ?1, total = ?1, balance_due = ?2 WHERE id = ?3", subtotal,
                            balance, id)
                      .has_value(),
                  "totals");
            if (line_count == 6 && n > kBenchInvoices / 2 && !fx->some_invoice) fx->some_invoice = id;
        }
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        // The first refresh runs as of yesterday, so that today's (the next
        // day's) marks only the invoices that fell due since.
        const auto timed_refresh = [&c](const std::string& as_of, const char* what) {
            const auto refresh_start = std::chrono::steady_clock::now();
            auto marked = qv::repo::mark_overdue_invoices(c, as_of);
            qv::bench::fixture_check(marked.has_value(), what);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - refresh_start).count();
            std::fprintf(stderr, "fixture: %s marked %lld invoices in %.1f ms\n", what,
                         static_cast<long long>(*marked), ms);
            return ms;
        };
        // The same invoices in a plain table (no secondary index, no trigger)
        // in a file of their own: the first refresh's rows marked there by
        // one status UPDATE, as the floor of what marking them can cost.
        const std::string plain = (fx->dir / "plain.db").string();
        qv::bench::fixture_check(c.execute("ATTACH DATABASE ?1 AS plain", plain).has_value(), "attach");
        qv::bench::fixture_check(c.exec_batch("PRAGMA plain.journal_mode = WAL; "
                                              "CREATE TABLE plain.invoices AS SELECT * FROM main.invoices")
                                     .has_value(),
                                 "plain copy");
        const auto plain_start = std::chrono::steady_clock::now();
        auto plain_marked = c.execute("UPDATE plain.invoices SET status = 'overdue', updated_at = datetime('now') "
                                      "WHERE status IN ('sent', 'viewed', 'partial') AND due_date < ?1",
                                      days_from_today(-1));
        qv::bench::fixture_check(plain_marked.has_value(), "plain update");
        const double plain_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - plain_start).count();
        qv::bench::fixture_check(c.exec_batch("DETACH DATABASE plain").has_value(), "detach");
        const double first_ms = timed_refresh(days_from_today(-1), "first overdue refresh");
        std::fprintf(stderr, "fixture: the same %lld rows' status UPDATE on a plain table in %.1f ms (refresh %.2fx)\n",
                     static_cast<long long>(*plain_marked), plain_ms, first_ms / plain_ms);
        (void)timed_refresh(qv::dates::local_today(), "next day's overdue refresh");
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

void BM_LoadInvoice(benchmark::State& s) {
    auto& fx = fixture();
    for (auto _ : s) {
        auto inv = qv::repo::load_invoice(*fx.db, fx.some_invoice);
        if (!inv || inv->line_items.size() != 6) s.SkipWithError("load_invoice");
        benchmark::DoNotOptimize(inv);
    }
}

void list_page(benchmark::State& s, const qv::models::InvoiceFilter& filter) {
    auto& fx = fixture();
    for (auto _ : s) {
        auto g = qv::db::lock_connection(*fx.db);
        auto rows = qv::repo::list_invoice_rows(g.conn(), filter);
        if (!rows || rows->size() != 100) s.SkipWithError("list_invoice_rows");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_InvoiceListFirstPageDefaultOrder(benchmark::State& s) {
    qv::models::InvoiceFilter f;
    f.per_page = 100;
    list_page(s, f);
}

void BM_InvoiceListFirstPageByCustomer(benchmark::State& s) {
    qv::models::InvoiceFilter f;
    f.per_page = 100;
    f.sort_by = "customer";
    list_page(s, f);
}

void BM_InvoiceListPage50DefaultOrder(benchmark::State& s) {
    qv::models::InvoiceFilter f;
    f.page = 50;
    f.per_page = 100;
    list_page(s, f);
}

void BM_OverdueRefreshNothingDue(benchmark::State& s) {
    auto& fx = fixture();
    const std::string today = qv::dates::local_today();
    for (auto _ : s) {
        auto g = qv::db::lock_connection(*fx.db);
        auto changed = qv::repo::mark_overdue_invoices(g.conn(), today);
        if (!changed || *changed != 0) s.SkipWithError("mark_overdue_invoices");
    }
}

#define QV_INVOICE_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_INVOICE_BENCH(BM_LoadInvoice);
QV_INVOICE_BENCH(BM_InvoiceListFirstPageDefaultOrder);
QV_INVOICE_BENCH(BM_InvoiceListFirstPageByCustomer);
QV_INVOICE_BENCH(BM_InvoiceListPage50DefaultOrder);
QV_INVOICE_BENCH(BM_OverdueRefreshNothingDue);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    const auto& fx = fixture();
    std::fprintf(stderr, "fixture: %d customers, %d invoices, %lld lines, built in %.1f s\n", kBenchCustomers,
                 kBenchInvoices, static_cast<long long>(fx.lines),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // QV_BENCH_KEEP=1 keeps the company file for looking at query plans.
    if (!std::getenv("QV_BENCH_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(fixture().dir, ec);
    } else {
        std::fprintf(stderr, "fixture kept in %s\n", fixture().dir.c_str());
    }
    return 0;
}
