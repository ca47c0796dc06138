// The IIF import's name matching of customers, products and services: either
// key of a row matches, trimmed and ignoring case, and of several rows that
// match the lowest id is the one.
#include "repositories/import/iif_lookup_rows.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv::repo
