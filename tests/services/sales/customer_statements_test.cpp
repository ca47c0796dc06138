// Customer statements and the statement run's customer list, on documents
// written with plain SQL.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "models/sales/customer_statement.hpp"
#include "services/sales/customer_statements.hpp"
#include "support/ledger_company.hpp"
#include "util/unicode_lower.hpp"

namespace qv::test {
namespace {

// A listed row as text, figures in hexadecimal floating point (every bit).
std::string row_text(const models::StatementCustomerRow& r) {
    // A double in %a takes at most 24 characters, so three of them, a 20-digit count and the
    // separators fit well within 160. This form also tells -0.0 from 0.0, which a comparison with
    // == would not.
    char buf[160];
    std::snprintf(buf, sizeof buf, "|%a|%a|%llu|%a", r.opening_balance, r.closing_balance,
                  static_cast<unsigned long long>(r.activity), r.past_due_30);
    return std::to_string(r.customer_id) + "|" + r.customer_name + "|" + r.email.value_or("<none>") + buf + "\n";
}

// The list as one statement per candidate gives it: the candidates, each
// customer's full statement, the rule for being listed, the stable sort by
// the Unicode lower-case of the name.
std::string list_from_statements(LedgerCompany& co, const char* from, const char* to) {
    // This is the slow but plain way to the list, used as the yardstick for
    // statement_customers_for_period: it repeats the selection and the order here and takes every
    // figure from build_customer_statement.
    std::vector<std::int64_t> candidates;
    {
        // The guard has its own block so that the connection is released before the statements are
        // built on the same database.
        auto g = db::lock_connection(co.db());
        // UNION drops duplicates, so a customer with several kinds of document comes up once. Just
        // the end date limits the candidates, since older documents can still leave an opening
        // balance.
        auto ids = g->query_all(
            "SELECT customer_id FROM invoices WHERE status NOT IN ('draft', 'void') AND invoice_date <= ?1 "
            "UNION SELECT customer_id FROM received_payments WHERE payment_date <= ?1 "
            "UNION SELECT customer_id FROM customer_credits WHERE credit_date <= ?1",
            [](db::Stmt& st) { return st.get_int64(0); }, std::string(to));
        EXPECT_TRUE(ids);
        if (ids) candidates = *ids;
    }
    // UNION promises no order. Sorting by id here means that the stable sort below leaves
    // customers with equal names in id order.
    std::sort(candidates.begin(), candidates.end());
    std::vector<std::pair<std::string, models::StatementCustomerRow>> listed;
    for (std::int64_t id : candidates) {
        auto st = sales::build_customer_statement(co.db(), id, from, to);
        EXPECT_TRUE(st) << id;
        if (!st) continue;
        // A customer is left out when there are no lines and both balances are under half a cent.
        // One cent owed is enough to be listed, and so is activity that cancels out to zero.
        if (st->lines.empty() && std::fabs(st->opening_balance) < 0.005 && std::fabs(st->closing_balance) < 0.005)
            continue;
        models::StatementCustomerRow r;
        r.customer_id = id;
        r.customer_name = st->customer_name;
        r.email = st->email;
        r.opening_balance = st->opening_balance;
        r.closing_balance = st->closing_balance;
        r.activity = st->lines.size();
        r.past_due_30 = sales::statement_past_due_30(st->aging);
        // The lower-cased name is worked out once per row and kept beside it as the sort key,
        // while the row keeps the name as written.
        listed.emplace_back(util::unicode_lower(r.customer_name), r);
    }
    // Just the key is compared, byte by byte. In UTF-8 an accented or Greek letter therefore sorts
    // after every ASCII letter, whatever its place in an alphabet.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& l : listed) out += row_text(l.second);
    return out;
}

// The helpers write rows straight into the tables instead of going through the services. Balances
// and statuses are therefore whatever a test passes in, and a test that adds a payment must also
// give the invoice the balance that fits it.
class CustomerStatementBooks : public ::testing::Test {
protected:
    LedgerCompany co;

