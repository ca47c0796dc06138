// The receivables and payables aging as of a date: open amounts rebuilt from
// the documents and their dated settlements, the buckets, the half-cent
// drops, the order of the rows and the names of nameless customers.
#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"
#include "services/reports/aging.hpp"
#include "support/statement_books.hpp"

using namespace qv;

namespace {

class AgingBooks : public test::StatementBooks {
public:
    AgingBooks() {
        exec("INSERT INTO customers (id, company_name, first_name, last_name) VALUES (1, 'Acme', NULL, NULL),"
             " (2, '   ', 'Ann', NULL), (3, NULL, NULL, 'Lee'), (4, ' ', ' ', NULL)");
        exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co'), (2, 'Paper Ltd')");
    }
    void invoice(int id, int customer, const std::string& date, const std::string& due, double total,
                 const std::string& status = "sent", double late_fee = 0) {
        exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, total,"
             " balance_due, late_fee_amount) VALUES (" + std::to_string(id) + ", 'INV-" + std::to_string(id) + "', " +
             std::to_string(customer) + ", '" + date + "', '" + due + "', '" + status + "', " + std::to_string(total) +
             ", " + std::to_string(total) + ", " + std::to_string(total) + ", " + std::to_string(late_fee) + ")");
    }
    void payment(int invoice, const std::string& date, double amount) {
        exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + std::to_string(invoice) + ", '" +
             date + "', " + std::to_string(amount) + ")");
    }
    models::AgingReport receivables(const std::string& as_of) {
        auto r = reports::compute_receivables_aging(db(), as_of);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::AgingReport{};
    }
    models::AgingReport payables(const std::string& as_of) {
        auto r = reports::compute_payables_aging(db(), as_of);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::AgingReport{};
    }
};

}  // namespace

TEST(ReceivablesAging, PaymentsCountOnlyFromTheirDateAndDaysChooseTheBucket) {
    AgingBooks b;
    b.invoice(1, 1, "2026-01-01", "2026-01-31", 100);
    b.payment(1, "2026-02-10", 40);
    const struct {
        const char* as_of;
        double current, d1_30, d31_60, d61_90, over_90, total;
    } cases[] = {
        {"2026-01-31", 100, 0, 0, 0, 0, 100},  // due on the day: current
        {"2026-02-01", 0, 100, 0, 0, 0, 100},  // one day past due
        {"2026-02-05", 0, 100, 0, 0, 0, 100},  // the payment is still ahead
        {"2026-02-10", 0, 60, 0, 0, 0, 60},
        {"2026-03-02", 0, 60, 0, 0, 0, 60},    // 30 days past due
        {"2026-03-03", 0, 0, 60, 0, 0, 60},    // 31 days
        {"2026-04-01", 0, 0, 60, 0, 0, 60},    // 60 days
        {"2026-04-02", 0, 0, 0, 60, 0, 60},    // 61 days
        {"2026-05-01", 0, 0, 0, 60, 0, 60},    // 90 days
        {"2026-05-02", 0, 0, 0, 0, 60, 60},    // 91 days
    };
    for (const auto& c : cases) {
        auto r = b.receivables(c.as_of);
        ASSERT_EQ(r.items.size(), 1u) << c.as_of;
        const auto& row = r.items[0];
        EXPECT_EQ(row.name, "Acme");
        EXPECT_EQ(row.current, c.current) << c.as_of;
        EXPECT_EQ(row.days_1_30, c.d1_30) << c.as_of;
        EXPECT_EQ(row.days_31_60, c.d31_60) << c.as_of;
        EXPECT_EQ(row.days_61_90, c.d61_90) << c.as_of;
        EXPECT_EQ(row.over_90, c.over_90) << c.as_of;
        EXPECT_EQ(row.total, c.total) << c.as_of;
        EXPECT_EQ(r.totals.total, c.total) << c.as_of;
    }
    // Dated after the as-of date: not there at all; an empty report has zero totals.
    auto before = b.receivables("2025-12-31");
    EXPECT_TRUE(before.items.empty());
    EXPECT_EQ(before.totals.total, 0.0);
    EXPECT_EQ(before.as_of_date, "2025-12-31");
}

