// The invoice list's pages in date order, with and without planner
// statistics: the invoices are read from an index in the page's own order
// (the date, then the id), so a page never sorts every invoice of the
// period, and the rows come in that order.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

struct InvoiceListPlanCase {
    const char* what;
    models::InvoiceFilter filter;
};

models::InvoiceFilter invoice_list_plan_filter(std::optional<std::string> from, std::optional<std::string> to,
                                               std::optional<std::string> sort_by, std::optional<std::string> dir,
                                               std::int32_t page) {
    models::InvoiceFilter f;
    f.date_from = std::move(from);
    f.date_to = std::move(to);
    f.sort_by = std::move(sort_by);
    f.sort_dir = std::move(dir);
    f.page = page;
    f.per_page = 50;
    return f;
}

TEST(InvoiceListPlans, DatePagesReadAnIndexInTheirOrderAndSortNothing) {
    // 3,000 invoices over 60 days, every day's invoices written out of date order.
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('C1'), ('C2');";
    for (int n = 0; n < 3000; ++n) {
        const int day = (n * 37) % 60;
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
               "VALUES ('P-" + std::to_string(n) + "', " + std::to_string(1 + n % 2) + ", date('2026-01-01', '+" +
               std::to_string(day) + " days'), '2026-04-01', 'sent', 10, 10);";
    }
    test::CompanyDb company;
    company.exec(sql + "COMMIT;");
    const InvoiceListPlanCase cases[] = {
        {"first page", invoice_list_plan_filter(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1)},
        {"page 20", invoice_list_plan_filter(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 20)},
        {"a period", invoice_list_plan_filter("2026-01-10", "2026-01-20", std::nullopt, std::nullopt, 1)},
        {"from a day", invoice_list_plan_filter("2026-02-01", std::nullopt, std::nullopt, std::nullopt, 2)},
        {"by date, oldest first", invoice_list_plan_filter(std::nullopt, std::nullopt, "date", "asc", 3)},
        {"by date, newest first", invoice_list_plan_filter(std::nullopt, "2026-02-10", "date", "desc", 1)},
    };
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        for (const auto& c : cases) {
            auto g = db::lock_connection(company.db());
            std::vector<std::string> ran;
            sqlite3_trace_v2(
                g.conn().raw(), SQLITE_TRACE_STMT,
                [](unsigned, void* out, void*, void* text) {
                    static_cast<std::vector<std::string>*>(out)->push_back(static_cast<const char*>(text));
                    return 0;
                },
                &ran);
            auto rows = list_invoice_rows(g.conn(), c.filter);
            sqlite3_trace_v2(g.conn().raw(), 0, nullptr, nullptr);
            ASSERT_TRUE(rows) << c.what;
            ASSERT_EQ(rows->size(), 50u) << c.what << ", " << statistics;
            const bool ascending = c.filter.sort_dir == std::optional<std::string>("asc");
            for (std::size_t i = 1; i < rows->size(); ++i) {
                const auto& a = (*rows)[ascending ? i - 1 : i];
                const auto& b = (*rows)[ascending ? i : i - 1];
                EXPECT_TRUE(a.invoice_date < b.invoice_date || (a.invoice_date == b.invoice_date && a.id < b.id))
                    << c.what << ", " << statistics << ": row " << i;
            }
            ASSERT_EQ(ran.size(), 1u) << c.what;
            // The page's own text, its values left unbound.
            auto plan = g->query_all("EXPLAIN QUERY PLAN " + ran.front(), [](db::Stmt& st) { return st.get_text(3); });
            ASSERT_TRUE(plan) << c.what;
            std::string text;
            for (const auto& row : *plan) text += row + "\n";
            EXPECT_EQ(text.find("TEMP B-TREE"), std::string::npos) << c.what << ", " << statistics << ":\n" << text;
            EXPECT_NE(text.find(" i USING INDEX qv_perf_invoices_standing_settled"), std::string::npos)
                << c.what << ", " << statistics << ":\n" << text;
        }
    }
}

// `ran` without the looks at the schema (its version, and its rows when
// that changed): a status page asks which day the index of one due day it
// may walk was made for (db/due_day_indexes.hpp).
std::vector<std::string> without_schema_looks(std::vector<std::string> ran) {
    std::erase_if(ran, [](const std::string& sql) {
        return sql == "PRAGMA schema_version" || sql.find("FROM sqlite_schema") != std::string::npos;
    });
    return ran;
}

