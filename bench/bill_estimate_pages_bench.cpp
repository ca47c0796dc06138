// The bill list's and the estimate list's pages in every filter their screens
// send, on the party books of the status pages' benchmark
// (support/kept_party_books.hpp: 20,000 and 200,000 invoices, 6,000 and
// 60,000 bills of every status in the same shares at both sizes), each read
// on a copy with its overdue marks written and estimates added (one per ten
// invoices, every status, see add_estimates).
//
// The bill list (BillListView) offers one order, the newest bill date first,
// and the filters vendor, status (unpaid, partial, paid, void), from date and
// to date; the header's notices read the overdue bills (overdue_only) and
// their count. Beside each filter the list reads its four figures. The
// estimate list (EstimateListView) offers one order, the newest estimate date
// first, and sends only per_page; a customer's page reads that customer's
// estimates; a status narrows the same read. Each is timed at its first 100,
// at its 20th page of 100, and the lists of every status at their first 300
// ("Show more" twice).
//
// Figures: the first call and the best of the later ones (each case twice a
// round), then the large book's warm figure over the small one's, and that
// ratio per row shown ("empty" where the small book has no such page: a 20th
// page of a filter that holds fewer than 1,901 bills or estimates there),
// with the rows each page showed and the load average when the run ended. Both books
// are open at once and take turns, call by call, so that the machine's other
// work weighs on both alike.
//
// QV_BENCH_SMALL / QV_BENCH_LARGE set other numbers of invoices,
// QV_BENCH_ROUNDS another number of rounds (7), QV_BENCH_ONLY a text that the
// names of the cases run must hold; QV_BENCH_SLOW_MS a time past which each
// statement of the large book is written to standard error with its time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


#include "db/connection.hpp"
#include "lib/dispatch.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/statement_profile.hpp"
#include "support/growth_figures.hpp"
#include "support/kept_books.hpp"
#include "support/kept_party_books.hpp"
#include "util/dates.hpp"

