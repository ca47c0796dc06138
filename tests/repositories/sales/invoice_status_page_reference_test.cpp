// Every status page of the invoice list in each order it offers, and its
// count, on random books: exactly the rows, in the order, of a plain scan of every invoice that
// reads each one's status as of the day, filters by it and sorts, however
// the speed indexes find them, with and without planner statistics, before
// any overdue mark is written, after marks written on another day (some
// then lapsed by payment, some by the clock), and after marks written on the
// day (none lapsed, then some lapsed by payment).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/rows/natural_number_key.hpp"
#include "repositories/rows/number_order_merge.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "support/company_db.hpp"
#include "support/random_open_books.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

// id, status as listed, customer's name, home balance and home total in cents.
using StatusPageRow = std::tuple<std::int64_t, std::string, std::string, std::int64_t, std::int64_t>;

std::string_view status_page_word(models::InvoiceStatus s) {
    constexpr std::string_view kWords[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    return kWords[static_cast<int>(s)];
}

std::int64_t status_page_cents(double v) { return std::llround(v * 100.0); }

struct StatusPageAsk {
    std::optional<std::string> sort_by, sort_dir, from, to;
    std::int32_t page = 1, per_page = 7;
};

// The list's key of each column it sorts by (the invoice's date when none).
std::string plain_sort_key(const std::optional<std::string>& sort_by) {
    const std::string by = sort_by.value_or("date");
    if (by == "number") return "i.invoice_number COLLATE NATURALSORT";
    if (by == "customer") return std::string(kCustomerListedNameSql) + " COLLATE NOCASE";
    if (by == "due") return "i.due_date";
    if (by == "status") return invoice_status_as_of_sql("i.", "?1");
    if (by == "total") return "i.total";
    if (by == "balance") return "i.balance_due";
    return "i.invoice_date";
}

// The page by a plain scan: every invoice read, its status as of `today`
// worked out on the row, filtered, sorted, cut.
std::vector<StatusPageRow> plain_status_page(db::Connection& c, const std::string& word, const StatusPageAsk& a,
                                             const std::string& today) {
    const std::string status = invoice_status_as_of_sql("i.", "?1");
    const std::string dir = a.sort_by && a.sort_dir == std::optional<std::string>("asc") ? " ASC" : " DESC";
    std::string sql = "SELECT i.id, " + status + ", " + std::string(kCustomerListedNameSql) +
                      ", CAST(ROUND(" QV_INVOICE_HOME_OPEN_SQL("i") " * 100) AS INTEGER), "
                      "CAST(ROUND(" QV_HOME_AMOUNT_SQL("i.total", "i") " * 100) AS INTEGER) "
                      "FROM invoices i NOT INDEXED LEFT JOIN customers c ON c.id = i.customer_id WHERE " +
                      status + " = ?2 AND i.invoice_date >= COALESCE(?3, '') AND i.invoice_date <= COALESCE(?4, "
                      "'9999') ORDER BY " + plain_sort_key(a.sort_by) + dir + ", i.id" + dir + " LIMIT ?5 OFFSET ?6";
    auto rows = c.query_all(
        sql,
        [](db::Stmt& st) {
            return StatusPageRow{st.get_int64(0), std::string(st.get_text(1)), std::string(st.get_text(2)),
                                 st.get_int64(3), st.get_int64(4)};
        },
        today, word, a.from, a.to, std::int64_t{a.per_page}, std::int64_t{(a.page - 1) * a.per_page});
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    return rows ? *rows : std::vector<StatusPageRow>{};
}

// The list of every status by a scan of every invoice, sorted by `by` and
// cut, each showing the status it reads as.
std::vector<StatusPageRow> plain_every_status_page(db::Connection& c, const char* by, const char* dir, int page,
                                                   int per_page, const std::string& today) {
    const std::string d = std::string(dir) == "asc" ? " ASC" : " DESC";
    const std::string sql = "SELECT i.id, " + invoice_status_as_of_sql("i.", "?1") + ", " +
                            std::string(kCustomerListedNameSql) +
                            ", CAST(ROUND(" QV_INVOICE_HOME_OPEN_SQL("i") " * 100) AS INTEGER), "
                            "CAST(ROUND(" QV_HOME_AMOUNT_SQL("i.total", "i") " * 100) AS INTEGER) "
                            "FROM invoices i NOT INDEXED LEFT JOIN customers c ON c.id = i.customer_id ORDER BY " +
                            plain_sort_key(std::string(by)) + d + ", i.id" + d + " LIMIT ?2 OFFSET ?3";
    auto rows = c.query_all(
        sql,
        [](db::Stmt& st) {
            return StatusPageRow{st.get_int64(0), std::string(st.get_text(1)), std::string(st.get_text(2)),
                                 st.get_int64(3), st.get_int64(4)};
        },
        today, std::int64_t{per_page}, std::int64_t{(page - 1) * per_page});
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    return rows ? *rows : std::vector<StatusPageRow>{};
}

std::int64_t plain_status_count(db::Connection& c, const std::string& word, const StatusPageAsk& a,
                                const std::string& today) {
    auto n = c.query_row("SELECT COUNT(*) FROM invoices i NOT INDEXED WHERE " + invoice_status_as_of_sql("i.", "?1") +
                             " = ?2 AND i.invoice_date >= COALESCE(?3, '') AND i.invoice_date <= COALESCE(?4, '9999')",
                         [](const db::Stmt& st) { return st.get_int64(0); }, today, word, a.from, a.to);
    EXPECT_TRUE(n);
    return n ? *n : -1;
}

TEST(InvoiceStatusPageReference, EveryStatusPageIsThePlainScansPageOnRandomBooks) {
    const std::string today = "2026-12-30";
    const auto ask = [](std::optional<std::string> sort_dir, std::optional<std::string> from,
                        std::optional<std::string> to, std::int32_t page, std::int32_t per_page) {
        StatusPageAsk a;
        if (sort_dir) a.sort_by = "date";
        a.sort_dir = std::move(sort_dir);
        a.from = std::move(from);
        a.to = std::move(to);
        a.page = page;
        a.per_page = per_page;
        return a;
    };
    std::vector<StatusPageAsk> asks = {
        ask({}, {}, {}, 1, 7),
        ask({}, {}, {}, 3, 7),
        ask("desc", {}, {}, 2, 5),
        ask("asc", {}, {}, 2, 5),
        ask({}, "2026-12-01", today, 1, 10),
        ask("asc", "2026-11-15", {}, 1, 200),
        ask({}, {}, {}, 40, 7),
    };
    // Each other column the list sorts by: both ways, a first and a later
    // page, and pages of a date range (from a day, and between two).
    for (const char* by : {"number", "customer", "due", "status", "total", "balance"})
        for (auto a : {ask("asc", {}, {}, 1, 7), ask("desc", {}, {}, 3, 7), ask("asc", "2026-11-15", {}, 2, 9),
                       ask("desc", "2026-11-01", "2026-12-10", 1, 9), ask("desc", {}, {}, 1, 200)}) {
            a.sort_by = by;
            asks.push_back(std::move(a));
        }
    const char* const words[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, today));
        // As written; after marks written ten days on (the clock then set
        // back: marks due in between lapse) and payments settling some; with
        // statistics; after marks written on the day itself (none lapsed,
        // none fallen due: the pages leave the other walks out); and then
        // payments settling some marked ones again. The indexes of what is
        // not yet due are first those made at open (for a later day than
        // the books', so never walked), from the second stage on made for
        // twenty days before the day (the open invoices fallen due since
        // passed over; on the third, two of them for ten days before it),
        // and from the fourth for the day itself.
        for (int stage = 0; stage < 5; ++stage) {
            auto g = db::lock_connection(company.db());
            if (stage == 1) {
                ASSERT_TRUE(mark_overdue_invoices(g.conn(), "2027-01-09"));
                ASSERT_TRUE(g->exec_batch("UPDATE invoices SET balance_due = 0 WHERE id % 11 = 0"));
                ASSERT_TRUE(db::refresh_due_day_indexes(g.conn(), "2026-12-10"));
                auto between = g->query_row(
                    "SELECT COUNT(*) FROM invoices WHERE standing IN ('sent', 'viewed', 'partial') AND due_date >= "
                    "'2026-12-10' AND due_date < ?1",
                    [](const db::Stmt& st) { return st.get_int64(0); }, today);
                ASSERT_TRUE(between);
                EXPECT_GT(*between, 0) << "seed " << seed << ": no open invoice fell due after the indexes' day";
            }
            if (stage == 3) {
                ASSERT_TRUE(db::refresh_due_day_indexes(g.conn(), today));
            }
            EXPECT_EQ(db::due_day_indexes_day(g.conn()) <= today, stage >= 1) << "seed " << seed << ", stage " << stage;
            if (stage == 2) {
                ASSERT_TRUE(g->exec_batch("ANALYZE"));
                // A new day's making part done: the first two made for a
                // later day than the others.
                for (int made = 0; made < 2; ++made) {
                    ASSERT_TRUE(db::refresh_next_due_day_index(g.conn(), "2026-12-20"));
                }
                EXPECT_EQ(db::due_day_indexes_day(g.conn()), std::nullopt) << "seed " << seed;
            }
            if (stage == 3) {
                ASSERT_TRUE(mark_overdue_invoices(g.conn(), today));
            }
            if (stage == 4) {
                ASSERT_TRUE(g->exec_batch("UPDATE invoices SET balance_due = 0 WHERE status = 'overdue' AND id % 3 = 0"));
            }
            // The books hold each way a stored status and the status read
            // on the day part: marks lapsed by payment and by the clock, and
            // (until the marks are written on a later day) open invoices
            // fallen due; once marked on the day, none of them, and then
            // marks lapsed by payment alone.
            const char* const differs[] = {"i.status = 'overdue' AND i.balance_due <= 0.005",
                                           "i.status = 'overdue' AND i.balance_due > 0.005 AND i.due_date >= ?1",
                                           "i.status <> 'overdue'"};
            for (int k = 0; k < 3; ++k) {
                const bool held = stage == 0 || (stage < 3 && k < 2) || (stage == 4 && k == 0);
                auto n = g->query_row("SELECT COUNT(*) FROM invoices i WHERE " + std::string(differs[k]) + " AND " +
                                          invoice_status_as_of_sql("i.", "?1") + " <> i.status",
                                      [](const db::Stmt& st) { return st.get_int64(0); }, today);
                ASSERT_TRUE(n);
                if (held) {
                    EXPECT_GT(*n, 0) << "seed " << seed << ", stage " << stage << ": none where " << differs[k];
                } else if (stage >= 3) {
                    EXPECT_EQ(*n, 0) << "seed " << seed << ", stage " << stage << ": some where " << differs[k];
                }
            }
            std::int64_t shown = 0;
            for (const char* word : words)
                for (const auto& a : asks) {
                    const std::string what = "seed " + std::to_string(seed) + ", stage " + std::to_string(stage) +
                                             ", " + word + " page " + std::to_string(a.page) + " of " +
                                             std::to_string(a.per_page) + (a.sort_by ? " by " + *a.sort_by : "") +
                                             (a.sort_dir ? " " + *a.sort_dir : "") +
                                             (a.from ? " from " + *a.from : "");
                    models::InvoiceFilter f;
                    f.status = word;
                    f.sort_by = a.sort_by;
                    f.sort_dir = a.sort_dir;
                    f.date_from = a.from;
                    f.date_to = a.to;
                    f.page = a.page;
                    f.per_page = a.per_page;
                    auto rows = list_invoice_rows(g.conn(), f, today);
                    ASSERT_TRUE(rows) << what << ": " << rows.error().message();
                    std::vector<StatusPageRow> got;
                    for (const auto& r : *rows)
                        got.emplace_back(r.id, std::string(status_page_word(r.status)), r.customer_name,
                                         status_page_cents(r.home_balance_due), status_page_cents(r.home_total));
                    EXPECT_EQ(got, plain_status_page(g.conn(), word, a, today)) << what;
                    shown += static_cast<std::int64_t>(got.size());
                    auto n = count_invoice_rows(g.conn(), f, today);
                    ASSERT_TRUE(n) << what;
                    EXPECT_EQ(*n, plain_status_count(g.conn(), word, a, today)) << what;
                }
            EXPECT_GT(shown, 300) << "seed " << seed << ": the books hold too few pages to tell";
            // The list of every status by total and by balance (each stored
            // status walked and merged) is the plain scan's too.
            for (const char* by : {"total", "balance"})
                for (const auto& [dir, page, per_page] :
                     {std::tuple{"asc", 1, 7}, std::tuple{"desc", 4, 9}, std::tuple{"asc", 2, 300}}) {
                    models::InvoiceFilter f;
                    f.sort_by = by;
                    f.sort_dir = dir;
                    f.page = page;
                    f.per_page = per_page;
                    auto rows = list_invoice_rows(g.conn(), f, today);
                    ASSERT_TRUE(rows) << by << ": " << rows.error().message();
                    std::vector<StatusPageRow> got;
                    for (const auto& r : *rows)
                        got.emplace_back(r.id, std::string(status_page_word(r.status)), r.customer_name,
                                         status_page_cents(r.home_balance_due), status_page_cents(r.home_total));
                    EXPECT_EQ(got, plain_every_status_page(g.conn(), by, dir, page, per_page, today))
                        << "seed " << seed << ", stage " << stage << ", every status by " << by << " " << dir
                        << " page " << page;
                }
        }
    }
}

