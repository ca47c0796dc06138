// Customer statements and the statement run's customer list, on documents
// written with plain SQL.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "models/sales/statement.hpp"
#include "services/sales/customer_statements.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {
namespace {

class CustomerStatementBooks : public ::testing::Test {
protected:
    LedgerCompany co;

    std::int64_t customer(const std::string& name, const std::string& email = "") {
        co.exec("INSERT INTO customers (company_name, email) VALUES ('" + name + "', " +
                (email.empty() ? std::string("NULL") : "'" + email + "'") + ")");
        return co.scalar_int("SELECT MAX(id) FROM customers");
    }
    std::int64_t invoice(std::int64_t c, const std::string& number, const std::string& date, double total,
                         const std::string& due, double balance, const std::string& status = "sent") {
        char sql[512];
        std::snprintf(sql, sizeof sql,
                      "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, balance_due, "
                      "status) VALUES ('%s', %lld, '%s', '%s', %.4f, %.4f, '%s')",
                      number.c_str(), static_cast<long long>(c), date.c_str(), due.c_str(), total, balance,
                      status.c_str());
        co.exec(sql);
        return co.scalar_int("SELECT MAX(id) FROM invoices");
    }
    std::string s(std::int64_t v) { return std::to_string(v); }

    // The statement's lines as "date kind number [detail] charge credit balance".
    static std::string lines_of(const models::CustomerStatement& st) {
        std::string out;
        for (const auto& l : st.lines) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " %.2f %.2f %.2f", l.charge, l.credit, l.balance);
            out += l.date + " " + l.kind + " " + l.number + " [" + l.detail.value_or("-") + "]" + buf + "\n";
        }
        return out;
    }
    models::CustomerStatement statement(std::int64_t c, const char* from, const char* to) {
        auto st = sales::build_customer_statement(co.db(), c, from, to);
        EXPECT_TRUE(st) << (st ? "" : format_app_error(st.error()));
        return st ? *st : models::CustomerStatement{};
    }
    std::string refusal(std::int64_t c, const char* from, const char* to) {
        auto st = sales::build_customer_statement(co.db(), c, from, to);
        return st ? std::string("(built)") : format_app_error(st.error());
    }

    // The worked example: Acme's February 2026.
    std::int64_t acme_february() {
        const std::int64_t acme = customer("Acme", "  ");
        const std::int64_t inv1 = invoice(acme, "INV-1", "2026-01-10", 300, "2026-01-25", 200);
        co.exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method, reference_number) VALUES (" +
                s(inv1) + ", '2026-01-20', 100, 'check', '1234')");
        const std::int64_t inv2 = invoice(acme, "INV-2", "2026-02-01", 300, "2026-03-03", 0, "paid");
        co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CR-1', " +
                s(acme) + ", '2026-02-05', 200)");
        co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
                "credit_id) VALUES ('PMT-1000', " + s(acme) + ", '2026-02-05', 500, 'cash', " +
                s(co.scalar_int("SELECT MAX(id) FROM customer_credits")) + ")");
        co.exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method, received_payment_id) "
                "VALUES (" + s(inv2) + ", '2026-02-05', 300, 'cash', " +
                s(co.scalar_int("SELECT MAX(id) FROM received_payments")) + ")");
        co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, notes, "
                "refunded_amount, refund_date, refund_method, refund_reference) VALUES ('CM-1', " + s(acme) +
                ", '2026-02-10', 50, 'Damaged goods', 20, '2026-02-15', 'check', ' 889 ')");
        invoice(acme, "INV-3", "2026-03-05", 80, "2026-04-04", 80);
        invoice(acme, "INV-D", "2026-02-12", 999, "2026-03-12", 999, "draft");
        return acme;
    }
};

