// How the receivables and payables agings grow with the books, measured in one
// run: party books (support/party_books.hpp) of 20,000 and of 200,000
// invoices, each with a customer per five invoices, payments on seven in ten,
// late fees on 2 % of the invoices and 0.3 bills per invoice (two in three
// paid, a vendor per six bills). Both books are built, closed and opened
// again; each aging is then timed as of the books' last day and as of a day
// two years back, before and after, in rounds of every call on both books in
// turn (so that what the machine does meanwhile falls on all of them alike):
// the first round's call and the best of the later ones, then the ratio of
// the large book's warm figure to the small one's. On a shared machine whose
// speed swings for seconds at a time, more rounds give each call more chances
// of an undisturbed one.
//
// "Before" is each aging's items as one statement (below), summed by party
// as the service sums them; "after" is each aging through its service, which
// reads the documents in passes in id order. Each runs on a connection of
// its own to the book, so that its warm figure is read from its own page
// cache: on the large book the two together read more pages than one cache
// holds, and on one connection each would push the other's pages out.
//
// QV_BENCH_SMALL / QV_BENCH_LARGE set other numbers of invoices, QV_BENCH_ROUNDS
// another number of rounds (20).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "services/reports/aging.hpp"
#include "support/growth_figures.hpp"
#include "support/party_books.hpp"

namespace {

using AgingFigure = qv::bench::GrowthFigure;

// One timed call of an aging; its figure takes the first call's time and the
// least of the later ones.
template <class Call>
void time_once(AgingFigure& f, bool first, Call call) {
    qv::bench::time_growth(f, first, [&call] {
        auto r = call();
        if (!r) {
            std::fprintf(stderr, "aging failed: %s\n", qv::format_app_error(r.error()).c_str());
            std::abort();
        }
        return r->items.size();
    });
}

struct BookFigures {
    int invoices = 0;
    AgingFigure ar_last, ar_back, ap_last, ap_back;
};

// The items as one statement each, before the documents were read in passes
// in id order (the statements below summed by party as they came).
constexpr std::string_view kReceivablesItemsBefore =
    "SELECT i.customer_id AS party, i.due_date AS due, "
    "i.total - COALESCE(i.late_fee_amount, 0) "
    "+ CASE WHEN i.id IN (SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "THEN COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries je "
    "CROSS JOIN journal_entries jd ON jd.id = je.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE je.source_type = 'late_fee' AND je.source_id = i.id AND jd.entry_date <= ?1 "
    "AND a.system_role = 'accounts_receivable'), 0) ELSE 0 END "
    "+ CASE WHEN i.id IN (SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "THEN COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries f "
    "CROSS JOIN journal_entries je ON je.reverses_entry_id = f.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE f.source_type = 'late_fee' AND f.source_id = i.id AND je.entry_date <= ?1 "
    "AND je.source_type IS NOT 'late_fee' AND a.system_role = 'accounts_receivable'), 0) ELSE 0 END "
    "- COALESCE((SELECT SUM(p.amount) FROM payments p "
    "WHERE p.invoice_id = i.id AND p.payment_date <= ?1), 0) "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.invoice_id = i.id AND ca.applied_date <= ?1), 0) AS open "
    "FROM invoices i WHERE i.status NOT IN ('void', 'draft') AND +i.invoice_date <= ?1 "
    "AND (ABS(i.balance_due) > 0.005 OR ABS(i.total - COALESCE(i.amount_paid, 0)) > 0.005 "
    "OR i.id IN (SELECT invoice_id FROM customer_credit_applications "
    "UNION SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "OR (SELECT MAX(up.payment_date) > ?1 OR ABS(COALESCE(i.amount_paid, 0) - COALESCE(SUM(up.amount), 0)) > 0.005 "
    "FROM payments up WHERE up.invoice_id = i.id)) "
    "UNION ALL "
    "SELECT cc.customer_id, ?1, -(cc.amount "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.credit_id = cc.id AND ca.applied_date <= ?1), 0) "
    "- CASE WHEN cc.refund_date <= ?1 THEN COALESCE(cc.refunded_amount, 0) ELSE 0 END) "
    "FROM customer_credits cc WHERE COALESCE(cc.status, '') <> 'void' AND cc.credit_date <= ?1";

