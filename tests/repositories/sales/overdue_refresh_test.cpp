// The overdue refresh over the whole invoice list marks, on random books,
// exactly the invoices the earlier single UPDATE marked, and reports the same
// count; the connection's page cache is left as it was.
#include <gtest/gtest.h>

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

using Marks = std::vector<std::pair<std::int64_t, std::string>>;

Marks statuses(test::CompanyDb& company) {
    auto g = db::lock_connection(company.db());
    auto r = g->query_all("SELECT id, status FROM invoices ORDER BY id",
                          [](db::Stmt& st) { return std::pair{st.get_int64(0), st.get_text(1)}; });
    EXPECT_TRUE(r);
    return r ? *r : Marks{};
}

TEST(OverdueRefresh, RandomBooksGetTheEarlierMarks) {
    const char* const kinds[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 rng(seed);
        std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('Acme');";
        for (int n = 0; n < 400; ++n) {
            char due[16];
            std::snprintf(due, sizeof due, "2026-%02u-%02u", static_cast<unsigned>(1 + rng() % 12),
                          static_cast<unsigned>(1 + rng() % 28));
            sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status) VALUES ('O-" +
                   std::to_string(n) + "', 1, '2026-01-01', '" + due + "', '" + kinds[rng() % 7] + "');";
        }
        sql += "COMMIT;";
        test::CompanyDb earlier, now;
        earlier.exec(sql);
        now.exec(sql);
        // Refreshes on later and later days, each after the one before.
        for (const char* today : {"2026-03-15", "2026-03-15", "2026-07-01", "2027-01-01"}) {
            std::int64_t earlier_count = 0;
            {
                auto g = db::lock_connection(earlier.db());
                auto r = g->execute(kEarlierOverdueSql, today);
                ASSERT_TRUE(r);
                earlier_count = *r;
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
        }
    }
}

}  // namespace
}  // namespace qv::repo