TEST(InvoiceListPlans, OverduePagesWalkTheOpenInvoicesOfEachLagByDate) {
    // 3,000 invoices of every status over 60 days, due on one of five terms.
    const char* const kinds[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    const char* const kTerms[] = {"0", "+15", "+30", "+60", "-5"};
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('C1'), ('C2');";
    for (int n = 0; n < 3000; ++n)
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
               "VALUES ('O-" + std::to_string(n) + "', " + std::to_string(1 + n % 2) + ", date('2026-01-01', '+" +
               std::to_string((n * 37) % 60) + " days'), date('2026-01-01', '+" + std::to_string((n * 37) % 60) +
               " days', '" + kTerms[(n / 5) % 5] + " days'), '" + kinds[n % 7] + "', 10, " +
               (n % 5 == 0 ? "0" : "10") + ");";
    test::CompanyDb company;
    company.exec(sql + "COMMIT;");
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        // Pages 1 and 4 of five, and every overdue invoice (0: no page).
        for (int page : {1, 4, 0}) {
            models::InvoiceFilter f;
            f.overdue_only = true;
            if (page > 0) {
                f.page = page;
                f.per_page = 5;
            }
            auto g = db::lock_connection(company.db());
            const auto ran = test::statements_run(g.conn(), [&] {
                auto rows = list_invoice_rows(g.conn(), f, "2026-02-15");
                ASSERT_TRUE(rows);
                if (page > 0) EXPECT_EQ(rows->size(), 5u) << statistics;
                else EXPECT_GT(rows->size(), 5u) << statistics;
            });
            // The lags found in the index, then the rows, in one transaction.
            std::vector<std::string> read;
            for (const auto& r : without_schema_looks(ran))
                if (r != "BEGIN" && r != "COMMIT") read.push_back(r);
            ASSERT_EQ(read.size(), 2u) << statistics << ", page " << page;
            const std::string lags = test::statement_plan(g.conn(), read[0]);
            EXPECT_NE(lags.find("SEARCH i USING INDEX qv_perf_invoices_owing_lag (<expr>>?)"), std::string::npos)
                << statistics << ":\n" << lags;
            // Each of the five lags and the dates that give none walked in
            // its range of the index, the marks a late fee keeps found by
            // status and due day; no invoice scanned. The walks are merged
            // in their order: only the marks are sorted, and a later page's
            // rows once read by id (the first is read in the walks).
            const std::string text = test::statement_plan(g.conn(), read[1]);
            const auto count = [&](std::string_view what) {
                std::size_t n = 0;
                for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
                return n;
            };
            EXPECT_EQ(count("SEARCH i USING INDEX qv_perf_invoices_owing_lag (<expr>=?"), 6u)
                << statistics << ", page " << page << ":\n" << text;
            EXPECT_EQ(count("SEARCH i USING INDEX qv_perf_invoices_standing_as_of (standing=? AND due_date>?)"), 1u)
                << statistics << ", page " << page << ":\n" << text;
            EXPECT_EQ(count("TEMP B-TREE"), page > 1 ? 2u : 1u) << statistics << ", page " << page << ":\n" << text;
            EXPECT_EQ(text.find("SCAN i"), std::string::npos) << statistics << ", page " << page << ":\n" << text;
        }
        models::InvoiceFilter overdue;
        overdue.overdue_only = true;
        auto g = db::lock_connection(company.db());
        // Their count reads the kept groups of open invoices, a row per due
        // date, and of the invoices only the few dated after the day.
        const auto grouped = test::statements_run(g.conn(), [&] {
            auto n = count_invoice_rows(g.conn(), overdue, "2026-02-15");
            ASSERT_TRUE(n);
            EXPECT_GT(*n, 5);
        });
        bool read_groups = false;
        for (const auto& sql : grouped) {
            const std::string text = test::statement_plan(g.conn(), sql);
            read_groups = read_groups || text.find("qv_perf_opendue_groups") != std::string::npos;
            EXPECT_EQ(text.find("SCAN i"), std::string::npos) << statistics << ":\n" << text;
            EXPECT_EQ(text.find("SCAN invoices"), std::string::npos) << statistics << ":\n" << text;
        }
        EXPECT_TRUE(read_groups) << statistics;
        // Without those groups, the count reads the overdue rule's index
        // alone: no invoice row, no customer.
        ASSERT_TRUE(g->exec_batch("SAVEPOINT no_groups; DROP TRIGGER qv_perf_opendue_doc_added"));
        const auto counted = test::statements_run(g.conn(), [&] {
            auto n = count_invoice_rows(g.conn(), overdue, "2026-02-15");
            ASSERT_TRUE(n);
            EXPECT_GT(*n, 5);
        });
        // (After the look at the groups, which finds them not whole.)
        ASSERT_FALSE(counted.empty());
        // Each part walks only its range of the overdue rule's index (the
        // open and marked ones due before the day, the marked ones due on it
        // or later).
        const std::string plan = test::statement_plan(g.conn(), counted.back());
        EXPECT_EQ(plan,
                  "SCAN CONSTANT ROW\n"
                  "SCALAR SUBQUERY 1\n"
                  "SEARCH i USING COVERING INDEX qv_perf_invoices_standing_as_of (standing=? AND due_date<?)\n"
                  "SCALAR SUBQUERY 2\n"
                  "SEARCH i USING COVERING INDEX qv_perf_invoices_standing_as_of (standing=? AND due_date>?)\n")
            << statistics;
        ASSERT_TRUE(g->exec_batch("ROLLBACK TO no_groups; RELEASE no_groups"));
    }
}

