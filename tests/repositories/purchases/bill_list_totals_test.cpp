// The bill list's four figures over every bill of its filter, well past one
// page of the list: filters, status case, voids, paging arguments passed
// over, and a bill in another currency counted at home as its postings left
// it (its total, payments and credits each at its rate, to the cent). The
// figures of every bill or of one status, read from the dashboard's kept
// groups, agree to the cent with the pass over every bill, odd stored
// statuses, due dates and rates included, as the bills change, and while a
// batch has the groups paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/open_due_totals.hpp"
#include "models/purchases/bill.hpp"
#include "repositories/purchases/bill_list_totals.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

constexpr const char* kToday = "2026-03-10";

std::string bill_row(const std::string& number, int vendor, const std::string& bill_date, const std::string& due,
                     const std::string& status, double total, double balance, double rate = 1.0) {
    return "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
           "balance_due, currency_code, exchange_rate) VALUES ('" + number + "', " + std::to_string(vendor) + ", '" +
           bill_date + "', '" + due + "', '" + status + "', " + std::to_string(total) + ", " + std::to_string(total) +
           ", " + std::to_string(total - balance) + ", " + std::to_string(balance) + ", '" +
           (rate == 1.0 ? "USD" : "EUR") + "', " + std::to_string(rate) + ");";
}

// 240 open bills of vendor 1 (1.00 each, due later), and vendor 2's bills
// around today: due today and in a week, a day later, overdue, void, paid
// this month and last, and two in euros at 1.25.
std::string bill_books() {
    std::string sql = "BEGIN; INSERT INTO vendors (company_name) VALUES ('Many'), ('Few');";
    for (int n = 0; n < 240; ++n)
        sql += bill_row("M-" + std::to_string(n), 1, "2026-02-" + std::string(n % 28 < 9 ? "0" : "") +
                                                         std::to_string(n % 28 + 1),
                        "2026-04-01", "unpaid", 1, 1);
    sql += bill_row("F-today", 2, "2026-02-15", "2026-03-10", "unpaid", 10, 10);
    sql += bill_row("F-week", 2, "2026-02-15", "2026-03-17", "Partial", 25, 20);
    sql += bill_row("F-later", 2, "2026-02-15", "2026-03-18", "unpaid", 40, 40);
    sql += bill_row("F-overdue", 2, "2026-02-15", "2026-03-09", "unpaid", 80, 80);
    sql += bill_row("F-void", 2, "2026-02-15", "2026-03-01", "void", 5, 5);
    sql += bill_row("F-paid", 2, "2026-03-01", "2026-03-31", "paid", 300, 0);
    sql += bill_row("F-paid-before", 2, "2026-02-28", "2026-03-31", "paid", 700, 0);
    // 100 EUR: paid 30, a payment of 10 voided, 20 credited; 50 EUR left,
    // at home 125.00 - 37.50 - 25.00 = 62.50.
    sql += bill_row("F-euro", 2, "2026-03-01", "2026-03-05", "partial", 100, 50, 1.25);
    sql += bill_row("F-euro-paid", 2, "2026-03-02", "2026-03-31", "paid", 40, 0, 1.25);
    sql += "INSERT INTO bill_payments (bill_id, payment_date, amount) SELECT id, '2026-03-03', 30 FROM bills "
           "WHERE bill_number = 'F-euro';"
           "INSERT INTO bill_payments (bill_id, payment_date, amount) SELECT id, '2026-03-04', 10 FROM bills "
           "WHERE bill_number = 'F-euro';"
           "INSERT INTO bill_payments (bill_id, payment_date, amount) SELECT id, '2026-03-06', -10 FROM bills "
           "WHERE bill_number = 'F-euro';"
           "INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount) "
           "VALUES ('VC-1', 2, '2026-03-02', 20, 20);"
           "INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) SELECT 1, id, 20, "
           "'2026-03-07' FROM bills WHERE bill_number = 'F-euro';";
    return sql + "COMMIT;";
}

