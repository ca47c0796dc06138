// The report builder on the 1,000,000-line book (300,000 entries, ten years):
// one year of the ledger grouped by account with the sums of debit and
// credit; the same with a "contains" filter on the description; and a plain
// 10,000-row listing (limit 10000, truncated). Each run reads at most L + 1
// rows, so every reply stays bounded.
//
// Before those, the financial statements on the same book with a document
// layer (support/document_layer.hpp) through the dispatch: each command's
// first call after the book is open and its best of three warm calls, with
// the ledger's get_trial_balance for reference.
//
// First of all, the aging, party and custom transaction reports on a book of
// receivables and payables (support/party_books.hpp), timed the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/dispatch_call.hpp"
#include "support/document_layer.hpp"
#include "support/ledger_fixture.hpp"
#include "support/party_books.hpp"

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

double statement_call_ms(const char* name, const std::string& args) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = qv::bench::call_command(report_fixture().state, name, args);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) std::fprintf(stderr, "%s failed: %s\n", name, r.body.substr(0, 200).c_str());
    return ms;
}

void time_statements() {
    qv::bench::add_document_layer(report_fixture());
    const std::vector<std::pair<const char*, std::string>> calls = {
        {"get_trial_balance", R"({"asOfDate":"2024-12-31"})"},
        {"get_balance_sheet", R"({"asOfDate":"2024-12-31"})"},
        {"get_balance_sheet", R"({"asOfDate":"2024-12-31","basis":"cash"})"},
        {"get_profit_loss", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss", R"({"startDate":"2015-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss", R"({"startDate":"2024-01-01","endDate":"2024-12-31","basis":"cash"})"},
        {"get_trial_balance_report", R"({"asOfDate":"2024-12-31"})"},
        {"get_adjusted_trial_balance", R"({"asOfDate":"2024-12-31"})"},
        {"get_cash_flow", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss_by_location", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"},
        {"get_profit_loss_by_location", R"({"startDate":"2024-01-01","endDate":"2024-12-31","basis":"cash"})"},
        {"get_comparative_profit_loss", R"({"startDate":"2020-01-01","endDate":"2024-12-31","mode":"months"})"},
        {"get_comparative_profit_loss",
         R"({"startDate":"2024-01-01","endDate":"2024-12-31","mode":"months","basis":"cash"})"},
        {"get_general_ledger", R"({"startDate":"2024-01-01","endDate":"2024-12-31","limit":2000})"},
        {"get_general_ledger", R"({"startDate":"2024-01-01","endDate":"2024-12-31","offset":90000,"limit":2000})"},
        {"get_general_ledger", R"({"startDate":"2015-01-01","endDate":"2024-12-31","accountId":1,"limit":2000})"},
        {"get_general_ledger",
         R"({"startDate":"2015-01-01","endDate":"2024-12-31","accountId":1,"offset":4000,"limit":2000})"},
    };
    std::fprintf(stderr, "%-30s %-90s %10s %10s\n", "command", "arguments", "first ms", "warm ms");
    for (const auto& [name, args] : calls) {
        const double first = statement_call_ms(name, args);
        double warm = 1e300;
        for (int i = 0; i < 3; ++i) warm = std::min(warm, statement_call_ms(name, args));
        std::fprintf(stderr, "%-30s %-90s %10.1f %10.1f\n", name, args.c_str(), first, warm);
    }
}

double party_call_ms(qv::lib::AppState& app, const char* name, const std::string& args) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = qv::bench::call_command(app, name, args);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) std::fprintf(stderr, "%s failed: %s\n", name, r.body.substr(0, 200).c_str());
    return ms;
}

// The party reports on their own books: the full book, then the receivables
// aging on half the invoices to show how it grows.
void time_party_reports() {
    const auto start = std::chrono::steady_clock::now();
    auto books = qv::bench::build_party_books({}, "full");
    std::fprintf(stderr, "party books: 100,000 invoices, built in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const std::string today = qv::dates::local_today();
    const std::string year = R"("startDate":"2025-01-01","endDate":"2025-12-31")";
    const std::vector<std::pair<const char*, std::string>> calls = {
        {"get_accounts_receivable_aging", R"({"asOfDate":")" + today + R"("})"},
        {"get_accounts_receivable_aging", R"({"asOfDate":"2023-12-16"})"},
        {"get_accounts_payable_aging", R"({"asOfDate":")" + today + R"("})"},
        {"get_income_by_customer", "{" + year + "}"},
        {"get_income_by_customer", "{" + year + R"(,"basis":"cash"})"},
        {"get_expense_by_vendor", "{" + year + "}"},
        {"get_expense_by_vendor", "{" + year + R"(,"basis":"cash"})"},
        {"get_vendor_expense_transactions", R"({"vendorId":1,)" + year + "}"},
        {"get_vendor_expense_transactions", R"({"vendorId":1,)" + year + R"(,"basis":"cash"})"},
        {"get_custom_transaction_report",
         R"({"startDate":"2025-03-01","endDate":"2025-03-31","groupBy":"account"})"},
    };
    std::fprintf(stderr, "%-34s %-70s %10s %10s\n", "command", "arguments", "first ms", "warm ms");
    auto run = [](qv::lib::AppState& app, const char* name, const std::string& args) {
        const double first = party_call_ms(app, name, args);
        double warm = 1e300;
        for (int i = 0; i < 3; ++i) warm = std::min(warm, party_call_ms(app, name, args));
        std::fprintf(stderr, "%-34s %-70s %10.1f %10.1f\n", name, args.c_str(), first, warm);
    };
    for (const auto& [name, args] : calls) run(books->state, name, args);
    books.reset();
    qv::bench::PartyBookSize half;
    half.invoices = 50'000;
    half.payments = 35'000;
    auto smaller = qv::bench::build_party_books(half, "half");
    std::fprintf(stderr, "party books: 50,000 invoices\n");
    run(smaller->state, "get_accounts_receivable_aging", R"({"asOfDate":")" + today + R"("})");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    time_party_reports();
    // QV_BENCH_PARTY_ONLY: the party reports' figures without the ledger book.
    if (std::getenv("QV_BENCH_PARTY_ONLY")) return 0;
    const auto start = std::chrono::steady_clock::now();
    (void)report_fixture();
    std::fprintf(stderr, "fixture: %lld lines, built in %.1f s\n", static_cast<long long>(report_fixture().lines),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    time_statements();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &report_fixture();
    return 0;
}
