// The bank feed's sync against a local bridge stand-in (HTTPS on 127.0.0.1):
// five mapped bank accounts with 2,000 bridge transactions each (10,000),
// into a company that already holds 200,000 bank lines (40,000 per account,
// reconciled). Cases: the first sync (every line new; the imported lines are
// removed again between iterations, outside the clock), the second (every
// line a duplicate), and simplefin_sync_account for one account. Each reports
// "max_lock_hold_ms": the longest a probe thread had to wait for the company
// lock during the call, which is the longest single hold (the write phase).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/https_stand_in.hpp"
#include "util/https_client.hpp"

namespace {

constexpr int kAccounts = 5;
constexpr int kLinesPerAccount = 2'000;
constexpr int kExistingPerAccount = 40'000;

struct SimplefinBenchFixture {
    std::filesystem::path dir;
    std::unique_ptr<qv::test::HttpsStandIn> bridge;
    std::unique_ptr<qv::lib::AppState> app;
    std::int64_t first_bank = 0;
};

SimplefinBenchFixture& sf_fixture() {
    static SimplefinBenchFixture f;
    return f;
}

// Builds the JSON by hand, with a comma before each item but the first. Ids such as sf-0-4 are
// distinct across accounts, so no line repeats another within one reply. Line t = 4 is posted four
// days back with the amount -14.25; t = 3 divides by 3 and so is positive, 13.25. Posting dates
// repeat after 80 days.
std::string sf_bridge_reply() {
    std::string out = R"({"errors":[],"accounts":[)";
    // Read once, so that all balance dates and posting dates count back from the same moment.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int a = 0; a < kAccounts; ++a) {
        if (a) out += ',';
        out += R"({"org":{"name":"Bench Bank"},"id":"ACC)" + std::to_string(a) +
               R"(","name":"Account )" + std::to_string(a) + R"(","currency":"USD","balance":"1000.00","balance-date":)" +
               std::to_string(now) + R"(,"transactions":[)";
        for (int t = 0; t < kLinesPerAccount; ++t) {
            if (t) out += ',';
            out += R"({"id":"sf-)" + std::to_string(a) + "-" + std::to_string(t) + R"(","posted":)" +
                   std::to_string(now - 86400 * (t % 80)) + R"(,"amount":")" + (t % 3 ? "-" : "") +
                   std::to_string(10 + t % 500) + ".25" + R"(","description":"Card purchase )" + std::to_string(t % 97) +
                   R"(","payee":"Store )" + std::to_string(t % 41) + "\"}";
        }
        out += "]}";
    }
    return out + "]}";
}

std::filesystem::path sf_build() {
    auto& f = sf_fixture();
    f.dir = std::filesystem::temp_directory_path() / ("qv-simplefin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f.dir);
    auto db = qv::db::open_company_database((f.dir / "accounting.db").string());
    qv::bench::fixture_check(db.has_value(), "open company");
    f.bridge = std::make_unique<qv::test::HttpsStandIn>();
    qv::bench::fixture_check(f.bridge->running(), "bridge stand-in");
    f.bridge->set_routes({{"GET", "/bridge/accounts", 200, sf_bridge_reply()}});
    {
        // The guard lives only in this block, so the company lock is free again before the app
        // state is set up and any command runs.
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        // One transaction around all the inserts spares a commit for each of the 200,000 old
        // lines.
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        for (int a = 0; a < kAccounts; ++a) {
            auto r = c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES (?1, "
                               "'checking', (SELECT id FROM accounts WHERE account_number = '1010'))",
                               "Bench " + std::to_string(a));
            qv::bench::fixture_check(r.has_value(), "bank account");
            // Must be read before the mapping is inserted, since that insert changes the last row
            // id.
            const std::int64_t bank = c.last_insert_rowid();
            if (a == 0) f.first_bank = bank;
            // The ids ACC0 to ACC4 match the account ids in sf_bridge_reply, which ties each
            // bridge account to its bank account.
            auto m = c.execute("INSERT INTO simplefin_account_mappings (simplefin_account_id, bank_account_id, "
                               "simplefin_account_name, is_active) VALUES (?1, ?2, ?3, 1)",
                               "ACC" + std::to_string(a), bank, "Account " + std::to_string(a));
            qv::bench::fixture_check(m.has_value(), "mapping");
            auto st = c.prepare(
                "INSERT INTO bank_transactions (bank_account_id, transaction_id, transaction_date, description, amount, "
                "reconciliation_status) VALUES (?1, ?2, ?3, 'Old line', ?4, 'reconciled')");
            qv::bench::fixture_check(st.has_value(), "prepare");
            for (int i = 0; i < kExistingPerAccount; ++i) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so the reset comes first; on the first pass it does nothing.
                st->reset();
                (void)st->bind_all(bank, "old-" + std::to_string(a) + "-" + std::to_string(i),
                                   qv::bench::day_of_2025(i), 1.0 + i % 300);
                qv::bench::fixture_check(st->run().has_value(), "old line");
            }
        }
        auto conn = c.execute("UPDATE simplefin_connection SET access_url = ?1, is_active = 1 WHERE id = 1",
                              "https://bench:key@" + f.bridge->base().substr(8) + "/bridge/");
        qv::bench::fixture_check(conn.has_value(), "connection");
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
    }
    f.app = std::make_unique<qv::lib::AppState>();
    f.app->database = *db;
    return f.dir;
}

