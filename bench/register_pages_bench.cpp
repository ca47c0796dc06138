// The bank register's searched and reordered pages as its history grows,
// before and after, in one run: books whose checking account holds 20,000
// and 200,000 journal lines over three years, written as the banking
// benchmark writes its history (support/register_history.hpp: every 10th
// entry a register check or deposit with its details row, payees
// "Vendor 0".."Vendor 699", every 100th voiding the register entry before
// it; the other side of each on sales or an expense account). Each book is built once and kept
// under /tmp ("quorvane-register-pages-<lines>.db"; removed by hand to build
// it again); every run works on a copy of it.
//
// The cases, each a page of 200 unless said: the date-ordered page (the
// register's own, newest first, and one from the middle of the history);
// each column order both ways; a search that many lines match ("vendor 1")
// as a page and whole (as the screen asks for a filter's matches), one that
// none match, and an amount; the payments or checks alone, and ranges of days.
// Before: the one pass over the account
// (list_bank_register_matching_by_pass). After: the page from the kept keys.
// Each on a copy of its own.
// The first searched page on the copy is timed apart (it waits while the
// account's lines are kept), and how long the keeping takes, with the date
// pages asked meanwhile. Figures: the first
// round's call and the best of the later ones, then the large book's warm
// figure over the small one's and over the date-ordered page's.
//
// Then the holding while searched pages (matching nothing) follow one
// another back to back, each way on a fresh copy: before (each search the
// long way), a step taken only when the lock is free; after, the first
// search waits for the keeping (taking the steps itself). Figures: the time until every line
// was held (or QV_BENCH_HOLD_SECONDS, 30, passed), how far the holding got,
// and the searches meanwhile.
//
// Then, on a fresh copy whose holding is stopped once half the account's
// entries are held (QV_BENCH_HELD_PERCENT another share), the searches,
// a reorder and a Show kind both ways: the
// one pass, and the page from the kept lines (the first one keeps the rest).
//
// Then, once the account is held whole, entries posted into it one by one,
// each followed by a searched page (which holds the new lines first).
//
// First of all, on a fresh copy, the pages from the open: the first
// searched page (which waits for the account's lines to be kept), then,
// in turns (QV_BENCH_FROM_OPEN_ROUNDS rounds, 10), the date
// page and searched and reordered pages of 200, each timed as asked
// (waiting for the builder's step under way counts). Figures: each case's
// first time, median and worst over the rounds, its median over the date
// page's, and how far the holding got meanwhile. QV_BENCH_FROM_OPEN_ONLY
// runs this alone; QV_BENCH_FROM_OPEN_START_MS holds the rounds back until
// that long after the first searched page was asked, QV_BENCH_FROM_OPEN_CASE
// (0-6) times that case alone in them.
//
// QV_BENCH_SMALL / QV_BENCH_LARGE set other numbers of lines,
// QV_BENCH_ROUNDS another number of rounds (7), QV_BENCH_PER_STEP the lines
// of each background step, QV_BENCH_HALF_ONLY only the pages while partly
// held. The kept lines' size is also given object by object.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_view.hpp"
#include "support/bench_fixture.hpp"
#include "support/growth_figures.hpp"
#include "support/kept_books.hpp"
#include "support/register_history.hpp"

namespace {

namespace fs = std::filesystem;
using qv::bench::fixture_check;
using qv::bench::GrowthFigure;

constexpr int kDays = 1096;  // 2022-01-01 .. 2024-12-31

std::string day(int n) { return qv::bench::day_from_2022(n); }

// Builds the book of `lines` lines on the checking account in `path`.
void build_book(const fs::path& path, int lines) {
    auto db = qv::db::open_company_database(path.string());
    fixture_check(db.has_value(), "open");
    auto g = qv::db::lock_connection(**db);
    auto& c = g.conn();
    auto id_of = [&](const char* number) {
        auto r = c.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                             [](qv::db::Stmt& s) { return s.get_int64(0); }, number);
        fixture_check(r.has_value(), number);
        return *r;
    };
    const auto checking = id_of("1010"), sales = id_of("4000"), expense = id_of("6500");
    fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
    fixture_check(c.execute("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                            "'checking', ?1)",
                            checking)
                      .has_value(),
                  "bank account");
    const std::int64_t bank = c.last_insert_rowid();
    std::int64_t last_register_entry = 0;
    const qv::bench::HistoryAccounts history{bank, checking, sales, expense};
    for (int e = 0; e < lines; ++e)
        qv::bench::write_history_entry(c, history, e, "R-" + std::to_string(e),
                                       day(static_cast<int>(static_cast<long long>(e) * kDays / lines)),
                                       last_register_entry);
    fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
}

