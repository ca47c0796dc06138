// How fast the overdue marks are written in the background while the
// invoice list is asked again and again, from the open of a book whose marks
// were never written: the list pages' kept books (support/party_books.hpp;
// "quorvane-list-pages-<invoices>.db" under /tmp, built by the first run of
// this or the list pages' benchmark), 200,000 invoices unless
// QV_BENCH_LARGE says otherwise, read on a copy.
//
// The invoice list's first page (no status, 100 a page) is asked through the
// dispatch for QV_BENCH_SECONDS (30), back to back or, with QV_BENCH_GAP_MS,
// that long after each reply (as a screen's calls come); each list call
// wakes the marks. Every second the marks still to write are counted (the invoices
// fallen due and still owed, not yet marked, and the marks that lapsed), and
// the wait for the connection lock that a posting asked then would have
// (the lock taken and let go at once), while the marks run. Figures: the
// marks to write at the start and after each second, the list calls' median
// and worst time (and, of the calls after the first, the 99th percentile,
// the 999th per mille and the worst: a call asked while a write of marks runs
// waits for it; how many waited past 2, 10 and 40 ms, and the 20 slowest),
// the lock waits' median and worst, and the load average.
//
// Beside the list calls, a thread of its own stands for postings asked at
// any moment: every QV_BENCH_POSTING_MS (97) it takes the connection lock,
// as a posting's write does, and lets go at once; its waits' median, 99th
// percentile and worst (of those that met no count of the marks left) are
// the figures of a posting asked while the marks run.
//
// The books' write-ahead log is looked at every 20 ms meanwhile: its size
// at each second and the largest it reached, and the log written per mark
// (every byte the log grew by, over the marks written).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "lib/dispatch.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/kept_books.hpp"
#include "support/kept_party_books.hpp"
#include "support/party_books.hpp"
#include "util/dates.hpp"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

fs::path kept_list_book(int invoices) { return qv::bench::kept_party_book(invoices); }