TEST(BillListTotals, CountEveryBillOfTheFilterAtHome) {
    test::CompanyDb book;
    book.exec(bill_books());
    struct Case {
        const char* what;
        models::BillFilter filter;
        double unpaid, week, overdue, paid_month;
    };
    models::BillFilter paged;
    paged.page = 2;
    paged.per_page = 100;
    models::BillFilter many, few, voided, paid, from_march;
    many.vendor_id = 1;
    few.vendor_id = 2;
    voided.status = "void";
    paid.status = "paid";
    from_march.date_from = "2026-03-01";
    const Case cases[] = {
        {"every bill", {}, 452.50, 30, 142.50, 350},
        {"paging passed over", paged, 452.50, 30, 142.50, 350},
        {"one vendor's 240 bills", many, 240, 0, 0, 0},
        {"the other vendor", few, 212.50, 30, 142.50, 350},
        {"void bills count nowhere", voided, 0, 0, 0, 0},
        {"paid bills", paid, 0, 0, 0, 350},
        {"dated from March", from_march, 62.50, 0, 62.50, 350},
    };
    auto g = db::lock_connection(book.db());
    for (const auto& c : cases) {
        auto t = bill_list_totals(g.conn(), c.filter, kToday);
        ASSERT_TRUE(t) << c.what << ": " << t.error().message();
        EXPECT_DOUBLE_EQ(t->total_unpaid, c.unpaid) << c.what;
        EXPECT_DOUBLE_EQ(t->due_this_week, c.week) << c.what;
        EXPECT_DOUBLE_EQ(t->overdue, c.overdue) << c.what;
        EXPECT_DOUBLE_EQ(t->paid_this_month, c.paid_month) << c.what;
    }
    EXPECT_FALSE(bill_list_totals(g.conn(), {}, "soon"));
}

// Bills another program may have written: statuses in other cases, or none,
// or one the program never gives; due dates empty or stored as a
// number or a blob (the column holds no NULL); a rate of 1 stated, none, or not a number a rate can be;
// balances of half a cent.
std::string odd_bills() {
    std::string sql = "BEGIN;";
    sql += bill_row("O-caps-paid", 2, "2026-03-04", "2026-03-20", "PAID", 12, 0);
    sql += bill_row("O-caps-void", 2, "2026-03-04", "2026-03-20", "Void", 13, 13);
    sql += bill_row("O-draft", 2, "2026-03-04", "2026-03-12", "draft", 14, 14);
    sql += bill_row("O-other", 2, "2026-03-04", "2026-03-02", "overdue", 15, 15);
    sql += bill_row("O-empty-due", 1, "2026-03-04", "", "unpaid", 16, 16);
    sql += bill_row("O-empty-due-partial", 1, "2026-03-04", "", "partial", 17, 9);
    sql += bill_row("O-number-due", 1, "2026-03-04", "", "unpaid", 18, 18);
    sql += bill_row("O-blob-due", 1, "2026-03-04", "", "unpaid", 19, 19);
    sql += bill_row("O-no-status", 1, "2026-03-04", "2026-03-11", "", 20, 20);
    sql += bill_row("O-euro-unpaid", 1, "2026-03-04", "2026-03-16", "unpaid", 21.11, 21.11, 1.0837);
    sql += bill_row("O-rate-zero", 1, "2026-03-04", "2026-03-16", "unpaid", 22, 22, 0.0);
    // Half a cent owed, stored a hair under it: the money helper rounds it up.
    sql += bill_row("O-half-cent", 1, "2026-03-04", "2026-03-13", "partial", 24.69, 12.345);
    sql += bill_row("O-half-cents", 1, "2026-03-04", "2026-03-01", "unpaid", 1.005, 1.005);
    sql += "UPDATE bills SET due_date = 20260309 WHERE bill_number = 'O-number-due';"
           "UPDATE bills SET due_date = X'323032362D30332D3131' WHERE bill_number = 'O-blob-due';"
           "UPDATE bills SET status = NULL WHERE bill_number = 'O-no-status';"
           "UPDATE bills SET exchange_rate = NULL WHERE bill_number = 'F-today';"
           "INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount) SELECT id, '2026-03-05', "
           "5.55, 0.05 FROM bills WHERE bill_number = 'O-euro-unpaid';";
    return sql + "COMMIT;";
}

