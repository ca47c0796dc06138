// The planner's statistics: written for the tables a connection has queried
// when it closes and when a run asks, read by the planner from then on, and
// never written on books that may not be written or inside a transaction.
#include "db/planner_statistics.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/connection.hpp"
#include "db/open_check.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::db {
namespace {

// The statistics rows of `table` ("" when the file has none).
std::string stat_rows(Connection& c, const std::string& table) {
    auto has = c.query_row("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'sqlite_stat1'",
                           [](Stmt& s) { return s.get_int64(0); });
    if (!has || *has == 0) return "";
    auto rows = c.query_all("SELECT idx || ' ' || stat FROM sqlite_stat1 WHERE tbl = ?1 ORDER BY idx",
                            [](Stmt& s) { return s.get_text(0); }, table);
    std::string out;
    for (const auto& r : rows ? *rows : std::vector<std::string>{}) out += r + "\n";
    return out;
}

std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void fill_customers(Database& db) {
    auto g = lock_connection(db);
    std::string sql = "BEGIN;";
    for (int n = 0; n < 300; ++n) sql += "INSERT INTO customers (company_name) VALUES ('Firm " + std::to_string(n) + "');";
    ASSERT_TRUE(g->exec_batch(sql + "COMMIT;"));
    auto found = g->query_optional("SELECT id FROM customers WHERE company_name = 'Firm 7'",
                                   [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(found && *found);
}

TEST(PlannerStatistics, WrittenForQueriedTablesOnCloseAndOnRequestNeverInATransaction) {
    test::TempDir dir;
    const auto path = dir / "accounting.db";
    test::copy_company_template(path);
    {
        auto db = open_company_database(path.string());
        ASSERT_TRUE(db) << db.error().message;
        {
            // From a file without statistics (test books may carry a large book's).
            auto g = lock_connection(**db);
            ASSERT_TRUE(g->exec_batch("DELETE FROM sqlite_stat1; ANALYZE sqlite_schema"));
        }
        fill_customers(**db);
        auto g = lock_connection(**db);
        // Inside a transaction nothing is written (ANALYZE would join it).
        ASSERT_TRUE(g->exec_batch("BEGIN"));
        keep_planner_statistics(g.conn(), 0);
        ASSERT_TRUE(g->exec_batch("COMMIT"));
        EXPECT_EQ(stat_rows(g.conn(), "customers"), "");
        // On request: the queried table, each index with its row count.
        keep_planner_statistics(**db);
        const std::string rows = stat_rows(g.conn(), "customers");
        EXPECT_NE(rows.find("idx_customers_company 300 1\n"), std::string::npos) << rows;
        EXPECT_EQ(stat_rows(g.conn(), "vendors"), "");  // not queried, not analyzed
    }
    // A table first queried in a later session is analyzed when it closes.
    {
        auto db = open_company_database(path.string());
        ASSERT_TRUE(db) << db.error().message;
        auto g = lock_connection(**db);
        ASSERT_TRUE(g->exec_batch("INSERT INTO vendors (company_name) VALUES ('V1'), ('V2'), ('V3')"));
        ASSERT_TRUE(g->query_optional("SELECT id FROM vendors WHERE company_name = 'V2'",
                                      [](Stmt& s) { return s.get_int64(0); }));
    }
    auto db = open_company_database(path.string());
    ASSERT_TRUE(db) << db.error().message;
    auto g = lock_connection(**db);
    EXPECT_NE(stat_rows(g.conn(), "vendors"), "");
    EXPECT_NE(stat_rows(g.conn(), "customers"), "");
}

// Every table at once, at the same row limit per index: a table that was
// never queried is analyzed too, and a queried one gets the very rows the
// close would give it.
TEST(PlannerStatistics, EveryTableAtOnceGivesTheRowsTheCloseGives) {
    test::TempDir dir;
    const auto path = dir / "accounting.db";
    test::copy_company_template(path);
    auto db = open_company_database(path.string());
    ASSERT_TRUE(db) << db.error().message;
    {
        auto g = lock_connection(**db);
        ASSERT_TRUE(g->exec_batch("DELETE FROM sqlite_stat1; ANALYZE sqlite_schema;"
                                  "INSERT INTO vendors (company_name) VALUES ('V1'), ('V2'), ('V3')"));
    }
    fill_customers(**db);
    keep_planner_statistics(**db);
    auto g = lock_connection(**db);
    const std::string kept = stat_rows(g.conn(), "customers");
    ASSERT_NE(kept, "");
    EXPECT_EQ(stat_rows(g.conn(), "vendors"), "");
    ASSERT_TRUE(g->exec_batch("DELETE FROM sqlite_stat1; ANALYZE sqlite_schema"));
    ASSERT_TRUE(analyze_every_table(g.conn()));
    EXPECT_EQ(stat_rows(g.conn(), "customers"), kept);
    EXPECT_NE(stat_rows(g.conn(), "vendors").find("idx_vendors_name 3 1\n"), std::string::npos)
        << stat_rows(g.conn(), "vendors");
}

// A table larger than the row limit: every index that is not partial
// carries one row count (the limited analysis estimates each from its own
// b-tree), so a read of every row in an order no index gives scans the
// table rather than every row through the index claiming the fewest.
TEST(PlannerStatistics, IndexesOfATableCarryOneRowCount) {
    test::TempDir dir;
    const auto path = dir / "accounting.db";
    test::copy_company_template(path);
    auto db = open_company_database(path.string());
    ASSERT_TRUE(db) << db.error().message;
    auto g = lock_connection(**db);
    ASSERT_TRUE(g->exec_batch(
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
        " INSERT INTO customers (customer_number, company_name, first_name, last_name, email, phone)"
        " SELECT 'C-' || i, CASE WHEN i % 2 THEN 'Firm number ' || i || ' of a rather long trading name' END,"
        " 'First' || i, 'Last' || i, 'person.' || i || '@example.com', '555-' || i FROM n; COMMIT;"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "every table at once" : "kept at close");
        if (round == 0) ASSERT_TRUE(analyze_every_table(g.conn()));
        else {
            ASSERT_TRUE(g->exec_batch("DELETE FROM sqlite_stat1; ANALYZE sqlite_schema"));
            ASSERT_TRUE(g->query_optional("SELECT id FROM customers WHERE email = 'person.7@example.com'",
                                          [](Stmt& s) { return s.get_int64(0); }));
            keep_planner_statistics(g.conn(), 0);
        }
        auto counts = g->query_all(
            "SELECT DISTINCT CAST(s.stat AS INTEGER) FROM sqlite_stat1 s JOIN pragma_index_list('customers') l"
            " ON l.name = s.idx WHERE s.tbl = 'customers' AND l.partial = 0",
            [](Stmt& s) { return s.get_int64(0); });
        ASSERT_TRUE(counts);
        EXPECT_EQ(counts->size(), 1u) << stat_rows(g.conn(), "customers");
        auto plan = g->query_all(
            "EXPLAIN QUERY PLAN SELECT c.id, c.company_name, c.email FROM customers c ORDER BY"
            " COALESCE(NULLIF(c.company_name, ''), c.last_name || ' ' || c.first_name) COLLATE NOCASE, c.id LIMIT 100",
            [](Stmt& s) { return s.get_text(3); });
        ASSERT_TRUE(plan && !plan->empty());
        // The customer list's order is held by its own expression index, read
        // in that order whatever the statistics say.
        EXPECT_EQ(plan->front(), "SCAN c USING INDEX qv_perf_customers_list_order") << stat_rows(g.conn(), "customers");
    }
}

// Books that may not be written keep every byte: neither a request nor the
// close writes statistics through a read-only connection.
TEST(PlannerStatistics, ReadOnlyBooksAreNeverAnalyzed) {
    test::TempDir dir;
    const auto path = dir / "accounting.db";
    test::copy_company_template(path);
    {
        auto db = open_company_database(path.string());
        ASSERT_TRUE(db) << db.error().message;
        fill_customers(**db);
    }
    // The close above analyzed the queried table; start from a file without statistics.
    {
        auto c = open_configured_connection(path.string());
        ASSERT_TRUE(c);
        ASSERT_TRUE((*c)->exec_batch("DELETE FROM sqlite_stat1; PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const std::string before = file_bytes(path);
    {
        auto db = open_read_only_company_database(path, WriteAccess::FileReadOnly);
        ASSERT_TRUE(db) << db.error().message;
        auto g = lock_connection(**db);
        auto found = g->query_optional("SELECT id FROM customers WHERE company_name = 'Firm 7'",
                                       [](Stmt& s) { return s.get_int64(0); });
        ASSERT_TRUE(found && *found);
        keep_planner_statistics(g.conn(), 0);
        EXPECT_EQ(stat_rows(g.conn(), "customers"), "");
    }
    EXPECT_TRUE(file_bytes(path) == before);
}

}  // namespace
}  // namespace qv::db
