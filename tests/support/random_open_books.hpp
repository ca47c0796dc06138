// Random receivables and payables written straight into a company file, for
// tests that hold a figure read through the speed indexes against the same
// figure read by a plain scan of every row: invoices of every status (drafts,
// voids, part and whole payments, credits applied, late fees of no day and
// charged before and after the due day, overdue marks that still hold or
// have lapsed either way, balances at the half-cent edge), bills of every status with payments, open, applied, refunded and
// void credits on both sides, five currencies, and every date spread around
// `today` (due today, the day before and after, a few documents dated after
// it). The rows are what the SQL says, not what posting would make: the
// figures under test read the stored columns, whatever wrote them.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace qv::test {

// The SQL of one seed's books (one transaction), on `today` ("%Y-%m-%d").
// Customers 1-6 and vendors 1-4 are part of it.
inline std::string random_open_books_sql(unsigned seed, const std::string& today, int invoices = 240,
                                         int bills = 120) {
    std::mt19937 gen(seed);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    const auto day = [&](int offset) {
        return "date('" + today + "', '" + (offset >= 0 ? "+" : "") + std::to_string(offset) + " days')";
    };
    // Money in whole cents as SQL text.
    const auto money = [](long cents) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld.%02ld", cents / 100, cents % 100);
        return std::string(buf);
    };
    // The document's date offset from today: mostly before, some on it, a
    // few after; the due offset from today around it either way.
    const auto dated = [&] { return pick(12) == 0 ? 1 + pick(6) : -pick(80); };
    const auto due_from = [&](int date) {
        switch (pick(8)) {
            case 0: return 0;
            case 1: return -1;
            case 2: return 1;
            default: return date + pick(70) - 10;
        }
    };
    struct Money {
        const char* code;
        const char* rate;
    };
    const Money currencies[] = {{"USD", "1"}, {"EUR", "1.0837"}, {"GBP", "1.2712"}, {"JPY", "0.0067"}, {"CAD", "0.7301"}};
    const auto currency = [&] { return currencies[pick(3) == 0 ? 1 + pick(4) : 0]; };
    // A late fee's day: none recorded, after the due day, or before it (a
    // fee that keeps the invoice overdue whatever the day).
    const auto fee_day = [&](int due) {
        const int k = pick(3);
        return k == 0 ? std::string("NULL") : day(k == 1 ? due + 5 : due - 3);
    };

    std::string sql = "BEGIN;"
                      "INSERT INTO customers (id, company_name, first_name, last_name) VALUES (1, 'Acme', NULL, NULL), "
                      "(2, '', 'Ann', 'Lee'), (3, 'Bolt & Co', NULL, NULL), (4, NULL, 'Ben', NULL), "
                      "(5, 'Cato', NULL, NULL), (6, 'Dune', NULL, NULL);"
                      "INSERT INTO vendors (id, company_name) VALUES (1, 'Supply'), (2, 'Power'), (3, 'Rent'), "
                      "(4, 'Freight');";
    const char* const kInvoiceStatuses[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    int credit_no = 0;
    for (int n = 1; n <= invoices; ++n) {
        const std::string status = kInvoiceStatuses[pick(7)];
        const int date = dated();
        const int due = due_from(date);
        const Money cur = currency();
        const long total = pick(15) == 0 ? 0 : 100 + pick(900000);
        // Paid so far: nothing, part, all; a few paid off only to the half cent.
        const int settle = pick(6);
        long paid = settle == 0 ? total : settle <= 2 ? total * (1 + pick(9)) / 10 : 0;
        long credited = pick(8) == 0 ? (total - paid) / 2 : 0;
        std::string balance = money(total - paid - credited);
        if (pick(25) == 0) balance = "0.004";
        const bool fee = pick(9) == 0;
        sql += "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
               "total, amount_paid, balance_due, late_fee_amount, late_fee_applied_at, viewed_at, currency_code, "
               "exchange_rate, created_at) VALUES (" + std::to_string(n) + ", 'R-" + std::to_string(n) + "', " +
               std::to_string(1 + pick(6)) + ", " + day(date) + ", " + day(due) + ", '" + status + "', " +
               money(total) + ", " + money(total) + ", " + money(paid) + ", " + balance + ", " +
               (fee ? "12.5" : pick(2) ? "0" : "NULL") + ", " + (fee ? fee_day(due) : "NULL") + ", " +
               (pick(4) == 0 ? day(date + 1) : "NULL") + ", '" + cur.code + "', " + cur.rate + ", " +
               // Several documents made in the same second: the id decides.
               "datetime('" + today + "', '-" + std::to_string(pick(400) * 60) + " seconds'));";
        // The payments that make up what was paid: one or two, some dated
        // after today.
        for (long left = paid, part = 0; left > 0; left -= part) {
            part = left > 200 && pick(2) ? left / 2 : left;
            sql += "INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + std::to_string(n) + ", " +
                   day(pick(10) == 0 ? 1 + pick(5) : date + pick(20)) + ", " + money(part) + ");";
        }
        if (credited > 0) {
            ++credit_no;
            sql += "INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount, applied_amount, "
                   "status) VALUES (" + std::to_string(credit_no) + ", 'CR-" + std::to_string(credit_no) + "', 1, " +
                   day(date) + ", " + money(credited + 1000) + ", " + money(credited) + ", 'open');"
                   "INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES (" +
                   std::to_string(credit_no) + ", " + std::to_string(n) + ", " + money(credited) + ", " +
                   day(pick(6) == 0 ? 2 : date) + ");";
        }
    }
    // Credits on their own: open, refunded in part (some refunds after
    // today), dated after today, void.
    for (int k = 0; k < 12; ++k) {
        ++credit_no;
        const long amount = 500 + pick(90000);
        const int kind = pick(4);
        sql += "INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount, refunded_amount, "
               "refund_date, status) VALUES (" + std::to_string(credit_no) + ", 'CR-" + std::to_string(credit_no) +
               "', " + std::to_string(1 + pick(6)) + ", " + day(k % 5 == 0 ? 3 : -pick(60)) + ", " + money(amount) +
               ", " + (kind == 1 ? money(amount / 3) : "0") + ", " + (kind == 1 ? day(pick(2) ? -2 : 4) : "NULL") +
               ", '" + (kind == 3 ? "void" : "open") + "');";
    }
    const char* const kBillStatuses[] = {"unpaid", "partial", "paid", "void", "draft", "overdue"};
    for (int n = 1; n <= bills; ++n) {
        const std::string status = kBillStatuses[pick(6)];
        const int date = dated();
        const Money cur = currency();
        const long total = 100 + pick(500000);
        const int settle = pick(5);
        const long paid = settle == 0 ? total : settle == 1 ? total / 3 : 0;
        sql += "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, total, "
               "amount_paid, balance_due, currency_code, exchange_rate, created_at) VALUES (" + std::to_string(n) +
               ", 'P-" + std::to_string(n) + "', " + std::to_string(1 + pick(4)) + ", " + day(date) + ", " +
               day(due_from(date)) + ", '" + status + "', " + money(total) + ", " + money(total) + ", " +
               money(paid) + ", " + (pick(20) == 0 ? "0.003" : money(total - paid)) + ", '" + cur.code + "', " +
               cur.rate + ", datetime('" + today + "', '-" + std::to_string(pick(300) * 60) + " seconds'));";
        if (paid > 0)
            sql += "INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(n) + ", " +
                   day(date + pick(9)) + ", " + money(paid) + ");";
    }
    for (int k = 1; k <= 8; ++k)
        sql += "INSERT INTO vendor_credits (id, credit_number, vendor_id, credit_date, amount, refunded_amount, "
               "refund_date, status) VALUES (" + std::to_string(k) + ", 'VC-" + std::to_string(k) + "', " +
               std::to_string(1 + pick(4)) + ", " + day(k == 3 ? 2 : -pick(50)) + ", " + money(300 + pick(40000)) +
               ", " + (k % 3 == 0 ? "1.5" : "0") + ", " + (k % 3 == 0 ? day(-1) : "NULL") + ", '" +
               (k == 5 ? "void" : "open") + "');";
    // Two vendor credits applied in part, one of them after today.
    sql += "INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) VALUES (2, 1, 2.25, " +
           day(-1) + "), (4, 2, 1.75, " + day(3) + ");";
    return sql + "COMMIT;";
}

}  // namespace qv::test
