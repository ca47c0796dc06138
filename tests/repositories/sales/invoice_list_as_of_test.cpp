// The invoice list read with statuses as of a day, on random books whose
// stored marks lag behind (never refreshed, or refreshed on other days),
// lists exactly the rows, in exactly the order, that the earlier way gave:
// the whole refresh first, then the earlier list query (kept below as the
// reference). The refresh in steps ends where the whole refresh does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

// The earlier refresh: lapsed marks taken back, then the newly due marked.
constexpr const char* kEarlierRefreshSql =
    "UPDATE invoices SET status = CASE WHEN COALESCE(amount_paid, 0) > 0.01 OR total - COALESCE(amount_paid, 0) - "
    "balance_due > 0.01 THEN 'partial' WHEN viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END "
    "WHERE status = 'overdue' AND due_date >= ?1 AND (late_fee_applied_at <= due_date) IS NOT TRUE;";
constexpr const char* kEarlierMarkSql =
    "UPDATE invoices SET status = 'overdue' WHERE status IN ('sent', 'viewed', 'partial') AND due_date < ?1";

// The earlier list query over the refreshed rows: stored statuses, every
// invoice left-joined to its customer, ordered by the sort column.
std::vector<std::string> earlier_list(db::Connection& conn, const models::InvoiceFilter& f) {
    rows::BuiltQuery q(
        "SELECT i.id, i.status, COALESCE(NULLIF(TRIM(c.company_name), ''), "
        "NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), ''), '') as customer_name "
        "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE 1=1");
    if (f.status) q.add(" AND i.status = ?", *f.status);
    if (f.customer_id) q.add(" AND i.customer_id = ?", *f.customer_id);
    if (f.overdue_only.value_or(false)) q.append(" AND i.status = 'overdue'");
    if (f.search) {
        const int n = q.bind_next("%" + *f.search + "%");
        q.append(" AND (i.invoice_number LIKE ?" + std::to_string(n) + " OR c.company_name LIKE ?" +
                 std::to_string(n) + ")");
    }
    const std::string dir = f.sort_dir == std::optional<std::string>("asc") ? " ASC" : " DESC";
    if (!f.sort_by) q.append(" ORDER BY i.invoice_date DESC, i.id DESC");
    else if (*f.sort_by == "customer") q.append(" ORDER BY customer_name COLLATE NOCASE" + dir + ", i.id" + dir);
    else if (*f.sort_by == "status") q.append(" ORDER BY i.status" + dir + ", i.id" + dir);
    else q.append(" ORDER BY i.due_date" + dir + ", i.id" + dir);
    q.append(rows::pagination_clause(f.page, f.per_page));
    auto r = q.query_all(conn, [](db::Stmt& st) {
        return std::to_string(st.get_int64(0)) + " " + st.get_text(1) + " " + st.get_text(2);
    });
    EXPECT_TRUE(r);
    return r ? *r : std::vector<std::string>{};
}

std::vector<std::string> listed(const std::vector<models::InvoiceListRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        static const char* const words[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
        out.push_back(std::to_string(r.id) + " " + words[static_cast<int>(r.status)] + " " + r.customer_name);
    }
    return out;
}

