// The pages of the sales-order, vendor and customer lists in every order and
// filter their screens offer, on the party books of the status pages'
// benchmark (support/party_books.hpp: 20,000 and 200,000 invoices, 4,000 and
// 40,000 customers, 1,000 and 10,000 vendors; "quorvane-party-mix2-<invoices>.db"
// under /tmp, built on the first run), each read on a copy with its overdue
// marks written and its sales orders added (one per hundred invoices:
// support/added_sales_orders.hpp), one order in ten closed and one vendor in
// ten inactive.
//
// Every case is one call through the dispatch, as the window makes it:
// - the sales-order list, all orders and those with something left to
//   invoice ("open only"), in each of its six orders both ways, the first 100
//   (the screen's first page) and the 20th page of 5 (the small book holds
//   200 orders, 180 of them open, so a later page of 100 would be empty
//   there);
// - the sales-order list by what is left to invoice, all orders, the open
//   ones and one customer's, each page read just after a write of the kind
//   a person makes (untimed): a vendor saved (nothing of the orders), an
//   order with nothing invoiced saved unchanged, and an invoice made of a
//   little of a partly invoiced order's line, another order each time;
// - the vendor list, every vendor, the active and the inactive ones, and one
//   searched, in name order (its one order), the first 100 and the 20th page
//   of 5 (the small book holds 100 inactive vendors; the searched one: its
//   first 100);
// - the customer list (its one order), every customer and the active ones,
//   the first 100 and the 20th page of 100, and one searched.
// Each book is set up, shown once by what is left to invoice (the first such
// page it ever showed, timed apart: every order's figure worked out and
// kept), then closed and opened again, as a later start finds it.
// Figures: the first call after that open and the best of the later ones
// (each case twice a round), the large book's warm figure over the small
// one's, with the rows each page showed; and the load average when the run
// ended. Both books are
// open at once and take turns, call by call, so that the machine's other
// work weighs on both alike.
//
// QV_BENCH_SMALL / QV_BENCH_LARGE set other numbers of invoices,
// QV_BENCH_ROUNDS another number of rounds (7), QV_BENCH_ONLY a text that the
// names of the cases run must hold; QV_BENCH_SLOW_MS a time past which each
// statement of the large book is written to standard error with its time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>


#include "db/connection.hpp"
#include "lib/dispatch.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/added_sales_orders.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/statement_profile.hpp"
#include "support/growth_figures.hpp"
#include "support/kept_party_books.hpp"
#include "util/dates.hpp"

