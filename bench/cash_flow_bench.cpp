// The statement of cash flows beside the trial balance on the ledger books of
// support/ledger_books.hpp, 100,000 and 1,000,000 lines over the same ten
// years, in one run. On each book, called in turns (so that all meet the
// machine as it is), the first call and the best of the rest:
// - the trial balance as of 2024-12-31, through the dispatch;
// - the cash flow of 2024, through the dispatch;
// - the cash flow of a period of about 2,500 entries on either book (the
//   small book's last ten months of 2024, the large book's December 2024):
//   the same entries after a tenth or all of the history;
// - the noncash exchanges of each period, the read alone: before, the
//   earlier read over the financing accounts' whole history
//   (tests/support/noncash_exchanges_walk.hpp); after, the read the
//   statement makes (from the kept list of db/noncash_entries.hpp).
// The cash flow as it was is the cash flow less the read after plus the read
// before (its only change). Then each figure over the trial balance's.
//
// QV_BENCH_ROUNDS sets another number of rounds (15).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/noncash_exchange_rows.hpp"
#include "support/dispatch_call.hpp"
#include "support/growth_figures.hpp"
#include "support/ledger_books.hpp"
#include "support/noncash_exchanges_walk.hpp"

namespace {

namespace fs = std::filesystem;
using Figure = qv::bench::GrowthFigure;

struct Case {
    std::string name;
    std::function<std::size_t()> call;
};

struct BookFigures {
    std::vector<std::pair<std::string, Figure>> figures;
    double of(const std::string& name) const {
        for (const auto& [n, f] : figures)
            if (n == name) return f.warm_ms;
        return 0;
    }
};

std::size_t command(qv::lib::AppState& app, const char* name, const std::string& args) {
    auto r = qv::bench::call_command(app, name, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed: %s\n", name, r.body.substr(0, 200).c_str());
        std::abort();
    }
    return r.body.size();
}

BookFigures run_book(int entries, const char* period_from, int rounds) {
    qv::bench::BookCopy copy(qv::bench::kept_ledger_book(entries), "quorvane-cash-flow-copy", std::to_string(entries));
    qv::lib::AppState app;
    app.database = copy.db;
    app.active_dir = qv::lib::ActiveCompanyDir{copy.dir};
    app.data_root = qv::lib::DataRoot{copy.dir.parent_path()};
    const std::string from = period_from, through = "2024-12-31";
    const auto walk = [&app](std::string a, std::string b) {
        return [&app, a, b]() -> std::size_t {
            auto g = qv::db::lock_connection(*app.database);
            auto r = g->query_all(qv::test::kNoncashExchangesWalkSql, [](qv::db::Stmt& s) { return s.get_int64(0); },
                                  a, b);
            if (!r) std::abort();
            return r->size();
        };
    };
    const auto read = [&app](std::string a, std::string b) {
        return [&app, a, b]() -> std::size_t {
            auto g = qv::db::lock_connection(*app.database);
            auto r = qv::repo::read_noncash_exchanges(g.conn(), a, b);
            if (!r) std::abort();
            return r->size();
        };
    };
    const std::vector<Case> cases = {
        {"trial balance", [&] { return command(app, "get_trial_balance", R"({"asOfDate":"2024-12-31"})"); }},
        {"cash flow 2024",
         [&] { return command(app, "get_cash_flow", R"({"startDate":"2024-01-01","endDate":"2024-12-31"})"); }},
        {"cash flow 2,500 entries",
         [&] {
             return command(app, "get_cash_flow", R"({"startDate":")" + from + R"(","endDate":"2024-12-31"})");
         }},
        {"noncash 2024, before", walk("2024-01-01", through)},
        {"noncash 2024, after", read("2024-01-01", through)},
        {"noncash 2,500 entries, before", walk(from, through)},
        {"noncash 2,500 entries, after", read(from, through)},
    };
    std::vector<Figure> f(cases.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k) qv::bench::time_growth(f[k], round == 0, cases[k].call);
    BookFigures out;
    for (std::size_t k = 0; k < cases.size(); ++k) out.figures.emplace_back(cases[k].name, f[k]);
    // The statement as it was: the read before in the place of the read after.
    for (const char* span : {"2024", "2,500 entries"}) {
        const std::string s(span);
        Figure was;
        was.warm_ms = out.of("cash flow " + s) - out.of("noncash " + s + ", after") + out.of("noncash " + s + ", before");
        out.figures.emplace_back("cash flow " + s + ", before", was);
    }
    return out;
}

}  // namespace

int main() {
    const int rounds = std::max(2, qv::bench::env_int("QV_BENCH_ROUNDS", 15));
    const BookFigures small = run_book(qv::bench::kMillionLineEntries / 10, "2024-03-01", rounds);
    const BookFigures large = run_book(qv::bench::kMillionLineEntries, "2024-12-01", rounds);
    std::fprintf(stderr, "\nbooks of 100,000 and 1,000,000 lines, %d rounds in turns (best of the later calls)\n",
                 rounds);
    std::fprintf(stderr, "%-34s %10s %10s %10s %10s %10s %9s\n", "case (ms)", "small 1st", "small", "large 1st",
                 "large", "large/sm", "large/TB");
    const double tb_small = small.of("trial balance"), tb_large = large.of("trial balance");
    for (std::size_t k = 0; k < small.figures.size(); ++k) {
        const auto& [name, s] = small.figures[k];
        const Figure& l = large.figures[k].second;
        std::fprintf(stderr, "%-34s %10.2f %10.2f %10.2f %10.2f %9.2fx %8.2fx   (small/TB %.2fx)\n", name.c_str(),
                     s.first_ms, s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms, l.warm_ms / tb_large,
                     s.warm_ms / tb_small);
    }
    return 0;
}
