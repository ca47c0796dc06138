// How the lists a person opens grow with the books, before and after, in one
// run: party books (support/party_books.hpp) of 20,000 and 200,000 invoices
// (a customer per five invoices: 4,000 and 40,000; 0.3 bills per invoice:
// 6,000 and 60,000), as in the agings' growth benchmark. Each book is built
// once and kept under /tmp ("quorvane-list-pages-<invoices>.db"; removed by
// hand to build it again); every run works on copies of it.
//
// The cases, each before and after:
// - the first invoice list after a long absence (today, the local date, is
//   past the due date of most open invoices, none of them marked yet), on a
//   fresh copy opened for each round: before, the whole overdue refresh and
//   then the list, and the list as the build before answered it (the read,
//   then up to 250 marks within 20 ms, and again); after, the list service
//   (statuses as of today, the marks written in the background after the
//   answer). Then the same list again, warm (the marks going on meanwhile).
// - the customers page 1 and 15 of 100, and a searched page; the invoice
//   page by customer name. Before: the same statements on a copy whose name
//   indexes were dropped after it was opened (the plans of the earlier
//   build). After: with the indexes.
// - the bill list: before, the whole list (it had no pages); after, page 1
//   and page 15 of 100.
// - the active customers' page 1 and 15 of 100 and the unpaid bills' page 1
//   and 15: before, on a copy whose indexes for these filters were dropped
//   after it was opened; after, with them.
// - the notification bell's reads: before, every overdue invoice and every
//   bill; after, the first five overdue of each and their counts (rows:
//   the rows read, and the counts added), then each part alone.
// - what the bell and a form's customer choice ask through the dispatch, as
//   the window asks it (the "rows" shown are the replies' bytes): before,
//   the whole overdue invoice list and the whole bill list, and every active
//   customer; after, the bell's four calls (five and a count of each) and
//   the choice's first 20 names and those starting with "Customer 12".
// Figures: the first call and the best of the later ones (each case runs
// twice a round), then the large book's warm figure over the small one's.
// Both books are open at once and take turns, call by call (see run_books),
// so that the machine's other work weighs on both sizes alike.
//
// QV_BENCH_SMALL / QV_BENCH_LARGE set other numbers of invoices,
// QV_BENCH_ROUNDS another number of rounds (15).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "models/purchases/bill.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "services/sales/invoice_store.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/growth_figures.hpp"
#include "support/kept_books.hpp"
#include "support/kept_party_books.hpp"
#include "support/party_books.hpp"
#include "util/dates.hpp"

namespace {

namespace fs = std::filesystem;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "list pages bench: %s failed\n", what);
        std::abort();
    }
}

// The kept book of `invoices`, built when it is not there yet.
fs::path kept_book(int invoices) { return qv::bench::kept_party_book(invoices); }

// A copy of the kept book, opened; its folder goes with it.
struct BookCopy : qv::bench::BookCopy {
    BookCopy(const fs::path& kept, const std::string& tag) : qv::bench::BookCopy(kept, "quorvane-list-copy", tag) {}
};

using Figure = qv::bench::GrowthFigure;
constexpr auto time_once = [](Figure& f, bool first, auto call) { qv::bench::time_growth(f, first, call); };

template <class T>
std::size_t rows_of(const qv::Result<std::vector<T>>& r) {
    if (!r) {
        std::fprintf(stderr, "list failed: %s\n", qv::format_app_error(r.error()).c_str());
        std::abort();
    }
    return r->size();
}

qv::models::CustomerFilter customer_page(int page, const char* search = nullptr) {
    qv::models::CustomerFilter f;
    f.page = page;
    f.per_page = 100;
    if (search) f.search = search;
    return f;
}

qv::models::InvoiceFilter invoice_page(const char* sort_by) {
    qv::models::InvoiceFilter f;
    f.page = 1;
    f.per_page = 100;
    if (sort_by) f.sort_by = sort_by;
    f.sort_dir = "asc";
    return f;
}

qv::models::BillFilter bill_page(int page) {
    qv::models::BillFilter f;
    f.page = page;
    f.per_page = 100;
    return f;
}

