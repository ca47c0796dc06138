// The overdue refresh over the whole invoice list marks, on random books,
// exactly the invoices the earlier single UPDATE marked, and reports the same
// count; the connection's page cache is left as it was. Books small and
// large enough for the refresh to write each invoice once: every row's
// status, row_version and stamp come out as the UPDATE and the row-version
// trigger leave them, and the file's triggers are as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

constexpr const char* kEarlierOverdueSql =
    "UPDATE invoices SET status = 'overdue', updated_at = datetime('now') "
    "WHERE status IN ('sent', 'viewed', 'partial') AND due_date < ?1";
// The marks the refresh takes back first: an overdue invoice due today or
// later again (the clock set back) and carrying no late fee is open again.
constexpr const char* kLapsedMarksSql =
    "UPDATE invoices SET status = CASE WHEN COALESCE(amount_paid, 0) > 0.01 OR total - COALESCE(amount_paid, 0) - "
    "balance_due > 0.01 THEN 'partial' WHEN viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END, "
    "updated_at = datetime('now') WHERE status = 'overdue' AND due_date >= ?1 AND COALESCE(late_fee_amount, 0) = 0 "
    "AND late_fee_applied_at IS NULL";

using Marks = std::vector<std::pair<std::int64_t, std::string>>;

// Each invoice's status, row_version and whether it was stamped this run.
Marks statuses(test::CompanyDb& company) {
    auto g = db::lock_connection(company.db());
    auto r = g->query_all("SELECT id, status || ' ' || row_version || ' ' || (updated_at > '2000') FROM invoices "
                          "ORDER BY id",
                          [](db::Stmt& st) { return std::pair{st.get_int64(0), st.get_text(1)}; });
    EXPECT_TRUE(r);
    return r ? *r : Marks{};
}

std::string triggers(test::CompanyDb& company) {
    auto g = db::lock_connection(company.db());
    auto r = g->query_all("SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name",
                          [](db::Stmt& st) { return st.get_text(0); });
    EXPECT_TRUE(r);
    std::string out;
    for (const auto& t : r ? *r : std::vector<std::string>{}) out += t + "\n";
    return out;
}

// The invoice triggers' names in the order the file made them (the order
// they fire in).
std::string trigger_order(test::CompanyDb& company) {
    auto g = db::lock_connection(company.db());
    auto r = g->query_all("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'invoices' ORDER BY rowid",
                          [](db::Stmt& st) { return st.get_text(0); });
    EXPECT_TRUE(r);
    std::string out;
    for (const auto& t : r ? *r : std::vector<std::string>{}) out += t + "\n";
    return out;
}

// The cash-basis receipt totals the file keeps, row by row.
std::vector<std::string> receipt_totals(test::CompanyDb& company) {
    auto g = db::lock_connection(company.db());
    std::vector<std::string> out;
    for (const char* sql : {"SELECT receipt_date || ' ' || income_kind || ' ' || income_ref || ' ' || location_key || ' ' "
                            "|| amount_cents || ' ' || part_count FROM qv_perf_receipt_day_totals ORDER BY 1",
                            "SELECT month || ' ' || income_kind || ' ' || amount_cents || ' ' || part_count FROM "
                            "qv_perf_receipt_month_totals ORDER BY 1"}) {
        auto r = g->query_all(sql, [](db::Stmt& st) { return st.get_text(0); });
        EXPECT_TRUE(r) << sql;
        if (r) out.insert(out.end(), r->begin(), r->end());
    }
    return out;
}

TEST(OverdueRefresh, RandomBooksGetTheEarlierMarks) {
    const char* const kinds[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('Acme');";
        // The large books mark more than a thousand at once on the later days.
        const int invoices = seed <= 4 ? 400 : 9000;
        for (int n = 0; n < invoices; ++n) {
            char due[16];
            std::snprintf(due, sizeof due, "2026-%02u-%02u", static_cast<unsigned>(1 + rng() % 12),
                          static_cast<unsigned>(1 + rng() % 28));
            // Totals and paid parts, so that the receipt totals hold figures
            // the marks must leave as they are; the rest is owed.
            const int cents = 100 + static_cast<int>(rng() % 100000);
            const char* kind = kinds[rng() % 7];
            const int paid = std::string(kind) == "partial" || std::string(kind) == "paid" ? cents / 2 : 0;
            sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
                   "amount_paid, balance_due) VALUES ('O-" + std::to_string(n) + "', 1, '2026-01-01', '" + due + "', '" +
                   kind + "', " + std::to_string(cents) + " / 100.0, " + std::to_string(cents) + " / 100.0, " +
                   std::to_string(paid) + " / 100.0, " + std::to_string(cents - paid) + " / 100.0);";
        }
        // Stamps from long ago, so that a mark's shows.
        sql += "UPDATE invoices SET updated_at = '1999-01-01 00:00:00'; COMMIT;";
        test::CompanyDb earlier, now;
        earlier.exec(sql);
        now.exec(sql);
        const std::string triggers_before = triggers(now), order_before = trigger_order(now);
        ASSERT_FALSE(receipt_totals(now).empty());
        // Refreshes on later and later days, each after the one before.
        for (const char* today : {"2026-03-15", "2026-03-15", "2026-07-01", "2027-01-01"}) {
            std::int64_t earlier_count = 0;
            {
                auto g = db::lock_connection(earlier.db());
                auto lapsed = g->execute(kLapsedMarksSql, today);
                ASSERT_TRUE(lapsed);
                auto r = g->execute(kEarlierOverdueSql, today);
                ASSERT_TRUE(r);
                earlier_count = *lapsed + *r;
            }
            std::int64_t cache_before = 0, cache_after = 1;
            Result<std::int64_t> marked = 0;
            {
                auto g = db::lock_connection(now.db());
                auto size = [&] { return *g->query_row("PRAGMA cache_size", [](db::Stmt& st) { return st.get_int64(0); }); };
                cache_before = size();
                marked = mark_overdue_invoices(g.conn(), today);
                cache_after = size();
            }
            ASSERT_TRUE(marked);
            EXPECT_EQ(*marked, earlier_count) << "seed " << seed << " " << today;
            EXPECT_EQ(statuses(now), statuses(earlier)) << "seed " << seed << " " << today;
            EXPECT_EQ(cache_after, cache_before);
            EXPECT_EQ(triggers(now), triggers_before);
            EXPECT_EQ(trigger_order(now), order_before);
            EXPECT_EQ(receipt_totals(now), receipt_totals(earlier)) << "seed " << seed << " " << today;
        }
    }
}