namespace {

using Figure = qv::bench::GrowthFigure;

// One case: a name, a command and its arguments, where "@vendor@" and
// "@customer@" stand for a vendor and a customer of each book (the party of
// its first bill and its first estimate); `row_key` is the key that each row
// of the reply has once.
struct Case {
    std::string name;
    std::string command;
    std::string args;
    std::string_view row_key = {};
};

std::string page_args(const std::string& filter, int page, int per_page) {
    std::string f = R"({"filter":{)" + filter;
    if (!filter.empty()) f += ",";
    return f + R"("page":)" + std::to_string(page) + R"(,"per_page":)" + std::to_string(per_page) + "}}";
}

std::vector<Case> all_cases() {
    std::vector<Case> c;
    // A filter's first 100 and 20th page of 100.
    const auto pages = [&c](const std::string& name, const char* command, const std::string& filter,
                            std::string_view key) {
        c.push_back({name + " first 100", command, page_args(filter, 1, 100), key});
        c.push_back({name + " page 20", command, page_args(filter, 20, 100), key});
    };
    const std::string year = R"("date_from":"2025-01-01","date_to":"2025-12-31")";
    const std::string month = R"("date_from":"2025-06-01","date_to":"2025-06-30")";
    const std::string vendor = R"("vendor_id":@vendor@)";
    pages("bills every status", "get_bills", "", "bill_number");
    c.push_back({"bills every status first 300", "get_bills", page_args("", 1, 300), "bill_number"});
    for (const char* status : {"unpaid", "partial", "paid", "void"}) {
        const std::string st = std::string(R"("status":")") + status + "\"";
        pages(std::string("bills ") + status, "get_bills", st, "bill_number");
        pages(std::string("bills ") + status + " in 2025", "get_bills", st + "," + year, "bill_number");
        c.push_back({std::string("bills ") + status + " from 2025", "get_bills",
                     page_args(st + R"(,"date_from":"2025-01-01")", 1, 100), "bill_number"});
        c.push_back({std::string("bills ") + status + " to 2022", "get_bills",
                     page_args(st + R"(,"date_to":"2022-12-31")", 1, 100), "bill_number"});
        c.push_back({std::string("bills ") + status + " in June 2025", "get_bills", page_args(st + "," + month, 1, 100),
                     "bill_number"});
        c.push_back({std::string("bills ") + status + " of a vendor", "get_bills",
                     page_args(st + "," + vendor, 1, 100), "bill_number"});
    }
    pages("bills in 2025", "get_bills", year, "bill_number");
    c.push_back({"bills from 2025", "get_bills", page_args(R"("date_from":"2025-01-01")", 1, 100), "bill_number"});
    c.push_back({"bills to 2022", "get_bills", page_args(R"("date_to":"2022-12-31")", 1, 100), "bill_number"});
    c.push_back({"bills in June 2025", "get_bills", page_args(month, 1, 100), "bill_number"});
    c.push_back({"bills of a vendor", "get_bills", page_args(vendor, 1, 100), "bill_number"});
    c.push_back({"bills of a vendor in 2025", "get_bills", page_args(vendor + "," + year, 1, 100), "bill_number"});
    c.push_back({"bills overdue, notices", "get_bills", page_args(R"("overdue_only":true)", 1, 5), "bill_number"});
    pages("bills overdue", "get_bills", R"("overdue_only":true)", "bill_number");
    c.push_back({"bills overdue, count", "count_bills", R"({"filter":{"overdue_only":true}})"});
    c.push_back({"bill figures of a vendor", "get_bill_totals", R"({"filter":{)" + vendor + "}}"});
    c.push_back({"bill figures in June 2025", "get_bill_totals", R"({"filter":{)" + month + "}}"});
    c.push_back({"bill figures unpaid in June 2025", "get_bill_totals",
                 R"({"filter":{"status":"unpaid",)" + month + "}}"});
    // The estimate list as the screen reads it (per_page alone), a later page,
    // each status, and a customer's estimates.
    c.push_back({"estimates, the screen's first 100", "get_estimates", R"({"filter":{"per_page":100}})",
                 "estimate_number"});
    c.push_back({"estimates, the screen's first 300", "get_estimates", R"({"filter":{"per_page":300}})",
                 "estimate_number"});
    pages("estimates every status", "get_estimates", "", "estimate_number");
    for (const char* status : {"draft", "sent", "accepted", "rejected", "converted", "expired"})
        pages(std::string("estimates ") + status, "get_estimates", std::string(R"("status":")") + status + "\"",
              "estimate_number");
    c.push_back({"estimates of a customer", "get_estimates", R"({"filter":{"customer_id":@customer@}})",
                 "estimate_number"});
    c.push_back({"estimates sent of a customer", "get_estimates",
                 R"({"filter":{"status":"sent","customer_id":@customer@}})", "estimate_number"});
    if (const char* only = std::getenv("QV_BENCH_ONLY"))
        std::erase_if(c, [only](const Case& k) { return k.name.find(only) == std::string::npos; });
    return c;
}

// Estimates on a copy: one per ten invoices, in turn of each status (draft,
// sent, accepted, rejected, converted, expired), of customers spread over the
// book, dated over the books' five years (several on a day, so that the list
// orders ties by id). A draft or sent one expires after today (so that the
// list's expiry sweep leaves it); every other one thirty days after its date.
void add_estimates(qv::db::Connection& c, int invoices) {
    const std::int64_t n = std::max(6, invoices / 10);
    auto ok = [](auto r) {
        if (!r) std::abort();
    };
    ok(c.execute(
        "WITH RECURSIVE k(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM k WHERE k + 1 < ?1), "
        "c AS MATERIALIZED (SELECT id, row_number() OVER (ORDER BY id) - 1 AS r FROM customers), "
        "m AS (SELECT COUNT(*) AS m FROM customers), "
        "e AS (SELECT k.k, c.id AS customer_id, date('2022-01-01', '+' || (k.k * 37 % 1826) || ' days') AS d, "
        "CASE k.k % 6 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'accepted' WHEN 3 THEN 'rejected' "
        "WHEN 4 THEN 'converted' ELSE 'expired' END AS status FROM k, m JOIN c ON c.r = (k.k * 7) % m.m) "
        "INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status, subtotal, total) "
        "SELECT 'EST-' || (100000 + k), customer_id, d, CASE WHEN status IN ('draft', 'sent') THEN date('now', '+' "
        "|| (30 + k % 60) || ' days') ELSE date(d, '+30 days') END, status, 100 + k % 900, 100 + k % 900 FROM e "
        "ORDER BY k",
        n));
}

// One book's copy, its window state, the calls of its cases and its figures.
struct Book {
    std::unique_ptr<qv::bench::BookCopy> copy;
    std::unique_ptr<qv::lib::AppState> app;
    std::vector<std::string> args;
    std::vector<Figure> figures;
    std::vector<std::size_t> shown;
};

std::string with_parties(std::string args, const std::string& vendor, const std::string& customer) {
    for (const auto& [mark, id] : {std::pair<std::string, std::string>{"@vendor@", vendor}, {"@customer@", customer}})
        for (auto at = args.find(mark); at != std::string::npos; at = args.find(mark))
            args.replace(at, mark.size(), id);
    return args;
}

std::size_t reply_bytes(qv::lib::AppState& app, const std::string& command, const std::string& args,
                        std::string_view row_key = {}, std::size_t* shown = nullptr) {
    auto r = qv::bench::call_command(app, command, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s %s failed: %s\n", command.c_str(), args.c_str(), r.body.substr(0, 200).c_str());
        std::abort();
    }
    if (shown) {
        *shown = 0;
        const std::string key = "\"" + std::string(row_key) + "\":";
        for (auto at = r.body.find(key); !row_key.empty() && at != std::string::npos; at = r.body.find(key, at + 1))
            ++*shown;
    }
    return r.body.size();
}

std::string first_id(qv::db::Connection& c, const char* sql) {
    auto id = c.query_row(sql, [](qv::db::Stmt& st) { return st.get_int64(0); });
    if (!id) std::abort();
    return std::to_string(*id);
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
                                                       "quorvane-bill-estimate-copy", std::to_string(sizes[n]));
        std::string vendor, customer;
        {
            auto g = qv::db::lock_connection(*b.copy->db);
            if (!qv::repo::mark_overdue_invoices(g.conn(), today)) std::abort();
            add_estimates(g.conn(), sizes[n]);
            vendor = first_id(g.conn(), "SELECT vendor_id FROM bills ORDER BY id LIMIT 1");
            customer = first_id(g.conn(), "SELECT customer_id FROM estimates ORDER BY id LIMIT 1");
        }
        if (n == 1) qv::bench::log_slow_statements(*b.copy->db);
        b.app = std::make_unique<qv::lib::AppState>();
        b.app->database = b.copy->db;
        b.app->active_dir = qv::lib::ActiveCompanyDir{b.copy->dir};
        b.app->data_root = qv::lib::DataRoot{b.copy->dir.parent_path()};
        for (const Case& k : cases) b.args.push_back(with_parties(k.args, vendor, customer));
        b.figures.resize(cases.size());
        b.shown.resize(cases.size());
    }
    // Each case twice in a row on each book, the books taking turns at going
    // first from one round to the next.
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k)
            for (int turn = 0; turn < 2; ++turn) {
                Book& b = books[(turn + round) % 2];
                for (int twice = 0; twice < 2; ++twice)
                    qv::bench::time_growth(b.figures[k], round == 0 && twice == 0,
                                           [&] { return reply_bytes(*b.app, cases[k].command, b.args[k]); });
            }
    for (Book& b : books)
        for (std::size_t k = 0; k < cases.size(); ++k)
            if (!cases[k].row_key.empty()) reply_bytes(*b.app, cases[k].command, b.args[k], cases[k].row_key, &b.shown[k]);
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("books of %d and %d invoices, %d rounds, today %s, load average %.2f %.2f %.2f\n", sizes[0],
                sizes[1], rounds, today.c_str(), load[0], load[1], load[2]);
    std::printf("%-38s %11s %11s %11s %11s %8s %8s\n", "case (ms)", "small first", "small warm", "large first",
                "large warm", "large/sm", "per row");
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Figure& s = books[0].figures[k];
        const Figure& l = books[1].figures[k];
        // The large book's time per row shown over the small one's: a page
        // that holds fewer rows on the small book (or none: "empty") shows here.
        const std::size_t s_rows = books[0].shown[k], l_rows = books[1].shown[k];
        char per_row[16] = "       -";
        if (s_rows > 0 && l_rows > 0)
            std::snprintf(per_row, sizeof per_row, "%7.1fx",
                          (l.warm_ms / static_cast<double>(l_rows)) / (s.warm_ms / static_cast<double>(s_rows)));
        else if (l_rows > 0)
            std::snprintf(per_row, sizeof per_row, "   empty");
        std::printf("%-38s %11.2f %11.2f %11.2f %11.2f %7.1fx %s   (%zu / %zu bytes", cases[k].name.c_str(),
                    s.first_ms, s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms, per_row, s.rows, l.rows);
        if (!cases[k].row_key.empty()) std::printf("; %zu / %zu rows shown", books[0].shown[k], books[1].shown[k]);
        std::printf(")\n");
    }
    return 0;
}