// Every case of one book, before and after.
struct BookFigures {
    int invoices = 0;
    std::vector<std::pair<std::string, Figure>> before, after;
};

using Case = std::function<std::size_t()>;

// One book: its copies, its cases (each before and after) and their figures.
struct BookRun {
    int invoices = 0;
    fs::path kept;
    std::string today;
    Figure first_before, first_after, again_after, first_marking, again_marking;
    std::unique_ptr<BookCopy> earlier, now, previous;
    std::unique_ptr<qv::lib::AppState> earlier_app, now_app;
    std::vector<std::pair<std::string, Case>> before_cases, after_cases;
    std::vector<Figure> bf, af;

    // A copy of the kept book; the tag tells the book too, whose copies are
    // open beside the other book's.
    std::unique_ptr<BookCopy> copy(const std::string& tag) const {
        return std::make_unique<BookCopy>(kept, tag + "-" + std::to_string(invoices));
    }
};

// One round of the first list after a long absence, on fresh copies.
void first_list_round(BookRun& b, int round) {
    const std::string& today = b.today;
    {
        auto copy = b.copy("first-before");
        auto g = qv::db::lock_connection(*copy->db);
        time_once(b.first_before, round == 0, [&] {
            (void)qv::repo::mark_overdue_invoices(g.conn(), today);
            return rows_of(qv::repo::list_invoice_rows(g.conn(), invoice_page(nullptr)));
        });
    }
    auto copy = b.copy("first-after");
    time_once(b.first_after, round == 0,
              [&] { return rows_of(qv::sales::query_invoice_list(*copy->db, invoice_page(nullptr))); });
    for (int again = 0; again < 3; ++again)
        time_once(b.again_after, round == 0 && again == 0,
                  [&] { return rows_of(qv::sales::query_invoice_list(*copy->db, invoice_page(nullptr))); });
}

// One round of the first list as the build before the background marks
// answered it: the read, then up to 250 marks in steps of 50 within 20 ms,
// before the answer; and again, as the next lists of a long absence are.
void marking_round(BookRun& b, int round) {
    const std::string& today = b.today;
    auto copy = b.copy("first-marking");
    const auto marking_list = [&] {
        auto g = qv::db::lock_connection(*copy->db);
        const std::size_t n = rows_of(qv::repo::list_invoice_rows(g.conn(), invoice_page(nullptr), today));
        const auto started = std::chrono::steady_clock::now();
        for (std::int64_t marked = 0; marked < 250;) {
            auto step = qv::repo::mark_overdue_invoices_step(g.conn(), today, 50);
            if (!step || *step < 50) break;
            marked += *step;
            if (std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(20)) break;
        }
        return n;
    };
    time_once(b.first_marking, round == 0, marking_list);
    for (int again = 0; again < 3; ++again) time_once(b.again_marking, round == 0 && again == 0, marking_list);
}