TEST(ReceivablesAging, LateFeesCountAsPostedAndNotReversedByTheDate) {
    AgingBooks b;
    // The stored fee of 10 is in the total; it counts only through its postings.
    b.invoice(1, 1, "2026-01-01", "2026-01-31", 110, "sent", 10);
    const auto fee = b.post("2026-02-15", {{"1100", 10, 0}, {"4200", 0, 10}},
                            {.source_type = "late_fee", .source_id = 1});
    b.post("2026-03-01", {{"4200", 10, 0}, {"1100", 0, 10}}, {.source_type = "reversal", .reverses = fee});
    const std::pair<const char*, double> cases[] = {
        {"2026-02-14", 100}, {"2026-02-15", 110}, {"2026-02-28", 110}, {"2026-03-01", 100}};
    for (const auto& [as_of, total] : cases) {
        auto r = b.receivables(as_of);
        ASSERT_EQ(r.items.size(), 1u) << as_of;
        EXPECT_EQ(r.items[0].total, total) << as_of;
    }
}

TEST(ReceivablesAging, CreditsAreNegativeItemsDueOnTheDate) {
    AgingBooks b;
    // Acme: an invoice of 30 against an unapplied credit of 30 cancels out.
    b.invoice(1, 1, "2026-01-01", "2026-01-31", 30);
    b.exec("INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount) VALUES"
           " (1, 'CR-1', 1, '2026-01-05', 30)");
    // Ann: a credit of 50 applied 20 to her invoice of 20, refunded 10 later.
    b.invoice(2, 2, "2026-01-01", "2026-03-01", 20);
    b.exec("INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount, refunded_amount,"
           " refund_date) VALUES (2, 'CR-2', 2, '2026-01-05', 50, 10, '2026-02-20')");
    b.exec("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES"
           " (2, 2, 20, '2026-01-06')");
    // Lee owes 80; a void credit does not count.
    b.invoice(3, 3, "2026-01-01", "", 80);
    b.exec("INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount, status) VALUES"
           " (3, 'CR-3', 3, '2026-01-05', 80, 'void')");

    auto r = b.receivables("2026-02-10");
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].name, "Lee");  // last name alone
    EXPECT_EQ(r.items[0].total, 80);    // no due date: in the total only
    EXPECT_EQ(r.items[0].current + r.items[0].days_1_30 + r.items[0].over_90, 0);
    EXPECT_EQ(r.items[1].name, "Ann");  // a blank company name counts as none
    EXPECT_EQ(r.items[1].current, -30);
    EXPECT_EQ(r.items[1].total, -30);   // negative totals come last
    EXPECT_EQ(r.totals.total, 50);
    // After the refund only 20 of Ann's credit is left.
    auto later = b.receivables("2026-02-20");
    ASSERT_EQ(later.items.size(), 2u);
    EXPECT_EQ(later.items[1].total, -20);
}

TEST(ReceivablesAging, HalfCentItemsDropAndNamelessCustomersAreNamedById) {
    AgingBooks b;
    b.invoice(1, 1, "2026-01-01", "2026-01-31", 100.004);
    b.payment(1, "2026-01-10", 100);  // 0.004 left: dropped before grouping
    b.invoice(2, 4, "2026-01-01", "2026-01-31", 10.10);
    b.invoice(3, 4, "2026-01-02", "2026-01-31", 20.20);
    auto r = b.receivables("2026-02-01");
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].id, 4);
    EXPECT_EQ(r.items[0].name, "Customer 4");
    EXPECT_EQ(r.items[0].days_1_30, 30.3);  // 10.10 + 20.20 read to the cent
    EXPECT_EQ(r.totals.days_1_30, 30.3);
    // Draft and void invoices never count.
    b.invoice(4, 1, "2026-01-01", "2026-01-31", 500, "draft");
    b.invoice(5, 1, "2026-01-01", "2026-01-31", 500, "void");
    EXPECT_EQ(b.receivables("2026-02-01").items.size(), 1u);
}