// The word of a status read back (the enum's order).
std::string_view status_word(models::InvoiceStatus s) {
    constexpr std::string_view kWords[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    return kWords[static_cast<int>(s)];
}

// A status's page (as of a day) holds exactly the invoices the whole list
// shows with that status, in the page's order, and walks each stored status
// that can read as it by date: no sort of the status's invoices, whatever
// share of the book they are.
// 2,100 invoices over 60 days of every stored status, due over 90 days
// around 2026-02-15; one in five settled, one in nine with a late fee
// charged on 2026-01-05 (which keeps the mark of most), so that marks lapse
// both ways (settled, or not yet due) and open ones fall due.
std::string status_pages_plan_books_sql() {
    const char* const kinds[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('C1'), ('C2');";
    for (int n = 0; n < 2100; ++n) {
        const bool settled = n % 5 == 0;
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid, "
               "balance_due, late_fee_amount, late_fee_applied_at, viewed_at) VALUES ('S-" + std::to_string(n) + "', " +
               std::to_string(1 + n % 2) + ", date('2026-01-01', '+" + std::to_string((n * 37) % 60) +
               " days'), date('2026-01-01', '+" + std::to_string((n * 53) % 90) + " days'), '" + kinds[n % 7] +
               "', 10, " + (settled ? "10, 0" : n % 3 == 0 ? "4, 6" : "0, 10") + ", " + (n % 9 == 0 ? "2, '2026-01-05'" : "0, NULL") +
               ", " + (n % 4 == 0 ? "'2026-01-05'" : "NULL") + ");";
    }
    return sql + "COMMIT;";
}

// The ids of the page of `f` (its status, paging and date order) among
// `all`, the unfiltered list of the day, newest first.
std::vector<std::int64_t> status_plan_page_ids(const std::vector<models::InvoiceListRow>& all,
                                               const models::InvoiceFilter& f) {
    std::vector<std::int64_t> ids;
    for (const auto& r : all)
        if (status_word(r.status) == *f.status && (!f.date_from || r.invoice_date >= *f.date_from) &&
            (!f.date_to || r.invoice_date <= *f.date_to))
            ids.push_back(r.id);
    if (f.sort_dir == std::optional<std::string>("asc")) std::reverse(ids.begin(), ids.end());
    const std::size_t skip = static_cast<std::size_t>((*f.page - 1) * *f.per_page);
    ids.erase(ids.begin(), ids.begin() + std::min(skip, ids.size()));
    if (ids.size() > static_cast<std::size_t>(*f.per_page)) ids.resize(*f.per_page);
    return ids;
}

TEST(InvoiceListPlans, StatusPagesWalkEachStoredStatusByDateAndHoldWhatTheListShows) {
    test::CompanyDb company;
    company.exec(status_pages_plan_books_sql());
    const std::string today = "2026-02-15";

    struct StatusPageCase {
        const char* status;
        std::optional<std::string> sort_by, sort_dir, from, to;
        std::int32_t page, per_page;
    };
    const StatusPageCase cases[] = {
        {"paid", {}, {}, {}, {}, 1, 25},
        {"paid", {}, {}, {}, {}, 3, 25},
        {"overdue", {}, {}, {}, {}, 1, 40},
        {"overdue", {}, {}, {}, {}, 4, 40},
        {"sent", {}, {}, {}, {}, 2, 30},
        {"viewed", "date", "asc", {}, {}, 2, 20},
        {"partial", "date", "desc", "2026-01-10", "2026-02-10", 1, 30},
        {"overdue", "date", "asc", "2026-01-20", {}, 2, 15},
        {"draft", {}, {}, {}, {}, 1, 500},
        {"void", {}, {}, {}, "2026-01-30", 2, 50},
        {"nonsense", {}, {}, {}, {}, 1, 50},
    };
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        // Every invoice as the unfiltered list shows it on the day, newest first.
        models::InvoiceFilter everything;
        auto all = list_invoice_rows(g.conn(), everything, today);
        ASSERT_TRUE(all);
        ASSERT_EQ(all->size(), 2100u);
        for (const auto& c : cases) {
            const std::string what = std::string(c.status) + " page " + std::to_string(c.page) +
                                     (c.sort_dir ? " " + *c.sort_dir : "") + (c.from || c.to ? " dated" : "") + ", " +
                                     statistics;
            models::InvoiceFilter f;
            f.status = c.status;
            f.sort_by = c.sort_by;
            f.sort_dir = c.sort_dir;
            f.date_from = c.from;
            f.date_to = c.to;
            f.page = c.page;
            f.per_page = c.per_page;
            std::vector<std::int64_t> expected;
            for (const auto& r : *all)
                if (status_word(r.status) == std::string_view(c.status) &&
                    (!c.from || r.invoice_date >= *c.from) && (!c.to || r.invoice_date <= *c.to))
                    expected.push_back(r.id);
            if (c.sort_dir == std::optional<std::string>("asc")) std::reverse(expected.begin(), expected.end());
            const std::size_t skip = static_cast<std::size_t>((c.page - 1) * c.per_page);
            expected.erase(expected.begin(), expected.begin() + std::min(skip, expected.size()));
            if (expected.size() > static_cast<std::size_t>(c.per_page)) expected.resize(c.per_page);
            if (std::string_view(c.status) != "nonsense" && std::string_view(c.status) != "draft") {
                EXPECT_FALSE(expected.empty()) << what << ": the fixture holds no such page";
            }

            std::vector<std::int64_t> got;
            const auto ran = without_schema_looks(test::statements_run(g.conn(), [&] {
                auto rows = list_invoice_rows(g.conn(), f, today);
                ASSERT_TRUE(rows) << what;
                for (const auto& r : *rows) {
                    got.push_back(r.id);
                    EXPECT_EQ(status_word(r.status), std::string_view(c.status)) << what;
                }
            }));
            EXPECT_EQ(got, expected) << what;
            // A status only ever stored as itself is one statement, as is
            // the overdue page, one walk of those its indexes key overdue.
            // Another is read in one transaction: first a look for walks
            // that hold no row, in their indexes alone (its lapsed marks by
            // balance and by due day), then the page. (A page asks the
            // schema which day its indexes keyed by one were made for, left
            // out here.)
            const std::string_view status = c.status;
            const bool one_walk = status == "draft" || status == "void" || status == "nonsense" || status == "overdue";
            ASSERT_EQ(ran.size(), one_walk ? 1u : 4u) << what;
            if (!one_walk) {
                EXPECT_EQ(ran.front(), "BEGIN") << what;
                EXPECT_EQ(ran.back(), "COMMIT") << what;
                const std::string looked = test::statement_plan(g.conn(), ran[1]);
                const std::vector<std::string> looks = {
                    "INDEX qv_perf_invoices_standing_balance (<expr>=? AND balance_due<?)",
                    "INDEX qv_perf_invoices_standing_as_of (standing=? AND due_date>?)"};
                for (const std::string& look : looks)
                    EXPECT_NE(looked.find(look), std::string::npos) << what << ":\n" << looked;
                EXPECT_EQ(looked.find("SCAN i"), std::string::npos) << what << ":\n" << looked;
            }
            // A later page is found before its rows are read: only its own
            // rows may be sorted again once found. The first page is the
            // merge of the walks itself, each row read as the merge takes it.
            const std::string plan = test::statement_plan(g.conn(), one_walk ? ran.front() : ran[2]);
            const bool first_page = c.page <= 1;
            // Only the few lapsed marks (found by balance or due day) are
            // sorted; every stored status is walked in the page's order. A
            // sort belongs to the last walk of the invoices before it.
            const std::string walk = first_page ? plan : plan.substr(0, plan.find("SCAN p\n"));
            std::string sorted_after;
            for (std::size_t at = walk.find("TEMP B-TREE"); at != std::string::npos;
                 at = walk.find("TEMP B-TREE", at + 1)) {
                const std::size_t searched = walk.rfind("SEARCH i ", at), scanned = walk.rfind("SCAN i", at);
                const std::size_t line =
                    searched == std::string::npos ? scanned
                    : scanned == std::string::npos ? searched
                                                   : std::max(searched, scanned);
                sorted_after += line == std::string::npos ? std::string("nothing")
                                                          : walk.substr(line, walk.find('\n', line) - line);
                sorted_after += "\n";
            }
            for (std::size_t at = 0; at < sorted_after.size();) {
                const std::size_t end = sorted_after.find('\n', at);
                const std::string line = sorted_after.substr(at, end - at);
                EXPECT_TRUE(line.find("(<expr>=? AND balance_due<?)") != std::string::npos ||
                            line.find("(standing=? AND due_date>?)") != std::string::npos)
                    << what << ": a sort after " << line << "\n" << plan;
                at = end + 1;
            }
            EXPECT_NE(walk.find(" INDEX qv_perf_invoices_standing_dated (<expr>=?"), std::string::npos)
                << what << ":\n" << plan;
            if (first_page) {
                EXPECT_EQ(plan.find("MATERIALIZE"), std::string::npos) << what << ":\n" << plan;
            } else {
                EXPECT_NE(plan.find("SCAN p\n"), std::string::npos) << what << ":\n" << plan;
            }
        }
    }
}

// A status page in each other order the list offers walks each stored
// status in an index in that order (by customer: the customers in name
// order, each one's invoices through the customer index), so no more than
// the few lapsed marks (found by balance or due day) and the ties of one
// name are sorted, however many invoices hold the status. By total (an
// index without the standing) a standing holding fewer invoices than the
// page's end is found in the standing index and sorted instead.
TEST(InvoiceListPlans, StatusPagesInEveryOrderWalkAnIndexInThatOrder) {
    test::CompanyDb company;
    company.exec(status_pages_plan_books_sql());
    const std::string today = "2026-02-15";
    struct OrderCase {
        const char* sort_by;
        const char* walked;  // the walk of the page's own stored status
    };
    const OrderCase orders[] = {
        {"due", " INDEX qv_perf_invoices_standing_due (<expr>=?"},
        {"total", " INDEX qv_perf_invoices_total_standing"},
        {"balance", " INDEX qv_perf_invoices_standing_balance (<expr>=?"},
        {"status", " INDEX qv_perf_invoices_standing_rule (<expr>=?"},
        {"customer", "SCAN c USING INDEX qv_perf_customers_listed_name"},
    };
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        for (const auto& o : orders)
            for (const char* status : {"paid", "overdue", "sent", "void"})
                for (const char* dir : {"asc", "desc"})
                    for (std::int32_t page : {1, 3}) {
                        const std::string what = std::string(status) + " by " + o.sort_by + " " + dir + " page " +
                                                 std::to_string(page) + ", " + statistics;
                        models::InvoiceFilter f;
                        f.status = status;
                        f.sort_by = o.sort_by;
                        f.sort_dir = dir;
                        f.page = page;
                        // By total, pages of one, so that most statuses of
                        // the fixture hold many times the page's end.
                        const bool by_total = std::string_view(o.sort_by) == "total";
                        f.per_page = by_total ? 1 : 20;
                        const auto ran = test::statements_run(g.conn(), [&] {
                            auto rows = list_invoice_rows(g.conn(), f, today);
                            ASSERT_TRUE(rows) << what;
                            EXPECT_FALSE(rows->empty()) << what << ": the fixture holds no such page";
                        });
                        ASSERT_FALSE(ran.empty()) << what;
                        // The page is the last statement (before COMMIT, when
                        // it has looks of its own to share its transaction).
                        const std::string plan = test::statement_plan(
                            g.conn(), ran.back() == "COMMIT" ? ran[ran.size() - 2] : ran.back());
                        const std::string walk = page <= 1 ? plan : plan.substr(0, plan.find("SCAN p\n"));
                        auto held = g->query_row("SELECT COUNT(*) FROM invoices WHERE standing = ?1",
                                                 [](const db::Stmt& st) { return st.get_int64(0); }, status);
                        ASSERT_TRUE(held);
                        const bool sorted_few = by_total && *held < page * *f.per_page;
                        EXPECT_NE(walk.find(sorted_few ? " INDEX qv_perf_invoices_standing_rule (<expr>=?)" : o.walked),
                                  std::string::npos)
                            << what << ":\n" << plan;
                        // In an index without the standing, the overdue page
                        // is one walk of every standing it can hold, not a
                        // merge with a walk of the late fees' few marks.
                        if (std::string_view(status) == "overdue" &&
                            (by_total || std::string_view(o.sort_by) == "customer")) {
                            EXPECT_EQ(walk.find("MERGE"), std::string::npos) << what << ":\n" << plan;
                        }
                        for (std::size_t at = walk.find("TEMP B-TREE"); at != std::string::npos;
                             at = walk.find("TEMP B-TREE", at + 1)) {
                            const std::size_t line = walk.rfind("SEARCH i ", at);
                            const std::string after =
                                line == std::string::npos ? "" : walk.substr(line, walk.find('\n', line) - line);
                            const bool few = after.find("(<expr>=? AND balance_due<?)") != std::string::npos ||
                                             after.find("(standing=? AND due_date>?)") != std::string::npos ||
                                             (sorted_few && after.find("qv_perf_invoices_standing_rule (<expr>=?)") !=
                                                                std::string::npos);
                            // (Only the customers' names tie in number: the
                            // invoices of one balance go by id in its index.)
                            const bool ties = std::string_view(o.sort_by) == "customer" &&
                                              walk.compare(at, 38, "TEMP B-TREE FOR RIGHT PART OF ORDER BY") == 0;
                            EXPECT_TRUE(few || ties) << what << ": a sort after " << after << "\n" << plan;
                        }
                    }
    }
}