// The copies the other cases read, open until the run ends, and the cases.
void open_copies(BookRun& b) {
    const std::string today = b.today;
    b.earlier = b.copy("earlier");
    b.now = b.copy("now");
    b.previous = b.copy("previous");
    {
        // The filtered pages as the build before their indexes read them.
        auto g = qv::db::lock_connection(*b.previous->db);
        check(g->exec_batch("DROP INDEX IF EXISTS qv_perf_customers_active_listed; "
                            "DROP INDEX IF EXISTS qv_perf_bills_status_listed")
                  .has_value(),
              "drop filter indexes");
        check(qv::repo::mark_overdue_invoices(g.conn(), today).has_value(), "marks");
    }
    {
        auto g = qv::db::lock_connection(*b.earlier->db);
        check(g->exec_batch("DROP INDEX IF EXISTS qv_perf_customers_list_order; "
                            "DROP INDEX IF EXISTS qv_perf_customers_listed_name")
                  .has_value(),
              "drop name indexes");
        // Both copies with their marks written, so that only the reads differ.
        check(qv::repo::mark_overdue_invoices(g.conn(), today).has_value(), "marks");
    }
    {
        auto g = qv::db::lock_connection(*b.now->db);
        check(qv::repo::mark_overdue_invoices(g.conn(), today).has_value(), "marks");
    }
    // The window's calls on each copy, through the dispatch.
    const auto app_of = [](const qv::bench::BookCopy& copy) {
        auto app = std::make_unique<qv::lib::AppState>();
        app->database = copy.db;
        app->active_dir = qv::lib::ActiveCompanyDir{copy.dir};
        app->data_root = qv::lib::DataRoot{copy.dir.parent_path()};
        return app;
    };
    b.earlier_app = app_of(*b.earlier);
    b.now_app = app_of(*b.now);
    qv::lib::AppState& earlier_app = *b.earlier_app;
    qv::lib::AppState& now_app = *b.now_app;
    // The calls' replies, one after another; gives their bytes.
    const auto dispatched = [](qv::lib::AppState& app, std::vector<std::pair<std::string, std::string>> calls) -> Case {
        return [&app, calls] {
            std::size_t bytes = 0;
            for (const auto& [name, args] : calls) {
                auto r = qv::bench::call_command(app, name, args);
                if (!r.ok) {
                    std::fprintf(stderr, "%s failed: %s\n", name.c_str(), r.body.substr(0, 200).c_str());
                    std::abort();
                }
                bytes += r.body.size();
            }
            return bytes;
        };
    };
    const auto on_book = [](qv::db::Database& db, auto call) {
        return [&db, call] {
            auto g = qv::db::lock_connection(db);
            return call(g.conn());
        };
    };
    const auto cases = [&](qv::db::Database& db, bool after) {
        const auto on = [&db, &on_book](auto call) { return on_book(db, call); };
        std::vector<std::pair<std::string, Case>> c = {
            {"customers page 1", on([](auto& conn) { return rows_of(qv::repo::query_customer_list(conn, customer_page(1))); })},
            {"customers page 15", on([](auto& conn) { return rows_of(qv::repo::query_customer_list(conn, customer_page(15))); })},
            {"customers search \"er 1\"",
             on([](auto& conn) { return rows_of(qv::repo::query_customer_list(conn, customer_page(1, "er 1"))); })},
            {"invoice page by customer",
             on([](auto& conn) { return rows_of(qv::repo::list_invoice_rows(conn, invoice_page("customer"))); })},
        };
        if (after) {
            c.emplace_back("bill list page 1",
                           on([](auto& conn) { return rows_of(qv::repo::list_bill_summaries(conn, bill_page(1))); }));
            c.emplace_back("bill list page 15",
                           on([](auto& conn) { return rows_of(qv::repo::list_bill_summaries(conn, bill_page(15))); }));
        } else {
            c.emplace_back("bill list (whole)",
                           on([](auto& conn) { return rows_of(qv::repo::list_bill_summaries(conn, {})); }));
        }
        // The notification bell's reads: before, every overdue invoice and
        // every bill (the bills then filtered); after, the first five of
        // each and their counts.
        if (after) {
            c.emplace_back("bell: 5 + count each", on([today](auto& conn) {
                               qv::models::InvoiceFilter fi;
                               fi.overdue_only = true;
                               qv::models::BillFilter fb;
                               fb.overdue_only = true;
                               auto ci = qv::repo::count_invoice_rows(conn, fi, today);
                               auto cb = qv::repo::count_bills(conn, fb, today);
                               if (!ci || !cb) std::abort();
                               fi.page = 1;
                               fi.per_page = 5;
                               fb.page = 1;
                               fb.per_page = 5;
                               return rows_of(qv::repo::list_invoice_rows(conn, fi, today)) +
                                      rows_of(qv::repo::list_bill_summaries(conn, fb, today)) +
                                      static_cast<std::size_t>(*ci + *cb);
                           }));
            // Its parts: the first five of each, and the two counts.
            c.emplace_back("bell: first 5 each", on([today](auto& conn) {
                               qv::models::InvoiceFilter fi;
                               fi.overdue_only = true;
                               fi.page = 1;
                               fi.per_page = 5;
                               qv::models::BillFilter fb;
                               fb.overdue_only = true;
                               fb.page = 1;
                               fb.per_page = 5;
                               return rows_of(qv::repo::list_invoice_rows(conn, fi, today)) +
                                      rows_of(qv::repo::list_bill_summaries(conn, fb, today));
                           }));
            c.emplace_back("bell: the two counts", on([today](auto& conn) {
                               qv::models::InvoiceFilter fi;
                               fi.overdue_only = true;
                               qv::models::BillFilter fb;
                               fb.overdue_only = true;
                               auto ci = qv::repo::count_invoice_rows(conn, fi, today);
                               auto cb = qv::repo::count_bills(conn, fb, today);
                               if (!ci || !cb) std::abort();
                               return static_cast<std::size_t>(*ci + *cb);
                           }));
        } else {
            c.emplace_back("bell: whole lists", on([today](auto& conn) {
                               qv::models::InvoiceFilter fi;
                               fi.overdue_only = true;
                               return rows_of(qv::repo::list_invoice_rows(conn, fi, today)) +
                                      rows_of(qv::repo::list_bill_summaries(conn, {}, today));
                           }));
        }
        // The bell and the customer choice as the window asks them.
        if (after) {
            const std::string overdue = R"({"filter":{"overdue_only":true}})";
            const std::string five = R"({"filter":{"overdue_only":true,"page":1,"per_page":5}})";
            c.emplace_back("bell, dispatch (bytes)",
                           dispatched(now_app, {{"get_invoices", five}, {"count_invoices", overdue},
                                                 {"get_bills", five}, {"count_bills", overdue}}));
            c.emplace_back("choice, first 20 (bytes)", dispatched(now_app, {{"search_customers", "{}"}}));
            c.emplace_back("choice, \"Customer 12\" (bytes)",
                           dispatched(now_app, {{"search_customers", R"({"text":"Customer 12"})"}}));
        } else {
            c.emplace_back("bell, dispatch (bytes)",
                           dispatched(earlier_app, {{"get_invoices", R"({"filter":{"overdue_only":true}})"},
                                                     {"get_bills", R"({"filter":{}})"}}));
            c.emplace_back("choice, all active (bytes)",
                           dispatched(earlier_app, {{"get_customers", R"({"filter":{"is_active":true}})"}}));
        }
        // The filtered pages, before on the copy without their indexes.
        qv::db::Database& filtered = after ? db : *b.previous->db;
        c.emplace_back("active customers page 1", on_book(filtered, [](auto& conn) {
                           auto f = customer_page(1);
                           f.is_active = true;
                           return rows_of(qv::repo::query_customer_list(conn, f));
                       }));
        c.emplace_back("active customers page 15", on_book(filtered, [](auto& conn) {
                           auto f = customer_page(15);
                           f.is_active = true;
                           return rows_of(qv::repo::query_customer_list(conn, f));
                       }));
        c.emplace_back("unpaid bills page 1", on_book(filtered, [](auto& conn) {
                           auto f = bill_page(1);
                           f.status = "unpaid";
                           return rows_of(qv::repo::list_bill_summaries(conn, f));
                       }));
        c.emplace_back("unpaid bills page 15", on_book(filtered, [](auto& conn) {
                           auto f = bill_page(15);
                           f.status = "unpaid";
                           return rows_of(qv::repo::list_bill_summaries(conn, f));
                       }));
        return c;
    };
    b.before_cases = cases(*b.earlier->db, false);
    b.after_cases = cases(*b.now->db, true);
    b.bf.resize(b.before_cases.size());
    b.af.resize(b.after_cases.size());
}

