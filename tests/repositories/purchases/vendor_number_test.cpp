// The next vendor number on an opened company file: the same number as the
// plain read of every vendor row gives, and read through the speed index on
// the number's value rather than by reading every vendor.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "repositories/purchases/vendor_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

// The number as it is defined, computed without any index.
std::string vendor_number_by_reading_every_row(db::Connection& conn) {
    auto n = conn.query_row(
        "SELECT COALESCE(MAX(CAST(SUBSTR(vendor_number, 3) AS INTEGER)), 0) + 1 FROM vendors NOT INDEXED "
        "WHERE vendor_number LIKE 'V-%'",
        [](db::Stmt& st) { return st.get_int64(0); });
    EXPECT_TRUE(n);
    std::string digits = std::to_string(n ? *n : 0);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "V-" + digits;
}

TEST(NextVendorNumber, EqualsTheReadOfEveryRowAndUsesTheIndex) {
    struct VendorNumberCase {
        const char* numbers;  // the vendor_number values inserted, SQL list
        const char* next;
    };
    const VendorNumberCase cases[] = {
        {"", "V-0001"},
        {"('V-0001'), ('V-0002')", "V-0003"},
        {"('v-0041'), ('V-0007')", "V-0042"},              // ASCII case ignored
        {"('V-abc'), ('VX-0900'), ('W-0500')", "V-0001"},  // no digits, other prefixes
        {"('V-12345'), (NULL), ('V-0009 ')", "V-12346"},   // past four digits
    };
    for (const auto& c : cases) {
        test::CompanyDb company;
        if (*c.numbers)
            company.exec(std::string("INSERT INTO vendors (company_name, vendor_number) SELECT 'Vendor', column1 "
                                     "FROM (VALUES ") +
                         c.numbers + ")");
        auto g = db::lock_connection(company.db());
        auto next = compute_next_vendor_number(g.conn());
        ASSERT_TRUE(next) << c.numbers;
        EXPECT_EQ(*next, c.next) << c.numbers;
        EXPECT_EQ(*next, vendor_number_by_reading_every_row(g.conn())) << c.numbers;
    }
    test::CompanyDb company;
    auto g = db::lock_connection(company.db());
    auto plan = g->query_all(
        "EXPLAIN QUERY PLAN SELECT COALESCE(MAX(CAST(SUBSTR(vendor_number, 3) AS INTEGER)), 0) + 1 FROM vendors "
        "WHERE vendor_number LIKE 'V-%'",
        [](db::Stmt& st) { return st.get_text(3); });
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 1u);
    EXPECT_NE(plan->front().find("qv_perf_vendors_number_value"), std::string::npos) << plan->front();
}

}  // namespace
}  // namespace qv::repo