// The filters the list asks the figures of, each on several days.
std::vector<std::pair<std::string, models::BillFilter>> figure_filters() {
    std::vector<std::pair<std::string, models::BillFilter>> out{{"every bill", {}}};
    for (const char* status : {"unpaid", "partial", "Partial", "paid", "PAID", "void", "Void", "draft", "overdue", ""}) {
        models::BillFilter f;
        f.status = status;
        out.emplace_back(std::string("status '") + status + "'", f);
    }
    // Each vendor alone: vendor 1's bills hold odd due dates (its figures
    // read its bills), vendor 2's odd statuses and bills in euros, vendor 3
    // has none.
    for (std::int64_t vendor : {1, 2, 3}) {
        models::BillFilter f;
        f.vendor_id = vendor;
        out.emplace_back("vendor " + std::to_string(vendor), f);
    }
    models::BillFilter vendor_unpaid;
    vendor_unpaid.vendor_id = 1;
    vendor_unpaid.status = "unpaid";
    out.emplace_back("one vendor's unpaid", vendor_unpaid);
    for (const char* status : {"unpaid", "partial", "paid", "void", "Unpaid"}) {
        models::BillFilter dated;
        dated.status = status;
        dated.date_from = "2026-03-01";
        dated.date_to = "2026-03-10";
        out.emplace_back(std::string("status '") + status + "' in March's first days", dated);
    }
    // Every status of a period, of the days from one on, of those to one.
    const std::pair<const char*, const char*> periods[] = {
        {"2026-03-01", "2026-03-10"}, {"2026-02-15", nullptr}, {nullptr, "2026-03-02"}, {"2026-03-20", "2026-03-01"}};
    for (const auto& [from, to] : periods) {
        models::BillFilter dated;
        if (from) dated.date_from = from;
        if (to) dated.date_to = to;
        out.emplace_back(std::string("every status from ") + (from ? from : "any day") + " to " + (to ? to : "any day"),
                         dated);
    }
    return out;
}

void expect_kept_as_by_pass(db::Connection& conn, const std::string& when) {
    for (const char* today : {kToday, "2026-03-02", "2026-03-16", "2026-03-31", "2026-04-02"})
        for (const auto& [what, filter] : figure_filters()) {
            auto kept = bill_list_totals(conn, filter, today);
            auto pass = bill_list_totals(conn, filter, today, BillTotalsWay::ByPass);
            ASSERT_TRUE(kept && pass) << what;
            const std::string at = when + ", " + what + " on " + today;
            EXPECT_EQ(kept->total_unpaid, pass->total_unpaid) << at;
            EXPECT_EQ(kept->due_this_week, pass->due_this_week) << at;
            EXPECT_EQ(kept->overdue, pass->overdue) << at;
            EXPECT_EQ(kept->paid_this_month, pass->paid_this_month) << at;
        }
}

TEST(BillListTotals, KeptFiguresAgreeWithThePassOverEveryBill) {
    test::CompanyDb book;
    book.exec(bill_books());
    book.exec(odd_bills());
    {
        auto g = db::lock_connection(book.db());
        ASSERT_TRUE(db::open_due_totals_ready(g.conn()));
        expect_kept_as_by_pass(g.conn(), "as written");
        // Kept figures that are plainly there: the open bills of vendor 1's
        // unpaid status, the first of them due later.
        models::BillFilter unpaid;
        unpaid.status = "unpaid";
        auto t = bill_list_totals(g.conn(), unpaid, kToday);
        ASSERT_TRUE(t);
        EXPECT_GT(t->total_unpaid, 240);
    }
    // Payments that move bills between statuses, a due date moved, a status
    // given, a rate changed, a bill gone: the groups follow each.
    book.exec("BEGIN;"
              "UPDATE bills SET balance_due = 0, amount_paid = total, status = 'paid' WHERE bill_number = 'M-3';"
              "UPDATE bills SET balance_due = 0.5, status = 'partial' WHERE bill_number = 'M-4';"
              "UPDATE bills SET due_date = '2026-03-12' WHERE bill_number = 'F-later';"
              "UPDATE bills SET status = 'unpaid' WHERE bill_number = 'O-no-status';"
              "UPDATE bills SET exchange_rate = 1.5 WHERE bill_number = 'F-overdue';"
              "DELETE FROM bills WHERE bill_number = 'M-5';"
              "INSERT INTO bill_payments (bill_id, payment_date, amount) SELECT id, '2026-03-08', 7 FROM bills WHERE "
              "bill_number = 'F-overdue';"
              "COMMIT;");
    auto g = db::lock_connection(book.db());
    expect_kept_as_by_pass(g.conn(), "after changes");
    // While a batch has the groups paused, the figures read every bill.
    ASSERT_TRUE(g->exec_batch("BEGIN"));
    ASSERT_TRUE(db::pause_open_due_totals(g.conn()));
    ASSERT_TRUE(g->exec_batch(bill_row("P-new", 1, "2026-03-08", "2026-03-09", "unpaid", 33, 33)));
    ASSERT_FALSE(db::open_due_totals_ready(g.conn()));
    expect_kept_as_by_pass(g.conn(), "paused");
    ASSERT_TRUE(g->exec_batch("ROLLBACK"));
}

