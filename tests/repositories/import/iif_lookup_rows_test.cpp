// The IIF import's name matching of customers, products and services: either
// key of a row matches, trimmed and ignoring case, and of several rows that
// match the lowest id is the one.
#include "repositories/import/iif_lookup_rows.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

std::int64_t lookup_insert(test::CompanyDb& company, const std::string& sql) {
    company.exec(sql);
    auto g = db::lock_connection(company.db());
    return g->last_insert_rowid();
}

TEST(IifLookupRows, EitherKeyMatchesAndTheLowestIdWins) {
    test::CompanyDb company;
    const auto acme = lookup_insert(company, "INSERT INTO customers (company_name) VALUES ('  Acme Supply ')");
    const auto jo = lookup_insert(company, "INSERT INTO customers (first_name, last_name) VALUES ('Jo', 'Park')");
    // A later company row named like Jo Park: the person, the lower id, wins.
    lookup_insert(company, "INSERT INTO customers (company_name) VALUES ('jo park')");
    const auto bolt = lookup_insert(company, "INSERT INTO products (name, sku) VALUES ('Bolt', 'B-1')");
    // A later product whose SKU is the first one's name.
    const auto nut = lookup_insert(company, "INSERT INTO products (name, sku) VALUES ('Nut', 'BOLT 2')");
    const auto setup = lookup_insert(company, "INSERT INTO services (name, code) VALUES ('Set-up visit', 'SETUP')");
    const auto tune = lookup_insert(company, "INSERT INTO services (name, code) VALUES ('setup', 'TUNE')");

    auto g = db::lock_connection(company.db());
    const auto customer = [&](const char* name) {
        auto r = find_iif_customer(g.conn(), name);
        EXPECT_TRUE(r) << name;
        return r ? *r : std::optional<std::int64_t>(-1);
    };
    const auto service = [&](const char* name) {
        auto r = find_iif_service(g.conn(), name);
        EXPECT_TRUE(r) << name;
        return r ? *r : std::optional<std::int64_t>(-1);
    };
    EXPECT_EQ(customer("acme supply"), acme);
    EXPECT_EQ(customer("JO PARK"), jo);
    EXPECT_EQ(customer("Nobody"), std::nullopt);
    EXPECT_EQ(find_iif_product(g.conn(), "bolt"), bolt);
    EXPECT_EQ(find_iif_product(g.conn(), "b-1"), bolt);
    EXPECT_EQ(find_iif_product(g.conn(), "Bolt 2"), nut);
    EXPECT_EQ(find_iif_product(g.conn(), "Washer"), std::nullopt);
    // "setup" is the first service's code and the second one's name.
    EXPECT_EQ(service("Setup"), setup);
    EXPECT_EQ(service("tune"), tune);
    EXPECT_EQ(service("Polish"), std::nullopt);
}

// Rows the connection's statements have read by walking a table or index
// from its start since the last call (SQLite's full-scan step counters).
std::int64_t lookup_scan_steps(db::Connection& conn) {
    std::int64_t steps = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(conn.raw(), nullptr); st; st = sqlite3_next_stmt(conn.raw(), st))
        steps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    return steps;
}

// Books where one key is blank on nearly every row (business customers have
// no person name, people no company name, products no SKU, services no
// code), with and without planner statistics: every lookup is an index probe
// that walks no table, and a blank name still gets the answer it always had
// (the lowest id whose key is blank).
TEST(IifLookupRows, BlankKeysOnMostRowsLeaveEveryLookupAProbe) {
    test::CompanyDb company;
    std::string sql = "BEGIN;";
    for (int n = 0; n < 600; ++n) {
        const std::string i = std::to_string(n);
        sql += "INSERT INTO customers (company_name) VALUES ('Firm " + i + "');"
               "INSERT INTO products (name) VALUES ('Part " + i + "');"
               "INSERT INTO services (name) VALUES ('Visit " + i + "');";
        if (n % 100 == 0)
            sql += "INSERT INTO customers (first_name, last_name) VALUES ('Pat', 'Lee " + i + "');"
                   "INSERT INTO products (name, sku) VALUES ('Kit " + i + "', 'K-" + i + "');"
                   "INSERT INTO services (name, code) VALUES ('Tune " + i + "', 'T-" + i + "');";
    }
    company.exec(sql + "COMMIT;");
    const auto id_of = [&](const std::string& q) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row(q, [](db::Stmt& st) { return st.get_int64(0); });
        EXPECT_TRUE(r) << q;
        return r ? std::optional<std::int64_t>(*r) : std::nullopt;
    };
    const auto firm = id_of("SELECT id FROM customers WHERE company_name = 'Firm 300'");
    const auto pat = id_of("SELECT id FROM customers WHERE last_name = 'Lee 500'");
    const auto first_firm = id_of("SELECT MIN(id) FROM customers");
    const auto kit = id_of("SELECT id FROM products WHERE sku = 'K-200'");
    const auto first_part = id_of("SELECT MIN(id) FROM products");
    const auto tune = id_of("SELECT id FROM services WHERE code = 'T-100'");
    const auto visit = id_of("SELECT id FROM services WHERE name = 'Visit 7'");
    const auto first_visit = id_of("SELECT MIN(id) FROM services");

    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        auto& c = g.conn();
        struct Case {
            const char* what;
            char kind;  // c customer, p product, s service
            const char* name;
            std::optional<std::int64_t> want;
            bool probe;  // answered without walking a table
        };
        const Case cases[] = {
            {"a company", 'c', "FIRM 300", firm, true},
            {"a person", 'c', "PAT LEE 500", pat, true},
            {"nobody", 'c', "Nobody", std::nullopt, true},
            {"a blank customer name", 'c', "", first_firm, false},
            {"a SKU", 'p', "k-200", kit, true},
            {"a product name", 'p', "PART 9", id_of("SELECT id FROM products WHERE name = 'Part 9'"), true},
            {"a blank product name", 'p', "", first_part, false},
            {"a code", 's', "t-100", tune, true},
            {"a service name", 's', "visit 7", visit, true},
            {"no service", 's', "Polish", std::nullopt, true},
            {"a blank service name", 's', "", first_visit, false},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(statistics) + ": " + k.what);
            (void)lookup_scan_steps(c);
            std::optional<std::int64_t> got;
            if (k.kind == 'c') got = find_iif_customer(c, k.name).value_or(std::optional<std::int64_t>(-1));
            if (k.kind == 'p') got = find_iif_product(c, k.name);
            if (k.kind == 's') got = find_iif_service(c, k.name).value_or(std::optional<std::int64_t>(-1));
            EXPECT_EQ(got, k.want);
            if (k.probe) {
                EXPECT_EQ(lookup_scan_steps(c), 0);
            }
        }
    }
}

}  // namespace
}  // namespace qv::repo
