// The ledger on a company with a long history: 1,000,000 journal lines
// (300,000 entries over 200 accounts, ten years of dates). Measures posting
// one more entry through the dispatch, the trial balance, the journal
// listing of one month, the chart of accounts and a budget with its lines. The fixture is built once per run with direct bulk
// inserts in one transaction (a few seconds) in a temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "support/dispatch_call.hpp"
#include "lib/dispatch.hpp"
#include "support/ledger_fixture.hpp"

namespace {

constexpr int kEntries = qv::bench::kMillionLineEntries;

qv::bench::LedgerFixture& fixture() {
    static auto* f = qv::bench::build_ledger_fixture(kEntries, "ledger-bench").release();
    return *f;
}

qv::lib::CommandReply call(const std::string& name, const std::string& args) {
    return qv::bench::call_command(fixture().state, name, args);
}

void expect_ok(benchmark::State& state, const qv::lib::CommandReply& r) {
    if (!r.ok) state.SkipWithError(r.body.c_str());
}

void BM_CreateJournalEntry(benchmark::State& state) {
    auto& fx = fixture();
    const auto a = std::to_string(fx.accounts[3]), b = std::to_string(fx.accounts[17]);
    static int n = 0;  // the function runs several times; numbers stay unique
    for (auto _ : state) {
        const std::string args = "{\"entry\":{\"entry_number\":\"BENCH-" + std::to_string(++n) +
                                 "-" + std::to_string(::getpid()) + "\",\"entry_date\":\"2025-01-15\",\"is_posted\":true,"
                                 "\"lines\":[{\"account_id\":" + a + ",\"debit_amount\":12.34,\"line_order\":1},"
                                 "{\"account_id\":" + b + ",\"credit_amount\":12.34,\"line_order\":2}]}}";
        expect_ok(state, call("create_journal_entry", args));
    }
    state.counters["lines_in_books"] = static_cast<double>(fx.lines);
}
BENCHMARK(BM_CreateJournalEntry)->Unit(benchmark::kMillisecond);

void BM_TrialBalance(benchmark::State& state) {
    for (auto _ : state) {
        auto r = call("get_trial_balance", "{\"asOfDate\":\"2025-12-31\"}");
        expect_ok(state, r);
        benchmark::DoNotOptimize(r.body.data());
    }
}
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);

void BM_JournalEntriesOneMonth(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto r = call("get_journal_entries",
                      "{\"filter\":{\"date_from\":\"2020-06-01\",\"date_to\":\"2020-06-30\"}}");
        expect_ok(state, r);
        bytes = r.body.size();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JournalEntriesOneMonth)->Unit(benchmark::kMillisecond);

// The chart of accounts as its screen reads it (200 accounts, each with the
// version of its edited fields that its form sends back).
void BM_ChartOfAccounts(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto r = call("get_accounts", "{}");
        expect_ok(state, r);
        bytes = r.body.size();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ChartOfAccounts)->Unit(benchmark::kMillisecond);

// A year's budget with one line for each of the 200 accounts, as its screen
// reads it (the budget and each line with the version of its edited fields).
// The budget is added once, with direct inserts, on the first run.
void BM_BudgetWithItems(benchmark::State& state) {
    auto& fx = fixture();
    static const std::int64_t budget = [&] {
        auto g = qv::db::lock_connection(*fx.state.database);
        auto& c = g.conn();
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin budget");
        qv::bench::fixture_check(c.execute("INSERT INTO budgets (name, fiscal_year, start_date, end_date, notes) "
                                           "VALUES ('Bench plan', 2024, '2024-01-01', '2024-12-31', 'Plan \u00e9 \"one\"')")
                                     .has_value(),
                                 "budget");
        const std::int64_t id = c.last_insert_rowid();
        for (std::size_t i = 0; i < fx.accounts.size(); ++i)
            qv::bench::fixture_check(
                c.execute("INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount, "
                          "notes) VALUES (?1, ?2, '2024-01-01', '2024-12-31', ?3, ?4)",
                          id, fx.accounts[i], 100.0 + static_cast<double>(i), "Line " + std::to_string(i))
                    .has_value(),
                "budget line");
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit budget");
        return id;
    }();
    const std::string args = "{\"id\":" + std::to_string(budget) + "}";
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto r = call("get_budget_with_items", args);
        expect_ok(state, r);
        bytes = r.body.size();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BudgetWithItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    (void)fixture();
    std::fprintf(stderr, "fixture: %lld lines in %d entries over %zu accounts, built in %.1f s\n",
                 static_cast<long long>(fixture().lines), kEntries, fixture().accounts.size(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &fixture();  // removes the company folder unless QV_BENCH_KEEP=1
    return 0;
}