fs::path kept_book(int lines) {
    return qv::bench::kept_book("quorvane-register-pages-" + std::to_string(lines) + ".db",
                                [lines](const fs::path& part) { build_book(part, lines); });
}

// A copy of the kept book, opened; its folder goes with it.
struct BookCopy : qv::bench::BookCopy {
    BookCopy(const fs::path& kept, const std::string& tag) : qv::bench::BookCopy(kept, "quorvane-register-copy", tag) {}
};

std::size_t rows_of(const qv::Result<std::vector<qv::models::BankRegisterLine>>& r) {
    if (!r) {
        std::fprintf(stderr, "register failed: %s\n", qv::format_app_error(r.error()).c_str());
        std::abort();
    }
    return r->size();
}

struct RegisterCase {
    std::string name;
    qv::models::RegisterQuery query;
    std::int64_t limit = 200, offset = 0;
};

std::vector<RegisterCase> register_cases() {
    std::vector<RegisterCase> out;
    const auto with = [](std::string sort, std::string dir, std::string search = {}) {
        qv::models::RegisterQuery q;
        q.sort = std::move(sort);
        q.dir = std::move(dir);
        q.search = std::move(search);
        return q;
    };
    for (const char* sort : {"num", "payee", "memo", "category", "payment", "deposit"})
        for (const char* dir : {"asc", "desc"})
            out.push_back({std::string(sort) + " " + dir, with(sort, dir)});
    // A Show kind and ranges of days (a month, a year, a year by payee).
    auto payments = with("date", "desc");
    payments.show = "payments";
    out.push_back({"show payments", payments});
    auto checks = with("date", "desc");
    checks.show = "checks";
    out.push_back({"show checks", checks});
    const auto dated = [&](const char* sort, const char* dir, const char* from, const char* to) {
        auto q = with(sort, dir);
        q.from = from;
        q.to = to;
        return q;
    };
    out.push_back({"show June 2024", dated("date", "desc", "2024-06-01", "2024-06-30")});
    out.push_back({"show 2024", dated("date", "desc", "2024-01-01", "2024-12-31")});
    out.push_back({"show 2024 by payee", dated("payee", "asc", "2024-01-01", "2024-12-31")});
    out.push_back({"search \"vendor 1\"", with("date", "desc", "vendor 1")});
    out.push_back({"search \"vendor 1\", all", with("date", "desc", "vendor 1"), 0});
    out.push_back({"search \"vendor 1\" by payee", with("payee", "asc", "vendor 1")});
    out.push_back({"search \"vendor 1\" by payment", with("payment", "asc", "vendor 1")});
    out.push_back({"search \"vendor 1\" by deposit", with("deposit", "asc", "vendor 1")});
    out.push_back({"search \"vendor 1\" by memo", with("memo", "desc", "vendor 1")});
    out.push_back({"search none match", with("date", "desc", "no such payee")});
    out.push_back({"search \"$19.99\"", with("date", "desc", "$19.99")});
    return out;
}