namespace {

using Figure = qv::bench::GrowthFigure;

// One case: its name, the command and its arguments, and the key that each
// row of the reply has once.
struct Case {
    std::string name;
    std::string command;
    std::string args;
    std::string_view row_key;
    // The write made (untimed) before each call of the case: "" none, else
    // "vendor", "order" or "invoice" (see write_before).
    std::string_view write = "";
};

std::string paged(std::string filter, int page, int per_page) {
    if (!filter.empty()) filter += ",";
    return R"({"filter":{)" + filter + R"("page":)" + std::to_string(page) + R"(,"per_page":)" +
           std::to_string(per_page) + "}}";
}

std::vector<Case> all_cases() {
    std::vector<Case> c;
    for (const bool open_only : {false, true})
        for (const char* by : {"date", "number", "customer", "status", "total", "left"})
            for (const char* dir : {"asc", "desc"})
                for (const int page : {1, 20}) {
                    std::string filter = std::string(R"("sort_by":")") + by + R"(","sort_dir":")" + dir + "\"";
                    if (open_only) filter += R"(,"open_only":true)";
                    c.push_back({std::string("orders ") + (open_only ? "open " : "") + by + " " + dir +
                                     (page == 1 ? " first 100" : " page 20"),
                                 "get_sales_orders", paged(filter, page, page == 1 ? 100 : 5), "order_number"});
                }
    // The customer of the first order (support/added_sales_orders.hpp): the
    // book's first customer.
    for (const std::string_view write : {"vendor", "order", "invoice"})
        for (const auto& [name, filter, page] : std::vector<std::tuple<std::string, std::string, int>>{
                 {"", R"("sort_by":"left","sort_dir":"desc")", 1},
                 {"", R"("sort_by":"left","sort_dir":"asc")", 20},
                 {"open ", R"("sort_by":"left","sort_dir":"asc","open_only":true)", 1},
                 {"open ", R"("sort_by":"left","sort_dir":"desc","open_only":true)", 20},
                 {"customer ", R"("sort_by":"left","sort_dir":"desc","customer_id":1)", 1}})
            c.push_back({"orders " + name + "left " + (filter.find("desc") != std::string::npos ? "desc" : "asc") +
                             (page == 1 ? " first 100" : " page 20") + " after " + std::string(write),
                         "get_sales_orders", paged(filter, page, page == 1 ? 100 : 5), "order_number", write});
    for (const auto& [name, filter] : std::vector<std::pair<std::string, std::string>>{
             {"every", ""}, {"active", R"("is_active":true)"}, {"inactive", R"("is_active":false)"}})
        for (const int page : {1, 20})
            c.push_back({"vendors " + name + (page == 1 ? " first 100" : " page 20"), "get_vendors",
                         paged(filter, page, page == 1 ? 100 : 5), "vendor_number"});
    c.push_back({"vendors searched first 100", "get_vendors", paged(R"("search":"Vendor 1")", 1, 100),
                 "vendor_number"});
    for (const auto& [name, filter] :
         std::vector<std::pair<std::string, std::string>>{{"every", ""}, {"active", R"("is_active":true)"}})
        for (const int page : {1, 20})
            c.push_back({"customers " + name + (page == 1 ? " first 100" : " page 20"), "get_customers",
                         paged(filter, page, 100), "display_name"});
    c.push_back({"customers searched first 100", "get_customers", paged(R"("search":"Customer 1")", 1, 100),
                 "display_name"});
    if (const char* only = std::getenv("QV_BENCH_ONLY"))
        std::erase_if(c, [only](const Case& k) { return k.name.find(only) == std::string::npos; });
    return c;
}

// The reply's bytes; with `shown`, also the rows it shows (counted after
// the call, not to be timed).
std::size_t reply_bytes(qv::lib::AppState& app, const Case& k, std::size_t* shown = nullptr) {
    auto r = qv::bench::call_command(app, k.command, k.args);
    if (!r.ok) {
        std::fprintf(stderr, "%s %s failed: %s\n", k.command.c_str(), k.args.c_str(), r.body.substr(0, 200).c_str());
        std::abort();
    }
    if (shown) {
        *shown = 0;
        const std::string key = "\"" + std::string(k.row_key) + "\":";
        for (auto at = r.body.find(key); at != std::string::npos; at = r.body.find(key, at + 1)) ++*shown;
    }
    return r.body.size();
}

struct Book {
    std::unique_ptr<qv::bench::BookCopy> copy;
    std::unique_ptr<qv::lib::AppState> app;
    std::vector<Figure> figures;
    std::vector<std::size_t> shown;
    int orders = 0;  // the sales orders added, ids 1 to orders
    int writes = 0;  // the writes made so far
    double kept_first_ms = 0;  // the first page by what is left the books ever showed
};

// The command's reply, aborting on a refusal.
std::string call_ok(qv::lib::AppState& app, const std::string& command, const std::string& args) {
    auto r = qv::bench::call_command(app, command, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s %s failed: %s\n", command.c_str(), args.c_str(), r.body.substr(0, 300).c_str());
        std::abort();
    }
    return r.body;
}

// The write of `kind` before a call, through the dispatch as the window
// makes it, each time on another record: "vendor" a vendor read and saved
// unchanged; "order" an order with nothing invoiced (each fifth, ids 1, 6,
// 11, ...) read and saved unchanged; "invoice" an invoice made of 0.01 of
// the first line of a partly invoiced order that is not closed.
void write_before(Book& b, std::string_view kind, const std::string& today) {
    const int n = b.writes++;
    if (kind == "vendor") {
        const std::string vendor = call_ok(*b.app, "get_vendor", R"({"id":)" + std::to_string(1 + n % 500) + "}");
        call_ok(*b.app, "update_vendor", R"({"vendor":)" + vendor + "}");
    } else if (kind == "order") {
        const int order = 1 + 5 * (n % std::max(1, b.orders / 5));
        const std::string body = call_ok(*b.app, "get_sales_order", R"({"id":)" + std::to_string(order) + "}");
        call_ok(*b.app, "update_sales_order", R"({"order":)" + body + "}");
    } else if (kind == "invoice") {
        // Orders 2, 3, 4, 5, 7, ... less those closed (id % 10 == 3).
        int order = 0;
        for (int k = 0, seen = 0; order == 0; ++k) {
            const int id = 1 + k % b.orders;
            if (id % 5 == 1 || id % 10 == 3) continue;
            if (seen++ == n % (b.orders / 2)) order = id;
        }
        std::int64_t line = 0;
        {
            auto g = qv::db::lock_connection(*b.copy->db);
            auto id = g->query_row("SELECT MIN(id) FROM sales_order_line_items WHERE sales_order_id = ?1",
                                   [](qv::db::Stmt& st) { return st.get_int64(0); }, std::int64_t{order});
            if (!id) std::abort();
            line = *id;
        }
        call_ok(*b.app, "create_invoice_from_sales_order",
                R"({"request":{"sales_order_id":)" + std::to_string(order) + R"(,"invoice_date":")" + today +
                    R"(","lines":[{"sales_order_line_item_id":)" + std::to_string(line) + R"(,"quantity":0.01}]}})");
    }
}

}  // namespace