    std::int64_t customer(const std::string& name, const std::string& email = "") {
        // An empty address is stored as NULL, while one made of spaces is stored as it is, so
        // tests can try both. Name and address are pasted into the SQL, so they must not contain a
        // single quote.
        co.exec("INSERT INTO customers (company_name, email) VALUES ('" + name + "', " +
                (email.empty() ? std::string("NULL") : "'" + email + "'") + ")");
        return co.scalar_int("SELECT MAX(id) FROM customers");
    }
    std::int64_t invoice(std::int64_t c, const std::string& number, const std::string& date, double total,
                         const std::string& due, double balance, const std::string& status = "sent") {
        // Four decimals keep amounts finer than a cent, such as 10.004 or 30.333, which the
        // rounding tests need. The buffer suits the short values used here; snprintf would cut a
        // longer statement short.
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
    // A failed build is recorded and an empty statement returned, so the caller's further checks
    // still run and fail by comparison.
    models::CustomerStatement statement(std::int64_t c, const char* from, const char* to) {
        auto st = sales::build_customer_statement(co.db(), c, from, to);
        EXPECT_TRUE(st) << (st ? "" : format_app_error(st.error()));
        return st ? *st : models::CustomerStatement{};
    }
    // This gives the error as text, or "(built)" when the statement was made after all, so that
    // one comparison covers both outcomes.
    std::string refusal(std::int64_t c, const char* from, const char* to) {
        auto st = sales::build_customer_statement(co.db(), c, from, to);
        return st ? std::string("(built)") : format_app_error(st.error());
    }

    // The worked example: Acme's February 2026.
    std::int64_t acme_february() {
        const std::int64_t acme = customer("Acme", "  ");
        // 300 less the January payment of 100 leaves 200, which is the opening balance for
        // February.
        const std::int64_t inv1 = invoice(acme, "INV-1", "2026-01-10", 300, "2026-01-25", 200);
        co.exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method, reference_number) VALUES (" +
                s(inv1) + ", '2026-01-20', 100, 'check', '1234')");
        const std::int64_t inv2 = invoice(acme, "INV-2", "2026-02-01", 300, "2026-03-03", 0, "paid");
        // The check of 500 pays INV-2 with 300 and leaves 200 over, held as the credit CR-1. The
        // credit goes in first because the received payment refers to it through credit_id.
        co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CR-1', " +
                s(acme) + ", '2026-02-05', 200)");
        co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
                "credit_id) VALUES ('PMT-1000', " + s(acme) + ", '2026-02-05', 500, 'cash', " +
                s(co.scalar_int("SELECT MAX(id) FROM customer_credits")) + ")");
        // This row is the share of the 500 that goes to INV-2. It is tied to the received payment,
        // so the statement uses it to name the invoice and not as a payment line of its own.
        co.exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method, received_payment_id) "
                "VALUES (" + s(inv2) + ", '2026-02-05', 300, 'cash', " +
                s(co.scalar_int("SELECT MAX(id) FROM received_payments")) + ")");
        // The refund is held in the credit's own row, so this one row gives two statement lines:
        // 50 credited on the 10th and 20 charged back on the 15th.
        co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, notes, "
                "refunded_amount, refund_date, refund_method, refund_reference) VALUES ('CM-1', " + s(acme) +
                ", '2026-02-10', 50, 'Damaged goods', 20, '2026-02-15', 'check', ' 889 ')");
        // These two must stay out of the February statement, one for being dated after it and the
        // other for being a draft.
        invoice(acme, "INV-3", "2026-03-05", 80, "2026-04-04", 80);
        invoice(acme, "INV-D", "2026-02-12", 999, "2026-03-12", 999, "draft");
        return acme;
    }
};