struct BookFigures {
    int lines = 0;
    GrowthFigure date_page, date_middle, build;
    // From the first searched page until the kept lines are held, and the
    // date pages asked meanwhile.
    double held_ms = 0, page_while_held_median_ms = 0, page_while_held_worst_ms = 0;
    std::size_t pages_while_held = 0;
    // Bytes of the file a kept line takes, and a journal line (its table and indexes).
    double kept_bytes_per_line = 0, journal_bytes_per_line = 0;
    std::int64_t kept_lines = 0;
    std::vector<std::pair<std::string, double>> kept_objects;  // bytes a kept line, by object
    std::vector<std::pair<std::string, GrowthFigure>> before, after;
    // The holding while searched pages follow one another back to back:
    // before (steps only when the lock is free), after (the builder's).
    struct Holding {
        double held_ms = 0;           // until every line was held, or the time allowed
        bool held = false;
        std::size_t searches = 0;     // searched pages meanwhile
        double search_median_ms = 0;
        std::int64_t held_through = 0, entries = 0;  // the last entry held, of the account's last
    } hold_before, hold_after;
    // Searched and reordered pages while the account is half held (held
    // through entry half_through of half_of): before, the one pass; after,
    // the held lines and a read of the entries not yet held.
    std::int64_t half_through = 0, half_of = 0;
    std::vector<std::pair<std::string, GrowthFigure>> half_before, half_after;
    // Posting into the account once its lines are held whole: an entry of
    // the history's kind written in a transaction of its own, then the
    // searched page after it (which holds the new lines first); medians
    // and ranges of kPostings.
    std::vector<double> post_ms, page_after_post_ms;
    // From the open: each case's times over the rounds while the account
    // was held in steps (the first searched page's alone), the rounds, and
    // the share held when they ended.
    struct FromOpen {
        std::string name;
        std::vector<double> ms;
    };
    std::vector<FromOpen> from_open;
    std::size_t from_open_rounds = 0;
    std::int64_t from_open_held = 0, from_open_of = 0;
    // When the account's searchable texts were first found kept (looked
    // at after each page, so at most a page late), from the open; -1: not
    // within the rounds.
};

constexpr int kPostings = 41;

// The account's holding in steps: the entry held through (every entry
// when it is held whole) and its last entry.
std::pair<std::int64_t, std::int64_t> held_through(qv::db::Database& db, std::int64_t bank) {
    auto g = qv::db::lock_connection(db);
    auto last = g->query_row(
        "SELECT MAX(l.journal_entry_id) FROM journal_entry_lines l JOIN bank_accounts b ON b.ledger_account_id = "
        "l.account_id WHERE b.id = ?1",
        [](qv::db::Stmt& s) { return s.get_int64(0); }, bank);
    auto through = g->query_optional(
        "SELECT COALESCE(k.held_through, -1) FROM qv_perf_regkeys_accounts k JOIN bank_accounts b ON "
        "b.ledger_account_id = k.account_id WHERE b.id = ?1",
        [](qv::db::Stmt& s) { return s.get_int64(0); }, bank);
    fixture_check(last.has_value() && through.has_value(), "held through");
    const std::int64_t t = !*through ? 0 : (**through < 0 ? *last : **through);
    return {t, *last};
}

// Searched pages back to back (none matching: each reads the lines not yet
// held from the books) on `db` for at most `seconds`, or until
// its lines are held; `search` runs one.
template <class Search>
BookFigures::Holding hold_under_searches(qv::db::Database& db, std::int64_t bank, double seconds, Search search) {
    using clock = std::chrono::steady_clock;
    BookFigures::Holding h;
    std::vector<double> times;
    const auto start = clock::now();
    for (;;) {
        const auto t0 = clock::now();
        search();
        times.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
        {
            auto g = qv::db::lock_connection(db);
            h.held = !qv::banking::register_keys_building(g.conn());
        }
        h.held_ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        if (h.held || h.held_ms > seconds * 1000) break;
    }
    h.searches = times.size();
    std::sort(times.begin(), times.end());
    h.search_median_ms = times[times.size() / 2];
    std::tie(h.held_through, h.entries) = held_through(db, bank);
    return h;
}