// Both books' cases, the small book's calls and the large one's taken in
// turn, so that whatever else the machine does meanwhile weighs on both
// sizes alike and the large book's figure over the small one's is the
// books' own: on a shared machine the processor a call runs on can be half
// as fast as another for seconds at a time (the same call, every page read
// from the cache, taking 0.18 ms on one and 0.35 ms on the next), which,
// the books timed one after the other, doubled one book's every later call.
// Both books' copies are open meanwhile (some 1 GB under /tmp). Each book's
// figures then go to `out`.
void run_books(BookFigures (&out)[2], const int (&invoices)[2], int rounds) {
    std::unique_ptr<BookRun> books[2];
    for (int k = 0; k < 2; ++k) {
        books[k] = std::make_unique<BookRun>();
        books[k]->invoices = invoices[k];
        books[k]->kept = kept_book(invoices[k]);
        books[k]->today = qv::dates::local_today();
    }
    // In each round the books take turns at going first.
    const auto in_turn = [&books](int round, auto each) {
        for (int k = 0; k < 2; ++k) each(*books[(k + round) % 2]);
    };
    const int first_rounds = std::max(3, rounds / 3);
    for (int round = 0; round < first_rounds; ++round) in_turn(round, [round](BookRun& b) { first_list_round(b, round); });
    for (int round = 0; round < first_rounds; ++round) in_turn(round, [round](BookRun& b) { marking_round(b, round); });
    for (auto& b : books) open_copies(*b);
    // Each case twice in a row on each book: the first of a round follows
    // the other cases' reads (of the other copies too), which left few of its
    // pages in the caches; the second is the same list again, warm.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < books[0]->before_cases.size(); ++k)
            in_turn(round, [&](BookRun& b) {
                for (int twice = 0; twice < 2; ++twice)
                    time_once(b.bf[k], round == 0 && twice == 0, b.before_cases[k].second);
            });
        for (std::size_t k = 0; k < books[0]->after_cases.size(); ++k)
            in_turn(round, [&](BookRun& b) {
                for (int twice = 0; twice < 2; ++twice)
                    time_once(b.af[k], round == 0 && twice == 0, b.after_cases[k].second);
            });
    }
    for (int n = 0; n < 2; ++n) {
        const BookRun& b = *books[n];
        BookFigures& o = out[n];
        o.invoices = b.invoices;
        o.before.emplace_back("first invoice list", b.first_before);
        o.after.emplace_back("first invoice list", b.first_after);
        o.after.emplace_back("invoice list again", b.again_after);
        o.before.emplace_back("first list, marks in it", b.first_marking);
        o.before.emplace_back("list again, marks in it", b.again_marking);
        for (std::size_t k = 0; k < b.before_cases.size(); ++k) o.before.emplace_back(b.before_cases[k].first, b.bf[k]);
        for (std::size_t k = 0; k < b.after_cases.size(); ++k) o.after.emplace_back(b.after_cases[k].first, b.af[k]);
    }
}