TEST_F(CustomerStatementBooks, WorkedFebruary) {
    const std::int64_t acme = acme_february();
    // SQLite's total_changes() counts the rows changed on this connection since it was opened.
    // Comparing it at the end shows whether building the statement or the list wrote anything.
    const std::int64_t writes_before = co.scalar_int("SELECT total_changes()");
    const auto st = statement(acme, "2026-02-01", "2026-02-28");
    // The balance runs from the opening 200: +300 makes 500, -500 makes 0, -50 makes -50 and +20
    // makes -30. CR-1 has no line, because the payment already shows the full 500 and it would be
    // counted twice.
    EXPECT_EQ(lines_of(st),
              "2026-02-01 Invoice INV-2 [Due Mar 3, 2026] 300.00 0.00 500.00\n"
              "2026-02-05 Payment PMT-1000 [Cash, on INV-2] 0.00 500.00 0.00\n"
              "2026-02-10 Credit CM-1 [Damaged goods] 0.00 50.00 -50.00\n"
              "2026-02-15 Refund CM-1 [Paid back: Check 889] 20.00 0.00 -30.00\n");
    EXPECT_DOUBLE_EQ(st.opening_balance, 200.00);
    EXPECT_DOUBLE_EQ(st.closing_balance, -30.00);
    EXPECT_DOUBLE_EQ(st.aging.current, 0);
    EXPECT_DOUBLE_EQ(st.aging.days_1_30, 0);
    // INV-1 was due on January 25, 34 days before the end date. Aging shows the unpaid 200 in full
    // even though the closing balance is negative, because credits are reported apart from it.
    EXPECT_DOUBLE_EQ(st.aging.days_31_60, 200.00);
    EXPECT_DOUBLE_EQ(st.aging.days_61_90, 0);
    EXPECT_DOUBLE_EQ(st.aging.over_90, 0);
    // 200 left over from the payment plus 50 - 20 still open on CM-1 makes 230.
    EXPECT_DOUBLE_EQ(st.unapplied_credits, 230.00);
    EXPECT_EQ(st.customer_name, "Acme");
    EXPECT_FALSE(st.email);  // blank address
    const std::string text = json::write(st);
    // rfind with position 0 can match at the start alone, so this tests that the text begins with
    // these fields in this order. The blank address must come out as null.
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
    // These are the first payments in a new company, so the 60 has id 1, which the third row names
    // as the payment it returns.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + s(inv) + ", '2026-02-03', 60);"
            "INSERT INTO payments (invoice_id, payment_date, amount, payment_method) VALUES (" + s(inv) +
            ", '2026-02-03', 40, 'cash');"
            "INSERT INTO payments (invoice_id, payment_date, amount, returns_payment_id) VALUES (" + s(inv) +
            ", '2026-02-03', -60, 1)");
    co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
            "reference_number, bounced_at) VALUES ('PMT-1001', " + s(c) + ", '2026-02-04', 25, 'check', '1234', "
            "'2026-02-09')");
    // Within a day charges come before payments, so the balance rises to 160 before it falls to
    // 60. A payment without a method starts its detail with "On". The bounced check shows twice,
    // as a payment on the 4th and as a charge on the 9th, so it cancels itself out.
    EXPECT_EQ(lines_of(statement(c, "2026-02-03", "2026-02-09")),
              "2026-02-03 Returned check INV-9 [Returned unpaid] 60.00 0.00 60.00\n"
              "2026-02-03 Invoice INV-9 [Due Feb 3, 2026] 100.00 0.00 160.00\n"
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
    // One check is split over two invoices, so there are two payment rows under one received
    // payment. They must come out as a single line of 20.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id) VALUES (" + s(ia) +
            ", '2026-02-02', 10, " + rp + "), (" + s(ib) + ", '2026-02-02', 10, " + rp + ")");
    // Start and end may be the same day. Both invoices are dated the day before, so the payment is
    // the one line expected.
    const auto paid_two = statement(two, "2026-02-02", "2026-02-02");
    ASSERT_EQ(paid_two.lines.size(), 1u);
    const std::string detail = paid_two.lines[0].detail.value_or("");
    // The order in which the two invoices are named is left open, so either is accepted.
    EXPECT_TRUE(detail == "Check 77, on TA, TB" || detail == "Check 77, on TB, TA") << detail;

    // A customer without documents still gets a statement, with no lines and zero figures, and not
    // an error.
    const auto none = statement(customer("Nobody"), "2026-02-01", "2026-02-01");
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.opening_balance + none.closing_balance + none.unapplied_credits + none.aging.current +
                  none.aging.over_90,
              0.0);
}