// One ask of the invoice list: its filter, order and page.
struct InvoiceListAsk {
    std::optional<std::string> status, sort_by, sort_dir, from, to, search;
    bool overdue_only = false;
    std::int32_t page = 1, per_page = 7;
};

// The plain scan of `a` on `today`: the status shown read as a word the list
// knows.
std::vector<StatusPageRow> plain_invoice_list_page(db::Connection& c, const InvoiceListAsk& a,
                                                   const std::string& today) {
    const std::string status = invoice_status_as_of_sql("i.", "?1");
    const std::string dir = a.sort_by && a.sort_dir == std::optional<std::string>("asc") ? " ASC" : " DESC";
    std::string sql = "SELECT i.id, " + status + ", " + std::string(kCustomerListedNameSql) +
                      ", CAST(ROUND(" QV_INVOICE_HOME_OPEN_SQL("i") " * 100) AS INTEGER), "
                      "CAST(ROUND(" QV_HOME_AMOUNT_SQL("i.total", "i") " * 100) AS INTEGER) "
                      "FROM invoices i NOT INDEXED LEFT JOIN customers c ON c.id = i.customer_id WHERE "
                      "(?2 IS NULL OR " + status + " = ?2) AND (?3 = 0 OR " + status + " = 'overdue') AND "
                      "i.invoice_date >= COALESCE(?4, '') AND i.invoice_date <= COALESCE(?5, '9999') AND (?8 IS "
                      "NULL OR i.invoice_number LIKE ?8 OR c.company_name LIKE ?8) ORDER BY " +
                      plain_sort_key(a.sort_by) + dir + ", i.id" + dir + " LIMIT ?6 OFFSET ?7";
    auto rows = c.query_all(
        sql,
        [](db::Stmt& st) {
            return StatusPageRow{st.get_int64(0), std::string(status_page_word(parse_invoice_status(st.get_text(1)))),
                                 std::string(st.get_text(2)), st.get_int64(3), st.get_int64(4)};
        },
        today, a.status, std::int64_t{a.overdue_only}, a.from, a.to, std::int64_t{a.per_page},
        std::int64_t{(a.page - 1) * a.per_page},
        a.search ? std::optional<std::string>("%" + *a.search + "%") : std::nullopt);
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    return rows ? *rows : std::vector<StatusPageRow>{};
}