// With the indexes keyed by a day before the page's (db/due_day_indexes.hpp),
// a page of an open status in date or status order walks its standing's key
// 0 there in the page's order, sorting only the few fallen due that owe
// nothing, and its statement, compiled once, is not compiled again for each
// new binding of the day.
TEST(InvoiceListPlans, OpenStatusPagesWalkTheInvoicesNotYetDue) {
    test::CompanyDb company;
    company.exec(status_pages_plan_books_sql());
    const std::string today = "2026-02-15";
    struct AheadCase {
        const char* sort_by;
        const char* walked;
    };
    const AheadCase orders[] = {
        {"date", " INDEX qv_perf_invoices_standing_dated (<expr>=?)"},
        {"status", " INDEX qv_perf_invoices_standing_rule (<expr>=?)"},
    };
    auto g = db::lock_connection(company.db());
    ASSERT_TRUE(db::refresh_due_day_indexes(g.conn(), "2026-02-01"));
    const auto compiled_again = [&] {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(g.conn().raw(), nullptr); st;
             st = sqlite3_next_stmt(g.conn().raw(), st))
            if (std::string_view(sqlite3_sql(st)).find(" THEN 1 ELSE 0 END") != std::string_view::npos)
                n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        return n;
    };
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") {
            ASSERT_TRUE(g->exec_batch("ANALYZE"));
        }
        for (const auto& o : orders)
            for (const char* status : {"sent", "viewed", "partial"})
                for (const char* dir : {"asc", "desc"})
                    for (std::int32_t page : {1, 3}) {
                        const std::string what = std::string(status) + " by " + o.sort_by + " " + dir + " page " +
                                                 std::to_string(page) + ", " + statistics;
                        models::InvoiceFilter f;
                        f.status = status;
                        f.sort_by = o.sort_by;
                        f.sort_dir = dir;
                        f.page = page;
                        f.per_page = 10;
                        const auto ran = test::statements_run(g.conn(), [&] {
                            for (int call = 0; call < 3; ++call) {
                                auto rows = list_invoice_rows(g.conn(), f, today);
                                ASSERT_TRUE(rows) << what;
                                EXPECT_FALSE(rows->empty()) << what << ": the fixture holds no such page";
                            }
                        });
                        ASSERT_GE(ran.size(), 2u) << what;
                        const std::string plan = test::statement_plan(g.conn(), ran[ran.size() - 2]);
                        const std::string walk = page <= 1 ? plan : plan.substr(0, plan.find("SCAN p\n"));
                        EXPECT_NE(walk.find(o.walked), std::string::npos) << what << ":\n" << plan;
                        for (std::size_t at = walk.find("TEMP B-TREE"); at != std::string::npos;
                             at = walk.find("TEMP B-TREE", at + 1)) {
                            const std::size_t line = walk.rfind("SEARCH i ", at);
                            const std::string after =
                                line == std::string::npos ? "" : walk.substr(line, walk.find('\n', line) - line);
                            EXPECT_TRUE(after.find("(<expr>=? AND balance_due<?)") != std::string::npos ||
                                        after.find("(<expr>=? AND balance_due=?)") != std::string::npos)
                                << what << ": a sort after " << after << "\n" << plan;
                        }
                        EXPECT_EQ(compiled_again(), 0) << what;
                    }
    }
}