// A check returned unpaid adds a negative row on the invoice it paid, under
// the same received payment: the payment's line still names each invoice
// once, and the returned check stands on its own line.
TEST_F(CustomerStatementBooks, ReturnedCheckNamesItsInvoiceOnce) {
    const std::int64_t c = customer("Returned");
    const std::int64_t inv = invoice(c, "INV-1002", "2026-03-01", 300, "2026-03-31", 300);
    const std::int64_t other = invoice(c, "INV-1003", "2026-03-01", 50, "2026-03-31", 0, "paid");
    // The check of 350 covers both invoices, 300 and 50. It bounced, and INV-1002 is written with
    // its full balance open again.
    co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
            "reference_number, bounced_at) VALUES ('PMT-3000', " + s(c) + ", '2026-03-05', 350, 'check', '901', "
            "'2026-03-09')");
    const std::string rp = s(co.scalar_int("SELECT MAX(id) FROM received_payments"));
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id) VALUES (" + s(inv) +
            ", '2026-03-05', 300, " + rp + "), (" + s(other) + ", '2026-03-05', 50, " + rp + ")");
    // The 300 was inserted first, so the smallest id is the payment that the negative row returns.
    const std::string first = s(co.scalar_int("SELECT MIN(id) FROM payments WHERE received_payment_id = " + rp));
    // The negative row points both to the received payment and to the payment it returns. Through
    // the first link it would name INV-1002 a second time if the detail simply listed the invoice
    // of each row.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id, returns_payment_id) "
            "VALUES (" + s(inv) + ", '2026-03-09', -300, " + rp + ", " + first + ")");
    const auto st = statement(c, "2026-03-01", "2026-03-31");
    std::vector<std::string> details;
    for (const auto& l : st.lines)
        if (l.number == "PMT-3000") details.push_back(l.detail.value_or(""));
    // An ASSERT, because the next checks index into the vector; with fewer lines they would read
    // past its end.
    ASSERT_EQ(details.size(), 2u) << lines_of(st);
    EXPECT_EQ(details[0], "Check 901, on INV-1002, INV-1003");
    EXPECT_EQ(details[1], "Check 901 returned unpaid");
}

TEST_F(CustomerStatementBooks, AgingBoundariesAgainstTheEndDate) {
    const std::int64_t c = customer("Ager");
    // Due dates 0, 1, 30, 31, 61 and 91 days before the end date 2026-06-30.
    invoice(c, "A0", "2026-01-01", 1, "2026-06-30", 1);
    // The amounts are powers of two, so each bucket's total tells which invoices fell into it.
    invoice(c, "A1", "2026-01-01", 2, "2026-06-29", 2);
    invoice(c, "A30", "2026-01-01", 4, "2026-05-31", 4);
    invoice(c, "A31", "2026-01-01", 8, "2026-05-30", 8);
    invoice(c, "A61", "2026-01-01", 16, "2026-04-30", 16);
    invoice(c, "A91", "2026-01-01", 32, "2026-03-31", 32);
    const auto st = statement(c, "2026-06-01", "2026-06-30");
    EXPECT_DOUBLE_EQ(st.aging.current, 1);
    // 2 + 4: both 1 and 30 days past due belong here. Day 0 still counts as current, and day 31
    // opens the next bucket.
    EXPECT_DOUBLE_EQ(st.aging.days_1_30, 6);
    EXPECT_DOUBLE_EQ(st.aging.days_31_60, 8);
    EXPECT_DOUBLE_EQ(st.aging.days_61_90, 16);
    EXPECT_DOUBLE_EQ(st.aging.over_90, 32);
}

TEST_F(CustomerStatementBooks, DateRefusals) {
    const std::int64_t c = customer("Dates");
    // The start is one day after the end, the smallest gap that is refused.
    EXPECT_EQ(refusal(c, "2026-02-01", "2026-01-31"), "Validation error: The statement starts after it ends");
    // Each date is reported under its own name, and an empty one gets a different message from a
    // malformed one.
    EXPECT_EQ(refusal(c, "2026-2-30", "2026-03-01"),
              "Validation error: Start date must be a valid date in YYYY-MM-DD format");
    EXPECT_EQ(refusal(c, "2026-02-01", "2026-2-5"),
              "Validation error: End date must be a valid date in YYYY-MM-DD format");
    EXPECT_EQ(refusal(c, "", "2026-03-01"), "Validation error: Start date cannot be empty");
    EXPECT_EQ(refusal(999, "2026-02-01", "2026-02-01"), "Not found: Customer 999 not found");
}