// Every filter the invoice screen and the notifications send: every status,
// the overdue ones, a date range, searched numbers holding a 1 (many) and a
// customer's name (some), and each status.
std::vector<InvoiceListAsk> invoice_list_filters() {
    std::vector<InvoiceListAsk> f(3);
    f[1].overdue_only = true;
    f[2].from = "2026-11-15";
    f[2].to = "2026-12-20";
    for (const char* text : {"1", "Bolt"}) {
        InvoiceListAsk searched;
        searched.search = text;
        f.push_back(searched);
    }
    for (const char* word : {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"}) {
        InvoiceListAsk one;
        one.status = word;
        f.push_back(one);
    }
    return f;
}

struct InvoiceListPageShape {
    const char* dir;
    std::int32_t page, per_page;
};

// Each filter in each of `orders` and each page shape.
std::vector<InvoiceListAsk> invoice_list_asks(const std::vector<std::optional<std::string>>& orders,
                                              const std::vector<InvoiceListPageShape>& shapes) {
    std::vector<InvoiceListAsk> asks;
    for (const InvoiceListAsk& filter : invoice_list_filters())
        for (const auto& by : orders)
            for (const auto& [dir, page, per_page] : shapes) {
                InvoiceListAsk a = filter;
                a.sort_by = by;
                a.sort_dir = dir;
                a.page = page;
                a.per_page = per_page;
                asks.push_back(a);
            }
    return asks;
}

const std::vector<std::optional<std::string>> kInvoiceListOrders = {
    std::nullopt, "number", "customer", "date", "due", "status", "total", "balance"};

std::string invoice_list_ask_name(const InvoiceListAsk& a) {
    return a.status.value_or(a.overdue_only ? "overdue only"
                             : a.from       ? "dated"
                             : a.search     ? "searched " + *a.search
                                            : "every status") +
           " by " + a.sort_by.value_or("default") + " " + *a.sort_dir + " page " + std::to_string(a.page) + " of " +
           std::to_string(a.per_page);
}

// The list's page of `a` is the plain scan's (`what` names the books);
// returns the rows it showed.
std::int64_t expect_plain_invoice_list_page(db::Connection& c, const InvoiceListAsk& a, const std::string& today,
                                            const std::string& what) {
    models::InvoiceFilter f;
    f.status = a.status;
    if (a.overdue_only) f.overdue_only = true;
    f.sort_by = a.sort_by;
    f.sort_dir = a.sort_dir;
    f.date_from = a.from;
    f.date_to = a.to;
    f.search = a.search;
    f.page = a.page;
    f.per_page = a.per_page;
    auto rows = list_invoice_rows(c, f, today);
    EXPECT_TRUE(rows) << what << ", " << invoice_list_ask_name(a) << ": " << (rows ? "" : rows.error().message());
    if (!rows) return 0;
    std::vector<StatusPageRow> got;
    for (const auto& r : *rows)
        got.emplace_back(r.id, std::string(status_page_word(r.status)), r.customer_name,
                         status_page_cents(r.home_balance_due), status_page_cents(r.home_total));
    EXPECT_EQ(got, plain_invoice_list_page(c, a, today)) << what << ", " << invoice_list_ask_name(a);
    return static_cast<std::int64_t>(got.size());
}

// The list's page for any filter the invoice screen and the notifications
// send (every status, one status, the overdue ones, a date range, a search) in each
// order, both ways, first and later pages: exactly the plain scan's rows in
// its order (the status as of the day read on every row), on books whose
// invoice numbers tie under the natural order (a number and its lower-case
// twin), before and after overdue marks (some lapsed), once a stored
// status is none of the seven words (one in capitals, one another word) and
// some numbers have digits before their last run (no natural-order key),
// and with the number and total indexes held back.
TEST(InvoiceStatusPageReference, EveryFilterInEveryOrderIsThePlainScansPage) {
    const std::string today = "2026-12-30";
    const std::vector<InvoiceListAsk> asks =
        invoice_list_asks(kInvoiceListOrders,
                          {{"asc", 1, 7}, {"desc", 3, 7}, {"asc", 2, 9}, {"desc", 1, 200}, {"desc", 30, 7}});
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, today));
        company.exec("UPDATE invoices SET invoice_number = 'r-' || (id - 1) WHERE id % 9 = 0");
        for (int stage = 0; stage < 5; ++stage) {
            auto g = db::lock_connection(company.db());
            if (stage == 1) {
                ASSERT_TRUE(mark_overdue_invoices(g.conn(), "2027-01-09"));
                ASSERT_TRUE(g->exec_batch("UPDATE invoices SET balance_due = 0 WHERE id % 11 = 0; ANALYZE"));
            }
            if (stage == 2) {
                ASSERT_TRUE(mark_overdue_invoices(g.conn(), today));
            }
            if (stage == 3) {
                ASSERT_TRUE(g->exec_batch("UPDATE invoices SET status = 'Sent' WHERE id % 23 = 0; "
                                          "UPDATE invoices SET status = 'disputed' WHERE id % 29 = 0; "
                                          "UPDATE invoices SET invoice_number = 'A' || id || '-' || id "
                                          "WHERE id % 31 = 0"));
            }
            // The walks' indexes held back, as a bulk write does: the same
            // pages through the others.
            if (stage == 4) {
                ASSERT_TRUE(g->exec_batch("UPDATE invoices SET invoice_number = 'R-' || id WHERE id % 31 = 0; "
                                          "DROP INDEX qv_perf_invoices_number_key; "
                                          "DROP INDEX qv_perf_invoices_total_standing"));
            }
            const std::string what = "seed " + std::to_string(seed) + ", stage " + std::to_string(stage);
            std::int64_t shown = 0;
            for (const InvoiceListAsk& a : asks) shown += expect_plain_invoice_list_page(g.conn(), a, today, what);
            EXPECT_GT(shown, 3000) << what << ": the books hold too few pages to tell";
        }
    }
}