// Random books: customers with names of every shape (company, person, both,
// none, names equal but for case), invoices of every status, some paid or
// viewed, some with a late fee, due on days around the days listed. A viewed
// invoice has its view stamp and a partial one a payment, as the services
// leave them: what the status was before a mark is read back from those.
std::string random_books(unsigned seed) {
    std::mt19937 rng(seed);
    const char* const companies[] = {"'Acme'", "'acme'", "'  Bolt '", "''", "NULL", "'Zed'"};
    const char* const firsts[] = {"'Ann'", "NULL", "'bob'", "''"};
    const char* const lasts[] = {"'Lee'", "NULL", "'Ng'"};
    std::string sql = "BEGIN;";
    for (int c = 0; c < 25; ++c)
        sql += std::string("INSERT INTO customers (company_name, first_name, last_name) VALUES (") +
               companies[rng() % 6] + ", " + firsts[rng() % 4] + ", " + lasts[rng() % 3] + ");";
    const char* const kinds[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    for (int n = 0; n < 300; ++n) {
        const std::string due = "date('2026-03-01', '+" + std::to_string(rng() % 60) + " days')";
        const int cents = 100 + static_cast<int>(rng() % 100000);
        const std::string kind = kinds[rng() % 7];
        const bool some_paid = kind == "partial" || kind == "paid" || (kind == "overdue" && rng() % 3 == 0);
        const bool fee = kind == "overdue" && rng() % 4 == 0;
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
               "amount_paid, balance_due, viewed_at, late_fee_amount, late_fee_applied_at) VALUES ('R-" +
               std::to_string(n) + "', " + std::to_string(1 + rng() % 25) + ", date('2026-02-01', '+" +
               std::to_string(rng() % 20) + " days'), " + due + ", '" + kind + "', " + std::to_string(cents) +
               " / 100.0, " + std::to_string(cents) + " / 100.0, " + (some_paid ? std::to_string(cents / 2) : "0") +
               " / 100.0, " + std::to_string(some_paid ? cents - cents / 2 : cents) + " / 100.0, " +
               (kind == "viewed" || (kind == "overdue" && rng() % 3 == 0) ? "'2026-02-20 10:00:00'" : "NULL") + ", " + (fee ? "15" : "0") + ", " +
               (fee ? "'2026-03-20'" : "NULL") + ");";
    }
    return sql + "COMMIT;";
}

std::vector<models::InvoiceFilter> list_filters() {
    std::vector<models::InvoiceFilter> out;
    for (const char* sort : {"", "customer", "status", "due"})
        for (const char* dir : {"asc", "desc"}) {
            models::InvoiceFilter f;
            if (*sort) f.sort_by = sort;
            f.sort_dir = dir;
            out.push_back(f);
            f.page = 2;
            f.per_page = 40;
            out.push_back(f);
        }
    const auto with = [&](auto set) {
        models::InvoiceFilter f;
        f.sort_by = "customer";
        set(f);
        out.push_back(f);
    };
    with([](auto& f) { f.status = "overdue"; });
    with([](auto& f) { f.status = "sent"; });
    with([](auto& f) { f.status = "partial"; });
    with([](auto& f) { f.status = "paid"; });
    with([](auto& f) { f.overdue_only = true; });
    with([](auto& f) { f.status = "viewed"; f.overdue_only = true; });
    with([](auto& f) { f.customer_id = 3; });
    // The notifications' first overdue invoices, in date order.
    for (int page : {1, 3}) {
        models::InvoiceFilter f;
        f.overdue_only = true;
        f.page = page;
        f.per_page = 5;
        out.push_back(f);
    }
    with([](auto& f) { f.search = "cm"; });
    return out;
}

TEST(InvoiceListAsOf, RandomBooksListAsTheRefreshThenTheEarlierQueryDid) {
    const auto filters = list_filters();
    for (unsigned seed = 1; seed <= 4; ++seed) {
        test::CompanyDb earlier, now;
        earlier.exec(random_books(seed));
        now.exec(random_books(seed));
        // Later and earlier days, the stored marks of `now` left as they are.
        for (const char* today : {"2026-03-20", "2026-04-15", "2026-03-05", "2026-05-30"}) {
            auto e = db::lock_connection(earlier.db());
            ASSERT_TRUE(e->execute(kEarlierRefreshSql, today));
            ASSERT_TRUE(e->execute(kEarlierMarkSql, today));
            auto g = db::lock_connection(now.db());
            for (std::size_t k = 0; k < filters.size(); ++k) {
                auto rows = list_invoice_rows(g.conn(), filters[k], today);
                ASSERT_TRUE(rows) << rows.error().message();
                EXPECT_EQ(listed(*rows), earlier_list(e.conn(), filters[k]))
                    << "seed " << seed << ", " << today << ", filter " << k;
            }
        }
    }
}

TEST(InvoiceListAsOf, RefreshInStepsEndsWhereTheWholeRefreshDoes) {
    const auto stored = [](test::CompanyDb& book) {
        auto g = db::lock_connection(book.db());
        auto r = g->query_all("SELECT id || ' ' || status FROM invoices ORDER BY id",
                              [](db::Stmt& st) { return st.get_text(0); });
        EXPECT_TRUE(r);
        return r ? *r : std::vector<std::string>{};
    };
    // Stepped as a process's first refresh, and as one process's refresh
    // from day to day (the days passed found by the standing and due-day
    // index, and without it, as while a bulk run holds it out of the file),
    // with writes between the days that make invoices newly due or lapse
    // their marks.
    test::CompanyDb whole, stepped, swept, unindexed;
    for (test::CompanyDb* book : {&whole, &stepped, &swept, &unindexed}) book->exec(random_books(7));
    unindexed.exec("DROP INDEX qv_perf_invoices_standing_due");
    OverdueSweep sweeps[2];
    const char* const kWrites[] = {
        "UPDATE invoices SET balance_due = total, amount_paid = 0, status = 'sent' WHERE id % 9 = 1",
        "UPDATE invoices SET due_date = date(due_date, '-20 days') WHERE id % 7 = 2",
        "UPDATE invoices SET balance_due = 0, amount_paid = total WHERE id % 11 = 3 AND status = 'overdue'",
    };
    int day_no = 0;
    for (const char* today : {"2026-04-10", "2026-04-12", "2026-05-20", "2026-03-02", "2026-06-01"}) {
        if (day_no > 0)
            for (test::CompanyDb* book : {&whole, &stepped, &swept, &unindexed})
                book->exec(kWrites[day_no % 3]);
        ++day_no;
        {
            auto g = db::lock_connection(whole.db());
            ASSERT_TRUE(mark_overdue_invoices(g.conn(), today));
        }
        for (int k = 0; k < 2; ++k) {
            auto g = db::lock_connection((k == 0 ? swept : unindexed).db());
            int steps = 0;
            for (;;) {
                auto written = db::with_transaction(g.conn(), [&]() -> Result<bool> {
                    OverdueMarksWrite write(g.conn(), sweeps[k]);
                    auto changed = write.step(today, 7);
                    if (!changed) return fail(changed.error());
                    if (*changed > 7) return fail(AppError::database("more than the step's 7"));
                    if (auto c = write.close(); !c) return fail(c.error());
                    return write.done();
                });
                ASSERT_TRUE(written) << format_app_error(written.error());
                if (*written) break;
                ASSERT_LT(++steps, 400) << today;
            }
        }
        for (test::CompanyDb* book : {&stepped}) {
            auto g = db::lock_connection(book->db());
            int steps = 0;
            for (;;) {
                auto changed = mark_overdue_invoices_step(g.conn(), today, 7);
                ASSERT_TRUE(changed) << format_app_error(changed.error());
                // The marks that move a standing too, a step's bound at a time.
                ASSERT_LE(*changed, 7);
                if (*changed == 0) break;
                ASSERT_LT(++steps, 100) << today;
            }
        }
        EXPECT_EQ(stored(stepped), stored(whole)) << today;
        EXPECT_EQ(stored(swept), stored(whole)) << today;
        EXPECT_EQ(stored(unindexed), stored(whole)) << today;
    }
}

// Setting the clock back takes a mark back unless a late fee charged by the
// due day made it: the invoice is partial, viewed or sent again as its
// payments and views say. A fee charged after the due day (on a day the clock
// is now before) keeps nothing.
TEST(InvoiceListAsOf, MarkLapsesWhenTheClockIsSetBack) {
    test::CompanyDb book;
    book.exec(
        "INSERT INTO customers (company_name) VALUES ('Acme');"
        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid, "
        "balance_due, viewed_at, late_fee_amount, late_fee_applied_at) VALUES "
        "('S', 1, '2026-01-01', '2026-02-01', 'sent', 100, 0, 100, NULL, 0, NULL),"
        "('V', 1, '2026-01-01', '2026-02-01', 'viewed', 100, 0, 100, '2026-01-02', 0, NULL),"
        "('P', 1, '2026-01-01', '2026-02-01', 'partial', 100, 40, 60, NULL, 0, NULL),"
        "('C', 1, '2026-01-01', '2026-02-01', 'sent', 100, 0, 70, NULL, 0, NULL),"
        "('F', 1, '2026-01-01', '2026-02-01', 'sent', 115, 0, 115, NULL, 15, '2026-01-25'),"
        "('G', 1, '2026-01-01', '2026-02-01', 'sent', 115, 0, 115, NULL, 15, '2026-02-10');"
        "UPDATE invoices SET status = 'overdue';");
    auto g = db::lock_connection(book.db());
    models::InvoiceFilter by_number;
    by_number.sort_by = "number";
    by_number.sort_dir = "asc";
    const std::vector<std::string> open_again = {"1 sent Acme", "2 viewed Acme", "3 partial Acme", "4 partial Acme",
                                                 "5 overdue Acme", "6 sent Acme"};
    auto rows = list_invoice_rows(g.conn(), by_number, "2026-02-01");
    ASSERT_TRUE(rows);
    std::vector<std::string> got = listed(*rows);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, open_again);
    auto changed = mark_overdue_invoices(g.conn(), "2026-02-01");
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, 5);
    rows = list_invoice_rows(g.conn(), by_number);
    ASSERT_TRUE(rows);
    got = listed(*rows);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, open_again);
}

}  // namespace
}  // namespace qv::repo