// Runs `name` once under a probe thread that keeps taking the company lock;
// gives the longest wait in milliseconds.
double sf_timed_call(benchmark::State& state, const std::string& name, const std::string& args) {
    auto& f = sf_fixture();
    std::atomic<bool> done{false};
    // A plain double is enough: only the probe writes it, and it is read after join, which orders
    // the two threads.
    double longest = 0;
    std::thread probe([&] {
        while (!done.load()) {
            const auto t0 = std::chrono::steady_clock::now();
            { auto g = qv::db::lock_connection(*f.app->database); }
            // Each pass takes the lock and lets it go at once, so the time measured is nearly all
            // waiting.
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::yield();
        }
    });
    auto r = qv::bench::call_command(*f.app, name, args);
    // Has to be set before join, or the probe would loop on and join would not return.
    done = true;
    probe.join();
    if (!r.ok) state.SkipWithError(r.body.c_str());
    return longest;
}

// Matches stored ids that start with sf-, so the old lines, whose ids start with old-, stay in
// place for the next iteration.
void sf_remove_imported() {
    auto g = qv::db::lock_connection(*sf_fixture().app->database);
    (void)g->exec_batch("DELETE FROM bank_transactions WHERE transaction_id LIKE 'sf-%'");
}

void BM_SimplefinFirstSync(benchmark::State& state) {
    double hold = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sf_remove_imported();
        state.ResumeTiming();
        // Keeps the worst wait over the iterations, not an average.
        hold = std::max(hold, sf_timed_call(state, "simplefin_sync", "{}"));
    }
    state.counters["max_lock_hold_ms"] = hold;
}
BENCHMARK(BM_SimplefinFirstSync)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sync before the loop is outside the clock and puts the lines in, so this case also holds
// when run alone through a filter.
void BM_SimplefinSecondSync(benchmark::State& state) {
    (void)qv::bench::call_command(*sf_fixture().app, "simplefin_sync");
    double hold = 0;
    for (auto _ : state) hold = std::max(hold, sf_timed_call(state, "simplefin_sync", "{}"));
    state.counters["max_lock_hold_ms"] = hold;
}
BENCHMARK(BM_SimplefinSecondSync)->Unit(benchmark::kMillisecond)->Iterations(3);

// first_bank is the row id of the bank account mapped to ACC0. The case makes no sync of its own
// beforehand, so its first iteration meets whatever is in the database by then.
void BM_SimplefinSyncOneAccount(benchmark::State& state) {
    const std::string args = "{\"bankAccountId\":" + std::to_string(sf_fixture().first_bank) + "}";
    double hold = 0;
    for (auto _ : state) hold = std::max(hold, sf_timed_call(state, "simplefin_sync_account", args));
    state.counters["max_lock_hold_ms"] = hold;
}
BENCHMARK(BM_SimplefinSyncOneAccount)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    const int rc = qv::bench::run_with_fixture(argc, argv, sf_build);
    auto& f = sf_fixture();
    // Torn down here instead of after main returns, the app before the bridge it calls; rc is kept
    // so the exit code outlives both.
    f.app.reset();
    f.bridge.reset();
    return rc;
}
