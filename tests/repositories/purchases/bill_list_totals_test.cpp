// The bill list's four figures over every bill of its filter, well past one
// page of the list: filters, status case, voids, paging arguments passed
// over, and a bill in another currency counted at home as its postings left
// it (its total, payments and credits each at its rate, to the cent).
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "models/purchases/bill.hpp"
#include "repositories/purchases/bill_list_totals.hpp"
#include "support/company_db.hpp"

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

}  // namespace
}  // namespace qv::repo
