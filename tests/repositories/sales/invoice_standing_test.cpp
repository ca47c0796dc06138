// An invoice's standing (the status with the overdue mark read away, kept by
// the schema's triggers) reads as the same status as of any day as the status
// itself, on books of every status, through the writes that move either: the
// marks and their lapses, payments, late fees, views, voids, a balance made
// unknown. Making it raises no row version, and a mark leaves it as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "support/company_db.hpp"
#include "support/random_open_books.hpp"

namespace qv::repo {
namespace {

constexpr const char* kToday = "2027-03-10";

// The invoices whose status as of `day` reads otherwise from the standing
// than from the status, as "id: status / standing" lines.
std::vector<std::string> disagreeing(db::Connection& conn, const std::string& day) {
    auto rows = conn.query_all("SELECT id || ': ' || COALESCE(" + invoice_status_as_of_sql("", "?1") +
                                   ", 'NULL') || ' / ' || COALESCE(" + invoice_status_as_of_sql("", "?1", "standing") +
                                   ", 'NULL') FROM invoices WHERE " + invoice_status_as_of_sql("", "?1") + " IS NOT " +
                                   invoice_status_as_of_sql("", "?1", "standing") + " ORDER BY id",
                               [](db::Stmt& st) { return st.get_text(0); }, day);
    EXPECT_TRUE(rows) << rows.error().message;
    return rows ? *rows : std::vector<std::string>{};
}

void expect_agreement(db::Connection& conn, const std::string& when) {
    for (const char* day : {"2026-12-01", "2027-03-08", "2027-03-09", "2027-03-10", "2027-03-11", "2027-06-30"})
        EXPECT_EQ(disagreeing(conn, day), std::vector<std::string>{}) << when << ", as of " << day;
    // The overdue count reads the same from either column.
    const auto count = [&](std::string_view column) {
        std::string sql = invoice_overdue_count_sql();
        if (column == "standing")
            for (std::size_t at = sql.find("i.status"); at != std::string::npos; at = sql.find("i.status", at))
                sql.replace(at, 8, "i.standing");
        auto n = conn.query_row(sql, [](db::Stmt& st) { return st.get_int64(0); }, kToday);
        EXPECT_TRUE(n);
        return n ? *n : -1;
    };
    EXPECT_EQ(count("status"), count("standing")) << when;
}

TEST(InvoiceStanding, ReadsAsTheStatusThroughEveryWrite) {
    for (unsigned seed : {3u, 17u, 41u}) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, kToday, 400));
        auto g = db::lock_connection(company.db());
        db::Connection& conn = g.conn();
        const auto run = [&](const std::string& sql) { ASSERT_TRUE(conn.exec_batch(sql)) << sql; };
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_agreement(conn, "as written");
        ASSERT_TRUE(mark_overdue_invoices(conn, kToday));
        expect_agreement(conn, "marked");
        // Payments in part and in whole on marked and open invoices, a late
        // fee on some, views, voids, unknown balances.
        run("UPDATE invoices SET amount_paid = COALESCE(amount_paid, 0) + balance_due / 2, balance_due = balance_due / 2 "
            "WHERE id % 5 = 0");
        run("UPDATE invoices SET amount_paid = total, balance_due = 0 WHERE id % 7 = 0");
        run("UPDATE invoices SET late_fee_amount = 12.5, late_fee_applied_at = '2027-03-01' WHERE id % 11 = 0");
        run("UPDATE invoices SET viewed_at = '2027-03-02 10:00:00' WHERE id % 13 = 0");
        run("UPDATE invoices SET status = 'void', balance_due = 0 WHERE id % 17 = 0");
        run("UPDATE invoices SET balance_due = NULL WHERE id % 19 = 0");
        expect_agreement(conn, "after payments and fees");
        // The marks of a later day, then of an earlier one (the clock set back).
        auto later = mark_overdue_invoices(conn, "2027-04-30");
        ASSERT_TRUE(later) << later.error().message();
        expect_agreement(conn, "marked a month later");
        ASSERT_TRUE(mark_overdue_invoices(conn, "2026-12-01"));
        expect_agreement(conn, "marked with the clock set back");
    }
}

TEST(InvoiceStanding, IsMadeWithoutARowVersionAndAMarkKeepsIt) {
    test::CompanyDb company;
    company.exec(
        "INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
        "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid, "
        "balance_due) VALUES (1, 'A1', 1, '2027-01-01', '2027-02-01', 'sent', 100, 0, 100), "
        "(2, 'A2', 1, '2027-01-01', '2027-02-01', 'partial', 100, 40, 60), "
        "(3, 'A3', 1, '2027-01-01', '2027-05-01', 'overdue', 100, 0, 100);");
    auto g = db::lock_connection(company.db());
    db::Connection& conn = g.conn();
    const auto text = [&](const std::string& sql) {
        auto v = conn.query_row(sql, [](db::Stmt& st) { return st.get_text(0); });
        EXPECT_TRUE(v) << sql;
        return v ? *v : std::string();
    };
    const auto rows = [&] { return text("SELECT group_concat(id || ':' || standing || ':' || row_version, ' ') FROM "
                                        "(SELECT * FROM invoices ORDER BY id)"); };
    // An overdue row written straight in stands as what its mark lapses to.
    EXPECT_EQ(rows(), "1:sent:0 2:partial:0 3:sent:0");
    // The marks move the status alone; each write raises the version once.
    ASSERT_TRUE(mark_overdue_invoices(conn, kToday));
    EXPECT_EQ(text("SELECT group_concat(status, ' ') FROM (SELECT * FROM invoices ORDER BY id)"),
              "overdue overdue sent");
    EXPECT_EQ(rows(), "1:sent:1 2:partial:1 3:sent:1");
    ASSERT_TRUE(conn.exec_batch("UPDATE invoices SET amount_paid = 100, balance_due = 0 WHERE id = 1"));
    ASSERT_TRUE(conn.exec_batch("UPDATE invoices SET status = 'void' WHERE id = 2"));
    ASSERT_TRUE(conn.exec_batch("UPDATE invoices SET late_fee_amount = 5, late_fee_applied_at = '2027-03-01', "
                                "status = 'overdue' WHERE id = 3"));
    EXPECT_EQ(rows(), "1:paid:2 2:void:2 3:overdue:2");
}

}  // namespace
}  // namespace qv::repo