// Once the overdue marks are written on the day, no mark has lapsed: each
// status page walks those its indexes key as that status alone (the overdue
// page, the open invoices fallen due and the marks a late fee keeps), in
// the page's order, merging and sorting nothing. A marked invoice settled takes the standing paid with its
// balance: the paid page still walks that standing alone, and holds it.
TEST(InvoiceListPlans, StatusPagesOfMarkedBooksWalkTheirOwnStatusAlone) {
    test::CompanyDb company;
    company.exec(status_pages_plan_books_sql());
    const std::string today = "2026-02-15";
    // A settled invoice is paid, as the program leaves it.
    company.exec("UPDATE invoices SET status = 'paid' WHERE status IN ('sent', 'viewed', 'partial') AND "
                 "balance_due <= 0.005");
    const auto overdue = [](const models::InvoiceFilter& f) {
        return f.status == std::optional<std::string>("overdue");
    };
    const auto page_plan = [&](db::Connection& conn, const models::InvoiceFilter& f, const std::string& what) {
        auto all = list_invoice_rows(conn, models::InvoiceFilter{}, today);
        EXPECT_TRUE(all) << what;
        if (!all) return std::string();
        const std::vector<std::int64_t> expected = status_plan_page_ids(*all, f);
        EXPECT_FALSE(expected.empty()) << what << ": the fixture holds no such page";
        std::vector<std::int64_t> got;
        const auto ran = without_schema_looks(test::statements_run(conn, [&] {
            auto rows = list_invoice_rows(conn, f, today);
            ASSERT_TRUE(rows) << what;
            for (const auto& r : *rows) got.push_back(r.id);
        }));
        EXPECT_EQ(got, expected) << what;
        // (The overdue page is the walk alone; another page looks for its
        // lapsed marks in the same transaction first.)
        const std::size_t statements = overdue(f) ? 1u : 4u;
        EXPECT_EQ(ran.size(), statements) << what;
        return ran.size() == statements ? test::statement_plan(conn, ran[overdue(f) ? 0 : 2]) : std::string();
    };
    const auto filter = [](const char* status, std::int32_t page, std::optional<std::string> dir) {
        models::InvoiceFilter f;
        f.status = status;
        if (dir) f.sort_by = "date";
        f.sort_dir = std::move(dir);
        f.page = page;
        f.per_page = 20;
        return f;
    };
    std::int64_t settled = 0;
    for (const char* statistics : {"without statistics", "with statistics"}) {
        {
            auto g = db::lock_connection(company.db());
            if (std::string(statistics) == "with statistics") {
                ASSERT_TRUE(g->exec_batch("ANALYZE"));
            }
            ASSERT_TRUE(mark_overdue_invoices(g.conn(), today));
            // As the marks' steps leave them: keyed by the day.
            ASSERT_TRUE(db::refresh_due_day_indexes(g.conn(), today));
        }
        for (const char* status : {"paid", "sent", "viewed", "partial", "overdue"})
            for (const auto& [page, dir] : {std::pair<std::int32_t, std::optional<std::string>>{1, {}},
                                            {3, {}},
                                            {2, "asc"}}) {
                const std::string what = std::string(status) + " page " + std::to_string(page) +
                                         (dir ? " " + *dir : "") + ", " + statistics;
                auto g = db::lock_connection(company.db());
                const std::string plan = page_plan(g.conn(), filter(status, page, dir), what);
                // (A later page's own rows, once found, are sorted again.)
                const std::string walk = page <= 1 ? plan : plan.substr(0, plan.find("SCAN p\n"));
                EXPECT_EQ(plan.find("MERGE"), std::string::npos) << what << ":\n" << plan;
                EXPECT_EQ(walk.find("TEMP B-TREE"), std::string::npos) << what << ":\n" << plan;
                EXPECT_NE(plan.find(" INDEX qv_perf_invoices_standing_dated (<expr>=?"), std::string::npos)
                    << what << ":\n" << plan;
            }
        // One marked invoice settled: its mark lapses, and it lists as paid.
        auto g = db::lock_connection(company.db());
        auto id = g->query_row("SELECT MAX(id) FROM invoices WHERE status = 'overdue' AND COALESCE(late_fee_amount, 0) = 0",
                               [](const db::Stmt& st) { return st.get_int64(0); });
        ASSERT_TRUE(id);
        settled = *id;
        ASSERT_TRUE(g->execute("UPDATE invoices SET balance_due = 0, amount_paid = total WHERE id = ?1", settled));
        models::InvoiceFilter every_paid;
        every_paid.status = "paid";
        auto paid_rows = list_invoice_rows(g.conn(), every_paid, today);
        ASSERT_TRUE(paid_rows);
        EXPECT_TRUE(std::any_of(paid_rows->begin(), paid_rows->end(), [&](const auto& r) { return r.id == settled; }))
            << "the settled invoice lists as paid";
        const std::string paid = page_plan(g.conn(), filter("paid", 1, {}), std::string("paid, ") + statistics);
        EXPECT_EQ(paid.find("MERGE"), std::string::npos) << paid;
        EXPECT_NE(paid.find(" INDEX qv_perf_invoices_standing_dated (<expr>=?"), std::string::npos) << paid;
        const std::string sent = page_plan(g.conn(), filter("sent", 1, {}), std::string("sent, ") + statistics);
        EXPECT_EQ(sent.find("MERGE"), std::string::npos) << sent;
    }
    EXPECT_GT(settled, 0);
}