void print_table(const char* title, const std::vector<std::pair<std::string, Figure>>& small,
                 const std::vector<std::pair<std::string, Figure>>& large) {
    std::fprintf(stderr, "\n%s\n%-28s %11s %11s %11s %11s %8s\n", title, "list (ms)", "small first", "small warm",
                 "large first", "large warm", "large/sm");
    for (std::size_t k = 0; k < small.size() && k < large.size(); ++k) {
        const Figure& s = small[k].second;
        const Figure& l = large[k].second;
        std::fprintf(stderr, "%-28s %11.2f %11.2f %11.2f %11.2f %7.1fx   (%zu / %zu rows)\n", small[k].first.c_str(),
                     s.first_ms, s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms, s.rows, l.rows);
    }
}

using qv::bench::env_int;

}  // namespace

int main() {
    const int small_n = env_int("QV_BENCH_SMALL", 20'000);
    const int large_n = env_int("QV_BENCH_LARGE", 200'000);
    const int rounds = std::max(2, env_int("QV_BENCH_ROUNDS", 15));
    BookFigures books[2];
    run_books(books, {small_n, large_n}, rounds);
    const BookFigures& small = books[0];
    const BookFigures& large = books[1];
    std::fprintf(stderr, "\nbooks of %d and %d invoices, %d rounds, today %s\n", small_n, large_n, rounds,
                 qv::dates::local_today().c_str());
    print_table("before", small.before, large.before);
    print_table("after", small.after, large.after);
    return 0;
}
