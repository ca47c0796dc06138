// The general ledger's pages on the 1,000,000-line book (support/ledger_fixture.hpp,
// 300,000 entries over ten years) beside the trial balance, through the
// dispatch: each call's first time and its best of five warm calls; then the
// month's first page, two whole months, a year's first page and one deep in
// it, and the trial balance called in turns, fifteen times each, and the best of each (a busy machine slows both alike). The book
// is built once and kept under /tmp ("quorvane-gl-pages-1000000.db"; removed
// by hand to build it again); every run opens a copy of it (twice: the first
// open makes what this build keeps and the book lacks).
// QV_BENCH_GL_ENTRIES sets another number of entries (the same ten years):
// 30000 gives the 100,000-line book ("quorvane-gl-pages-100000.db").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "support/dispatch_call.hpp"
#include "support/ledger_books.hpp"

namespace fs = std::filesystem;

namespace {

double call_ms(qv::lib::AppState& app, const char* name, const std::string& args) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = qv::bench::call_command(app, name, args);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) std::fprintf(stderr, "%s failed: %s\n", name, r.body.substr(0, 200).c_str());
    return ms;
}

}  // namespace

int main() {
    const int entries = qv::bench::env_int("QV_BENCH_GL_ENTRIES", qv::bench::kMillionLineEntries);
    const fs::path kept = qv::bench::kept_ledger_book(entries);
    const fs::path dir = fs::temp_directory_path() / ("quorvane-gl-pages-copy-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(kept, dir / "accounting.db");
    {
        // Opened and closed once first, so that what an open makes of a file
        // made by an earlier build (speed indexes, kept totals) is in the
        // file, as in a company opened before, and not in the log.
        auto first = qv::db::open_company_database((dir / "accounting.db").string());
        qv::bench::fixture_check(first.has_value(), "first open of the copy");
    }
    {
        qv::lib::AppState app;
        auto db = qv::db::open_company_database((dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open copy");
        app.database = *db;
        app.active_dir = qv::lib::ActiveCompanyDir{dir};
        app.data_root = qv::lib::DataRoot{dir.parent_path()};
        const std::vector<std::pair<const char*, std::string>> calls = {
            {"get_trial_balance", R"({"asOfDate":"2024-12-31"})"},
            {"get_general_ledger", R"({"startDate":"2024-06-01","endDate":"2024-06-30","limit":2000})"},
            {"get_general_ledger", R"({"startDate":"2024-06-01","endDate":"2024-06-30","offset":6000,"limit":2000})"},
            {"get_general_ledger", R"({"startDate":"2024-06-01","endDate":"2024-06-30"})"},
            {"get_general_ledger", R"({"startDate":"2019-03-01","endDate":"2019-03-31"})"},
            {"get_general_ledger", R"({"startDate":"2024-01-01","endDate":"2024-12-31","limit":2000})"},
            {"get_general_ledger", R"({"startDate":"2024-01-01","endDate":"2024-12-31","offset":90000,"limit":2000})"},
            {"get_general_ledger", R"({"startDate":"2015-01-01","endDate":"2024-12-31","accountId":1,"limit":2000})"},
        };
        std::fprintf(stderr, "%-20s %-82s %9s %9s\n", "command", "arguments", "first ms", "warm ms");
        // QV_BENCH_GL_FILTER: only the calls whose arguments hold this text (to profile one).
        const char* only = std::getenv("QV_BENCH_GL_FILTER");
        for (const auto& [name, args] : calls) {
            if (only && args.find(only) == std::string::npos) continue;
            const double first = call_ms(app, name, args);
            double warm = 1e300;
            for (int i = 0; i < 5; ++i) warm = std::min(warm, call_ms(app, name, args));
            std::fprintf(stderr, "%-20s %-82s %9.1f %9.1f\n", name, args.c_str(), first, warm);
        }
        // The month's first page and two whole months beside the trial
        // balance, called in turns so that all meet the machine as it is: the
        // best of each.
        double tb = 1e300, month = 1e300, june = 1e300, march = 1e300, year = 1e300, year_late = 1e300;
        for (int round = 0; round < 15; ++round) {
            tb = std::min(tb, call_ms(app, calls[0].first, calls[0].second));
            month = std::min(month, call_ms(app, calls[1].first, calls[1].second));
            june = std::min(june, call_ms(app, calls[3].first, calls[3].second));
            march = std::min(march, call_ms(app, calls[4].first, calls[4].second));
            year = std::min(year, call_ms(app, calls[5].first, calls[5].second));
            year_late = std::min(year_late, call_ms(app, calls[6].first, calls[6].second));
        }
        std::fprintf(stderr,
                     "\nin turns, best of 15: trial balance %.1f ms, June page of 2,000 %.1f ms (%.2fx), whole June "
                     "%.1f ms (%.2fx), whole March 2019 %.1f ms (%.2fx), 2024 page of 2,000 %.1f ms (%.2fx), 2024 "
                     "page of 2,000 from line 90,000 %.1f ms (%.2fx)\n",
                     tb, month, month / tb, june, june / tb, march, march / tb, year, year / tb, year_late,
                     year_late / tb);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