// The marks still to write as of `today`: invoices fallen due and owed
// but not marked, and marks that no longer hold.
std::int64_t marks_left(qv::db::Connection& conn, const std::string& today) {
    const std::string sql = "SELECT (SELECT COUNT(*) FROM invoices WHERE " +
                            qv::repo::invoice_open_past_due_sql("", "?1") + " AND " + qv::repo::invoice_owes_sql("") +
                            ") + (SELECT COUNT(*) FROM invoices WHERE " +
                            qv::repo::invoice_mark_out_of_date_sql("", "?1") + ") + (SELECT COUNT(*) FROM invoices "
                            "WHERE " + qv::repo::invoice_mark_settled_sql("") + ")";
    auto n = conn.query_row(sql, [](qv::db::Stmt& s) { return s.get_int64(0); }, today);
    qv::bench::fixture_check(n.has_value(), "marks left");
    return *n;
}

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    using qv::bench::env_int;
    const int invoices = env_int("QV_BENCH_LARGE", 200'000);
    const int seconds = env_int("QV_BENCH_SECONDS", 30);
    const int gap_ms = env_int("QV_BENCH_GAP_MS", 0);
    const std::string today = qv::dates::local_today();
    qv::bench::BookCopy copy(kept_list_book(invoices), "quorvane-overdue-copy", std::to_string(invoices));
    qv::lib::AppState app;
    app.database = copy.db;
    app.active_dir = qv::lib::ActiveCompanyDir{copy.dir};
    app.data_root = qv::lib::DataRoot{copy.dir.parent_path()};
    std::int64_t at_start = 0;
    {
        auto g = qv::db::lock_connection(*copy.db);
        at_start = marks_left(g.conn(), today);
    }
    std::vector<double> lists, waits;
    // The postings' thread, for as long as the list calls go on.
    const int posting_ms = env_int("QV_BENCH_POSTING_MS", 97);
    std::vector<double> postings, posted_at;  // the waits, and when each was asked (s from the start)
    std::atomic<bool> listing{true};
    const auto start = clock_type::now();
    std::thread poster([&] {
        while (listing.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(posting_ms));
            const auto p0 = clock_type::now();
            { auto g = qv::db::lock_connection(*copy.db); }
            postings.push_back(ms_since(p0));
            posted_at.push_back(std::chrono::duration<double>(p0 - start).count());
        }
    });
    // The log's size every 20 ms: the largest, each second's, and the bytes
    // it grew by in all (a truncation starts it again from nothing).
    const fs::path log_file = copy.dir / "accounting.db-wal";
    std::atomic<std::uintmax_t> log_largest{0}, log_written{0};
    std::vector<std::uintmax_t> log_by_second;
    std::thread log_watch([&] {
        std::uintmax_t was = 0;
        auto next_second = start + std::chrono::seconds(1);
        while (listing.load()) {
            std::error_code ec;
            const std::uintmax_t now = fs::file_size(log_file, ec);
            const std::uintmax_t size = ec ? 0 : now;
            if (size > log_largest.load()) log_largest.store(size);
            if (size > was) log_written.fetch_add(size - was);
            was = size;
            if (clock_type::now() >= next_second) {
                next_second += std::chrono::seconds(1);
                log_by_second.push_back(size);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<std::int64_t> left_by_second;
    // When each count of the marks left ran (s from the start): a posting
    // asked meanwhile waits for the count, which is this program's own.
    std::vector<std::pair<double, double>> counted;
    auto next_look = start + std::chrono::seconds(1);
    while (clock_type::now() - start < std::chrono::seconds(seconds)) {
        const auto t0 = clock_type::now();
        auto r = qv::bench::call_command(app, "get_invoices", R"({"filter":{"page":1,"per_page":100}})");
        qv::bench::fixture_check(r.ok, "invoice list");
        lists.push_back(ms_since(t0));
        if (gap_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
        if (clock_type::now() >= next_look) {
            next_look += std::chrono::seconds(1);
            const auto w0 = clock_type::now();
            auto g = qv::db::lock_connection(*copy.db);
            waits.push_back(ms_since(w0));
            left_by_second.push_back(marks_left(g.conn(), today));
            counted.emplace_back(std::chrono::duration<double>(w0 - start).count(),
                                 std::chrono::duration<double>(clock_type::now() - start).count());
        }
    }
    listing.store(false);
    poster.join();
    log_watch.join();
    std::int64_t at_end = 0;
    {
        auto g = qv::db::lock_connection(*copy.db);
        at_end = marks_left(g.conn(), today);
    }
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("book of %d invoices, today %s, %d s of list calls %d ms apart, load average %.2f %.2f %.2f\n",
                invoices, today.c_str(), seconds, gap_ms, load[0], load[1], load[2]);
    std::printf("marks to write at the open %lld, after %d s %lld\n", static_cast<long long>(at_start), seconds,
                static_cast<long long>(at_end));
    std::printf("left after each second:");
    for (auto n : left_by_second) std::printf(" %lld", static_cast<long long>(n));
    std::printf("\nthe log (MiB) each second:");
    for (auto n : log_by_second) std::printf(" %.1f", static_cast<double>(n) / (1 << 20));
    const std::int64_t marked = at_start - at_end;
    std::printf("\nthe log at most %.1f MiB; at least %.1f MiB written to it (its growth between looks), %.0f bytes a mark",
                static_cast<double>(log_largest.load()) / (1 << 20), static_cast<double>(log_written.load()) / (1 << 20),
                marked > 0 ? static_cast<double>(log_written.load()) / static_cast<double>(marked) : 0.0);
    std::printf("\n%zu list calls, median %.2f ms, worst %.2f ms\n", lists.size(), median(lists),
                lists.empty() ? 0.0 : *std::max_element(lists.begin(), lists.end()));
    if (lists.size() > 1) {
        // The calls after the first (which reads the book from the file).
        std::vector<double> later(lists.begin() + 1, lists.end());
        std::sort(later.begin(), later.end());
        std::printf("after the first: 99th percentile %.2f ms, 999th per mille %.2f ms, worst %.2f ms\n",
                    later[later.size() * 99 / 100], later[later.size() * 999 / 1000], later.back());
        // The tail: how many calls waited past a few bounds, and the slowest.
        std::printf("calls over 2 ms %td, over 10 ms %td, over 40 ms %td; slowest:",
                    later.end() - std::upper_bound(later.begin(), later.end(), 2.0),
                    later.end() - std::upper_bound(later.begin(), later.end(), 10.0),
                    later.end() - std::upper_bound(later.begin(), later.end(), 40.0));
        for (std::size_t k = 0; k < std::min<std::size_t>(20, later.size()); ++k)
            std::printf(" %.1f", later[later.size() - 1 - k]);
        std::printf("\n");
    }
    std::printf("lock waits (a posting's), median %.2f ms, worst %.2f ms\n", median(waits),
                waits.empty() ? 0.0 : *std::max_element(waits.begin(), waits.end()));
    // The postings that waited for no count.
    {
        std::vector<double> kept, kept_at;
        for (std::size_t k = 0; k < postings.size(); ++k) {
            const double from = posted_at[k], to = posted_at[k] + postings[k] / 1000;
            const bool overlaps = std::any_of(counted.begin(), counted.end(),
                                              [&](const auto& c) { return from <= c.second && c.first <= to; });
            if (overlaps) continue;
            kept.push_back(postings[k]);
            kept_at.push_back(posted_at[k]);
        }
        postings.swap(kept);
        posted_at.swap(kept_at);
    }
    if (!postings.empty()) {
        std::vector<double> p = postings;
        std::sort(p.begin(), p.end());
        std::printf("postings every %d ms: %zu, lock wait median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
                    posting_ms, p.size(), p[p.size() / 2], p[p.size() * 99 / 100], p.back());
        // The five longest, each with when it was asked.
        std::vector<std::size_t> order(postings.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return postings[a] > postings[b]; });
        std::printf("longest posting waits:");
        for (std::size_t k = 0; k < std::min<std::size_t>(5, order.size()); ++k)
            std::printf(" %.1f ms at %.2f s", postings[order[k]], posted_at[order[k]]);
        std::printf("\n");
    }
    return 0;
}