// An open amount that falls on a half cent rounds away from zero on both
// sides, though the binary sum that makes it falls just short of the half
// (128.23 - 35.63 - 87.175 is 5.424999999999997 in doubles, which SQL's
// ROUND makes 5.42); and a due date in another form than the stored one
// still falls in the bucket its day count gives.
TEST(ReceivablesAging, HalfCentsRoundAwayFromZeroAndAnyDueDateFindsItsBucket) {
    AgingBooks b;
    b.invoice(1, 1, "2026-01-01", "2026-01-31", 128.23);
    b.payment(1, "2026-01-10", 35.63);
    b.exec("INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount) VALUES"
           " (1, 'CR-1', 1, '2026-01-05', 87.175)");
    b.exec("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES"
           " (1, 1, 87.175, '2026-01-06')");
    b.invoice(2, 3, "2026-01-01", "2026-01-31 18:00:00", 10);
    b.exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total) VALUES"
           " (1, 'B-1', 1, '2026-01-01', '2026-01-31', 'unpaid', 291.97)");
    b.exec("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (1, '2026-01-10', 181.16)");
    b.exec("INSERT INTO vendor_credits (id, credit_number, vendor_id, credit_date, amount) VALUES"
           " (1, 'VC-1', 1, '2026-01-05', 164.965)");
    b.exec("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) VALUES"
           " (1, 1, 164.965, '2026-01-06')");
    auto r = b.receivables("2026-02-01");
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].name, "Lee");
    EXPECT_EQ(r.items[0].days_1_30, 10);  // half a day past due by julianday
    EXPECT_EQ(r.items[1].name, "Acme");
    EXPECT_EQ(r.items[1].days_1_30, 5.43);
    EXPECT_EQ(r.totals.total, 15.43);
    auto on_due = b.receivables("2026-01-31");
    ASSERT_EQ(on_due.items.size(), 2u);
    EXPECT_EQ(on_due.items[0].current, 10);  // before 18:00 of the due day
    auto p = b.payables("2026-02-01");
    ASSERT_EQ(p.items.size(), 1u);
    EXPECT_EQ(p.items[0].days_1_30, -54.16);  // 291.97 - 181.16 - 164.965
}

TEST(PayablesAging, DiscountsCountAsPaidAndCreditsOffsetBills) {
    AgingBooks b;
    b.exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total) VALUES"
           " (1, 'B-1', 1, '2026-01-01', '2026-01-31', 'partial', 100),"
           " (2, 'B-2', 2, '2026-01-01', '2026-01-31', 'unpaid', 50),"
           " (3, 'B-3', 2, '2026-01-01', '2026-01-31', 'draft', 70),"
           " (4, 'B-4', 1, '2026-01-01', '2026-01-31', NULL, 5)");
    // 98 paid with a 2.00 discount settles bill 1.
    b.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount) VALUES (1, '2026-01-20', 98, 2)");
    // Paper Ltd's credit of 50 cancels its bill.
    b.exec("INSERT INTO vendor_credits (id, credit_number, vendor_id, credit_date, amount) VALUES"
           " (1, 'VC-1', 2, '2026-01-05', 50)");
    auto r = b.payables("2026-02-15");
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].name, "Supply Co");
    EXPECT_EQ(r.items[0].days_1_30, 5);  // a bill without a status counts
    // Before the payment: 105 open.
    auto early = b.payables("2026-01-15");
    ASSERT_EQ(early.items.size(), 1u);
    EXPECT_EQ(early.items[0].current, 105);
    // Applying the credit to the bill keeps the vendor at zero.
    b.exec("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) VALUES"
           " (1, 2, 50, '2026-01-06')");
    EXPECT_EQ(b.payables("2026-02-15").items.size(), 1u);
    EXPECT_EQ(b.payables("2026-02-15").totals.total, 5);
}

TEST(ReceivablesAging, DatabaseFailureIsTheServiceError) {
    AgingBooks b;
    b.exec("DROP TABLE customer_credit_applications");
    auto r = reports::compute_receivables_aging(b.db(), "2026-01-01");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Database);
}
