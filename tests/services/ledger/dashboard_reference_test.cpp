// The dashboard's figures, projection, chart ages and recent activity on
// random books (support/random_open_books.hpp), accrual and cash: each
// exactly what a plain scan of every document and credit gives, read row by
// row with nothing but the stored columns, on days around the books' dates,
// before and after the overdue marks are written, with planner statistics,
// after edits of every kind (support/open_books_edits.hpp) kept by the
// file's open-document groups, and read without those groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "db/open_credit_totals.hpp"
#include "db/open_due_totals.hpp"
#include "models/ledger/dashboard.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "services/ledger/dashboard.hpp"
#include "support/company_db.hpp"
#include "support/open_books_edits.hpp"
#include "support/random_open_books.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::ledger {
namespace {

std::string dashboard_reference_day(const std::string& from, int days) {
    return dates::format_civil_date(*dates::add_days(*dates::parse_civil_date(from), days));
}

// One side's figures in cents as a plain scan has them.
struct PlainSide {
    std::int64_t open = 0, aged = 0, overdue = 0, count = 0, credits = 0;
    std::int64_t windows[3] = {0, 0, 0};
    std::int64_t ages[5] = {0, 0, 0, 0, 0};  // current (credits taken off), 1-30, 31-60, 61-90, over 90
};

// Every open document of one side (its status none of paid, void, draft),
// one row each: dated after the day, overdue on it, its due day and its
// open amount at home in cents (to_cents); and every credit dated by the day and not
// void, less what was applied and refunded by then.
PlainSide plain_side(db::Connection& c, bool invoices, const std::string& today) {
    const std::string overdue = invoices ? repo::invoice_status_as_of_sql("d.", "?1") + " = 'overdue'"
                                         : "d.due_date < ?1 AND d.balance_due > 0.005";
    const std::string sql =
        std::string("SELECT d.") + (invoices ? "invoice_date" : "bill_date") + " > ?1, COALESCE(" + overdue +
        ", 0), d.due_date, " + (invoices ? QV_INVOICE_HOME_OPEN_SQL("d") : QV_BILL_HOME_OPEN_SQL("d")) +
        " FROM " + (invoices ? "invoices" : "bills") +
        " d NOT INDEXED WHERE COALESCE(d.status, '') NOT IN ('paid', 'void', 'draft')";
    auto docs = c.query_all(
        sql,
        [](db::Stmt& st) {
            // Each document's open amount in cents as the money helper rounds it.
            return std::tuple{st.get_int64(0) != 0, st.get_int64(1) != 0, std::string(st.get_text(2)),
                              st.is_null(3) ? std::int64_t{0} : to_cents(st.get_double(3))};
        },
        today);
    EXPECT_TRUE(docs) << (docs ? "" : docs.error().message);
    PlainSide s;
    std::string window_end[3], age_from[3];
    for (int k = 0; k < 3; ++k) {
        window_end[k] = dashboard_reference_day(today, 30 * (k + 1));
        age_from[k] = dashboard_reference_day(today, -30 * (k + 1));
    }
    for (const auto& [later, is_overdue, due, cents] : docs ? *docs : decltype(docs)::value_type{}) {
        s.open += cents;
        ++s.count;
        if (is_overdue) s.overdue += cents;
        for (int k = 0; k < 3; ++k)
            if (is_overdue || (due >= today && due <= window_end[k])) s.windows[k] += cents;
        if (later) continue;
        s.aged += cents;
        s.ages[due >= today ? 0 : due >= age_from[0] ? 1 : due >= age_from[1] ? 2 : due >= age_from[2] ? 3 : 4] += cents;
    }
    const std::string party = invoices ? "customer" : "vendor";
    auto credits = c.query_all(
        "SELECT k.amount - COALESCE((SELECT SUM(a.amount) FROM " + party + "_credit_applications a WHERE a.credit_id = "
        "k.id AND a.applied_date <= ?1), 0) - CASE WHEN k.refund_date <= ?1 THEN k.refunded_amount ELSE 0 END FROM " +
            party + "_credits k NOT INDEXED WHERE k.status <> 'void' AND k.credit_date <= ?1",
        [](db::Stmt& st) { return st.get_double(0); }, today);
    EXPECT_TRUE(credits) << (credits ? "" : credits.error().message);
    for (double left : credits ? *credits : std::vector<double>{}) s.credits += to_cents(left);
    s.ages[0] -= s.credits;
    return s;
}

void expect_ages(const models::AgingTotals& got, const PlainSide& s, const std::string& what) {
    const double ages[5] = {got.current, got.days_1_30, got.days_31_60, got.days_61_90, got.over_90};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(to_cents(ages[k]), s.ages[k]) << what << ", age " << k;
    EXPECT_EQ(to_cents(got.total), s.aged - s.credits) << what;
}

// The recent activity by a plain scan: each kind's ten made last (the id
// deciding a tie), then all of them by document date, latest first.
std::vector<std::string> plain_recent_links(db::Connection& c) {
    std::vector<std::tuple<std::string, std::string>> rows;  // date, link
    for (std::string kind : {"invoice", "bill"}) {
        auto some = c.query_all("SELECT " + kind + "_date, id FROM " + kind + "s NOT INDEXED ORDER BY created_at DESC, "
                                "id DESC LIMIT 10",
                                [&kind](db::Stmt& st) {
                                    return std::tuple{std::string(st.get_text(0)),
                                                      "/" + kind + "s/" + std::to_string(st.get_int64(1))};
                                });
        EXPECT_TRUE(some);
        if (some) rows.insert(rows.end(), some->begin(), some->end());
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<std::string> links;
    for (std::size_t i = 0; i < rows.size() && i < 10; ++i) links.push_back(std::get<1>(rows[i]));
    return links;
}

TEST(DashboardReference, EveryFigureIsThePlainScansOnRandomBooks) {
    const std::string books_day = "2026-12-30";
    for (unsigned seed = 11; seed <= 14; ++seed) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, books_day));
        for (int stage = 0; stage < 5; ++stage) {
            if (stage == 1) {
                // Marks written ten days on, then the clock set back: the
                // marks due in between lapse; some invoices then settled.
                auto g = db::lock_connection(company.db());
                ASSERT_TRUE(repo::mark_overdue_invoices(g.conn(), "2027-01-09"));
                ASSERT_TRUE(g->exec_batch("UPDATE invoices SET balance_due = 0 WHERE id % 11 = 0"));
            }
            if (stage == 2) company.exec("ANALYZE");
            if (stage == 3) {
                for (const auto& edit : test::open_books_edits(books_day)) company.exec(edit);
                // Parties kept in every way a stored flag can read: only 1
                // (or what the column turns into 1) is active.
                for (std::string table : {"customers", "vendors"})
                    company.exec("INSERT INTO " + table + " (company_name, is_active) VALUES ('Off', 0), ('None', "
                                 "NULL), ('Two', 2), ('Less', -1), ('Half', 0.5), ('No', 'no'), ('Text one', '1'), "
                                 "('Real one', 1.0), ('Yes', 'yes'), ('On', 1)");
            }
            // The groups and the kept credits gone (a file whose sets are
            // not built yet): the documents and credits read whole.
            if (stage == 4)
                company.exec("DROP TRIGGER qv_perf_opendue_doc_added; DROP TRIGGER qv_perf_opencredit_row_added");
            // The books' own day, the days either side, and a month on.
            for (int shift : {0, -1, 1, 31}) {
                const std::string today = dashboard_reference_day(books_day, shift);
                const std::string what =
                    "seed " + std::to_string(seed) + ", stage " + std::to_string(stage) + ", " + today;
                PlainSide in, out;
                std::vector<std::string> recent;
                std::int64_t active_customers = -1, active_vendors = -1;
                {
                    auto g = db::lock_connection(company.db());
                    in = plain_side(g.conn(), true, today);
                    out = plain_side(g.conn(), false, today);
                    recent = plain_recent_links(g.conn());
                    const auto active = [&](const std::string& table) {
                        auto n = g->query_row("SELECT COUNT(*) FROM " + table + " NOT INDEXED WHERE is_active = 1",
                                              [](db::Stmt& st) { return st.get_int64(0); });
                        EXPECT_TRUE(n) << table;
                        return n ? *n : -1;
                    };
                    active_customers = active("customers");
                    active_vendors = active("vendors");
                    ASSERT_EQ(db::open_due_totals_ready(g.conn()), stage < 4) << what << ": the kept groups read";
                    ASSERT_EQ(db::open_credit_totals_ready(g.conn()), stage < 4) << what << ": the kept credits read";
                }
                ASSERT_GT(in.count, 40) << what << ": too few open invoices to tell";
                ASSERT_GT(in.overdue, 0) << what;
                ASSERT_GT(in.credits, 0) << what;
                ASSERT_GT(out.count, 20) << what;

                for (bool cash : {false, true}) {
                    const std::string basis = what + (cash ? ", cash" : ", accrual");
                    const models::DashboardData d = load_dashboard_data(company.db(), cash, today);
                    const auto& s = d.stats;
                    EXPECT_EQ(to_cents(s.open_invoices), in.open) << basis;
                    EXPECT_EQ(to_cents(s.overdue_receivables), in.overdue) << basis;
                    EXPECT_EQ(s.active_invoices, in.count) << basis;
                    EXPECT_EQ(s.total_customers, active_customers) << basis;
                    EXPECT_EQ(s.total_vendors, active_vendors) << basis;
                    EXPECT_EQ(to_cents(s.open_customer_credits), in.credits) << basis;
                    EXPECT_EQ(to_cents(s.receivables_outstanding), in.aged - in.credits) << basis;
                    EXPECT_EQ(to_cents(s.open_bills), out.open) << basis;
                    EXPECT_EQ(to_cents(s.overdue_payables), out.overdue) << basis;
                    EXPECT_EQ(s.unpaid_bills, out.count) << basis;
                    EXPECT_EQ(to_cents(s.open_vendor_credits), out.credits) << basis;
                    EXPECT_EQ(to_cents(s.payables_outstanding), out.aged - out.credits) << basis;
                    ASSERT_EQ(d.cash_flow_projection.size(), 3u) << basis;
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_EQ(to_cents(d.cash_flow_projection[k].expected_inflows), in.windows[k])
                            << basis << ", window " << k;
                        EXPECT_EQ(to_cents(d.cash_flow_projection[k].expected_outflows), out.windows[k])
                            << basis << ", window " << k;
                    }
                    std::vector<std::string> links;
                    for (const auto& a : d.recent_activity) links.push_back(a.link);
                    EXPECT_EQ(links, recent) << basis;

                    auto chart = compute_dashboard_chart(company.db(), cash, today);
                    ASSERT_TRUE(chart) << basis;
                    expect_ages(chart->ar_aging, in, basis + ", receivables");
                    expect_ages(chart->ap_aging, out, basis + ", payables");
                }
            }
        }
    }
}

}  // namespace
}  // namespace qv::ledger