// A large refresh on files whose invoice triggers are not (only) the schema
// steps' ones, and inside a caller's transaction: each ends exactly as the
// earlier UPDATE with the file's own triggers leaves it.
TEST(OverdueRefresh, LargeRefreshKeepsWhatTheFilesTriggersDo) {
    struct Case {
        const char* what;
        const char* setup;  // run on both books before the refresh
        bool in_transaction;
    };
    const Case cases[] = {
        {"the schema's trigger", "", false},
        {"inside a transaction", "", true},
        {"its own row-version trigger",
         "DROP TRIGGER trg_invoices_row_version; CREATE TRIGGER trg_invoices_row_version AFTER UPDATE ON invoices "
         "FOR EACH ROW BEGIN UPDATE invoices SET row_version = OLD.row_version + 10 WHERE id = NEW.id; END;",
         false},
        {"another trigger reading row_version",
         "CREATE TABLE seen (invoice_id INTEGER, version INTEGER); CREATE TRIGGER seen_versions AFTER UPDATE OF "
         "status ON invoices BEGIN INSERT INTO seen VALUES (NEW.id, NEW.row_version); END;",
         false},
    };
    for (const Case& c : cases) {
        std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('Acme');";
        for (int n = 0; n < 3000; ++n)
            sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, "
                   "balance_due) VALUES ('L-" + std::to_string(n) + "', 1, '2026-01-01', '2026-02-" +
                   std::to_string(10 + n % 18) + "', '" + (n % 4 == 0 ? "paid" : "sent") + "', 100, " +
                   (n % 4 == 0 ? "0" : "100") + ");";
        sql += "UPDATE invoices SET updated_at = '1999-01-01 00:00:00'; COMMIT;";
        test::CompanyDb earlier, now;
        for (auto* book : {&earlier, &now}) {
            book->exec(sql);
            book->exec(c.setup);
        }
        const std::string triggers_before = triggers(now);
        {
            auto g = db::lock_connection(earlier.db());
            ASSERT_TRUE(g->execute(kEarlierOverdueSql, "2026-03-01"));
        }
        Result<std::int64_t> marked = 0;
        {
            auto g = db::lock_connection(now.db());
            if (c.in_transaction) {
                ASSERT_TRUE(g->exec_batch("BEGIN"));
            }
            marked = mark_overdue_invoices(g.conn(), "2026-03-01");
            if (c.in_transaction) {
                ASSERT_TRUE(g->exec_batch("COMMIT"));
            }
        }
        ASSERT_TRUE(marked) << c.what;
        EXPECT_EQ(*marked, 2250) << c.what;
        EXPECT_EQ(statuses(now), statuses(earlier)) << c.what;
        EXPECT_EQ(triggers(now), triggers_before) << c.what;
        if (std::string(c.what) == "another trigger reading row_version") {
            auto seen = [](test::CompanyDb& book) {
                auto g = db::lock_connection(book.db());
                auto r = g->query_all("SELECT invoice_id || ':' || version FROM seen ORDER BY invoice_id",
                                      [](db::Stmt& st) { return st.get_text(0); });
                EXPECT_TRUE(r);
                return r ? *r : std::vector<std::string>{};
            };
            EXPECT_EQ(seen(now).size(), 2250u);
            EXPECT_EQ(seen(now), seen(earlier));
        }
    }
}

