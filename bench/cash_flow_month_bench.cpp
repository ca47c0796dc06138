// A month's statement of cash flows early and late in a ledger's history, on
// the ledger books of support/ledger_books.hpp (100,000 and 1,000,000 lines
// over 2015-2024), both open in one run and called in turns, book after
// book, so that all meet the machine as it is. The first call and the best
// of the rest of:
// - the cash flow of June 2015 and of June 2024, through the dispatch;
// - the pieces of the June 2024 statement, each read alone: the month's
//   account totals, the cash before the month, the month's noncash
//   exchanges;
// - the trial balance as of 2024-12-31 (the peer figure).
// Then June 2024 over June 2015 on each book (the goal: within 2x), and each
// figure large over small.
//
// QV_BENCH_ROUNDS sets another number of rounds (15).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/reports/noncash_exchange_rows.hpp"
#include "services/reports/cash_flow.hpp"
#include "support/dispatch_call.hpp"
#include "support/growth_figures.hpp"
#include "support/ledger_books.hpp"

namespace {

using Figure = qv::bench::GrowthFigure;

struct Case {
    std::string name;
    std::function<std::size_t()> call;
};

struct Book {
    std::unique_ptr<qv::bench::BookCopy> copy;
    qv::lib::AppState app;
    std::vector<Case> cases;
    std::vector<Figure> figures;

    double of(const std::string& name) const {
        for (std::size_t k = 0; k < cases.size(); ++k)
            if (cases[k].name == name) return figures[k].warm_ms;
        return 0;
    }
};

std::size_t month_command(qv::lib::AppState& app, const char* name, const std::string& args) {
    auto r = qv::bench::call_command(app, name, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed: %s\n", name, r.body.substr(0, 200).c_str());
        std::abort();
    }
    return r.body.size();
}

std::unique_ptr<Book> open_book(int entries) {
    auto b = std::make_unique<Book>();
    b->copy = std::make_unique<qv::bench::BookCopy>(qv::bench::kept_ledger_book(entries), "quorvane-cash-month-copy",
                                                     std::to_string(entries));
    b->app.database = b->copy->db;
    b->app.active_dir = qv::lib::ActiveCompanyDir{b->copy->dir};
    b->app.data_root = qv::lib::DataRoot{b->copy->dir.parent_path()};
    auto& app = b->app;
    const auto flow = [&app](std::string from, std::string through) {
        return [&app, from, through] {
            return month_command(app, "get_cash_flow",
                                 R"({"startDate":")" + from + R"(","endDate":")" + through + R"("})");
        };
    };
    b->cases = {
        {"trial balance", [&app] { return month_command(app, "get_trial_balance", R"({"asOfDate":"2024-12-31"})"); }},
        {"cash flow June 2015", flow("2015-06-01", "2015-06-30")},
        {"cash flow June 2024", flow("2024-06-01", "2024-06-30")},
        {"June 2024: month's totals",
         [&app]() -> std::size_t {
             auto g = qv::db::lock_connection(*app.database);
             auto r = qv::repo::account_totals(g.conn(), std::string_view("2024-06-01"), "2024-06-30");
             if (!r) std::abort();
             return r->size();
         }},
        {"June 2024: cash before",
         [&app]() -> std::size_t {
             auto g = qv::db::lock_connection(*app.database);
             auto r = qv::reports::cash_before(g.conn(), "2024-06-01");
             if (!r) std::abort();
             return 1;
         }},
        {"June 2024: noncash",
         [&app]() -> std::size_t {
             auto g = qv::db::lock_connection(*app.database);
             auto r = qv::repo::read_noncash_exchanges(g.conn(), "2024-06-01", "2024-06-30");
             if (!r) std::abort();
             return r->size();
         }},
    };
    b->figures.resize(b->cases.size());
    return b;
}

}  // namespace

int main() {
    const int rounds = std::max(2, qv::bench::env_int("QV_BENCH_ROUNDS", 15));
    auto small = open_book(qv::bench::kMillionLineEntries / 10);
    auto large = open_book(qv::bench::kMillionLineEntries);
    for (int round = 0; round < rounds; ++round)
        for (Book* b : {small.get(), large.get()})
            for (std::size_t k = 0; k < b->cases.size(); ++k)
                qv::bench::time_growth(b->figures[k], round == 0, b->cases[k].call);
    std::fprintf(stderr, "\nbooks of 100,000 and 1,000,000 lines, %d rounds in turns (best of the later calls)\n",
                 rounds);
    std::fprintf(stderr, "%-28s %10s %10s %10s %10s %9s\n", "case (ms)", "small 1st", "small", "large 1st", "large",
                 "large/sm");
    for (std::size_t k = 0; k < small->cases.size(); ++k) {
        const Figure& s = small->figures[k];
        const Figure& l = large->figures[k];
        std::fprintf(stderr, "%-28s %10.2f %10.2f %10.2f %10.2f %8.2fx\n", small->cases[k].name.c_str(), s.first_ms,
                     s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms);
    }
    for (const Book* b : {small.get(), large.get()}) {
        const double late = b->of("cash flow June 2024"), early = b->of("cash flow June 2015");
        std::fprintf(stderr, "%s book: June 2024 / June 2015 = %.2fx, June 2024 / trial balance = %.2fx\n",
                     b == small.get() ? "small" : "large", late / early, late / b->of("trial balance"));
    }
    return 0;
}
