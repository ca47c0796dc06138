// The vendor list in pages: under each filter, the pages in turn hold the
// rows, in the order and with the balances, of the whole list (names shared
// by several vendors and vendors without bills among them), each page and
// the whole list the same read from the kept sums as read from the bills,
// and a page reads the sums and bills of its own vendors alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "models/purchases/vendor.hpp"
#include "repositories/purchases/vendor_rows.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

// 23 vendors, every third inactive, names repeating every seven; each of
// the first 17 with bills of every kind (void ones too) and a credit.
std::string vendor_books() {
    std::string sql = "BEGIN;";
    for (int v = 1; v <= 23; ++v)
        sql += "INSERT INTO vendors (id, company_name, contact_name, is_active) VALUES (" + std::to_string(v) +
               ", 'Vendor " + std::to_string(v % 7) + "', 'Contact " + std::to_string(v) + "', " +
               (v % 3 == 0 ? "0" : "1") + ");";
    const char* const kinds[] = {"unpaid", "partial", "paid", "void"};
    for (int n = 0; n < 120; ++n)
        sql += "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
               "balance_due) VALUES ('B-" + std::to_string(n) + "', " + std::to_string(1 + n % 17) +
               ", '2026-02-01', '2026-03-01', '" + kinds[n % 4] + "', 40, 40, 0, " + std::to_string(n % 9 * 5) + ");";
    sql += "INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount, status) "
           "VALUES ('VC-1', 2, '2026-02-02', 30, 10, 'open');";
    // A bill in euros with a payment, a half cent owed, a balance worked out
    // to a float's hair off its cents, and a bill without a status.
    sql += "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
           "balance_due, currency_code, exchange_rate) VALUES ('E-1', 4, '2026-02-01', '2026-03-01', 'partial', 90, "
           "90, 10, 80, 'EUR', 1.0837), ('H-1', 5, '2026-02-01', '2026-03-01', 'unpaid', 1, 1, 0, 0.005, 'USD', 1), "
           "('F-1', 6, '2026-02-01', '2026-03-01', 'unpaid', 66.46, 66.46, 32.72, 66.46 - 32.72, 'USD', 1), ('N-1', 7, "
           "'2026-02-01', '2026-03-01', NULL, 12, 12, 0, 12, 'USD', 1);"
           "INSERT INTO bill_payments (bill_id, payment_date, amount) SELECT id, '2026-02-10', 10 FROM bills WHERE "
           "bill_number = 'E-1';";
    return sql + "COMMIT;";
}

using ListedVendor = std::tuple<std::int64_t, std::string, double>;

std::vector<ListedVendor> listed(db::Connection& conn, const models::VendorFilter& f,
                                 VendorBalanceWay way = VendorBalanceWay::Kept) {
    auto rows = list_vendor_summaries(conn, f, way);
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message());
    std::vector<ListedVendor> out;
    if (rows)
        for (const auto& r : *rows) out.emplace_back(r.id, r.company_name, r.balance_due);
    return out;
}

TEST(VendorListPages, EachPageIsTheWholeListCutInTurn) {
    test::CompanyDb company;
    company.exec(vendor_books());
    auto g = db::lock_connection(company.db());
    struct FilterCase {
        const char* name;
        std::optional<std::string> search;
        std::optional<bool> is_active;
    };
    const FilterCase filters[] = {
        {"every vendor", {}, {}}, {"active", {}, true}, {"inactive", {}, false}, {"searched", "Vendor 3", {}},
        {"searched active", "contact 1", true},
    };
    // The half cent's vendor is read from its bills, the float's hair's from its sums.
    auto odd = g->query_all("SELECT vendor_key, SUM(odd_count) FROM qv_perf_vendbal_totals WHERE vendor_key IN (5, 6) "
                            "GROUP BY 1 ORDER BY 1",
                            [](db::Stmt& st) { return st.get_int64(1); });
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, (std::vector<std::int64_t>{1, 0}));
    for (const auto& c : filters) {
        models::VendorFilter f;
        f.search = c.search;
        f.is_active = c.is_active;
        const auto whole = listed(g.conn(), f);
        ASSERT_FALSE(whole.empty()) << c.name;
        EXPECT_EQ(whole, listed(g.conn(), f, VendorBalanceWay::ByPass)) << c.name;
        for (std::int64_t size : {1, 4, 10}) {
            std::vector<ListedVendor> paged;
            f.per_page = size;
            for (std::int64_t page = 1; page <= 24 / size + 1; ++page) {
                f.page = page;
                const auto rows = listed(g.conn(), f);
                EXPECT_LE(rows.size(), static_cast<std::size_t>(size)) << c.name;
                // The page read from the kept sums is the page the plain
                // query gives, balances to the bit.
                EXPECT_EQ(rows, listed(g.conn(), f, VendorBalanceWay::ByPass))
                    << c.name << ", page " << page << " of " << size;
                paged.insert(paged.end(), rows.begin(), rows.end());
            }
            EXPECT_EQ(paged, whole) << c.name << ", pages of " << size;
        }
        f.page.reset();
        f.per_page.reset();
    }
    // A page's statement reads the kept sums and the bills of its own
    // vendors by their keys, never every bill or every vendor's sums.
    models::VendorFilter first;
    first.page = 1;
    first.per_page = 5;
    const auto ran = test::statements_run(g.conn(), [&] { EXPECT_EQ(listed(g.conn(), first).size(), 5u); });
    std::vector<std::string> pages;
    for (const auto& sql : ran)
        if (sql.find("FROM vendors v") != std::string::npos) pages.push_back(sql);
    ASSERT_EQ(pages.size(), 1u);
    const std::string plan = test::statement_plan(g.conn(), pages.front());
    EXPECT_EQ(plan.find("SCAN b"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN k"), std::string::npos) << plan;
    EXPECT_NE(plan.find("SEARCH k USING PRIMARY KEY (vendor_key=?)"), std::string::npos) << plan;
    EXPECT_NE(plan.find("qv_perf_bills_vendor_foreign (vendor_id=?)"), std::string::npos) << plan;
}

}  // namespace
}  // namespace qv::repo