// By number, on books where some invoice numbers have another shape than
// the natural-order key's (digits before their last run), falling before,
// between and after the keyed ones, some of them equal in the collation
// ("A1-4" and "a1-4") or nearly ("INV-4-2" and "inv-04-2"), among keyed
// numbers that tie or nearly ("INV-7", "inv-7", "Inv-7", "INV-07",
// "INV-007"): every filter in every order and page shape is the plain
// scan's, with a few of them, with up to the most a list merges, and past
// that (one more); the few merged into the walk of the number key up to the
// most, and past it every invoice sorted; and with the key's index held
// back (the same merge, unnamed) or the index of the others (sorted).
TEST(InvoiceStatusPageReference, ByNumberTheFewOfAnotherShapeAreMergedIntoTheKeysWalk) {
    const std::string today = "2026-12-30";
    const std::vector<InvoiceListAsk> asks = invoice_list_asks(kInvoiceListOrders, {{"asc", 1, 7},
                                                              {"desc", 3, 7},
                                                              {"asc", 20, 7},
                                                              {"desc", 20, 9},
                                                              {"asc", 1, 300},
                                                              {"desc", 1, 300},
                                                              {"asc", 60, 7}});
    constexpr int kInvoices = 480;
    const std::int64_t most = rows::kMostUnkeyedNumbers;
    static_assert(rows::kMostUnkeyedNumbers + 1 < kInvoices / 2, "the books hold keyed numbers past the most");
    for (unsigned seed = 1; seed <= 2; ++seed) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, today, kInvoices));
        {
            auto g = db::lock_connection(company.db());
            ASSERT_TRUE(mark_overdue_invoices(g.conn(), "2027-01-09"));
            ASSERT_TRUE(g->exec_batch("UPDATE invoices SET balance_due = 0 WHERE id % 11 = 0"));
        }
        // How many numbers have another shape at each stage; the last two
        // with an index held back.
        const std::int64_t counts[] = {3, 17, most - 1, most, most + 1, 17, 17};
        for (int stage = 0; stage < 7; ++stage) {
            const std::int64_t unkeyed = counts[stage];
            auto g = db::lock_connection(company.db());
            // Keyed numbers, six to a value: "INV-2", "inv-2", "INV-02",
            // "Inv-2", "INV-002", "iNV-2"; then the chosen few, spread over
            // the books, renumbered in five shapes: "A1-4" and "a1-4" before
            // every keyed number, "INV-4-2" and "inv-04-2" between two, and
            // "Z9-<id>" after them all.
            ASSERT_TRUE(g->exec_batch(
                "UPDATE invoices SET invoice_number = 'tmp-' || id; "
                "UPDATE invoices SET invoice_number = CASE id % 6 WHEN 0 THEN 'INV-' WHEN 1 THEN 'inv-' WHEN 2 "
                "THEN 'INV-0' WHEN 3 THEN 'Inv-' WHEN 4 THEN 'INV-00' ELSE 'iNV-' END || (id / 6 + 1)"));
            ASSERT_TRUE(g->execute(
                "UPDATE invoices SET invoice_number = CASE id % 5 WHEN 0 THEN 'A1-' || (id / 5) WHEN 1 THEN 'a1-' || "
                "(id / 5) WHEN 2 THEN 'INV-' || (id / 5) || '-2' WHEN 3 THEN 'inv-0' || (id / 5) || '-2' ELSE 'Z9-' "
                "|| id END WHERE id IN (SELECT id FROM invoices ORDER BY id * 7919 % 1009 LIMIT ?1)",
                unkeyed));
            if (stage == 5) {
                ASSERT_TRUE(g->exec_batch("ANALYZE; DROP INDEX qv_perf_invoices_number_key"));
            }
            if (stage == 6) {
                ASSERT_TRUE(g->exec_batch("DROP INDEX qv_perf_invoices_number_unkeyed"));
            }
            const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(unkeyed) +
                                     " numbers of another shape, stage " + std::to_string(stage);
            auto n = g->query_row("SELECT COUNT(*) FROM invoices WHERE NOT " +
                                      natural_number_keyed_sql("invoice_number"),
                                  [](const db::Stmt& st) { return st.get_int64(0); });
            ASSERT_TRUE(n);
            ASSERT_EQ(*n, unkeyed) << what;
            const bool merged = unkeyed <= most && stage != 6;
            std::int64_t shown = 0;
            for (const InvoiceListAsk& a : asks) {
                std::int64_t rows = 0;
                const auto ran = test::statements_run(g.conn(), [&] {
                    rows = expect_plain_invoice_list_page(g.conn(), a, today, what);
                });
                shown += rows;
                if (a.sort_by != std::optional<std::string>("number") || a.from) continue;
                // The few read apart in the collation, when merged; the keyed
                // walked in their key's order, sorting nothing.
                bool read_apart = false;
                for (const std::string& sql : ran) {
                    if (sql.find("ORDER BY i.invoice_number COLLATE NATURALSORT") != std::string::npos &&
                        sql.find("NOT " + natural_number_keyed_sql("i.invoice_number")) != std::string::npos)
                        read_apart = true;
                    const bool walk = sql.find("INDEXED BY qv_perf_invoices_number_key") != std::string::npos;
                    if (merged && stage != 5 && walk) {
                        EXPECT_EQ(test::statement_plan(g.conn(), sql).find("TEMP B-TREE"), std::string::npos)
                            << what << ", " << invoice_list_ask_name(a) << ": " << sql;
                    }
                }
                EXPECT_EQ(read_apart, merged) << what << ", " << invoice_list_ask_name(a);
            }
            EXPECT_GT(shown, 5000) << what << ": the books hold too few pages to tell";
        }
    }
}