// On marked books, the walk of an open standing by total, balance, status or
// customer passes over the marked invoices it holds (those that read as
// overdue) on an index alone: whether an invoice reads as the page's status
// is told from the index's due day and balance, so only the page's own rows
// are read. A later page's walk reads no invoice row at all but, by
// customer, those its customer's look found of the page's status.
TEST(InvoiceListPlans, OpenStatusPagesOfMarkedBooksTellTheStatusOnTheIndex) {
    test::CompanyDb company;
    company.exec(status_pages_plan_books_sql());
    const std::string today = "2026-02-15";
    for (const char* statistics : {"without statistics", "with statistics"}) {
        auto g = db::lock_connection(company.db());
        if (std::string(statistics) == "with statistics") {
            ASSERT_TRUE(g->exec_batch("ANALYZE"));
        }
        ASSERT_TRUE(mark_overdue_invoices(g.conn(), today));
        // (By customer also within dates, whatever they hold.)
        for (const char* by : {"total", "balance", "status", "customer", "customer within dates"})
            for (const char* status : {"sent", "viewed", "partial"})
                for (std::int32_t page : {1, 3}) {
                    const std::string what = std::string(status) + " by " + by + " page " + std::to_string(page) +
                                             ", " + statistics;
                    const bool dated = std::string_view(by) == "customer within dates";
                    const char* const order = dated ? "customer" : by;
                    models::InvoiceFilter f;
                    f.status = status;
                    f.sort_by = order;
                    if (dated) {
                        f.date_from = "2000-01-01";
                        f.date_to = "2999-12-31";
                    }
                    f.sort_dir = "asc";
                    f.page = page;
                    f.per_page = 2;
                    const auto ran = test::statements_run(g.conn(), [&] {
                        auto rows = list_invoice_rows(g.conn(), f, today);
                        ASSERT_TRUE(rows) << what;
                        EXPECT_FALSE(rows->empty()) << what << ": the fixture holds no such page";
                        for (const auto& r : *rows) EXPECT_EQ(status_word(r.status), std::string_view(status)) << what;
                    });
                    ASSERT_GE(ran.size(), 2u) << what;
                    const std::string plan =
                        test::statement_plan(g.conn(), ran.back() == "COMMIT" ? ran[ran.size() - 2] : ran.back());
                    const std::string walk = page <= 1 ? plan : plan.substr(0, plan.find("SCAN p\n"));
                    // Each look of an invoice's standing and status, and a
                    // later page's every read of the invoices, is on an index
                    // alone (by customer, the invoices the look found are read
                    // by id).
                    for (std::size_t at = 0; at < walk.size();) {
                        const std::size_t end = std::min(walk.find('\n', at), walk.size());
                        const std::string line = walk.substr(at, end - at);
                        at = end + 1;
                        const bool look = line.find("SEARCH j ") != std::string::npos;
                        const bool read = line.find("SEARCH i ") != std::string::npos ||
                                          line.find("SCAN i ") != std::string::npos;
                        if (!look && !(read && page > 1)) continue;
                        EXPECT_TRUE(line.find("COVERING INDEX") != std::string::npos ||
                                    (read && std::string_view(order) == "customer" &&
                                     line.find("INTEGER PRIMARY KEY") != std::string::npos))
                            << what << ": " << line << "\n" << plan;
                    }
                    EXPECT_EQ(walk.find("SEARCH k "), std::string::npos) << what << ":\n" << plan;
                }
    }
}

