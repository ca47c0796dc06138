// Giving statements, donor lists and gift receipts.
#include <string>

#include <gtest/gtest.h>

#include "models/sales/giving.hpp"
#include "services/sales/giving.hpp"
#include "services/sales/sales_receipts.hpp"
#include "support/receipt_books.hpp"

namespace qv::test {
namespace {

class GivingBooks : public ::testing::Test {
protected:
    ReceiptBooks books;
    LedgerCompany& co = books.company;

    std::int64_t gift_receipt(std::int64_t donor, const std::string& date, double amount, const char* memo = nullptr) {
        auto r = books.receipt(date);
        r.customer_id = donor;
        r.amount = amount;
        r.income_account_id = co.account("4200");
        if (memo) r.memo = memo;
        auto stored = sales::create_receipt(co.db(), r);
        EXPECT_TRUE(stored) << (stored ? "" : format_app_error(stored.error()));
        return stored ? *stored->id : 0;
    }
    std::int64_t pledge_payment(std::int64_t donor, const std::string& number, const std::string& date, double amount) {
        co.exec("INSERT OR IGNORE INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, status) "
                "VALUES ('" + number + "', " + std::to_string(donor) + ", '2026-01-01', '2026-01-31', 1000, 'sent');"
                "INSERT INTO payments (invoice_id, payment_date, amount, reference_number) VALUES ((SELECT id FROM "
                "invoices WHERE invoice_number = '" + number + "'), '" + date + "', " + std::to_string(amount) +
                ", 'R-1')");
        return co.scalar_int("SELECT MAX(id) FROM payments");
    }
};

TEST_F(GivingBooks, StatementOfReceiptsAndPledgePayments) {
    const std::int64_t receipt = gift_receipt(books.acme, "2026-03-02", 50.00, "Spring appeal");
    const std::int64_t payment = pledge_payment(books.acme, "PL-7", "2026-03-01", 25.00);
    const std::int64_t voided = gift_receipt(books.acme, "2026-03-03", 9.00);
    ASSERT_TRUE(sales::void_receipt(co.db(), voided));
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, voided_at) VALUES ((SELECT id FROM invoices "
            "WHERE invoice_number = 'PL-7'), '2026-03-04', 7, '2026-03-05')");

    auto st = sales::build_giving_statement(co.db(), books.acme, "2026-01-01", "2026-12-31");
    ASSERT_TRUE(st) << format_app_error(st.error());
    ASSERT_EQ(st->gifts.size(), 2u);
    EXPECT_DOUBLE_EQ(st->total, 75.00);
    EXPECT_EQ(st->gifts[0].source_type, "payment");
    EXPECT_EQ(st->gifts[0].source_id, payment);
    EXPECT_EQ(st->gifts[0].document_number, "PL-7");
    EXPECT_EQ(st->gifts[0].description, "Payment on invoice PL-7");
    EXPECT_FALSE(st->gifts[0].income_account);
    EXPECT_EQ(st->gifts[1].source_id, receipt);
    EXPECT_EQ(st->gifts[1].description, "Spring appeal");
    EXPECT_EQ(st->gifts[1].income_account, "Other Income");
    EXPECT_EQ(st->customer_name, "Acme");

    auto donors = sales::list_giving_donors(co.db(), "2026-01-01", "2026-12-31");
    ASSERT_TRUE(donors);
    ASSERT_EQ(donors->size(), 1u);
    EXPECT_EQ((*donors)[0].gift_count, 2);
    EXPECT_DOUBLE_EQ((*donors)[0].total, 75.00);

    auto none = sales::build_giving_statement(co.db(), books.acme, "2025-01-01", "2025-12-31");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->gifts.empty());
    EXPECT_EQ(none->total, 0.0);
}

TEST_F(GivingBooks, DonorOrderAndBlankEmail) {
    co.exec("INSERT INTO customers (company_name, email) VALUES ('Zora', '   '), ('Anna', 'a@example.org'), "
            "('Big', NULL), (NULL, NULL)");
    const std::int64_t zora = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Zora'");
    const std::int64_t anna = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Anna'");
    const std::int64_t big = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Big'");
    const std::int64_t nameless = co.scalar_int("SELECT MAX(id) FROM customers");
    gift_receipt(big, "2026-05-01", 750);
    gift_receipt(zora, "2026-05-01", 500);
    gift_receipt(anna, "2026-05-01", 500);
    gift_receipt(nameless, "2026-05-01", 500);
    auto donors = sales::list_giving_donors(co.db(), "2026-05-01", "2026-05-01");
    ASSERT_TRUE(donors);
    std::string order;
    for (const auto& d : *donors) order += "[" + d.customer_name + "]";
    EXPECT_EQ(order, "[Big][][Anna][Zora]");
    EXPECT_FALSE((*donors)[3].email);
    EXPECT_EQ((*donors)[2].email, "a@example.org");
}

TEST_F(GivingBooks, GiftReceiptsAndRefusals) {
    const std::int64_t receipt = gift_receipt(books.acme, "2026-04-10", 40.00);
    pledge_payment(books.acme, "PL-8", "2026-04-10", 15.00);
    auto one = sales::build_gift_receipt(co.db(), "sales_receipt", receipt);
    ASSERT_TRUE(one) << format_app_error(one.error());
    ASSERT_EQ(one->gifts.size(), 1u);
    EXPECT_EQ(one->gifts[0].source_id, receipt);
    EXPECT_DOUBLE_EQ(one->total, 40.00);
    EXPECT_EQ(one->start_date, "2026-04-10");
    EXPECT_EQ(one->end_date, "2026-04-10");

    auto text = [&](auto r) { return r ? std::string("(ok)") : format_app_error(r.error()); };
    EXPECT_EQ(text(sales::build_gift_receipt(co.db(), "invoice", 1)), "Validation error: Unknown gift type 'invoice'");
    ASSERT_TRUE(sales::void_receipt(co.db(), receipt));
    EXPECT_EQ(text(sales::build_gift_receipt(co.db(), "sales_receipt", receipt)),
              "Not found: receipt " + std::to_string(receipt) + " not found (or voided)");
    EXPECT_EQ(text(sales::build_gift_receipt(co.db(), "payment", 999)), "Not found: payment 999 not found (or voided)");
    const std::string period = "Validation error: Choose a period with a start and an end, start first";
    EXPECT_EQ(text(sales::list_giving_donors(co.db(), "2026-1-1", "2026-12-31")), period);
    EXPECT_EQ(text(sales::list_giving_donors(co.db(), "2026-12-31", "2026-01-01")), period);
    EXPECT_EQ(text(sales::build_giving_statement(co.db(), books.acme, "2026-01-01", "2026-02-30")), period);
    EXPECT_EQ(text(sales::build_giving_statement(co.db(), 999, "2026-01-01", "2026-01-31")),
              "Not found: Customer 999 not found");
}

}  // namespace
}  // namespace qv::test