// The status a page's walk tests on an invoice whose stored status it knows
// is the whole rule's on every such row, on the day written and on days the
// marks and the clock have moved past, where the two texts' NULLs included;
// a word that is no status gets the whole rule, never itself spliced in.
TEST(InvoiceStatusPageReference, AStoredStatusReadsAsTheWholeRuleOnEveryRowOfIt) {
    const std::string today = "2026-12-30";
    const char* const words[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, today));
        auto g = db::lock_connection(company.db());
        ASSERT_TRUE(mark_overdue_invoices(g.conn(), "2027-01-09"));
        ASSERT_TRUE(g->exec_batch("UPDATE invoices SET balance_due = NULL WHERE id % 13 = 0; "
                                  "UPDATE invoices SET balance_due = 0 WHERE id % 11 = 0"));
        std::int64_t moved = 0;
        for (const char* day : {"2026-12-01", "2026-12-30", "2027-01-09", "2027-03-01"})
            for (const char* word : words) {
                const std::string whole = invoice_status_as_of_sql("i.", "?1");
                const std::string known = invoice_stored_status_as_of_sql(word, "i.", "?1");
                auto differ = g->query_row("SELECT COUNT(*) FROM invoices i WHERE i.status = ?2 AND " + known +
                                               " IS NOT " + whole,
                                           [](const db::Stmt& st) { return st.get_int64(0); }, day, word);
                ASSERT_TRUE(differ);
                EXPECT_EQ(*differ, 0) << "seed " << seed << ", " << word << " on " << day;
                auto n = g->query_row("SELECT COUNT(*) FROM invoices i WHERE i.status = ?2 AND " + known +
                                          " <> i.status",
                                      [](const db::Stmt& st) { return st.get_int64(0); }, day, word);
                ASSERT_TRUE(n);
                moved += *n;
            }
        EXPECT_GT(moved, 20) << "seed " << seed << ": too few rows read as other than stored to tell";
    }
    const std::string odd = invoice_stored_status_as_of_sql("x') OR (1", "i.", "?1");
    EXPECT_EQ(odd, invoice_status_as_of_sql("i.", "?1"));
}

}  // namespace
}  // namespace qv::repo
