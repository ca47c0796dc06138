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
// later again (the clock set back) and no late fee charged by that day keeps
// is open again.
constexpr const char* kLapsedMarksSql =
    "UPDATE invoices SET status = CASE WHEN COALESCE(amount_paid, 0) > 0.01 OR total - COALESCE(amount_paid, 0) - "
    "balance_due > 0.01 THEN 'partial' WHEN viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END, "
    "updated_at = datetime('now') WHERE status = 'overdue' AND due_date >= ?1 AND (late_fee_applied_at <= due_date) "
    "IS NOT TRUE";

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

// A process's refresh, once it has looked at every invoice, reads no invoice
// on the same day; on a later day it reads the standing and due-day index
// for the days passed alone (and the rows of what it finds there); after a
// write it reads the written invoice alone. With and without planner
// statistics, nothing is written where nothing changes.
TEST(OverdueRefresh, ASweptProcessReadsOnlyWhatADayOrAWriteCanChange) {
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('Acme');";
    for (int n = 0; n < 3000; ++n)
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, "
               "balance_due) VALUES ('N-" + std::to_string(n) + "', 1, '2026-01-01', '2026-02-" +
               std::to_string(10 + n % 18) + "', '" + (n % 3 == 0 ? "paid" : n % 3 == 1 ? "sent" : "overdue") +
               "', 100, " + (n % 3 == 0 ? "0" : "100") + ");";
    test::CompanyDb company;
    company.exec(sql + "COMMIT;");
    OverdueSweep sweep;
    const auto sweep_until_done = [&](db::Connection& conn, const char* today) {
        std::int64_t changed = 0;
        for (int steps = 0; steps < 100; ++steps) {
            auto done = db::with_transaction(conn, [&]() -> Result<bool> {
                OverdueMarksWrite write(conn, sweep);
                auto n = write.step(today, 500);
                if (!n) return fail(n.error());
                changed += *n;
                if (auto c = write.close(); !c) return fail(c.error());
                return write.done();
            });
            EXPECT_TRUE(done) << format_app_error(done.error());
            if (!done || *done) break;
        }
        return changed;
    };
    {
        auto g = db::lock_connection(company.db());
        EXPECT_EQ(sweep_until_done(g.conn(), "2026-03-01"), 1000);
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
        const auto invoice_reads = [&](const char* day) {
            std::vector<std::string> reads;
            for (const std::string& statement : ran) {
                // The schema's reads, and the triggers' programs (their
                // rows are the written invoice's).
                if (statement.starts_with("PRAGMA ") || statement.starts_with("--") ||
                    statement.find("sqlite_master") != std::string::npos)
                    continue;
                const auto row = [](db::Stmt& st) { return st.get_text(3); };
                const std::string explain = "EXPLAIN QUERY PLAN " + statement;
                // Bound as the refresh binds it: the day, then the day before.
                auto plan = g->query_all(explain, row, day, "2026-03-01");
                if (!plan) plan = g->query_all(explain, row, day);
                if (!plan) plan = g->query_all(explain, row);
                EXPECT_TRUE(plan) << statement;
                if (plan)
                    for (const auto& row : *plan)
                        if (row.find("invoices ") != std::string::npos) reads.push_back(row);
            }
            ran.clear();
            return reads;
        };
        const int changes_before = sqlite3_total_changes(g.conn().raw());
        // The same day: nothing read.
        const bool second = std::string(statistics) == "with statistics";
        const char* same = second ? "2026-03-02" : "2026-03-01";
        EXPECT_EQ(sweep_until_done(g.conn(), same), 0);
        EXPECT_EQ(invoice_reads(same), std::vector<std::string>{}) << statistics;
        // A later day on which nothing more falls due: the index's range.
        const char* later = second ? "2026-03-05" : "2026-03-02";
        EXPECT_EQ(sweep_until_done(g.conn(), later), 0);
        const std::vector<std::string> day_passed = {
            "SEARCH invoices USING COVERING INDEX qv_perf_invoices_standing_as_of (standing=? AND due_date>? AND "
            "due_date<?)"};
        EXPECT_EQ(invoice_reads(later), day_passed) << statistics;
        EXPECT_EQ(sqlite3_total_changes(g.conn().raw()), changes_before) << statistics;
        // A payment taken back on a paid invoice long due: that one is marked.
        ASSERT_TRUE(g->exec_batch("UPDATE invoices SET status = 'sent', balance_due = 100 WHERE id = " +
                                  std::string(std::string(statistics) == "with statistics" ? "4" : "1")));
        ran.clear();
        EXPECT_EQ(sweep_until_done(g.conn(), later), 1) << statistics;
        for (const std::string& read : invoice_reads(later))
            EXPECT_NE(read.find("USING INTEGER PRIMARY KEY"), std::string::npos) << statistics << ": " << read;
        sqlite3_trace_v2(g.conn().raw(), 0, nullptr, nullptr);
    }
}

// A status mark opens for writing the table and every invoice index whose key
// or condition names a column it sets; each costs a b-tree delete and insert
// per marked row, and the log a page wherever its order puts the row. Only
// the schema's status index (by status, then id) is among them, which marks
// written in id order change a page at a time: every other index holding a
// status holds the standing, which a mark leaves as it was.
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
    EXPECT_EQ(written, (std::vector<std::string>{"idx_invoices_status"}));
}

}  // namespace
}  // namespace qv::repo
