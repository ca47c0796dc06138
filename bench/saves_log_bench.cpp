// The books' write-ahead log through a steady stream of saves: on the ledger
// book of support/ledger_fixture.hpp (QV_BENCH_ENTRIES entries, 20,000), two-line
// journal entries are posted through the dispatch back to back for
// QV_BENCH_SECONDS (40), each in its own commit at the books' own sync
// level, while a list's page (the newest hundred entries) is read on the
// company's reading connection in a loop beside them, as the window reads.
// The log's size is looked at every 20 ms. Figures: the saves made and
// their median, 99th percentile and slowest time; the log's size at each
// second, the largest it reached and its size 3 s after the stream ended.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_fixture.hpp"

namespace {

using clock_type = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

}  // namespace

int main() {
    using qv::bench::env_int;
    const int entries = env_int("QV_BENCH_ENTRIES", 20'000);
    const int seconds = env_int("QV_BENCH_SECONDS", 40);
    auto fx = qv::bench::build_ledger_fixture(entries, "saves-log");
    const fs::path log_file = fx->dir / "accounting.db-wal";
    auto& db = *fx->state.database;
    std::atomic<bool> saving{true};
    std::atomic<std::uintmax_t> largest{0};
    std::vector<std::uintmax_t> by_second;
    const auto start = clock_type::now();
    std::thread watch([&] {
        auto next = start + std::chrono::seconds(1);
        while (saving.load()) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(log_file, ec);
            if (!ec && size > largest.load()) largest.store(size);
            if (clock_type::now() >= next) {
                next += std::chrono::seconds(1);
                by_second.push_back(ec ? 0 : size);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (saving.load()) {
            auto r = qv::db::lock_for_reading(db);
            (void)r->query_all("SELECT id, entry_number FROM journal_entries ORDER BY id DESC LIMIT 100",
                               [](qv::db::Stmt& s) { return s.get_int64(0); });
            reads.fetch_add(1);
        }
    });
    std::vector<double> saves;
    const std::string a0 = std::to_string(fx->accounts[0]), a1 = std::to_string(fx->accounts[1]);
    for (int k = 1; clock_type::now() - start < std::chrono::seconds(seconds); ++k) {
        const std::string amount = std::to_string(10 + k % 900) + ".25";
        const std::string args = R"({"entry":{"entry_number":"STREAM-)" + std::to_string(k) +
                                 R"(","entry_date":"2024-12-20","description":"a save of the stream","is_posted":true,"lines":[)" +
                                 R"({"account_id":)" + a0 + R"(,"debit_amount":)" + amount +
                                 R"(,"line_order":1},{"account_id":)" + a1 + R"(,"credit_amount":)" + amount +
                                 R"(,"line_order":2}]}})";
        const auto t0 = clock_type::now();
        auto r = qv::bench::call_command(fx->state, "create_journal_entry", args);
        qv::bench::fixture_check(r.ok, "posting");
        saves.push_back(ms_since(t0));
    }
    saving.store(false);
    watch.join();
    reader.join();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::error_code ec;
    const std::uintmax_t after = fs::file_size(log_file, ec);
    std::vector<double> sorted = saves;
    std::sort(sorted.begin(), sorted.end());
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = 0;
        std::fclose(f);
    }
    std::printf("book of %d entries, %d s of saves, load average %.2f\n", entries, seconds, load[0]);
    std::printf("%zu saves (%ld list pages beside them): median %.2f ms, 99th percentile %.2f ms, slowest %.2f ms\n",
                saves.size(), reads.load(), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100],
                sorted.back());
    std::printf("the log (MiB) each second:");
    for (auto n : by_second) std::printf(" %.1f", static_cast<double>(n) / (1 << 20));
    std::printf("\nthe log at most %.1f MiB, %.1f MiB 3 s after the stream\n",
                static_cast<double>(largest.load()) / (1 << 20),
                ec ? 0.0 : static_cast<double>(after) / (1 << 20));
    return 0;
}