// By due day, on marked books, an open status's page walks only the range
// of its standing not yet due (those fallen due read as overdue, and the
// few that owe nothing are found by their balance), and the overdue page
// the ranges fallen due of the open standings beside the marks a late fee
// keeps: no walk passes over the invoices of another status, and nothing
// is sorted but a later page's own rows. The rows are the whole list's of
// that status in due order.
TEST(InvoiceListPlans, StatusPagesByDueOfMarkedBooksWalkTheirDueRange) {
    test::CompanyDb company;
    company.exec(status_pages_plan_books_sql());
    const std::string today = "2026-02-15";
    company.exec("UPDATE invoices SET status = 'paid' WHERE status IN ('sent', 'viewed', 'partial') AND "
                 "balance_due <= 0.005");
    // The books opened on a later day than the page's (the clock set back),
    // and then with the keyed indexes made for the page's day.
    for (const char* statistics :
         {"without statistics", "with statistics", "with statistics, the indexes made for the day"}) {
        auto g = db::lock_connection(company.db());
        const bool for_the_day = std::string_view(statistics).ends_with("for the day");
        if (std::string(statistics) == "with statistics") {
            ASSERT_TRUE(g->exec_batch("ANALYZE"));
        }
        if (for_the_day) {
            ASSERT_TRUE(db::refresh_due_day_indexes(g.conn(), today));
        }
        ASSERT_TRUE(mark_overdue_invoices(g.conn(), today));
        auto all = list_invoice_rows(g.conn(), models::InvoiceFilter{}, today);
        ASSERT_TRUE(all);
        for (const char* status : {"sent", "viewed", "partial", "overdue", "paid"})
            for (const char* dir : {"asc", "desc"})
                for (std::int32_t page : {1, 3}) {
                    const std::string what = std::string(status) + " by due " + dir + " page " +
                                             std::to_string(page) + ", " + statistics;
                    std::vector<models::InvoiceListRow> held;
                    for (const auto& r : *all)
                        if (status_word(r.status) == std::string_view(status)) held.push_back(r);
                    const bool asc = std::string_view(dir) == "asc";
                    std::sort(held.begin(), held.end(), [&](const auto& a, const auto& b) {
                        return asc ? std::tie(a.due_date, a.id) < std::tie(b.due_date, b.id)
                                   : std::tie(a.due_date, a.id) > std::tie(b.due_date, b.id);
                    });
                    std::vector<std::int64_t> expected;
                    for (std::size_t k = static_cast<std::size_t>((page - 1) * 10);
                         k < held.size() && expected.size() < 10; ++k)
                        expected.push_back(held[k].id);
                    EXPECT_FALSE(expected.empty()) << what << ": the fixture holds no such page";
                    models::InvoiceFilter f;
                    f.status = status;
                    f.sort_by = "due";
                    f.sort_dir = dir;
                    f.page = page;
                    f.per_page = 10;
                    std::vector<std::int64_t> got;
                    const auto ran = test::statements_run(g.conn(), [&] {
                        auto rows = list_invoice_rows(g.conn(), f, today);
                        ASSERT_TRUE(rows) << what;
                        for (const auto& r : *rows) got.push_back(r.id);
                    });
                    EXPECT_EQ(got, expected) << what;
                    ASSERT_FALSE(ran.empty()) << what;
                    const std::string plan =
                        test::statement_plan(g.conn(), ran.back() == "COMMIT" ? ran[ran.size() - 2] : ran.back());
                    const std::string walk = page <= 1 ? plan : plan.substr(0, plan.find("SCAN p\n"));
                    // (The overdue and paid pages walk their key whole.)
                    const bool overdue =
                        std::string_view(status) == "overdue" || std::string_view(status) == "paid";
                    EXPECT_NE(walk.find(overdue ? "INDEX qv_perf_invoices_standing_due (<expr>=?)"
                                                : "INDEX qv_perf_invoices_standing_due (<expr>=? AND due_date>?)"),
                              std::string::npos)
                        << what << ":\n" << plan;
                    // Keyed for its day, a later page reads no row of those it
                    // passes over.
                    if (page > 1 && for_the_day) {
                        EXPECT_NE(walk.find("COVERING INDEX qv_perf_invoices_standing_due"), std::string::npos)
                            << what << ":\n" << plan;
                    }
                    EXPECT_EQ(walk.find("TEMP B-TREE"), std::string::npos) << what << ":\n" << plan;
                    EXPECT_EQ(walk.find("SCAN i"), std::string::npos) << what << ":\n" << plan;
                }
    }
}

