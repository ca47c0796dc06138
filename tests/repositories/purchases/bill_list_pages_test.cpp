// The bill list in pages: on random books each page holds the rows, in the
// order, that the earlier unpaged list (kept below as the reference) held at
// its place, under every filter (the overdue ones among them, as the
// notifications picked them from every bill), and the filter's count is
// the list's length; a page of one status holds every field of the rows
// the earlier read of the bills' rows gave (in other currencies too); and
// with and without planner statistics a page of the whole list is found in
// an index of the bills' dates alone, in its own order, sorting nothing but
// the page, and a page of one status is read from that status's index
// alone, sorting nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/open_due_totals.hpp"
#include "models/purchases/bill.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/purchases/bill_list_totals.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/built_query.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"
#include "util/money.hpp"

namespace qv::repo {
namespace {

// The day the overdue filter reads as today.
constexpr const char* kListDay = "2026-03-15";

// Bills of every status (a paid one spelt in capitals among them), due
// before, on and after kListDay or with an empty due date, owing nothing, under
// half a cent, half a cent or more.
std::string bill_books(unsigned seed) {
    std::mt19937 rng(seed);
    std::string sql = "BEGIN;";
    for (int v = 0; v < 6; ++v) sql += "INSERT INTO vendors (company_name) VALUES ('V" + std::to_string(v) + "');";
    const char* const kinds[] = {"unpaid", "partial", "paid", "void", "draft", "PAID"};
    const char* const dues[] = {"'2026-05-01'", "'2026-03-14'", "'2026-03-15'", "'2026-01-20'", "''"};
    const char* const owed[] = {"10", "0", "0.004", "0.005", "3.5"};
    for (int n = 0; n < 700; ++n)
        sql += "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
               "balance_due) VALUES ('B-" + std::to_string(n) + "', " + std::to_string(1 + rng() % 6) +
               ", date('2026-01-01', '+" + std::to_string(rng() % 90) + " days'), " + dues[rng() % 5] + ", '" +
               kinds[rng() % 6] + "', 10, 10, 0, " + owed[rng() % 5] + ");";
    return sql + "COMMIT;";
}

// The earlier list: every bill of the filter, unpaged; the overdue ones as
// the notifications picked them from every bill (neither paid nor void in
// the status as listed, half a cent or more owed as listed, a due date
// before today).
std::vector<std::string> earlier_bills(db::Connection& conn, const models::BillFilter& f) {
    rows::BuiltQuery q("SELECT b.id, v.company_name FROM bills b JOIN vendors v ON v.id = b.vendor_id WHERE 1=1");
    if (f.vendor_id) q.add(" AND b.vendor_id = ?", *f.vendor_id);
    if (f.status) q.add(" AND b.status = ?", *f.status);
    if (f.date_from) q.add(" AND b.bill_date >= ?", *f.date_from);
    if (f.date_to) q.add(" AND b.bill_date <= ?", *f.date_to);
    q.append(" ORDER BY b.bill_date DESC, b.id DESC");
    auto r = q.query_all(conn, [](db::Stmt& st) { return std::to_string(st.get_int64(0)) + " " + st.get_text(1); });
    EXPECT_TRUE(r);
    if (!r || !f.overdue_only.value_or(false)) return r ? *r : std::vector<std::string>{};
    models::BillFilter every = f;
    every.overdue_only.reset();
    auto all = list_bill_summaries(conn, every);
    EXPECT_TRUE(all);
    std::vector<std::string> out;
    for (const auto& b : all ? *all : std::vector<models::BillSummary>{}) {
        const std::string status(models::bill_status_word(b.status));
        if (status == "paid" || status == "void" || b.due_date.empty() || b.due_date >= kListDay ||
            !(to_cents(b.balance_due) >= 1))
            continue;
        out.push_back(std::to_string(b.id) + " " + b.vendor_name);
    }
    return out;
}

std::vector<std::string> listed(db::Connection& conn, const models::BillFilter& f) {
    auto r = list_bill_summaries(conn, f, kListDay);
    EXPECT_TRUE(r);
    std::vector<std::string> out;
    for (const auto& b : r ? *r : std::vector<models::BillSummary>{})
        out.push_back(std::to_string(b.id) + " " + b.vendor_name);
    return out;
}

// Every field of a listed bill, the amounts to the last bit.
std::string whole_row(const models::BillSummary& b) {
    char amounts[96];
    std::snprintf(amounts, sizeof amounts, "%a %a %a", b.total, b.balance_due, b.home_balance_due);
    return std::to_string(b.id) + "|" + b.bill_number + "|" + std::to_string(b.vendor_id) + "|" + b.vendor_name + "|" +
           b.bill_date + "|" + b.due_date + "|" + std::string(models::bill_status_word(b.status)) + "|" +
           b.currency_code + "|" + amounts;
}

TEST(BillListPages, RandomBooksPageTheEarlierList) {
    std::vector<models::BillFilter> filters(7);
    filters[1].vendor_id = 2;
    filters[2].status = "unpaid";
    filters[3].date_from = "2026-02-01";
    filters[3].date_to = "2026-03-10";
    filters[4].vendor_id = 3;
    filters[4].status = "paid";
    filters[5].overdue_only = true;
    filters[6].overdue_only = true;
    filters[6].vendor_id = 4;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb book;
        book.exec(bill_books(seed));
        auto g = db::lock_connection(book.db());
        for (std::size_t k = 0; k < filters.size(); ++k) {
            const auto all = earlier_bills(g.conn(), filters[k]);
            EXPECT_EQ(listed(g.conn(), filters[k]), all) << "unpaged, filter " << k;
            const auto counted = count_bills(g.conn(), filters[k], kListDay);
            ASSERT_TRUE(counted);
            EXPECT_EQ(*counted, static_cast<std::int64_t>(all.size())) << "count, filter " << k;
            for (int per : {1, 37, 100}) {
                std::vector<std::string> paged;
                for (int page = 1;; ++page) {
                    models::BillFilter f = filters[k];
                    f.page = page;
                    f.per_page = per;
                    const auto rows = listed(g.conn(), f);
                    EXPECT_LE(rows.size(), static_cast<std::size_t>(per));
                    paged.insert(paged.end(), rows.begin(), rows.end());
                    if (rows.size() < static_cast<std::size_t>(per) || page > 800) break;
                }
                EXPECT_EQ(paged, all) << "seed " << seed << ", filter " << k << ", " << per << " a page";
            }
        }
    }
}

// The notifications' count of overdue bills, read from the kept groups of
// open bills, is the overdue filter's own count on any day, as bills are
// paid, voided, drafted, moved and given odd values (a blob due date, a
// status in capitals, half a cent owed), and while a batch has the groups
// paused.
TEST(BillListPages, OverdueCountFromTheKeptGroupsIsTheFiltersCount) {
    test::CompanyDb book;
    book.exec(bill_books(4));
    models::BillFilter f;
    f.overdue_only = true;
    const auto expect_counts = [&](const std::string& when) {
        auto g = db::lock_connection(book.db());
        ASSERT_TRUE(db::open_due_totals_ready(g.conn())) << when;
        for (const char* day : {"2026-01-01", "2026-03-14", kListDay, "2026-03-16", "2026-06-01"}) {
            auto kept = count_bills(g.conn(), f, day);
            rows::BuiltQuery q("SELECT COUNT(*) FROM bills b WHERE 1=1");
            add_bill_filter(q, f, day);
            auto plain = q.query_all(g.conn(), [](db::Stmt& st) { return st.get_int64(0); });
            ASSERT_TRUE(kept && plain && plain->size() == 1u);
            EXPECT_EQ(*kept, plain->front()) << when << " on " << day;
        }
        ASSERT_TRUE(g->exec_batch("BEGIN"));
        ASSERT_TRUE(db::pause_open_due_totals(g.conn()));
        ASSERT_FALSE(db::open_due_totals_ready(g.conn()));
        auto paused = count_bills(g.conn(), f, kListDay);
        ASSERT_TRUE(g->exec_batch("ROLLBACK"));
        auto kept = count_bills(g.conn(), f, kListDay);
        ASSERT_TRUE(paused && kept);
        EXPECT_EQ(*paused, *kept) << when << ", paused";
    };
    expect_counts("as written");
    book.exec("BEGIN;"
              "UPDATE bills SET status = 'paid', balance_due = 0 WHERE id % 7 = 0;"
              "UPDATE bills SET status = 'Void' WHERE id % 11 = 0;"
              "UPDATE bills SET status = 'draft' WHERE id % 13 = 0;"
              "UPDATE bills SET balance_due = 0.005 WHERE id % 17 = 0;"
              "UPDATE bills SET due_date = '2026-03-01' WHERE id % 19 = 0;"
              "UPDATE bills SET due_date = X'323032362D30332D3031' WHERE id % 23 = 0;"
              "UPDATE bills SET status = NULL WHERE id % 29 = 0;"
              "DELETE FROM bills WHERE id % 31 = 0;"
              "COMMIT;");
    expect_counts("after changes");
}

// The list of one status as it was read before its page came from the
// status index alone: the page's ids first, then each bill's row joined to
// its vendor (every column the list shows, the open amount at home among
// them).
std::vector<std::string> earlier_status_page(db::Connection& conn, const models::BillFilter& f) {
    rows::BuiltQuery q("WITH page AS MATERIALIZED (SELECT b.id, b.bill_date FROM bills b WHERE 1=1");
    add_bill_filter(q, f, kListDay);
    q.append(" ORDER BY b.bill_date DESC, b.id DESC");
    q.append(rows::pagination_clause(f.page, f.per_page));
    q.append(
        ") SELECT b.id, b.bill_number, b.vendor_id, v.company_name, b.bill_date, b.due_date, b.status, b.total, "
        "b.balance_due, b.currency_code, " QV_BILL_HOME_OPEN_SQL("b")
        " FROM page p CROSS JOIN bills b ON b.id = p.id JOIN vendors v ON v.id = b.vendor_id "
        "ORDER BY p.bill_date DESC, p.id DESC");
    auto r = rows::mapped(q.query_all(conn, read_bill_list_row));
    EXPECT_TRUE(r);
    std::vector<std::string> out;
    for (const auto& b : r ? *r : std::vector<models::BillSummary>{}) out.push_back(whole_row(b));
    return out;
}

TEST(BillListPages, RandomBooksStatusPagesGiveTheEarlierRowsWhole) {
    // Bills of every status in home and other currencies (a NULL, blank or
    // foreign code, rates of 1, none, 0 and others), some paid in part with
    // discounts; under the status alone and with each other filter.
    std::vector<models::BillFilter> filters;
    for (const char* status : {"unpaid", "partial", "paid", "PAID", "void", "none such"}) {
        models::BillFilter f;
        f.status = status;
        filters.push_back(f);
        f.vendor_id = 3;
        filters.push_back(f);
        f.vendor_id.reset();
        f.date_from = "2026-01-20";
        f.date_to = "2026-02-25";
        filters.push_back(f);
        f.date_from.reset();
        f.date_to.reset();
        f.overdue_only = true;
        filters.push_back(f);
    }
    const char* const codes[] = {"'USD'", "'EUR'", "NULL", "''", "'usd'", "'GBP'"};
    const char* const rates[] = {"1", "1.1", "0.8333", "NULL", "0", "1"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb book;
        book.exec(bill_books(seed));
        std::mt19937 rng(seed * 7919);
        std::string sql = "BEGIN;";
        for (int id = 1; id <= 700; ++id) {
            const auto k = rng() % 6;
            sql += "UPDATE bills SET currency_code = " + std::string(codes[k]) + ", exchange_rate = " + rates[rng() % 6] +
                   ", total = " + std::to_string(10 + rng() % 900) + "." + std::to_string(rng() % 100) +
                   " WHERE id = " + std::to_string(id) + ";";
            for (unsigned n = rng() % 4; n-- > 0 && rng() % 3 == 0;)
                sql += "INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount) VALUES (" +
                       std::to_string(id) + ", '2026-02-01', " + std::to_string(1 + rng() % 40) + ".37, " +
                       std::to_string(rng() % 3) + ".5);";
        }
        book.exec(sql + "COMMIT;");
        auto g = db::lock_connection(book.db());
        for (std::size_t k = 0; k < filters.size(); ++k)
            for (auto [page, per] : {std::pair{0, 0}, {1, 25}, {3, 25}, {2, 100}, {40, 7}}) {
                models::BillFilter f = filters[k];
                if (per) {
                    f.page = page;
                    f.per_page = per;
                }
                auto now = list_bill_summaries(g.conn(), f, kListDay);
                ASSERT_TRUE(now);
                std::vector<std::string> got;
                for (const auto& b : *now) got.push_back(whole_row(b));
                EXPECT_EQ(got, earlier_status_page(g.conn(), f))
                    << "seed " << seed << ", filter " << k << ", page " << page << " of " << per;
            }
    }
}

TEST(BillListPages, APageReadsTheDateIndexInItsOrder) {
    test::CompanyDb book;
    book.exec(bill_books(5));
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") book.exec("ANALYZE");
        auto g = db::lock_connection(book.db());
        models::BillFilter f;
        f.page = 3;
        f.per_page = 100;
        const auto ran = test::statements_run(g.conn(), [&] { ASSERT_TRUE(list_bill_summaries(g.conn(), f)); });
        ASSERT_EQ(ran.size(), 1u);
        const std::string text = test::statement_plan(g.conn(), ran.front());
        // The page is found in the index alone and unsorted; only its own
        // hundred rows are put in order again after the join.
        const std::string finding = text.substr(0, text.find("SCAN p"));
        EXPECT_NE(finding.find("SCAN b USING COVERING INDEX qv_perf_bills_date_settled"), std::string::npos)
            << statistics << ":\n" << text;
        EXPECT_EQ(finding.find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << text;
        // The unpaid bills' page reads that status's bills alone, in order,
        // every column from the index (no bill row), and sorts nothing.
        f.status = "unpaid";
        const auto unpaid = test::statements_run(g.conn(), [&] { ASSERT_TRUE(list_bill_summaries(g.conn(), f)); });
        ASSERT_EQ(unpaid.size(), 1u);
        const std::string plan = test::statement_plan(g.conn(), unpaid.front());
        EXPECT_NE(plan.find("SEARCH b USING COVERING INDEX qv_perf_bills_status_listed (status=?)"), std::string::npos)
            << statistics << ":\n" << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << plan;
        EXPECT_EQ(plan.find("SEARCH b USING INTEGER PRIMARY KEY"), std::string::npos) << statistics << ":\n" << plan;
        // One vendor's bills of a status are found through that vendor's
        // index, not by passing over every bill of the status: those few
        // counted (within a bound, from the index alone), then sorted.
        f.vendor_id = 2;
        const auto vendor = test::statements_run(g.conn(), [&] { ASSERT_TRUE(list_bill_summaries(g.conn(), f)); });
        ASSERT_EQ(vendor.size(), 2u);
        EXPECT_NE(test::statement_plan(g.conn(), vendor.front()).find("COVERING INDEX qv_perf_bills_vendor_open_rated"),
                  std::string::npos)
            << statistics;
        const std::string by_vendor = test::statement_plan(g.conn(), vendor.back());
        EXPECT_NE(by_vendor.find("qv_perf_bills_vendor_open_rated (vendor_id=? AND status=?)"), std::string::npos)
            << statistics << ":\n" << by_vendor;
        // A vendor's page of every status walks that vendor's bills by date
        // from the index alone, sorting nothing but the page.
        f.status.reset();
        const auto every = test::statements_run(g.conn(), [&] { ASSERT_TRUE(list_bill_summaries(g.conn(), f)); });
        ASSERT_EQ(every.size(), 1u);
        const std::string walk = test::statement_plan(g.conn(), every.front());
        const std::string found = walk.substr(0, walk.find("SCAN p"));
        EXPECT_NE(found.find("SEARCH b USING COVERING INDEX qv_perf_bills_vendor_dated (vendor_id=?)"),
                  std::string::npos)
            << statistics << ":\n" << walk;
        EXPECT_EQ(found.find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << walk;
    }
}

// A vendor with many bills of each status (past the number the list sorts
// whole, so that its common statuses walk the vendor's bills by date and its
// rare ones are sorted), on few days (ties ordered by id), beside other
// vendors: every page under each filter of that vendor holds the rows, in the
// order, of the earlier unpaged list; the same with the vendor's date index
// held back (a bulk write run), and a vendor's figures still read its bills
// through the vendor index in id order.
TEST(BillListPages, AVendorOfManyBillsPagesTheEarlierListEitherWay) {
    test::CompanyDb book;
    std::mt19937 rng(208);
    std::string sql = "BEGIN;";
    for (int v = 0; v < 3; ++v) sql += "INSERT INTO vendors (company_name) VALUES ('V" + std::to_string(v) + "');";
    const char* const kinds[] = {"unpaid", "paid", "paid", "unpaid", "partial", "void", "paid"};
    const char* const dues[] = {"'2026-05-01'", "'2026-03-14'", "''"};
    for (int n = 0; n < 3200; ++n)
        sql += "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
               "balance_due) VALUES ('B-" + std::to_string(n) + "', " + (n % 9 == 0 ? "2" : "1") +
               ", date('2026-01-01', '+" + std::to_string(rng() % 40) + " days'), " + dues[rng() % 3] + ", '" +
               kinds[rng() % 7] + "', 10, 10, 0, " + (rng() % 3 ? "10" : "0") + ");";
    book.exec(sql + "COMMIT;");
    std::vector<models::BillFilter> filters;
    for (const char* status : {"", "unpaid", "paid", "partial", "void", "none such"}) {
        models::BillFilter f;
        f.vendor_id = 1;
        if (*status) f.status = status;
        filters.push_back(f);
        f.date_from = "2026-01-10";
        f.date_to = "2026-01-30";
        filters.push_back(f);
        f.date_from.reset();
        f.date_to.reset();
        f.overdue_only = true;
        filters.push_back(f);
    }
    for (bool held : {false, true}) {
        if (held) book.exec("DROP INDEX qv_perf_bills_vendor_dated");
        auto g = db::lock_connection(book.db());
        for (std::size_t k = 0; k < filters.size(); ++k) {
            const auto all = earlier_bills(g.conn(), filters[k]);
            for (auto [page, per] : {std::pair{1, 100}, {2, 100}, {11, 100}, {20, 100}, {3, 333}, {1, 1200}}) {
                models::BillFilter f = filters[k];
                f.page = page;
                f.per_page = per;
                const std::size_t from = static_cast<std::size_t>((page - 1) * per);
                const std::vector<std::string> want(all.begin() + std::min(from, all.size()),
                                                    all.begin() + std::min(from + per, all.size()));
                EXPECT_EQ(listed(g.conn(), f), want)
                    << (held ? "held, " : "") << "filter " << k << ", page " << page << " of " << per;
            }
        }
    }
    book.exec("CREATE INDEX IF NOT EXISTS qv_perf_bills_vendor_dated ON bills(vendor_id, bill_date, id) "
              "WHERE bill_date IS NULL OR bill_date IS NOT NULL");
    auto g = db::lock_connection(book.db());
    models::BillFilter f;
    f.vendor_id = 1;
    const auto ran = test::statements_run(g.conn(), [&] { ASSERT_TRUE(bill_list_totals(g.conn(), f, kListDay)); });
    ASSERT_FALSE(ran.empty());
    const std::string figures = test::statement_plan(g.conn(), ran.front());
    EXPECT_EQ(figures.find("qv_perf_bills_vendor_dated"), std::string::npos) << figures;
}

TEST(BillListPages, OverduePagesReadTheOwingBillsByDateAndSortNothing) {
    test::CompanyDb book;
    book.exec(bill_books(6));
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") book.exec("ANALYZE");
        auto g = db::lock_connection(book.db());
        models::BillFilter f;
        f.overdue_only = true;
        for (int page : {1, 4}) {
            f.page = page;
            f.per_page = 5;
            const auto ran =
                test::statements_run(g.conn(), [&] { ASSERT_TRUE(list_bill_summaries(g.conn(), f, kListDay)); });
            ASSERT_EQ(ran.size(), 1u);
            const std::string plan = test::statement_plan(g.conn(), ran.front());
            const std::string found = plan.substr(0, plan.find("SCAN p"));
            EXPECT_NE(found.find("SCAN b USING COVERING INDEX qv_perf_bills_owing_date"), std::string::npos)
                << statistics << ", page " << page << ":\n" << plan;
            // Only the page's own rows are put in order again after the join.
            EXPECT_EQ(found.find("TEMP B-TREE"), std::string::npos) << statistics << ", page " << page << ":\n" << plan;
        }
    }
}

}  // namespace
}  // namespace qv::repo
