// The customer list on a company with many customers: 20,000 customers (a
// quarter retired, a third with two contacts) and 100,000 invoices over them
// in mixed statuses. Measures, through the dispatch, the first page of the
// list, a search page, a deep page, the unpaged picker list of active
// customers, one customer's contacts, and creating a customer. The fixture is
// built once per run with plain SQL in one transaction, in a temporary folder.
// Each figure is reported as the median of 5 repetitions.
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
#include "support/bench_fixture.hpp"
#include "support/customer_books.hpp"
#include "support/bench_statistics.hpp"

namespace {

constexpr int kCustomers = qv::bench::kBookCustomers;
// QV_BENCH_INVOICES sets another number of invoices (the large book: 200000).
const int kInvoices = [] {
    const char* n = std::getenv("QV_BENCH_INVOICES");
    return n ? std::atoi(n) : qv::bench::kBookInvoices;
}();

struct Fixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::int64_t contact_customer = 0;  // a customer with two contacts
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* fx = new Fixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-customers-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        fx->contact_customer = qv::bench::build_customer_books(**db, kCustomers, kInvoices);
        qv::bench::statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

qv::lib::CommandReply call(const std::string& name, const std::string& args) {
    return qv::bench::call_command(fixture().state, name, args);
}

void run_call(benchmark::State& state, const std::string& name, const std::string& args) {
    qv::bench::time_command(state, fixture().state, name, args);
}

void BM_CustomersFirstPage(benchmark::State& s) { run_call(s, "get_customers", R"({"filter":{"per_page":100}})"); }
void BM_CustomersSearchPage(benchmark::State& s) {
    run_call(s, "get_customers", R"({"filter":{"search":"smi","per_page":100}})");
}
void BM_CustomersPage150(benchmark::State& s) {
    run_call(s, "get_customers", R"({"filter":{"page":150,"per_page":100}})");
}
void BM_CustomersActivePicker(benchmark::State& s) { run_call(s, "get_customers", R"({"filter":{"is_active":true}})"); }
void BM_CustomerContacts(benchmark::State& s) {
    run_call(s, "get_customer_contacts", R"({"customerId":)" + std::to_string(fixture().contact_customer) + "}");
}
void BM_CreateCustomer(benchmark::State& s) {
    static int n = 0;  // runs several times; numbers stay unique
    for (auto _ : s) {
        auto r = call("create_customer", R"({"customer":{"customer_number":"NEW-)" + std::to_string(++n) +
                                             R"(","company_name":"Bench Co","email":"bench@example.com"}})");
        if (!r.ok) s.SkipWithError(r.body.c_str());
    }
}

#define QV_CUSTOMER_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
QV_CUSTOMER_BENCH(BM_CustomersFirstPage);
QV_CUSTOMER_BENCH(BM_CustomersSearchPage);
QV_CUSTOMER_BENCH(BM_CustomersPage150);
QV_CUSTOMER_BENCH(BM_CustomersActivePicker);
QV_CUSTOMER_BENCH(BM_CustomerContacts);
QV_CUSTOMER_BENCH(BM_CreateCustomer);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    (void)fixture();
    std::fprintf(stderr, "fixture: %d customers, %d invoices, built in %.1f s\n", kCustomers, kInvoices,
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
