// How the receivables and payables agings grow with the books, measured in one
// run: party books (support/party_books.hpp) of 20,000 and of 200,000
// invoices, each with a customer per five invoices, payments on seven in ten,
// late fees on 2 % of the invoices and 0.3 bills per invoice (two in three
// paid, a vendor per six bills). Each aging is timed through its service, as
// of the books' last day and as of a day two years back: the first call after
// the book is open and the best of three warm calls, then the ratio of the
// large book's warm figure to the small one's.
//
// "Before" is each book as built, aged by the items queries the agings had
// before they kept to what can be open: the payables walk over every bill
// (tests/support/payables_aging_walk.hpp) and the receivables query with the
// late fees' date test asked of the entry found by its index. "After" is the
// same book closed and opened again, aged through the services.
//
// QV_BENCH_SMALL / QV_BENCH_LARGE set other numbers of invoices.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "services/reports/aging.hpp"
#include "support/party_books.hpp"
#include "support/payables_aging_walk.hpp"

namespace {

struct AgingFigure {
    double first_ms = 0, warm_ms = 0;
    std::size_t rows = 0;
};

qv::bench::PartyBookSize growth_size(int invoices) {
    qv::bench::PartyBookSize n;
    n.invoices = invoices;
    n.customers = std::max(1, invoices / 5);
    n.payments = invoices / 10 * 7;
    n.credits = invoices / 20;
    n.late_fees = invoices / 50;
    n.bills = invoices / 10 * 3;
    n.bill_payments = n.bills / 3 * 2;
    n.vendors = std::max(1, n.bills / 6);
    n.vendor_entries = invoices / 10;
    return n;
}

template <class Call>
AgingFigure time_aging(Call call) {
    AgingFigure f;
    auto once = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = call();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!r) {
            std::fprintf(stderr, "aging failed: %s\n", qv::format_app_error(r.error()).c_str());
            std::abort();
        }
        f.rows = r->items.size();
        return ms;
    };
    f.first_ms = once();
    f.warm_ms = 1e300;
    for (int i = 0; i < 3; ++i) f.warm_ms = std::min(f.warm_ms, once());
    return f;
}

struct BookFigures {
    int invoices = 0;
    AgingFigure ar_last, ar_back, ap_last, ap_back;
};

// The receivables items as read before: the late fees' date asked of the
// entry itself, every posted invoice's paid amount checked against its
// payments, and the payments after the date with a test for undated ones.
std::string receivables_items_before() {
    std::string sql(qv::repo::receivables_aging_side().open_items);
    const std::pair<std::string, std::string> edits[] = {
        {"CROSS JOIN journal_entries jd ON jd.id = je.id ", ""},
        {"jd.entry_date <= ?1", "je.entry_date <= ?1"},
        {"AND ABS(u.total - COALESCE(u.amount_paid, 0)) <= 0.005 ", ""},
        {"FROM payments WHERE payment_date > ?1 ", "FROM payments WHERE payment_date > ?1 OR payment_date IS NULL "},
    };
    for (const auto& [from, to] : edits) {
        const auto at = sql.find(from);
        if (at == std::string::npos) {
            std::fprintf(stderr, "the receivables items no longer hold \"%s\"\n", from.c_str());
            std::abort();
        }
        sql.replace(at, from.size(), to);
    }
    return sql;
}

BookFigures age_before(qv::db::Database& db, const std::string& last, const std::string& back) {
    const std::string ar_items = receivables_items_before();
    const auto ar = qv::repo::receivables_aging_side(), ap = qv::repo::payables_aging_side();
    const qv::repo::AgingSide ar_before{ar_items, ar.party_join, ar.name};
    const qv::repo::AgingSide ap_before{qv::test::kPayablesAgingWalkSql, ap.party_join, ap.name};
    auto aged = [&db](const qv::repo::AgingSide& side, const std::string& as_of) {
        return time_aging([&] {
            auto g = qv::db::lock_connection(db);
            return qv::reports::compute_aging(g.conn(), side, as_of);
        });
    };
    BookFigures out;
    out.ar_last = aged(ar_before, last);
    out.ar_back = aged(ar_before, back);
    out.ap_last = aged(ap_before, last);
    out.ap_back = aged(ap_before, back);
    return out;
}

BookFigures age_after(qv::db::Database& db, const std::string& last, const std::string& back) {
    BookFigures out;
    out.ar_last = time_aging([&] { return qv::reports::compute_receivables_aging(db, last); });
    out.ar_back = time_aging([&] { return qv::reports::compute_receivables_aging(db, back); });
    out.ap_last = time_aging([&] { return qv::reports::compute_payables_aging(db, last); });
    out.ap_back = time_aging([&] { return qv::reports::compute_payables_aging(db, back); });
    return out;
}

std::pair<BookFigures, BookFigures> measure(int invoices, const char* tag) {
    const auto start = std::chrono::steady_clock::now();
    auto books = qv::bench::build_party_books(growth_size(invoices), tag);
    std::fprintf(stderr, "party books: %d invoices built in %.1f s\n", invoices,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const std::string last = books->last_day, back = qv::bench::party_day(3 * 365);
    auto before = age_before(*books->state.database, last, back);
    books->state.database.reset();
    const auto reopen = std::chrono::steady_clock::now();
    auto db = qv::db::open_company_database((books->dir / "accounting.db").string());
    if (!db) {
        std::fprintf(stderr, "reopen failed: %s\n", db.error().message.c_str());
        std::abort();
    }
    std::fprintf(stderr, "closed and opened again in %.1f ms\n",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - reopen).count());
    books->state.database = *db;
    auto after = age_after(**db, last, back);
    before.invoices = after.invoices = invoices;
    return {before, after};
}

int env_or(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

void print_table(const char* title, const BookFigures& small, const BookFigures& large) {
    std::fprintf(stderr, "\n%s\n%-34s %12s %12s %12s %12s %8s\n", title, "aging (ms)", "small first", "small warm",
                 "large first", "large warm", "ratio");
    auto row = [](const char* what, const AgingFigure& s, const AgingFigure& l) {
        std::fprintf(stderr, "%-34s %12.1f %12.1f %12.1f %12.1f %7.1fx   (%zu / %zu parties)\n", what, s.first_ms,
                     s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms, s.rows, l.rows);
    };
    row("receivables, as of the last day", small.ar_last, large.ar_last);
    row("receivables, two years back", small.ar_back, large.ar_back);
    row("payables, as of the last day", small.ap_last, large.ap_last);
    row("payables, two years back", small.ap_back, large.ap_back);
}

}  // namespace

int main() {
    const int small_n = env_or("QV_BENCH_SMALL", 20'000), large_n = env_or("QV_BENCH_LARGE", 200'000);
    const auto [small_before, small_after] = measure(small_n, "aging-small");
    const auto [large_before, large_after] = measure(large_n, "aging-large");
    std::fprintf(stderr, "\nbooks of %d and %d invoices\n", small_n, large_n);
    print_table("before", small_before, large_before);
    print_table("after", small_after, large_after);
    return 0;
}