std::int64_t ledger_of(qv::db::Database& db, std::int64_t bank) {
    auto g = qv::db::lock_connection(db);
    auto id = g->query_row("SELECT ledger_account_id FROM bank_accounts WHERE id = ?1",
                           [](qv::db::Stmt& s) { return s.get_int64(0); }, bank);
    fixture_check(id.has_value(), "ledger account");
    return *id;
}

using qv::bench::env_int;

// The pages from the open, on a copy of its own (see the top).
void pages_from_open(BookFigures& out, const fs::path& kept, std::int64_t bank) {
    BookCopy copy(kept, "from-open");
    auto& d = *copy.db;
    const auto with = [](const char* sort, const char* dir, const char* search) {
        qv::models::RegisterQuery q;
        q.sort = sort;
        q.dir = dir;
        q.search = search;
        return q;
    };
    const std::vector<std::pair<std::string, qv::models::RegisterQuery>> cases = {
        {"search \"vendor 1\"", with("date", "desc", "vendor 1")},
        {"search \"1230\"", with("date", "desc", "1230")},
        {"search none match", with("date", "desc", "no such payee")},
        {"search \"$19.99\"", with("date", "desc", "$19.99")},
        {"payee asc", with("payee", "asc", "")},
        {"payment desc", with("payment", "desc", "")},
        {"search \"vendor 1\" by payee", with("payee", "asc", "vendor 1")}};
    using clock = std::chrono::steady_clock;
    const auto timed = [](auto&& call) {
        const auto t0 = clock::now();
        call();
        return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    };
    const auto opened = clock::now();
    out.from_open.push_back({"first searched page", {timed([&] {
                                 rows_of(qv::banking::list_bank_register_matching(d, bank, cases[0].second, 200, 0));
                             })}});
    out.from_open.push_back({"date page", {}});
    for (const auto& c : cases) out.from_open.push_back({c.first, {}});
    const int most = env_int("QV_BENCH_FROM_OPEN_ROUNDS", 10);
    // Rounds start no sooner than this long after the first searched page
    // was asked (so that builds whose first page takes unlike times meet
    // the holding at the same point), and may time one case alone.
    std::this_thread::sleep_until(opened + std::chrono::milliseconds(env_int("QV_BENCH_FROM_OPEN_START_MS", 0)));
    const int only_case = env_int("QV_BENCH_FROM_OPEN_CASE", -1);
    for (int round = 0; round < most; ++round) {
        ++out.from_open_rounds;
        const std::string of_round = " of round " + std::to_string(round + 1);
        out.from_open[1].ms.push_back(timed([&] { rows_of(qv::banking::list_bank_register(d, bank, 200, 0)); }));
        for (std::size_t k = 0; k < cases.size(); ++k)
            if (only_case < 0 || static_cast<std::size_t>(only_case) == k) {
                out.from_open[k + 2].ms.push_back(timed([&] {
                    rows_of(qv::banking::list_bank_register_matching(d, bank, cases[k].second, 200, 0));
                }));
            }
    }
    std::tie(out.from_open_held, out.from_open_of) = held_through(d, bank);
}

