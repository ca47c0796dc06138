// Postings straight after an open, on the ledger books of
// support/ledger_books.hpp (100,000 and 1,000,000 lines; a large book's file
// is about 330 MB): each round opens a fresh copy of either book in turn and
// posts 30 two-line journal entries through the dispatch, one commit each,
// timing every one. The figures: per book, the first posting after an open
// (which also meets what the open left for later), and of the others the
// median and the slowest of all rounds with its place after the open. A commit
// that copied the log into the file shows as a posting ten to hundreds of
// times the median.
//
// QV_BENCH_ROUNDS sets another number of rounds (3).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/log_checkpointer.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_books.hpp"

namespace {

constexpr int kPostingsAfterOpen = 30;

struct Postings {
    std::vector<double> ms;     // the 2nd posting on
    double first = 0;           // the slowest first posting after an open
    double slowest = 0;         // the slowest of the rest
    int slowest_at = 0;
    std::uint64_t slowest_checkpoints = 0;  // checkpoints that ended while the slowest ran
};

void post_after_open(int entries, int round, Postings& out) {
    qv::bench::BookCopy copy(qv::bench::kept_ledger_book(entries), "quorvane-postings-copy",
                             std::to_string(entries) + "-" + std::to_string(round));
    qv::lib::AppState app;
    app.database = copy.db;
    app.active_dir = qv::lib::ActiveCompanyDir{copy.dir};
    app.data_root = qv::lib::DataRoot{copy.dir.parent_path()};
    std::vector<std::int64_t> ids;
    {
        auto g = qv::db::lock_connection(*copy.db);
        auto r = g->query_all("SELECT id FROM accounts WHERE is_active = 1 ORDER BY id LIMIT 2",
                              [](qv::db::Stmt& s) { return s.get_int64(0); });
        qv::bench::fixture_check(r && r->size() == 2, "two accounts");
        ids = *r;
    }
    for (int k = 1; k <= kPostingsAfterOpen; ++k) {
        const std::string amount = std::to_string(10 + k) + ".25";
        const std::string args = R"({"entry":{"entry_number":"OPEN-)" + std::to_string(round) + "-" +
                                 std::to_string(k) + R"(","entry_date":"2024-12-20","is_posted":true,"lines":[)" +
                                 R"({"account_id":)" + std::to_string(ids[0]) + R"(,"debit_amount":)" + amount +
                                 R"(,"line_order":1},{"account_id":)" + std::to_string(ids[1]) +
                                 R"(,"credit_amount":)" + amount + R"(,"line_order":2}]}})";
        auto* checkpointer = copy.db->log_checkpointer();
        const std::uint64_t done_before = checkpointer ? checkpointer->complete_checkpoints() : 0;
        const auto t0 = std::chrono::steady_clock::now();
        auto r = qv::bench::call_command(app, "create_journal_entry", args);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) {
            std::fprintf(stderr, "create_journal_entry failed: %s\n", r.body.substr(0, 200).c_str());
            std::abort();
        }
        if (k == 1) {
            out.first = std::max(out.first, ms);
            continue;
        }
        out.ms.push_back(ms);
        if (ms > out.slowest) {
            out.slowest = ms;
            out.slowest_at = k;
            out.slowest_checkpoints = (checkpointer ? checkpointer->complete_checkpoints() : 0) - done_before;
        }
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    const int rounds = std::max(1, qv::bench::env_int("QV_BENCH_ROUNDS", 3));
    Postings small, large;
    for (int round = 0; round < rounds; ++round) {
        post_after_open(qv::bench::kMillionLineEntries / 10, round, small);
        post_after_open(qv::bench::kMillionLineEntries, round, large);
    }
    std::fprintf(stderr, "\n%d postings after each open, %d opens of each book in turns\n", kPostingsAfterOpen, rounds);
    for (const auto* p : {&small, &large})
        std::fprintf(stderr,
                     "%-26s first %7.2f ms; 2nd on: median %6.2f ms, slowest %7.2f ms (%5.1fx the median, posting %d, %llu checkpoints ended meanwhile)\n",
                     p == &small ? "book of 100,000 lines:" : "book of 1,000,000 lines:", p->first, median(p->ms),
                     p->slowest, p->slowest / median(p->ms), p->slowest_at,
                     static_cast<unsigned long long>(p->slowest_checkpoints));
    return 0;
}