TEST_F(CustomerStatementBooks, WhoGetsAStatementAndInWhichOrder) {
    // The first three customers are not even candidates: a draft, a void invoice, and a credit
    // dated after the period.
    const std::int64_t draft = customer("Drafty");
    invoice(draft, "D-1", "2026-01-05", 10, "2026-01-05", 10, "draft");
    const std::int64_t voided = customer("Voidy");
    invoice(voided, "V-1", "2026-01-05", 10, "2026-01-05", 10, "void");
    const std::int64_t late = customer("Later");
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CL', " +
            s(late) + ", '2026-03-10', 5)");
    // This one is a candidate, since it has an invoice before the end date, but it drops out with
    // no lines and nothing owed at either end.
    const std::int64_t settled = customer("Settled");
    invoice(settled, "S-1", "2026-01-05", 10, "2026-01-05", 0, "paid");
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES ((SELECT id FROM invoices WHERE "
            "invoice_number = 'S-1'), '2026-01-06', 10)");
    // A single cent owed from January keeps this customer on the list without any February
    // activity. The address of spaces is reported as missing.
    const std::int64_t penny = customer("Zed", "  ");
    invoice(penny, "P-1", "2026-01-05", 0.01, "2026-01-05", 0.01);
    const std::int64_t emile = customer("\xc3\x89mile", "emile@example.com ");
    // At the end of February these are 89 and 272 days past due, so they fall in separate buckets.
    // The fractions are chosen so that rounding each bucket and rounding the sum give different
    // results.
    invoice(emile, "E-1", "2025-11-01", 10.004, "2025-12-01", 10.004);
    invoice(emile, "E-2", "2025-06-01", 5.003, "2025-06-01", 5.003);
    // The two apple farms have the same name in lower case, so their order is decided by which was
    // added first. Banana is added between them, so plain insertion order would give a wrong list.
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
    // The accented name comes last, after Zed, because its first byte is above every ASCII letter.
    EXPECT_EQ(order, "apple Farm|Apple farm|Banana|Zed|\xc3\x89mile|");
    ASSERT_EQ(rows->size(), 5u);
    EXPECT_EQ((*rows)[3].activity, 0u);
    EXPECT_DOUBLE_EQ((*rows)[3].closing_balance, 0.01);
    EXPECT_FALSE((*rows)[3].email);
    // An address that isn't blank is passed on untouched, including its trailing space.
    EXPECT_EQ((*rows)[4].email, "emile@example.com ");
    EXPECT_DOUBLE_EQ((*rows)[4].past_due_30, 15.00);  // buckets 10.00 and 5.00, each already in cents
    models::StatementAging unrounded;
    unrounded.days_31_60 = 10.004;
    unrounded.over_90 = 5.003;
    // Given unrounded buckets, the function rounds the sum: 10.004 + 5.003 = 15.007, so 15.01. The
    // 15.00 in the list comes from buckets already rounded to 10.00 and 5.00.
    EXPECT_DOUBLE_EQ(sales::statement_past_due_30(unrounded), 15.01);

    auto bad = sales::statement_customers_for_period(co.db(), "2026-03-01", "2026-02-28");
    ASSERT_FALSE(bad);
    EXPECT_EQ(format_app_error(bad.error()), "Validation error: The statement starts after it ends");
    // No document is dated this early, so there are no candidates, and the result is an empty list
    // although the start date isn't a date at all.
    auto empty = sales::statement_customers_for_period(co.db(), "x", "1999-01-01");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// Every kind of document the statement reads, before, inside and after
// February 2026, for customers whose names sort only by their Unicode
// lower-case; the list must give, row for row and bit for bit, what each
// customer's own statement gives, and list the customers the old per-customer
// rule lists.
TEST_F(CustomerStatementBooks, ListEqualsEachCustomersOwnStatement) {
    auto exec = [&](const std::string& sql) { co.exec(sql); };
    // This gives the newest id as text for the next INSERT. It has to be called before another row
    // goes into the same table, or it names the wrong one.
    auto last = [&](const char* table) { return s(co.scalar_int(std::string("SELECT MAX(id) FROM ") + table)); };

    // Invoices of every status; a direct payment; a payment on a void invoice.
    const std::int64_t emile = customer("\xc3\x89MILE LTD", "emile@example.com");
    invoice(emile, "E-1", "2025-12-01", 100, "2025-12-31", 100);              // 31-60 days at the end of February
    invoice(emile, "E-2", "2025-10-01", 50.004, "2025-10-31", 50.004, "overdue");  // over 90
    invoice(emile, "E-3", "2025-11-15", 7.5, "2025-12-15", 7.5, "partial");   // 61-90
    // 80 less the payment of 50 leaves 30. The due date is after February, so this is not past due
    // at the end of that month.
    const std::int64_t e4 = invoice(emile, "E-4", "2026-02-10", 80, "2026-03-12", 30, "partial");
    exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method, reference_number) VALUES (" +
         s(e4) + ", '2026-02-15', 50, 'credit_card', '4242')");
    invoice(emile, "E-5", "2026-02-11", 999, "2026-03-11", 999, "draft");
    const std::int64_t e6 = invoice(emile, "E-6", "2026-02-12", 40, "2026-03-12", 0, "void");
    exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + s(e6) + ", '2026-02-12', 40)");
    const std::int64_t e7 = invoice(emile, "E-7", "2026-03-05", 60, "2026-04-04", 0, "paid");
    exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method) VALUES (" + s(e7) +
         ", '2026-03-06', 60, 'cash')");

    // Received payments: one on account, one applied to two invoices, one bounced.
    const std::int64_t apple1 = customer("apple Farm");  // no e-mail
    exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method) "
         "VALUES ('RP-1', " + s(apple1) + ", '2026-02-03', 40, 'cash')");
    // One invoice lies before February and one in it, and both are paid by the same check: 15 +
    // 25.25 = 40.25.
    const std::int64_t a1 = invoice(apple1, "AF-1", "2026-01-20", 15, "2026-02-19", 0, "paid");
    const std::int64_t a2 = invoice(apple1, "AF-2", "2026-02-01", 25.25, "2026-03-03", 0, "paid");
    exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
         "reference_number) VALUES ('RP-2', " + s(apple1) + ", '2026-02-04', 40.25, 'check', '101')");
    exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id) VALUES (" + s(a1) +
         ", '2026-02-04', 15, " + last("received_payments") + "), (" + s(a2) + ", '2026-02-04', 25.25, " +
         last("received_payments") + ")");
    // Tabs count as blank too. This name equals the previous customer's in lower case, so the two
    // keep the order of their ids.
    const std::int64_t apple2 = customer("Apple farm", " \t ");
    // The check came in during January and bounced on February 9, so it lowers February's opening
    // balance and is charged back within the month. The second period below is that single day.
    const std::int64_t b1 = invoice(apple2, "AB-1", "2026-01-02", 25, "2026-01-02", 25);
    exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
         "reference_number, bounced_at) VALUES ('RP-3', " + s(apple2) + ", '2026-01-20', 25, 'check', '55', "
         "'2026-02-09')");
    exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id) VALUES (" + s(b1) +
         ", '2026-01-20', 25, " + last("received_payments") + ")");

    // A payment voided with its invoice; a direct payment returned unpaid; a
    // direct payment and a received payment of one day with the same id.
    const std::int64_t voids = customer("Voided Ventures", "v@example.com");
    // The payment dates from January and was voided on February 20, so a February statement has it
    // before the period and its undoing inside it.
    const std::int64_t v1 = invoice(voids, "VV-1", "2026-01-10", 60, "2026-02-09", 60, "void");
    exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method) "
         "VALUES ('RP-4', " + s(voids) + ", '2026-01-15', 60, 'bank_transfer')");
    exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id, voided_at) VALUES (" +
         s(v1) + ", '2026-01-15', 60, " + last("received_payments") + ", '2026-02-20 10:30:00')");
    const std::int64_t v2 = invoice(voids, "VV-2", "2026-02-02", 30.333, "2026-02-02", 30.333, "overdue");
    exec("INSERT INTO payments (invoice_id, payment_date, amount, payment_method, reference_number) VALUES (" +
         s(v2) + ", '2026-02-05', 30.333, 'check', '77')");
    // The newest payment is the 30.333 just inserted, so this row returns exactly that one.
    exec("INSERT INTO payments (invoice_id, payment_date, amount, returns_payment_id) VALUES (" + s(v2) +
         ", '2026-02-08', -30.333, " + last("payments") + ")");
    // The id is set by hand to match the received payment below, so date and id alone can't tell
    // the two apart. The amounts lie on half cents, where a different way of rounding or adding
    // would show in the exact comparison.
    exec("INSERT INTO payments (id, invoice_id, payment_date, amount) VALUES (9000, " + s(v2) +
         ", '2026-02-21', 0.005)");
    exec("INSERT INTO received_payments (id, receipt_number, customer_id, payment_date, amount) VALUES (9000, "
         "'RP-5', " + s(voids) + ", '2026-02-21', 0.015)");

    // Credits: plain, write-off, void, refunded, behind a received payment, after the period.
    const std::int64_t credits = customer("Credit Corner", "cc@example.com");
    invoice(credits, "CC-1", "2025-12-20", 200, "2026-01-19", 200);
    exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, notes) VALUES "
         "('CR-1', " + s(credits) + ", '2026-02-02', 30, 'Returned goods')");
    exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, is_write_off) VALUES "
         "('WO-1', " + s(credits) + ", '2026-02-14', 12.5, 1)");
    exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, status) VALUES "
         "('CR-V', " + s(credits) + ", '2026-02-16', 99, 'void')");
    // The credit dates from January and its refund from February, so one row counts in the opening
    // balance and again as activity.
    exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, refunded_amount, "
         "refund_date, refund_method, refund_reference) VALUES ('CR-2', " + s(credits) +
         ", '2026-01-10', 40, 15, '2026-02-18', 'bank_transfer', 'T-9')");
    // The credit must exist before the received payment that refers to it, as in the worked
    // example.
    exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CR-RP', " +
         s(credits) + ", '2026-02-19', 5)");
    exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, credit_id) VALUES "
         "('RP-6', " + s(credits) + ", '2026-02-19', 5, " + last("customer_credits") + ")");
    exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CR-3', " +
         s(credits) + ", '2026-03-02', 8)");

    // Settled before February with nothing in it: a candidate left out.
    const std::int64_t quiet = customer("Quiet Co", "q@example.com");
    // Wholly settled in January, so for February it has no lines and zero balances, while the 2026
    // period covers its documents.
    const std::int64_t q1 = invoice(quiet, "Q-1", "2026-01-05", 20, "2026-01-05", 0, "paid");
    exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + s(q1) + ", '2026-01-06', 20)");
    // Only documents after February, or only a draft (with a payment on it): no candidate.
    const std::int64_t later = customer("Later Ltd");
    exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CR-L', " +
         s(later) + ", '2026-03-10', 5)");
    const std::int64_t drafty = customer("Drafty");
    const std::int64_t d1 = invoice(drafty, "D-1", "2026-02-03", 10, "2026-02-03", 10, "draft");
    exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + s(d1) + ", '2026-02-04', 10)");
    // An opening balance and activity only after the period.
    const std::int64_t after = customer("\xc3\xa9" "cole du Nord", "  ecole@example.com ");
    const std::int64_t n1 = invoice(after, "N-1", "2025-11-05", 45.675, "2025-12-05", 45.675);
    // The payment falls in March, so for February the whole 45.675 is still owed.
    exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + s(n1) + ", '2026-03-03', 20)");
    // A person without a company name (blank), and a Greek name.
    co.exec("INSERT INTO customers (company_name, first_name, last_name, email) VALUES ('  ', 'Zo\xc3\xab', "
            "'\xc3\x85" "berg', 'zoe@example.com')");
    // With a blank company name this customer is listed by first and last name, as the expected
    // order below shows.
    const std::int64_t zoe = co.scalar_int("SELECT MAX(id) FROM customers");
    invoice(zoe, "Z-1", "2026-02-27", 12.345, "2026-03-29", 12.345);
    const std::int64_t omega = customer("\xce\xa9mega", "o@example.com");
    invoice(omega, "O-1", "2026-02-28", 1, "2026-02-28", 1);

    struct Period {
        const char* from;
        const char* to;
    };
    // The periods put the same documents before, inside and after the range in turn: a month, a
    // single day, two whole years, and a month in which most of the documents lie in the past.
    const Period periods[] = {{"2026-02-01", "2026-02-28"}, {"2026-02-09", "2026-02-09"},
                              {"2026-01-01", "2026-12-31"}, {"2025-01-01", "2025-12-31"},
                              {"2026-03-01", "2026-03-31"}};
    for (const Period& p : periods) {
        auto rows = sales::statement_customers_for_period(co.db(), p.from, p.to);
        ASSERT_TRUE(rows) << p.from << ": " << format_app_error(rows.error());
        std::string text;
        for (const auto& r : *rows) text += row_text(r);
        // The whole list is compared as one text, so a missing row, a changed order or a
        // difference in the last bit of a figure all fail here.
        EXPECT_EQ(text, list_from_statements(co, p.from, p.to)) << p.from << " to " << p.to;
    }

    auto february = sales::statement_customers_for_period(co.db(), "2026-02-01", "2026-02-28");
    ASSERT_TRUE(february);
    std::string order;
    for (const auto& r : *february) order += r.customer_name + "|";
    // Case is folded for accented letters too, so the capital in the seventh name sorts as its
    // small form, after the sixth because c comes before m. Omega starts with a higher byte and
    // comes last. Quiet Co, Later Ltd and Drafty are missing, as they should be.
    EXPECT_EQ(order,
              "apple Farm|Apple farm|Credit Corner|Voided Ventures|Zo\xc3\xab \xc3\x85" "berg|"
              "\xc3\xa9" "cole du Nord|\xc3\x89MILE LTD|\xce\xa9mega|");
    ASSERT_EQ(february->size(), 8u);
    EXPECT_FALSE((*february)[0].email);
    EXPECT_FALSE((*february)[1].email);
    EXPECT_EQ((*february)[5].email, "  ecole@example.com ");
    // No activity in February, but the opening balance keeps this customer on the list.
    EXPECT_EQ((*february)[5].activity, 0u);
    EXPECT_DOUBLE_EQ((*february)[6].past_due_30, 157.50);  // 100 + 7.50 + 50.00
}

TEST_F(CustomerStatementBooks, ListFailsOnACandidateWithoutItsCustomer) {
    // A sound customer is listed alongside the broken one, so the failure below shows that one bad
    // candidate fails the whole list and is not skipped.
    invoice(customer("Here"), "H-1", "2026-02-02", 5, "2026-02-02", 5);
    // With foreign keys on, SQLite would refuse an invoice for a customer that doesn't exist.
    // Turning them on again does not check the rows already there, so the orphan stays.
    co.exec("PRAGMA foreign_keys = OFF");
    invoice(9999, "GONE-1", "2026-02-02", 5, "2026-02-02", 5);
    co.exec("PRAGMA foreign_keys = ON");
    auto rows = sales::statement_customers_for_period(co.db(), "2026-02-01", "2026-02-28");
    ASSERT_FALSE(rows);
    EXPECT_EQ(format_app_error(rows.error()), "Not found: Customer 9999 not found");
    // The single statement gives the same error, so the list and the statement agree on failures
    // as well as on figures.
    EXPECT_EQ(refusal(9999, "2026-02-01", "2026-02-28"), "Not found: Customer 9999 not found");
}

}  // namespace
}  // namespace qv::test