void run_book(BookFigures& out, int lines, int rounds) {
    out.lines = lines;
    const fs::path kept = kept_book(lines);
    // Each way on a copy of its own, so that neither reads through the
    // other's page cache.
    BookCopy before_copy(kept, "before"), after_copy(kept, "after");
    auto& db = *after_copy.db;
    auto& earlier = *before_copy.db;
    std::int64_t bank = 0;
    {
        auto g = qv::db::lock_connection(db);
        auto id = g->query_row("SELECT id FROM bank_accounts WHERE name = 'Operating'",
                               [](qv::db::Stmt& s) { return s.get_int64(0); });
        fixture_check(id.has_value(), "bank account id");
        bank = *id;
    }
    pages_from_open(out, kept, bank);
    if (std::getenv("QV_BENCH_FROM_OPEN_ONLY")) return;
    const auto cases = register_cases();
    // QV_BENCH_HALF_ONLY: only the pages while half held (to profile them).
    const bool half_only = std::getenv("QV_BENCH_HALF_ONLY") != nullptr;
    if (!half_only) {
    // The first searched page on the copy, which waits while the account's
    // lines are kept (taking the steps itself, the builder helping), asked
    // on a thread of its own; meanwhile, and until no account is held in
    // steps, a date page every 20 ms, each timed (it waits for the step
    // under way).
    {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        std::atomic<bool> answered{false};
        std::thread first([&] {
            qv::bench::time_growth(out.build, true, [&] {
                return rows_of(qv::banking::list_bank_register_matching(db, bank, cases[0].query, 200, 0));
            });
            answered = true;
        });
        std::vector<double> waits;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The wait for the lock counts: it is the step under way's.
            const auto t0 = clock::now();
            fixture_check(qv::banking::list_bank_register(db, bank, 200, 0).has_value(), "date page while held");
            waits.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
            if (!answered) continue;
            auto g = qv::db::lock_connection(db);
            if (!qv::banking::register_keys_building(g.conn())) break;
        }
        first.join();
        out.build.warm_ms = out.build.first_ms;
        out.held_ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        std::sort(waits.begin(), waits.end());
        out.pages_while_held = waits.size();
        if (!waits.empty()) {
            out.page_while_held_median_ms = waits[waits.size() / 2];
            out.page_while_held_worst_ms = waits.back();
        }
    }
    // The kept lines' size: every page of their tables and indexes (the
    // full-text table's too) over the lines kept, beside the journal lines'
    // own (their table and its indexes) over all of them.
    {
        auto g = qv::db::lock_connection(db);
        const auto bytes_of = [&](const char* where) {
            auto r = g->query_row(std::string("SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE ") + where,
                                  [](qv::db::Stmt& s) { return s.get_double(0); });
            fixture_check(r.has_value(), "dbstat");
            return *r;
        };
        const auto count_of = [&](const char* sql) {
            auto r = g->query_row(sql, [](qv::db::Stmt& s) { return s.get_double(0); });
            fixture_check(r.has_value(), "count");
            return *r;
        };
        const double kept = count_of("SELECT COUNT(*) FROM qv_perf_regkeys_lines");
        const double journal = count_of("SELECT COUNT(*) FROM journal_entry_lines");
        out.kept_bytes_per_line = bytes_of("name GLOB 'qv_perf_regkeys_*'") / std::max(kept, 1.0);
        out.journal_bytes_per_line =
            bytes_of("name IN (SELECT name FROM sqlite_schema WHERE tbl_name = 'journal_entry_lines')") /
            std::max(journal, 1.0);
        out.kept_lines = static_cast<std::int64_t>(kept);
        // Each kept object's share of a kept line.
        auto st = g->prepare("SELECT name, SUM(pgsize) FROM dbstat WHERE name GLOB 'qv_perf_regkeys_*' GROUP BY name "
                             "ORDER BY 2 DESC");
        fixture_check(st.has_value(), "dbstat by object");
        for (;;) {
            auto has = st->step();
            fixture_check(has.has_value(), "dbstat row");
            if (!*has) break;
            out.kept_objects.emplace_back(st->get_text(0), st->get_double(1) / std::max(kept, 1.0));
        }
    }
    // The holding under back-to-back searches, each way on a fresh copy.
    const double seconds = env_int("QV_BENCH_HOLD_SECONDS", 30);
    qv::models::RegisterQuery none;
    none.search = "no such payee";
    {
        // Before: a step only when the lock is free, as the builder took
        // them, beside searches the long way.
        BookCopy copy(kept, "hold-before");
        auto& d = *copy.db;
        {
            auto g = qv::db::lock_connection(d);
            (void)qv::banking::refresh_register_keys(g.conn(), ledger_of(d, bank));  // starts the account in steps
        }
        std::atomic<bool> stop{false};
        std::thread steps([&] {
            while (!stop) {
                if (d.connection_lock().try_lock()) {
                    const bool more = qv::banking::step_register_keys(d.unlocked_connection());
                    d.connection_lock().unlock();
                    if (!more) return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        out.hold_before = hold_under_searches(d, bank, seconds, [&] {
            fixture_check(qv::banking::list_bank_register_matching_by_pass(d, bank, none, 200, 0).has_value(),
                          "search while held");
        });
        stop = true;
        steps.join();
    }
    {
        BookCopy copy(kept, "hold-after");
        auto& d = *copy.db;
        out.hold_after = hold_under_searches(d, bank, seconds, [&] {
            fixture_check(qv::banking::list_bank_register_matching(d, bank, none, 200, 0).has_value(),
                          "search while held");
        });
    }
    }
    {
        // Half held: the account's steps taken by this thread, which holds
        // the lock throughout (no builder's step runs meanwhile) and stops
        // them once half its entries are held.
        BookCopy copy(kept, "half-held");
        auto& d = *copy.db;
        auto g = qv::db::lock_connection(d);
        (void)qv::banking::refresh_register_keys(g.conn(), ledger_of(d, bank));
        for (;;) {
            std::tie(out.half_through, out.half_of) = held_through(d, bank);
            if (out.half_through * 100 >= out.half_of * env_int("QV_BENCH_HELD_PERCENT", 50)) break;
            if (!qv::banking::step_register_keys(g.conn())) break;
        }
        std::vector<RegisterCase> half_cases;
        for (const auto& c : cases)
            if (c.name.rfind("search", 0) == 0 || c.name == "payee asc" || c.name == "payment desc" ||
                c.name == "show payments")
                half_cases.push_back(c);
        std::vector<GrowthFigure> hb(half_cases.size()), ha(half_cases.size());
        for (int round = 0; round < rounds; ++round)
            for (std::size_t k = 0; k < half_cases.size(); ++k) {
                const auto& c = half_cases[k];
                qv::bench::time_growth(hb[k], round == 0, [&] {
                    return rows_of(
                        qv::banking::list_bank_register_matching_by_pass(d, bank, c.query, c.limit, c.offset));
                });
                qv::bench::time_growth(ha[k], round == 0, [&] {
                    return rows_of(qv::banking::list_bank_register_matching(d, bank, c.query, c.limit, c.offset));
                });
            }
        for (std::size_t k = 0; k < half_cases.size(); ++k) {
            out.half_before.emplace_back(half_cases[k].name, hb[k]);
            out.half_after.emplace_back(half_cases[k].name, ha[k]);
        }
    }
    if (half_only) return;
    std::vector<GrowthFigure> before(cases.size()), after(cases.size());
    // QV_BENCH_CASE: only the cases whose names hold this text; QV_BENCH_AFTER_ONLY: no "before" (to profile).
    const char* only = std::getenv("QV_BENCH_CASE");
    const bool after_only = std::getenv("QV_BENCH_AFTER_ONLY") != nullptr;
    for (int round = 0; round < rounds; ++round) {
        const bool first = round == 0;
        qv::bench::time_growth(out.date_page, first,
                               [&] { return rows_of(qv::banking::list_bank_register(db, bank, 200, 0)); });
        qv::bench::time_growth(out.date_middle, first,
                               [&] { return rows_of(qv::banking::list_bank_register(db, bank, 200, lines / 2)); });
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const auto& c = cases[k];
            if (only && c.name.find(only) == std::string::npos) continue;
            if (!after_only)
            qv::bench::time_growth(before[k], first, [&] {
                return rows_of(
                    qv::banking::list_bank_register_matching_by_pass(earlier, bank, c.query, c.limit, c.offset));
            });
            qv::bench::time_growth(after[k], first, [&] {
                return rows_of(qv::banking::list_bank_register_matching(db, bank, c.query, c.limit, c.offset));
            });
        }
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        out.before.emplace_back(cases[k].name, before[k]);
        out.after.emplace_back(cases[k].name, after[k]);
    }
    // Posting into the held account, on the copy the pages above read.
    {
        qv::models::RegisterQuery none;
        none.search = "no such payee";
        fixture_check(qv::banking::list_bank_register_matching(db, bank, none, 200, 0).has_value(), "held");
        std::int64_t checking = 0, sales = 0, expense = 0;
        {
            auto g = qv::db::lock_connection(db);
            const auto id_of = [&](const char* number) {
                auto r = g->query_row("SELECT id FROM accounts WHERE account_number = ?1",
                                      [](qv::db::Stmt& s) { return s.get_int64(0); }, number);
                fixture_check(r.has_value(), number);
                return *r;
            };
            checking = id_of("1010");
            sales = id_of("4000");
            expense = id_of("6500");
        }
        const qv::bench::HistoryAccounts history{bank, checking, sales, expense};
        std::int64_t last_register_entry = 0;
        using clock = std::chrono::steady_clock;
        for (int k = 0; k < kPostings; ++k) {
            const int e = lines + 2 + k;  // four register entries among them, no reversal
            const auto t0 = clock::now();
            {
                auto g = qv::db::lock_connection(db);
                fixture_check(g->exec_batch("BEGIN").has_value(), "begin");
                qv::bench::write_history_entry(g.conn(), history, e, "P-" + std::to_string(e), day(kDays - 1),
                                               last_register_entry);
                fixture_check(g->exec_batch("COMMIT").has_value(), "commit");
            }
            const auto t1 = clock::now();
            fixture_check(qv::banking::list_bank_register_matching(db, bank, none, 200, 0).has_value(),
                          "page after posting");
            const auto t2 = clock::now();
            out.post_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            out.page_after_post_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
}

// "median (min–max)" of `v`.
std::string median_range(std::vector<double> v) {
    if (v.empty()) return "-";
    std::sort(v.begin(), v.end());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f (%.3f-%.3f)", v[v.size() / 2], v.front(), v.back());
    return buf;
}

void print_table(const char* title, const BookFigures& small, const BookFigures& large,
                 const std::vector<std::pair<std::string, GrowthFigure>>& s_rows,
                 const std::vector<std::pair<std::string, GrowthFigure>>& l_rows) {
    std::fprintf(stderr, "\n%s\n%-30s %11s %11s %11s %11s %9s %9s\n", title, "page (ms)", "small first",
                 "small warm", "large first", "large warm", "large/sm", "/date pg");
    for (std::size_t k = 0; k < s_rows.size() && k < l_rows.size(); ++k) {
        const GrowthFigure& s = s_rows[k].second;
        const GrowthFigure& l = l_rows[k].second;
        if (s.warm_ms >= 1e300 || l.warm_ms >= 1e300) continue;  // a case QV_BENCH_CASE left out
        std::fprintf(stderr, "%-30s %11.2f %11.2f %11.2f %11.2f %8.1fx %8.1fx   (%zu / %zu rows)\n",
                     s_rows[k].first.c_str(), s.first_ms, s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms,
                     l.warm_ms / large.date_page.warm_ms, s.rows, l.rows);
    }
    (void)small;
}

}  // namespace

int main() {
    if (const int per_step = env_int("QV_BENCH_PER_STEP", 0); per_step > 0) {
        auto limits = qv::banking::register_keys_limits();
        limits.per_step = per_step;
        qv::banking::set_register_keys_limits(limits);
    }
    const int small_n = env_int("QV_BENCH_SMALL", 20'000);
    const int large_n = env_int("QV_BENCH_LARGE", 200'000);
    const int rounds = std::max(2, env_int("QV_BENCH_ROUNDS", 7));
    BookFigures small, large;
    run_book(small, small_n, rounds);
    run_book(large, large_n, rounds);
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::fprintf(stderr, "\nregisters of %d and %d lines, %d rounds, load average %.2f %.2f %.2f\n", small_n, large_n,
                 rounds, load[0], load[1], load[2]);
    for (const BookFigures* b : {&small, &large}) {
        std::fprintf(stderr, "\n%d lines, from the open: %zu rounds while held in steps, then held through entry "
                     "%lld of %lld\n%-30s %9s %9s %9s %9s %9s\n",
                     b->lines, b->from_open_rounds, static_cast<long long>(b->from_open_held),
                     static_cast<long long>(b->from_open_of), "page (ms)", "first", "median", "worst", "/date pg",
                     "first/dt");
        const auto median_of = [](std::vector<double> v) {
            if (v.empty()) return 0.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double date_page = b->from_open.size() > 1 ? median_of(b->from_open[1].ms) : 0.0;
        for (const auto& c : b->from_open) {
            if (c.ms.empty()) continue;
            const double med = median_of(c.ms);
            std::fprintf(stderr, "%-30s %9.2f %9.2f %9.2f %8.1fx %8.1fx\n", c.name.c_str(), c.ms.front(), med,
                         *std::max_element(c.ms.begin(), c.ms.end()), date_page > 0 ? med / date_page : 0.0,
                         date_page > 0 ? c.ms.front() / date_page : 0.0);
        }
    }
    if (std::getenv("QV_BENCH_FROM_OPEN_ONLY")) return 0;
    const std::vector<std::pair<std::string, GrowthFigure>> s_date = {{"date page, newest", small.date_page},
                                                                      {"date page, middle", small.date_middle},
                                                                      {"first searched page", small.build}};
    const std::vector<std::pair<std::string, GrowthFigure>> l_date = {{"date page, newest", large.date_page},
                                                                      {"date page, middle", large.date_middle},
                                                                      {"first searched page", large.build}};
    print_table("the register's own order", small, large, s_date, l_date);
    for (const BookFigures* b : {&small, &large})
        std::fprintf(stderr, "%d lines: kept lines kept (first searched page and builder) in %.0f ms; %zu date pages meanwhile, "
                     "median %.2f ms, worst %.2f ms\n",
                     b->lines, b->held_ms, b->pages_while_held, b->page_while_held_median_ms,
                     b->page_while_held_worst_ms);
    for (const BookFigures* b : {&small, &large})
        std::fprintf(stderr, "%d lines: %lld kept lines, %.0f bytes a kept line; a journal line %.0f bytes\n", b->lines,
                     static_cast<long long>(b->kept_lines), b->kept_bytes_per_line, b->journal_bytes_per_line);
    for (const BookFigures* b : {&small, &large}) {
        std::fprintf(stderr, "%d lines, bytes a kept line by object:", b->lines);
        for (const auto& [name, bytes] : b->kept_objects) std::fprintf(stderr, " %s %.0f", name.c_str(), bytes);
        std::fprintf(stderr, "\n");
    }
    for (const BookFigures* b : {&small, &large})
        for (const auto& [way, h] : {std::pair{"before", &b->hold_before}, std::pair{"after", &b->hold_after}})
            std::fprintf(stderr, "%d lines, searches back to back, %s: %s in %.0f ms (held through entry %lld of "
                         "%lld), %zu searches meanwhile, median %.2f ms\n",
                         b->lines, way, h->held ? "held" : "NOT held", h->held_ms,
                         static_cast<long long>(h->held_through), static_cast<long long>(h->entries), h->searches,
                         h->search_median_ms);
    for (const BookFigures* b : {&small, &large})
        std::fprintf(stderr, "%d lines: half held: through entry %lld of %lld\n", b->lines,
                     static_cast<long long>(b->half_through), static_cast<long long>(b->half_of));
    for (const BookFigures* b : {&small, &large})
        std::fprintf(stderr, "%d lines: posting into the held account, ms median (range) of %d: post %s, the "
                     "searched page after it %s\n",
                     b->lines, kPostings, median_range(b->post_ms).c_str(), median_range(b->page_after_post_ms).c_str());
    print_table("while half held, before (the one pass)", small, large, small.half_before, large.half_before);
    print_table("while half held, after (the rest kept by the first page, then the kept lines)", small, large, small.half_after, large.half_after);
    print_table("before (the one pass)", small, large, small.before, large.before);
    print_table("after (the kept keys)", small, large, small.after, large.after);
    return 0;
}