// The overdue page newest first finds an invoice whose standing is overdue
// without a balance (overdue while its mark holds, yet owing nothing known)
// as the whole list does (and, as the whole list does, refuses a row
// without a balance), never leaving it out unseen.
TEST(InvoiceListPlans, TheOverduePageNewestFirstHoldsAMarkWithoutABalance) {
    test::CompanyDb company;
    company.exec(
        "INSERT INTO customers (company_name) VALUES ('C1');"
        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) VALUES "
        "('N-1', 1, '2026-01-01', '2026-01-31', 'overdue', 10, NULL), "
        "('N-2', 1, '2026-01-10', '2026-02-09', 'sent', 10, 10), "
        "('N-3', 1, '2026-02-10', '2026-03-12', 'sent', 10, 10), "
        "('N-4', 1, '2025-12-20', '2026-01-19', 'overdue', 10, 10)");
    const std::string today = "2026-02-15";
    auto g = db::lock_connection(company.db());
    models::InvoiceFilter f;
    f.status = "overdue";
    f.page = 1;
    f.per_page = 10;
    for (const bool unknown : {true, false}) {
        const std::string what = unknown ? "no balance" : "its balance";
        if (!unknown) {
            ASSERT_TRUE(g->exec_batch("UPDATE invoices SET balance_due = 10 WHERE invoice_number = 'N-1'"));
        }
        const bool whole_reads = static_cast<bool>(list_invoice_rows(g.conn(), models::InvoiceFilter{}, today));
        EXPECT_EQ(whole_reads, !unknown) << what;
        std::vector<std::string> got;
        bool read = false;
        auto rows = list_invoice_rows(g.conn(), f, today);
        read = static_cast<bool>(rows);
        if (rows)
            for (const auto& r : *rows) got.push_back(r.invoice_number);
        EXPECT_EQ(read, whole_reads) << what;
        if (read) {
            EXPECT_EQ(got, (std::vector<std::string>{"N-2", "N-1", "N-4"})) << what;
        }
    }
}

// A page by number, of one status, of the overdue ones or of every status,
// walks the invoices in number order and sorts nothing (a later page finds
// its rows on that index, then sorts the page's own); every status by
// status reads each status's page in turn, none of them sorted either.
TEST(InvoiceListPlans, NumberAndStatusOrderPagesWalkAnIndexAndSortNothing) {
    test::CompanyDb company;
    company.exec(status_pages_plan_books_sql());
    const std::string today = "2026-02-15";
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        for (const char* by : {"number", "status"})
            for (const char* status : {"", "paid", "overdue", "overdue only"})
                for (const char* dir : {"asc", "desc"})
                    for (std::int32_t page : {1, 3}) {
                        const std::string what = std::string(status) + " by " + by + " " + dir + " page " +
                                                 std::to_string(page) + ", " + statistics;
                        models::InvoiceFilter f;
                        if (std::string_view(status) == "overdue only") f.overdue_only = true;
                        else if (*status) f.status = status;
                        f.sort_by = by;
                        f.sort_dir = dir;
                        f.page = page;
                        f.per_page = 2;
                        const auto ran = test::statements_run(g.conn(), [&] {
                            auto rows = list_invoice_rows(g.conn(), f, today);
                            ASSERT_TRUE(rows) << what;
                            EXPECT_FALSE(rows->empty()) << what << ": the fixture holds no such page";
                        });
                        std::size_t pages = 0;
                        for (const std::string& sql : ran) {
                            // The look for a stored status none of the words
                            // (before the list of every status by status)
                            // walks an index's ranges, not every invoice.
                            if (sql.starts_with("SELECT EXISTS") && sql.find(" < 'draft' OR (i.") != std::string::npos) {
                                const std::string plan = test::statement_plan(g.conn(), sql);
                                EXPECT_EQ(plan.find("SCAN i"), std::string::npos) << what << ":\n" << plan;
                            }
                            if (!sql.starts_with("SELECT i.id") && !sql.starts_with("WITH page")) continue;
                            ++pages;
                            const std::string plan = test::statement_plan(g.conn(), sql);
                            if (std::string_view(by) == "number") {
                                EXPECT_NE(plan.find("INDEX qv_perf_invoices_number_key\n"),
                                          std::string::npos)
                                    << what << ":\n" << plan;
                            }
                            // Sorted: a later page's own rows, once found,
                            // and the few lapsed marks a status's page finds
                            // by their balance or due day.
                            for (std::size_t at = plan.find("TEMP B-TREE FOR ORDER BY"); at != std::string::npos;
                                 at = plan.find("TEMP B-TREE FOR ORDER BY", at + 1)) {
                                const std::size_t line = plan.rfind("SEARCH i ", at);
                                const std::string before =
                                    line == std::string::npos ? "" : plan.substr(line, plan.find('\n', line) - line);
                                const bool few = before.find("(<expr>=? AND balance_due<?)") != std::string::npos ||
                                                 before.find("(standing=? AND due_date>?)") != std::string::npos;
                                EXPECT_TRUE(few || (page > 1 && plan.find("SCAN p") < at))
                                    << what << ": a sort after " << before << "\n" << plan;
                            }
                        }
                        EXPECT_GT(pages, 0u) << what;
                    }
    }
}

}  // namespace
}  // namespace qv::repo
