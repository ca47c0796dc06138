// The aging's rows from any open items: parties anywhere in the id range
// (negative, direct, far beyond) summed into their buckets, ties in total
// listed by id, parties netting to nothing dropped and parties without a row
// left out, whether the parties are named by one range or each by its id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

// Feeds select_aging_rows from a small table of made-up items instead of invoices or bills, and
// compares the rows it returns, in order, with a hand-written list. The item statement takes the
// as-of date as ?1 but filters nothing by it; ordering by rowid hands the items over as inserted,
// so one party's items may lie apart. Each book fills a fresh company, which is then read through
// both kinds of side.
constexpr std::string_view kTestItemsSql = "SELECT party, due, open FROM aging_test_items WHERE ?1 IS NOT NULL ORDER BY rowid";

struct Expected {
    std::int64_t id;
    double current, days_1_30, days_31_60, over_90, total;
};

TEST(AgingRows, PartiesSumAndSortByTotalThenIdWhereverTheirIdsLie) {
    struct Book {
        const char* what;
        std::vector<std::int64_t> customers;  // rows in the customer table
        const char* items;                    // (party, due, open) as of 2026-06-30
        std::vector<Expected> rows;
    };
    // Days run from the due date to 2026-06-30: 2026-05-15 is 46 days late and falls in 31 to 60,
    // 2026-01-01 is 180 days late and falls in over 90. In the first book party 5 sums to 10 - 10
    // = 0 and party 6 has no customer row, so neither is listed; -7 comes before 4194303 at 75.5
    // each. In the second, party 14's negative total is kept and sorts last.
    const std::vector<Book> books = {
        {"scattered ids",
         {-7, 3, 5, 4194303, 4194304, 9000000000},
         "(-7, '2026-06-30', 75.5), (3, '2026-06-30', 50), (9000000000, '2026-05-15', 200), "
         "(4194304, '2026-06-30', 75.5), (6, '2026-06-30', 500), (3, '2026-01-01', 30), (5, '2026-06-30', 10), "
         "(4194303, '2026-06-10', 75.5), (5, '2026-06-30', -10)",
         {{9000000000, 0, 0, 200, 0, 200},
          {3, 50, 0, 0, 30, 80},
          {-7, 75.5, 0, 0, 0, 75.5},
          {4194303, 0, 75.5, 0, 0, 75.5},
          {4194304, 75.5, 0, 0, 0, 75.5}}},
        {"ids close together",
         {10, 11, 13, 14},
         "(13, '2026-06-30', 20), (12, '2026-06-30', 30), (10, '2026-06-30', 5), (11, '2026-06-20', 20), "
         "(14, '2026-06-30', -4.25)",
         {{11, 0, 20, 0, 0, 20}, {13, 20, 0, 0, 0, 20}, {10, 5, 0, 0, 0, 5}, {14, -4.25, 0, 0, 0, -4.25}}},
    };
    const AgingSide by_range{kTestItemsSql, "CROSS JOIN customers c ON c.id = d.party", kCustomerReportNameSql,
                             nullptr, "customers c NOT INDEXED", "c.id"};
    // Leaves out the trailing range members, so names are found id by id; items, join and name
    // expression are those of the range side.
    const AgingSide by_id{kTestItemsSql, by_range.party_join, by_range.name};
    for (const Book& book : books) {
        test::CompanyDb company;
        std::string sql = "CREATE TABLE aging_test_items (party INTEGER, due TEXT, open REAL);";
        for (std::int64_t id : book.customers)
            sql += "INSERT INTO customers (id, company_name) VALUES (" + std::to_string(id) + ", 'P" +
                   std::to_string(id) + "');";
        company.exec(sql + "INSERT INTO aging_test_items VALUES " + book.items + ";");
        for (const AgingSide* side : {&by_range, &by_id}) {
            auto g = db::lock_connection(company.db());
            auto rows = select_aging_rows(g.conn(), *side, "2026-06-30");
            ASSERT_TRUE(rows) << book.what << (side == &by_range ? " by range: " : " by id: ") << rows.error().message;
            // Has to stop the test on a mismatch, since book.rows is indexed by k below.
            ASSERT_EQ(rows->size(), book.rows.size()) << book.what;
            for (std::size_t k = 0; k < rows->size(); ++k) {
                const auto& got = (*rows)[k];
                const Expected& want = book.rows[k];
                SCOPED_TRACE(std::string(book.what) + ", row " + std::to_string(k));
                EXPECT_EQ(got.id, want.id);
                EXPECT_EQ(got.name, "P" + std::to_string(want.id));
                // Exact comparison works because the amounts, such as 75.5 and -4.25, and their
                // sums have exact binary forms.
                EXPECT_EQ(got.current, want.current);
                EXPECT_EQ(got.days_1_30, want.days_1_30);
                EXPECT_EQ(got.days_31_60, want.days_31_60);
                EXPECT_EQ(got.days_61_90, 0);
                EXPECT_EQ(got.over_90, want.over_90);
                EXPECT_EQ(got.total, want.total);
            }
        }
    }
}

}  // namespace
}  // namespace qv::repo