int main() {
    using qv::bench::env_int;
    const int sizes[2] = {env_int("QV_BENCH_SMALL", 20'000), env_int("QV_BENCH_LARGE", 200'000)};
    const int rounds = std::max(2, env_int("QV_BENCH_ROUNDS", 7));
    const std::vector<Case> cases = all_cases();
    const std::string today = qv::dates::local_today();
    Book books[2];
    for (int n = 0; n < 2; ++n) {
        Book& b = books[n];
        b.copy = std::make_unique<qv::bench::BookCopy>(qv::bench::kept_party_book(sizes[n], true),
                                                       "quorvane-party-order-copy", std::to_string(sizes[n]));
        {
            auto g = qv::db::lock_connection(*b.copy->db);
            if (!qv::repo::mark_overdue_invoices(g.conn(), today)) std::abort();
            qv::bench::add_sales_orders(g.conn(), sizes[n]);
            // Some orders closed and some vendors inactive, in the same
            // shares at both sizes, so that each filter passes over others.
            if (!g->exec_batch("UPDATE sales_orders SET status = 'closed' WHERE id % 10 = 3; "
                               "UPDATE vendors SET is_active = 0 WHERE id % 10 = 7"))
                std::abort();
        }
        // The books as an earlier session left them: once shown by what is
        // left to invoice (every order's figure worked out and kept, timed
        // apart), then closed and opened again, as a later start opens them.
        b.app = std::make_unique<qv::lib::AppState>();
        b.app->database = b.copy->db;
        {
            const auto t0 = std::chrono::steady_clock::now();
            call_ok(*b.app, "get_sales_orders", paged(R"("sort_by":"left","sort_dir":"desc")", 1, 100));
            b.kept_first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        b.app.reset();
        b.copy->db.reset();
        {
            auto reopened = qv::db::open_company_database((b.copy->dir / "accounting.db").string());
            if (!reopened) std::abort();
            b.copy->db = *reopened;
        }
        if (n == 1) qv::bench::log_slow_statements(*b.copy->db);
        b.app = std::make_unique<qv::lib::AppState>();
        b.app->database = b.copy->db;
        b.app->active_dir = qv::lib::ActiveCompanyDir{b.copy->dir};
        b.app->data_root = qv::lib::DataRoot{b.copy->dir.parent_path()};
        b.orders = std::max(1, sizes[n] / 100);
        b.figures.resize(cases.size());
        b.shown.resize(cases.size());
    }
    // Each case twice in a row on each book, the books taking turns at going
    // first from one round to the next.
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k)
            for (int turn = 0; turn < 2; ++turn) {
                Book& b = books[(turn + round) % 2];
                for (int twice = 0; twice < 2; ++twice) {
                    if (!cases[k].write.empty()) write_before(b, cases[k].write, today);
                    qv::bench::time_growth(b.figures[k], round == 0 && twice == 0,
                                           [&] { return reply_bytes(*b.app, cases[k]); });
                }
            }
    for (Book& b : books)
        for (std::size_t k = 0; k < cases.size(); ++k) reply_bytes(*b.app, cases[k], &b.shown[k]);
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("books of %d and %d invoices, %d rounds, today %s, load average %.2f %.2f %.2f\n", sizes[0],
                sizes[1], rounds, today.c_str(), load[0], load[1], load[2]);
    std::printf("%-36s %11s %11s %11s %11s %8s\n", "case (ms)", "small first", "small warm", "large first",
                "large warm", "large/sm");
    std::printf("%-36s %11.2f %11s %11.2f\n", "the books' first page by left", books[0].kept_first_ms, "",
                books[1].kept_first_ms);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Figure& s = books[0].figures[k];
        const Figure& l = books[1].figures[k];
        std::printf("%-36s %11.2f %11.2f %11.2f %11.2f %7.1fx   (%zu / %zu rows shown)\n", cases[k].name.c_str(),
                    s.first_ms, s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms, books[0].shown[k],
                    books[1].shown[k]);
    }
    return 0;
}
