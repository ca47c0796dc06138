// The ledger on a company with a long history: 1,000,000 journal lines
// (300,000 entries over 200 accounts, ten years of dates). Measures posting
// one more entry through the dispatch, the trial balance, and the journal
// listing of one month. The fixture is built once per run with direct bulk
// inserts in one transaction (a few seconds) in a temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <string>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"

namespace {

constexpr int kEntries = 300'000;
constexpr int kAccounts = 200;

struct Fixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    std::vector<std::int64_t> accounts;
    std::int64_t lines = 0;
};

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fixture: %s failed\n", what);
        std::abort();
    }
}

std::string date_of(int entry) {
    // 300,000 entries over 2015-01-01 .. 2024-12-28 (10 years of 12 months of 28 days).
    const int day_index = entry % (10 * 12 * 28);
    const int year = 2015 + day_index / (12 * 28);
    const int month = 1 + (day_index / 28) % 12;
    const int day = 1 + day_index % 28;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

Fixture& fixture() {
    static Fixture* f = [] {
        auto* fx = new Fixture;
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-ledger-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        check(c.exec_batch("BEGIN").has_value(), "begin");
        auto have = c.query_row("SELECT COUNT(*) FROM accounts", [](qv::db::Stmt& s) { return s.get_int64(0); });
        check(have.has_value(), "count accounts");
        for (int i = static_cast<int>(*have); i < kAccounts; ++i)
            check(c.execute("INSERT INTO accounts (account_number, name, account_type_id) VALUES (?1, ?2, ?3)",
                            "8" + std::to_string(1000 + i), "Bench account " + std::to_string(i), 1 + i % 16)
                      .has_value(),
                  "account");
        auto ids = c.query_all("SELECT id FROM accounts ORDER BY id", [](qv::db::Stmt& s) { return s.get_int64(0); });
        check(ids.has_value(), "account ids");
        fx->accounts = *ids;
        std::mt19937 rng(7);
        for (int e = 0; e < kEntries; ++e) {
            check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) "
                            "VALUES (?1, ?2, ?3, 1)",
                            "B-" + std::to_string(e), date_of(e), "Bench entry")
                      .has_value(),
                  "entry");
            const std::int64_t entry_id = c.last_insert_rowid();
            const int n = (e % 3 == 0) ? 4 : 3;  // 3.33 lines an entry on average
            const double amount = 10.0 + static_cast<double>(rng() % 100000) / 100.0;
            for (int l = 0; l < n; ++l) {
                const auto account = fx->accounts[rng() % fx->accounts.size()];
                const double debit = l == 0 ? amount : 0.0;
                const double credit = l == 0 ? 0.0 : (l == n - 1 ? amount - (n - 2) * 1.0 : 1.0);
                check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, description, "
                                "debit_amount, credit_amount, line_order) VALUES (?1, ?2, NULL, ?3, ?4, ?5)",
                                entry_id, account, debit, credit, l + 1)
                          .has_value(),
                      "line");
                ++fx->lines;
            }
        }
        check(c.exec_batch("UPDATE accounts SET current_balance = COALESCE((SELECT SUM(debit_amount - credit_amount) "
                           "FROM journal_entry_lines WHERE account_id = accounts.id), 0)")
                  .has_value(),
              "balances");
        check(c.exec_batch("COMMIT").has_value(), "commit");
        check(c.exec_batch("ANALYZE").has_value(), "analyze");
        return fx;
    }();
    return *f;
}

qv::lib::CommandReply call(const std::string& name, const std::string& args) {
    std::promise<qv::lib::CommandReply> done;
    auto fut = done.get_future();
    qv::lib::dispatch_command(fixture().state, name, args,
                              [&done](qv::lib::CommandReply r) { done.set_value(std::move(r)); });
    return fut.get();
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
    // QV_BENCH_KEEP=1 keeps the company file for looking at query plans.
    if (!std::getenv("QV_BENCH_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(fixture().dir, ec);
    } else {
        std::fprintf(stderr, "fixture kept in %s\n", fixture().dir.c_str());
    }
    return 0;
}
