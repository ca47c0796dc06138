// The payables aging reads only the bills that can be open as of its date; on
// random books every vendor's buckets and the totals equal those of the walk
// over every bill it replaced (kept as the reference), for as-of dates from
// before the first bill to after the last payment. The books are written
// with plain SQL, as a file from elsewhere may hold them: payments split with
// discounts, dated before or after the as-of date, short or over by a cent or
// by the half cents where rounding turns, stored figures that disagree with
// the payments, credits applied and refunded, voids, drafts and no status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "services/reports/aging.hpp"
#include "support/company_db.hpp"
#include "support/aging_statement_walk.hpp"
#include "support/payables_aging_walk.hpp"

using namespace qv;

namespace {

std::string pao_day(int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "date('2026-01-01', '%+d days')", n);
    return buf;
}

std::string pao_money(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::vector<std::string> pao_figures(const models::AgingReport& r) {
    std::vector<std::string> out;
    auto line = [&](long long id, const std::string& name, double a, double b, double c, double d, double e,
                    double t) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%lld %s %.2f %.2f %.2f %.2f %.2f %.2f", id, name.c_str(), a, b, c, d, e, t);
        out.push_back(buf);
    };
    for (const auto& x : r.items)
        line(x.id, x.name, x.current, x.days_1_30, x.days_31_60, x.days_61_90, x.over_90, x.total);
    std::sort(out.begin(), out.end());
    const auto& t = r.totals;
    line(0, "totals", t.current, t.days_1_30, t.days_31_60, t.days_61_90, t.over_90, t.total);
    return out;
}

// One random book of 60 bills over three vendors, dated over 150 days.
std::string pao_book(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const statuses[] = {"'unpaid'", "'partial'", "'paid'", "'void'", "'draft'", "NULL"};
    // What the payments leave open: nothing, a part, a cent over, and the
    // residues on both sides of the half cent.
    const double residues[] = {0, 0, 0, 0.004, 0.005, 0.006, -0.01, -0.004, 12.5};
    std::string sql = "BEGIN; INSERT INTO vendors (company_name) VALUES ('Acme'), ('Birch'), ('Cobalt');";
    int payments = 0, credits = 0;
    for (int n = 1; n <= 60; ++n) {
        const int day = pick(150);
        const double total = (100 + pick(900000)) / 100.0 + (pick(4) == 0 ? 0.005 : 0.0);
        const char* status = statuses[pick(6)];
        const double residue = residues[pick(9)];
        const double paid = pick(5) == 0 ? 0.0 : total - residue;
        // Stored figures: as the payments leave them, or marked paid with
        // nothing behind them.
        const bool marked_paid = pick(8) == 0;
        const double stored_paid = marked_paid ? total : paid;
        sql += "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
               "balance_due) VALUES ('B-" + std::to_string(n) + "', " + std::to_string(1 + pick(3)) + ", " +
               pao_day(day) + ", " + pao_day(day + pick(60)) + ", " + (marked_paid ? "'paid'" : status) + ", " +
               pao_money(total) + ", " + pao_money(total) + ", " + pao_money(stored_paid) + ", " +
               pao_money(total - stored_paid) + ");";
        if (paid == 0) continue;
        // One payment, or two with a discount on the second, dated from
        // before the bill to months after it.
        const double first = pick(2) ? paid : std::round(paid * (20 + pick(60))) / 100.0;
        const double rest = paid - first;
        sql += "INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(n) + ", " +
               pao_day(day - 5 + pick(120)) + ", " + pao_money(first) + ");";
        ++payments;
        if (rest != 0) {
            const double discount = pick(2) ? std::round(rest * 10) / 100.0 : 0.0;
            sql += "INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount) VALUES (" +
                   std::to_string(n) + ", " + pao_day(day + pick(120)) + ", " + pao_money(rest - discount) + ", " +
                   pao_money(discount) + ");";
            ++payments;
        }
    }
    for (int k = 1; k <= 8; ++k) {
        const int day = pick(150);
        const double amount = (500 + pick(50000)) / 100.0;
        sql += "INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, status, refund_date, "
               "refunded_amount) VALUES ('VC-" + std::to_string(k) + "', " + std::to_string(1 + pick(3)) + ", " +
               pao_day(day) + ", " + pao_money(amount) + ", " + (pick(6) == 0 ? "'void'" : "'open'") + ", " +
               (pick(3) == 0 ? pao_day(day + pick(60)) : std::string("NULL")) + ", " +
               pao_money(pick(3) == 0 ? amount / 4 : 0) + ");";
        ++credits;
        if (pick(3))
            sql += "INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) VALUES (" +
                   std::to_string(k) + ", " + std::to_string(1 + pick(60)) + ", " + pao_money(amount / 2) + ", " +
                   pao_day(day + pick(90)) + ");";
    }
    EXPECT_GT(payments, 30);
    EXPECT_EQ(credits, 8);
    return sql + "COMMIT;";
}

TEST(PayablesAgingOpenItems, EveryFigureEqualsTheWalkOverEveryBill) {
    const auto side = repo::payables_aging_side();
    const repo::AgingSide walk{test::kPayablesAgingWalkSql, side.party_join, side.name};
    int compared_rows = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        test::CompanyDb company;
        company.exec(pao_book(seed));
        for (int offset = -10; offset <= 280; offset += 7) {
            auto g = db::lock_connection(company.db());
            std::string as_of;
            ASSERT_TRUE(g->query_row("SELECT " + pao_day(offset), [&](db::Stmt& st) {
                as_of = st.get_text(0);
                return true;
            }));
            auto before = reports::compute_aging(g.conn(), walk, as_of);
            ASSERT_TRUE(before) << format_app_error(before.error());
            auto now = reports::compute_aging(g.conn(), side, as_of);
            ASSERT_TRUE(now) << format_app_error(now.error());
            EXPECT_EQ(pao_figures(*now), pao_figures(*before)) << "seed " << seed << " as of " << as_of;
            auto earlier = test::earlier_aging_report(g.conn(), walk, as_of);
            ASSERT_TRUE(earlier) << format_app_error(earlier.error());
            EXPECT_EQ(pao_figures(*now), pao_figures(*earlier)) << "seed " << seed << " as of " << as_of;
            compared_rows += static_cast<int>(before->items.size());
        }
    }
    // The books held open amounts on most dates, not an empty report.
    EXPECT_GT(compared_rows, 400);
}

}  // namespace