// The figures of a period, of one status or of every one, read the kept
// groups of the period's days (a row per day, status and due date), not its
// bills.
TEST(BillListTotals, APeriodsFiguresReadTheKeptGroupsOfItsDays) {
    test::CompanyDb book;
    book.exec(bill_books());
    auto g = db::lock_connection(book.db());
    for (const char* status : {"unpaid", ""}) {
        models::BillFilter f;
        if (*status) f.status = status;
        f.date_from = "2026-03-01";
        f.date_to = "2026-03-10";
        const auto ran = test::statements_run(g.conn(), [&] { ASSERT_TRUE(bill_list_totals(g.conn(), f, kToday)); });
        const auto sums = std::find_if(ran.begin(), ran.end(), [](const std::string& sql) {
            return sql.find("TOTAL(all_cents)") != std::string::npos;
        });
        ASSERT_NE(sums, ran.end()) << status;
        const std::string plan = test::statement_plan(g.conn(), *sums);
        EXPECT_NE(plan.find("qv_perf_opendue_dated USING PRIMARY KEY (side=? AND date_key>? AND date_key<?)"),
                  std::string::npos)
            << status << ":\n" << plan;
        // No bill is read but through an index of its status or its dates,
        // or that of the bills in another currency.
        for (const auto& sql : ran) {
            const std::string p = test::statement_plan(g.conn(), sql) + "\n";
            for (std::size_t at = p.find("SCAN b"); at != std::string::npos; at = p.find("SCAN b", at + 1))
                EXPECT_EQ(p.compare(at, 40, "SCAN b USING INDEX qv_perf_bills_foreign"), 0) << sql << "\n" << p;
        }
    }
}

// The figures of one status read its total from its row of the kept status
// totals and only its groups due from today on (none of those before).
TEST(BillListTotals, AStatussFiguresReadItsTotalAndItsGroupsFromToday) {
    test::CompanyDb book;
    book.exec(bill_books());
    auto g = db::lock_connection(book.db());
    models::BillFilter f;
    f.status = "unpaid";
    const auto ran = test::statements_run(g.conn(), [&] { ASSERT_TRUE(bill_list_totals(g.conn(), f, kToday)); });
    const auto sums = std::find_if(ran.begin(), ran.end(), [](const std::string& sql) {
        return sql.find("TOTAL(all_cents)") != std::string::npos;
    });
    ASSERT_NE(sums, ran.end());
    const std::string plan = test::statement_plan(g.conn(), *sums);
    EXPECT_NE(plan.find("qv_perf_opendue_status_totals USING PRIMARY KEY (side=? AND status_key=?)"), std::string::npos)
        << plan;
    EXPECT_NE(plan.find("qv_perf_opendue_groups_by_status (side=? AND status_key=? AND has_due=? AND due_key>? AND "
                        "due_key<?)"),
              std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("SCAN qv_perf"), std::string::npos) << plan;
}

// One vendor's figures read its kept sums by key, its bills in another
// currency from their own index, and its paid ones from its index of dates
// from the first of the month on: none of its other bills.
TEST(BillListTotals, OneVendorsFiguresReadItsSumsAndItsBillsOfTheMonth) {
    test::CompanyDb book;
    book.exec(bill_books());
    auto g = db::lock_connection(book.db());
    models::BillFilter f;
    f.vendor_id = 2;
    const auto ran = test::statements_run(g.conn(), [&] { ASSERT_TRUE(bill_list_totals(g.conn(), f, kToday)); });
    std::string plans;
    for (const auto& sql : ran) plans += test::statement_plan(g.conn(), sql) + "\n";
    EXPECT_NE(plans.find("qv_perf_bills_vendor_dated (vendor_id=? AND bill_date>?)"), std::string::npos) << plans;
    EXPECT_NE(plans.find("qv_perf_bills_vendor_foreign (vendor_id=?)"), std::string::npos) << plans;
    EXPECT_NE(plans.find("qv_perf_vendbal_dues USING PRIMARY KEY (vendor_key=? AND has_due=? AND due_key>? AND "
                         "due_key<?)"),
              std::string::npos)
        << plans;
    EXPECT_EQ(plans.find("SCAN b"), std::string::npos) << plans;
    EXPECT_EQ(plans.find("SCAN qv_perf"), std::string::npos) << plans;
    EXPECT_EQ(plans.find("idx_bills_vendor "), std::string::npos) << plans;
}

}  // namespace
}  // namespace qv::repo