TEST_F(CustomerStatementBooks, WorkedFebruary) {
    const std::int64_t acme = acme_february();
    const std::int64_t writes_before = co.scalar_int("SELECT total_changes()");
    const auto st = statement(acme, "2026-02-01", "2026-02-28");
    EXPECT_EQ(lines_of(st),
              "2026-02-01 Invoice INV-2 [Due 2026-03-03] 300.00 0.00 500.00\n"
              "2026-02-05 Payment PMT-1000 [Cash, on INV-2] 0.00 500.00 0.00\n"
              "2026-02-10 Credit CM-1 [Damaged goods] 0.00 50.00 -50.00\n"
              "2026-02-15 Refund CM-1 [Paid back: Check 889] 20.00 0.00 -30.00\n");
    EXPECT_DOUBLE_EQ(st.opening_balance, 200.00);
    EXPECT_DOUBLE_EQ(st.closing_balance, -30.00);
    EXPECT_DOUBLE_EQ(st.aging.current, 0);
    EXPECT_DOUBLE_EQ(st.aging.days_1_30, 0);
    EXPECT_DOUBLE_EQ(st.aging.days_31_60, 200.00);
    EXPECT_DOUBLE_EQ(st.aging.days_61_90, 0);
    EXPECT_DOUBLE_EQ(st.aging.over_90, 0);
    EXPECT_DOUBLE_EQ(st.unapplied_credits, 230.00);
    EXPECT_EQ(st.customer_name, "Acme");
    EXPECT_FALSE(st.email);  // blank address
    const std::string text = json::write(st);
    EXPECT_EQ(text.rfind(R"({"customer_id":)" + s(acme) +
                             R"(,"customer_name":"Acme","email":null,"address_lines":[],"start_date")",
                         0),
              0u)
        << text;

    auto rows = sales::statement_customers_for_period(co.db(), "2026-02-01", "2026-02-28");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].activity, 4u);
    EXPECT_DOUBLE_EQ((*rows)[0].past_due_30, 200.00);
    EXPECT_EQ(co.scalar_int("SELECT total_changes()"), writes_before);  // reads only
}

TEST_F(CustomerStatementBooks, SameDayOrderBouncesAndEmptyCustomers) {
    const std::int64_t c = customer("Bee");
    const std::int64_t inv = invoice(c, "INV-9", "2026-02-03", 100, "2026-02-03", 0, "paid");
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + s(inv) + ", '2026-02-03', 60);"
            "INSERT INTO payments (invoice_id, payment_date, amount, payment_method) VALUES (" + s(inv) +
            ", '2026-02-03', 40, 'cash');"
            "INSERT INTO payments (invoice_id, payment_date, amount, returns_payment_id) VALUES (" + s(inv) +
            ", '2026-02-03', -60, 1)");
    co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
            "reference_number, bounced_at) VALUES ('PMT-1001', " + s(c) + ", '2026-02-04', 25, 'check', '1234', "
            "'2026-02-09')");
    EXPECT_EQ(lines_of(statement(c, "2026-02-03", "2026-02-09")),
              "2026-02-03 Returned check INV-9 [Returned unpaid] 60.00 0.00 60.00\n"
              "2026-02-03 Invoice INV-9 [Due 2026-02-03] 100.00 0.00 160.00\n"
              "2026-02-03 Payment INV-9 [On INV-9] 0.00 60.00 100.00\n"
              "2026-02-03 Payment INV-9 [Cash, on INV-9] 0.00 40.00 60.00\n"
              "2026-02-04 Payment PMT-1001 [Check 1234, on account] 0.00 25.00 35.00\n"
              "2026-02-09 Returned check PMT-1001 [Check 1234 returned unpaid] 25.00 0.00 60.00\n");

    // A received payment applied to two invoices names both.
    const std::int64_t two = customer("Two");
    const std::int64_t ia = invoice(two, "TA", "2026-02-01", 10, "2026-02-01", 0, "paid");
    const std::int64_t ib = invoice(two, "TB", "2026-02-01", 10, "2026-02-01", 0, "paid");
    co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
            "reference_number) VALUES ('PMT-2000', " + s(two) + ", '2026-02-02', 20, 'check', '77')");
    const std::string rp = s(co.scalar_int("SELECT MAX(id) FROM received_payments"));
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id) VALUES (" + s(ia) +
            ", '2026-02-02', 10, " + rp + "), (" + s(ib) + ", '2026-02-02', 10, " + rp + ")");
    const auto paid_two = statement(two, "2026-02-02", "2026-02-02");
    ASSERT_EQ(paid_two.lines.size(), 1u);
    const std::string detail = paid_two.lines[0].detail.value_or("");
    EXPECT_TRUE(detail == "Check 77, on TA, TB" || detail == "Check 77, on TB, TA") << detail;

    const auto none = statement(customer("Nobody"), "2026-02-01", "2026-02-01");
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.opening_balance + none.closing_balance + none.unapplied_credits + none.aging.current +
                  none.aging.over_90,
              0.0);
}