// A refresh with nothing newly due and no mark lapsed runs two statements,
// each of which reads the indexes alone but for a few rows (the lapsed
// marks' test reads the rows only of overdue invoices not yet due, and the
// status/balance index for the marks with nothing owed; the newly due test
// the rows only of open invoices past due, to see whether anything is owed
// on them), with and without planner statistics, and writes nothing.
TEST(OverdueRefresh, NothingNewlyDueReadsNoInvoice) {
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('Acme');";
    for (int n = 0; n < 3000; ++n)
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, "
               "balance_due) VALUES ('N-" + std::to_string(n) + "', 1, '2026-01-01', '2026-02-" +
               std::to_string(10 + n % 18) + "', '" + (n % 3 == 0 ? "paid" : n % 3 == 1 ? "sent" : "overdue") +
               "', 100, " + (n % 3 == 0 ? "0" : "100") + ");";
    test::CompanyDb company;
    company.exec(sql + "COMMIT;");
    {
        auto g = db::lock_connection(company.db());
        auto first = mark_overdue_invoices(g.conn(), "2026-03-01");
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, 1000);
    }
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        std::vector<std::string> ran;
        sqlite3_trace_v2(
            g.conn().raw(), SQLITE_TRACE_STMT,
            [](unsigned, void* out, void*, void* text) {
                static_cast<std::vector<std::string>*>(out)->push_back(static_cast<const char*>(text));
                return 0;
            },
            &ran);
        const int changes_before = sqlite3_total_changes(g.conn().raw());
        // Days on which nothing more falls due and every mark stands, the day
        // after the last due date among them.
        for (const char* today : {"2026-03-01", "2026-02-28", "2027-01-01"}) {
            auto again = mark_overdue_invoices(g.conn(), today);
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, 0) << today;
        }
        sqlite3_trace_v2(g.conn().raw(), 0, nullptr, nullptr);
        EXPECT_EQ(sqlite3_total_changes(g.conn().raw()), changes_before) << statistics;
        // The schema, read to see whether the open/due index is still in
        // the file, is no read of invoices.
        std::erase_if(ran, [](const std::string& statement) {
            return statement.starts_with("PRAGMA ") || statement.find("sqlite_master") != std::string::npos;
        });
        ASSERT_EQ(ran.size(), 6u) << statistics;
        for (const std::string& statement : ran) {
            auto plan = g->query_all("EXPLAIN QUERY PLAN " + statement, [](db::Stmt& st) { return st.get_text(3); },
                                     "2026-03-01");
            ASSERT_TRUE(plan) << statement;
            std::vector<std::string> reads;
            for (const auto& row : *plan)
                if (row.find("invoices") != std::string::npos) reads.push_back(row);
            const std::vector<std::string> lapsed_reads = {
                "SEARCH invoices USING INDEX qv_perf_invoices_open_due (status=? AND due_date>?)",
                "SEARCH invoices USING COVERING INDEX idx_invoices_status_balance (status=? AND balance_due<?)"};
            const std::vector<std::string> due_reads = {
                "SEARCH invoices USING INDEX qv_perf_invoices_open_due (status=? AND due_date<?)"};
            const bool lapsed = statement.find("'overdue'") != std::string::npos;
            EXPECT_EQ(reads, lapsed ? lapsed_reads : due_reads)
                << statistics << ": " << statement;
        }
    }
}

// A status mark opens for writing the table and every invoice index whose key
// or condition names a column it sets; each costs a large refresh a b-tree
// delete and insert per marked row. Only the indexes whose readers must test
// the status from the index alone at their speed are among them: the two of
// the schema, the open/due index (the refresh's own probe), the customer
// list's balances, the aging's and the cash-basis figures' covering
// indexes, the dashboard's open invoices and the list's status pages by
// date. Any
// other index naming the status slows every large refresh.
TEST(OverdueRefresh, MarksKeepUpOnlyTheIndexesWhoseReadersTestStatus) {
    test::CompanyDb company;
    auto g = db::lock_connection(company.db());
    auto opened = g->query_all(
        "EXPLAIN UPDATE invoices SET status = 'overdue', updated_at = datetime('now'), row_version = row_version + 1 "
        "WHERE id = 1",
        [](db::Stmt& st) { return std::pair{st.get_text(1), st.get_int64(3)}; });
    ASSERT_TRUE(opened);
    std::vector<std::string> written;
    // The statement's own program: the triggers' programs follow its Halt
    // (the standing's runs only where the mark would change it, which it
    // never does).
    for (const auto& [opcode, root] : *opened) {
        if (opcode == "Halt") break;
        if (opcode != "OpenWrite") continue;
        auto name = g->query_all("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'invoices' "
                                 "AND rootpage = ?1",
                                 [](db::Stmt& st) { return st.get_text(0); }, root);
        ASSERT_TRUE(name);
        written.insert(written.end(), name->begin(), name->end());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"idx_invoices_status", "idx_invoices_status_balance",
                                                 "qv_perf_invoices_aging_rated", "qv_perf_invoices_customer_open_rated",
                                                 "qv_perf_invoices_date_settled", "qv_perf_invoices_open_due",
                                                 "qv_perf_invoices_open_home", "qv_perf_invoices_status_as_of",
                                                 "qv_perf_invoices_status_dated"}));
}

}  // namespace
}  // namespace qv::repo
