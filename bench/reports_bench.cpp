// The report builder on the 1,000,000-line book (300,000 entries, ten years):
// one year of the ledger grouped by account with the sums of debit and
// credit; the same with a "contains" filter on the description; and a plain
// 10,000-row listing (limit 10000, truncated). Each run reads at most L + 1
// rows, so every reply stays bounded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/dispatch_call.hpp"
#include "support/ledger_fixture.hpp"

namespace {

qv::bench::LedgerFixture& report_fixture() {
    static auto* f = qv::bench::build_ledger_fixture(qv::bench::kMillionLineEntries, "reports-bench").release();
    return *f;
}

void run_report(benchmark::State& state, const std::string& query, const char* must_contain) {
    for (auto _ : state) {
        auto r = qv::bench::call_command(report_fixture().state, "run_custom_report", "{\"query\":" + query + "}");
        if (!r.ok || r.body.find(must_contain) == std::string::npos) {
            state.SkipWithError(r.body.substr(0, 200).c_str());
            return;
        }
        benchmark::DoNotOptimize(r.body.data());
    }
}

void BM_LedgerYearByAccount(benchmark::State& state) {
    run_report(state,
               R"({"data_source":"transactions","group_by":["account_name"],"aggregates":[{"field":"debit","func":"sum"},)"
               R"({"field":"credit","func":"sum"}],"start_date":"2020-01-01","end_date":"2020-12-31"})",
               "\"truncated\":false");
}
BENCHMARK(BM_LedgerYearByAccount)->Unit(benchmark::kMillisecond);

void BM_LedgerYearByAccountContains(benchmark::State& state) {
    run_report(state,
               R"({"data_source":"transactions","group_by":["account_name"],"aggregates":[{"field":"debit","func":"sum"},)"
               R"({"field":"credit","func":"sum"}],"start_date":"2020-01-01","end_date":"2020-12-31",)"
               R"("filters":[{"field":"description","op":"contains","value":"entry"}]})",
               "\"truncated\":false");
}
BENCHMARK(BM_LedgerYearByAccountContains)->Unit(benchmark::kMillisecond);

void BM_LedgerTenThousandRows(benchmark::State& state) {
    run_report(state,
               R"({"data_source":"transactions","columns":["date","entry_number","account_name","description","debit",)"
               R"("credit"],"limit":10000})",
               "\"row_count\":10000,\"truncated\":true");
}
BENCHMARK(BM_LedgerTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    (void)report_fixture();
    std::fprintf(stderr, "fixture: %lld lines, built in %.1f s\n", static_cast<long long>(report_fixture().lines),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &report_fixture();
    return 0;
}