// Only the bills that can be open as of ?1 are read: those with a payment
// dated after ?1 (never NULL, as for invoice payments), those with any credit
// application (few), and the posted bills that all their payments leave open
// by more than half a cent, on the very terms the aging drops an item (the
// sum runs over the same index rows in the same order, so it is the same
// figure). Any other posted bill is open 0 as of ?1: it has no application,
// and its payments, all dated by ?1, are all it will have by then. The
// settled test reads a covering index of the bills and one of the payments,
// never a bill or payment row; the few candidates are then aged as before.
constexpr std::string_view kPayablesItemsBefore =
    "SELECT b.vendor_id AS party, b.due_date AS due, b.total "
    "- COALESCE((SELECT SUM(bp.amount + COALESCE(bp.discount_amount, 0)) FROM bill_payments bp "
    "WHERE bp.bill_id = b.id AND bp.payment_date <= ?1), 0) "
    "- COALESCE((SELECT SUM(va.amount) FROM vendor_credit_applications va "
    "WHERE va.bill_id = b.id AND va.applied_date <= ?1), 0) AS open "
    "FROM bills b WHERE b.id IN (SELECT bill_id FROM bill_payments WHERE payment_date > ?1 "
    "UNION SELECT bill_id FROM vendor_credit_applications "
    "UNION SELECT u.id FROM bills u WHERE u.bill_date <= ?1 AND COALESCE(u.status, '') NOT IN ('void', 'draft') "
    "AND ABS(ROUND(u.total - COALESCE((SELECT SUM(up.amount + COALESCE(up.discount_amount, 0)) "
    "FROM bill_payments up WHERE up.bill_id = u.id), 0), 2)) > 0.005) "
    "AND COALESCE(b.status, '') NOT IN ('void', 'draft') AND b.bill_date <= ?1 "
    "UNION ALL "
    "SELECT vc.vendor_id, ?1, -(vc.amount "
    "- COALESCE((SELECT SUM(va.amount) FROM vendor_credit_applications va "
    "WHERE va.credit_id = vc.id AND va.applied_date <= ?1), 0) "
    "- CASE WHEN vc.refund_date <= ?1 THEN COALESCE(vc.refunded_amount, 0) ELSE 0 END) "
    "FROM vendor_credits vc WHERE COALESCE(vc.status, '') <> 'void' AND vc.credit_date <= ?1";

// A book built, closed and opened again (which drops the earlier unsettled
// index), then given that index again for the earlier items to read.
struct GrowthBook {
    std::unique_ptr<qv::bench::PartyBooks> books;
    std::shared_ptr<qv::db::Database> earlier_db;  // the "before" statements' connection
    std::string last, back;
    BookFigures before, after;
};

GrowthBook open_growth_book(int invoices, const char* tag) {
    const auto start = std::chrono::steady_clock::now();
    GrowthBook b;
    b.books = qv::bench::build_party_books(qv::bench::growth_party_book_size(invoices), tag);
    std::fprintf(stderr, "party books: %d invoices built in %.1f s\n", invoices,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    b.last = b.books->last_day;
    b.back = qv::bench::party_day(3 * 365);
    b.books->state.database.reset();
    auto db = qv::db::open_company_database((b.books->dir / "accounting.db").string());
    if (!db) {
        std::fprintf(stderr, "reopen failed: %s\n", db.error().message.c_str());
        std::abort();
    }
    b.books->state.database = *db;
    auto earlier = qv::db::open_company_database((b.books->dir / "accounting.db").string());
    if (!earlier) {
        std::fprintf(stderr, "second open failed: %s\n", earlier.error().message.c_str());
        std::abort();
    }
    b.earlier_db = *earlier;
    b.before.invoices = b.after.invoices = invoices;
    return b;
}

// One call of each aging, before and after, on the book.
void age_round(GrowthBook& b, bool first) {
    auto& db = *b.books->state.database;
    const auto ar = qv::repo::receivables_aging_side(), ap = qv::repo::payables_aging_side();
    const qv::repo::AgingSide ar_before{kReceivablesItemsBefore, ar.party_join, ar.name};
    const qv::repo::AgingSide ap_before{kPayablesItemsBefore, ap.party_join, ap.name};
    // As the services run theirs: in one read transaction.
    auto earlier = [&b](const qv::repo::AgingSide& side, const std::string& as_of) {
        return qv::db::with_transaction(
            *b.earlier_db, [&](qv::db::Connection& c) { return qv::reports::compute_aging(c, side, as_of); });
    };
    time_once(b.after.ar_last, first, [&] { return qv::reports::compute_receivables_aging(db, b.last); });
    time_once(b.before.ar_last, first, [&] { return earlier(ar_before, b.last); });
    time_once(b.after.ar_back, first, [&] { return qv::reports::compute_receivables_aging(db, b.back); });
    time_once(b.before.ar_back, first, [&] { return earlier(ar_before, b.back); });
    time_once(b.after.ap_last, first, [&] { return qv::reports::compute_payables_aging(db, b.last); });
    time_once(b.before.ap_last, first, [&] { return earlier(ap_before, b.last); });
    time_once(b.after.ap_back, first, [&] { return qv::reports::compute_payables_aging(db, b.back); });
    time_once(b.before.ap_back, first, [&] { return earlier(ap_before, b.back); });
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
    GrowthBook small = open_growth_book(small_n, "aging-small"), large = open_growth_book(large_n, "aging-large");
    // Rounds of every call on both books in turn, so that what the machine
    // does meanwhile falls on all of them alike.
    const int rounds = std::max(2, env_or("QV_BENCH_ROUNDS", 20));
    for (int round = 0; round < rounds; ++round) {
        age_round(small, round == 0);
        age_round(large, round == 0);
    }
    std::fprintf(stderr, "\nbooks of %d and %d invoices, %d rounds\n", small_n, large_n, rounds);
    print_table("before", small.before, large.before);
    print_table("after", small.after, large.after);
    return 0;
}