TEST_F(CustomerStatementBooks, AgingBoundariesAgainstTheEndDate) {
    const std::int64_t c = customer("Ager");
    // Due dates 0, 1, 30, 31, 61 and 91 days before the end date 2026-06-30.
    invoice(c, "A0", "2026-01-01", 1, "2026-06-30", 1);
    invoice(c, "A1", "2026-01-01", 2, "2026-06-29", 2);
    invoice(c, "A30", "2026-01-01", 4, "2026-05-31", 4);
    invoice(c, "A31", "2026-01-01", 8, "2026-05-30", 8);
    invoice(c, "A61", "2026-01-01", 16, "2026-04-30", 16);
    invoice(c, "A91", "2026-01-01", 32, "2026-03-31", 32);
    const auto st = statement(c, "2026-06-01", "2026-06-30");
    EXPECT_DOUBLE_EQ(st.aging.current, 1);
    EXPECT_DOUBLE_EQ(st.aging.days_1_30, 6);
    EXPECT_DOUBLE_EQ(st.aging.days_31_60, 8);
    EXPECT_DOUBLE_EQ(st.aging.days_61_90, 16);
    EXPECT_DOUBLE_EQ(st.aging.over_90, 32);
}

TEST_F(CustomerStatementBooks, DateRefusals) {
    const std::int64_t c = customer("Dates");
    EXPECT_EQ(refusal(c, "2026-02-01", "2026-01-31"), "Validation error: The statement starts after it ends");
    EXPECT_EQ(refusal(c, "2026-2-30", "2026-03-01"),
              "Validation error: Start date must be a valid date in YYYY-MM-DD format");
    EXPECT_EQ(refusal(c, "2026-02-01", "2026-2-5"),
              "Validation error: End date must be a valid date in YYYY-MM-DD format");
    EXPECT_EQ(refusal(c, "", "2026-03-01"), "Validation error: Start date cannot be empty");
    EXPECT_EQ(refusal(999, "2026-02-01", "2026-02-01"), "Not found: Customer 999 not found");
}

TEST_F(CustomerStatementBooks, WhoGetsAStatementAndInWhichOrder) {
    const std::int64_t draft = customer("Drafty");
    invoice(draft, "D-1", "2026-01-05", 10, "2026-01-05", 10, "draft");
    const std::int64_t voided = customer("Voidy");
    invoice(voided, "V-1", "2026-01-05", 10, "2026-01-05", 10, "void");
    const std::int64_t late = customer("Later");
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CL', " +
            s(late) + ", '2026-03-10', 5)");
    const std::int64_t settled = customer("Settled");
    invoice(settled, "S-1", "2026-01-05", 10, "2026-01-05", 0, "paid");
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES ((SELECT id FROM invoices WHERE "
            "invoice_number = 'S-1'), '2026-01-06', 10)");
    const std::int64_t penny = customer("Zed", "  ");
    invoice(penny, "P-1", "2026-01-05", 0.01, "2026-01-05", 0.01);
    const std::int64_t emile = customer("\xc3\x89mile", "emile@example.com ");
    invoice(emile, "E-1", "2025-11-01", 10.004, "2025-12-01", 10.004);
    invoice(emile, "E-2", "2025-06-01", 5.003, "2025-06-01", 5.003);
    const std::int64_t apple1 = customer("apple Farm");
    invoice(apple1, "AP-1", "2026-02-02", 1, "2026-03-02", 1);
    const std::int64_t banana = customer("Banana");
    invoice(banana, "B-1", "2026-02-02", 1, "2026-03-02", 1);
    const std::int64_t apple2 = customer("Apple farm");
    invoice(apple2, "AP-2", "2026-02-02", 1, "2026-03-02", 1);

    auto rows = sales::statement_customers_for_period(co.db(), "2026-02-01", "2026-02-28");
    ASSERT_TRUE(rows) << format_app_error(rows.error());
    std::string order;
    for (const auto& r : *rows) order += r.customer_name + "|";
    EXPECT_EQ(order, "apple Farm|Apple farm|Banana|Zed|\xc3\x89mile|");
    ASSERT_EQ(rows->size(), 5u);
    EXPECT_EQ((*rows)[3].activity, 0u);
    EXPECT_DOUBLE_EQ((*rows)[3].closing_balance, 0.01);
    EXPECT_FALSE((*rows)[3].email);
    EXPECT_EQ((*rows)[4].email, "emile@example.com ");
    EXPECT_DOUBLE_EQ((*rows)[4].past_due_30, 15.00);  // buckets 10.00 and 5.00, each already in cents
    models::StatementAging unrounded;
    unrounded.days_31_60 = 10.004;
    unrounded.over_90 = 5.003;
    EXPECT_DOUBLE_EQ(sales::statement_past_due_30(unrounded), 15.01);

    auto bad = sales::statement_customers_for_period(co.db(), "2026-03-01", "2026-02-28");
    ASSERT_FALSE(bad);
    EXPECT_EQ(format_app_error(bad.error()), "Validation error: The statement starts after it ends");
    auto empty = sales::statement_customers_for_period(co.db(), "x", "1999-01-01");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace qv::test
