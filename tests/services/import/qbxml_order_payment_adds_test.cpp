/*
 * Sends sales order and payment requests through the QBXML import and checks both the answer and
 * the rows left behind. Static helpers build the request text, run_one sends it, and code, message
 * and text read the reply, while SQL counts, payment rows and table digests show what was stored.
 * Refusals sit between two digests that must be equal. The outcome kept for the user interface is
 * read from the back of ctx.results, so those checks have to follow their request before another
 * one runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qbxml_books.hpp"
#include "support/table_digest.hpp"

namespace qv::imports {
namespace {

class QbxmlOrderPaymentAdds : public ::testing::Test, public test::QbxmlBooks {
protected:
    // Inserts the row by plain SQL, untaxed and unpaid, so subtotal, total and balance_due all
    // equal the amount given. MAX(id) is the new row only because nothing else inserts invoices in
    // between. The text arguments are joined straight into the statement, so they must not contain
    // quote characters.
    std::int64_t open_invoice(std::int64_t customer, const std::string& number, const std::string& date, double due,
                              const std::string& status = "sent") {
        exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, tax_amount, "
             "total, amount_paid, balance_due) VALUES ('" + number + "', " + std::to_string(customer) + ", '" + date +
             "', '2030-01-01', '" + status + "', " + std::to_string(due) + ", 0, " + std::to_string(due) + ", 0, " +
             std::to_string(due) + ")");
        return scalar_int("SELECT MAX(id) FROM invoices");
    }
    // Supplies a TxnDate only when the caller's text has none, so a case can pass its own
    // malformed date without the request carrying two. The customer is fixed to Acme Supply, which
    // makes an invoice of any other customer a foreign one.
    static std::string payment(const std::string& inner) {
        const std::string date = inner.find("<TxnDate>") == std::string::npos ? "<TxnDate>2026-05-01</TxnDate>" : "";
        return "<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><FullName>Acme Supply</FullName></CustomerRef>" +
               date + inner + "</ReceivePaymentAdd></ReceivePaymentAddRq>";
    }
    // Takes the transaction id complete with its prefix, so callers can try QV-INV-, QV-SO- and
    // QV-SR- forms of the same row number.
    static std::string applied(const std::string& txn, const std::string& amount) {
        return "<AppliedToTxnAdd><TxnID>" + txn + "</TxnID><PaymentAmount>" + amount + "</PaymentAmount></AppliedToTxnAdd>";
    }
    // Renders payments in id order as invoice:amount:reference, a null reference becoming empty
    // text, so a 50 payment on invoice 4 without one reads "4:50.00:". A failed query gives an
    // empty list, which then shows up as a mismatch in the comparison.
    std::vector<std::string> payment_rows() {
        auto g = db::lock_connection(db());
        auto r = g->query_all("SELECT invoice_id, amount, COALESCE(external_ref, '') FROM payments ORDER BY id",
                              [](db::Stmt& s) {
                                  char buf[128];
                                  std::snprintf(buf, sizeof buf, "%lld:%.2f:%s", static_cast<long long>(s.get_int64(0)),
                                                s.get_double(1), s.get_text(2).c_str());
                                  return std::string(buf);
                              });
        return r ? *r : std::vector<std::string>{};
    }
};

TEST_F(QbxmlOrderPaymentAdds, SalesOrdersOncePerRefNumber) {
    tax_rate("State", 8.25);
    product("W-1", "Widget", 9.99);
    const std::string lines = "<SalesOrderLineAdd><ItemRef><FullName>W-1</FullName></ItemRef><Quantity>3</Quantity>"
                              "</SalesOrderLineAdd>";
    // The upper-case customer name is deliberate input: the payment requests spell it Acme Supply,
    // and both spellings find the customer. Keeping head, lines and tail apart lets a case slip in
    // a RefNumber or drop the lines.
    const std::string head = "<SalesOrderAddRq><SalesOrderAdd><CustomerRef><FullName>ACME SUPPLY</FullName></CustomerRef>"
                             "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>";
    const std::string tail = "</SalesOrderAdd></SalesOrderAddRq>";
    const std::uint64_t digest = test::table_digest(db());
    EXPECT_EQ(message(run_one(head + "<ShipDate>5/1/2026</ShipDate>" + lines + tail)),
              "The ShipDate \"5/1/2026\" isn't a date (YYYY-MM-DD).");
    EXPECT_EQ(message(run_one(head + tail)), "The transaction has no lines.");
    EXPECT_EQ(test::table_digest(db()), digest);

    XmlElement rs = run_one(head + "<RefNumber>SO-WEB-1</RefNumber><ShipDate>2026-05-09</ShipDate>" + lines + tail);
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::int64_t id = scalar_int("SELECT MAX(id) FROM sales_orders");
    // The line has no rate, so the product price applies: 3 x 9.99 = 29.97, 8.25% of that is
    // 2.472525, rounded to 2.47, and the sum is 32.44.
    EXPECT_EQ(text(rs, {"SalesOrderRet", "SalesTaxTotal"}), "2.47");
    EXPECT_EQ(text(rs, {"SalesOrderRet", "TotalAmount"}), "32.44");
    EXPECT_EQ(ctx.results.back().label, "Sales order SO-WEB-1");
    EXPECT_EQ(ctx.results.back().kind, "sales order");
    // The comparison runs inside SQL and yields 1 only when both columns match.
    EXPECT_EQ(scalar_int("SELECT expected_date = '2026-05-09' AND external_ref = 'qbwc:7:salesorder:SO-WEB-1' FROM "
                         "sales_orders WHERE id = " + std::to_string(id)),
              1);
    // ShipDate is missing this time, yet the request still counts as a repeat, because the
    // RefNumber decides and not the content.
    rs = run_one(head + "<RefNumber>SO-WEB-1</RefNumber>" + lines + tail);
    EXPECT_EQ(message(rs), "Already added on an earlier sync.");
    EXPECT_EQ(ctx.results.back().label, "Sales order SO-WEB-1 (already added)");
    // Without RefNumber: a new order, numbered by the service, each time.
    EXPECT_EQ(code(run_one(head + lines + tail)), "0");
    EXPECT_EQ(code(run_one(head + lines + tail)), "0");
    EXPECT_EQ(count("sales_orders"), 3);
    // A quantity of 0 is the sales-order service's refusal; nothing stored.
    const std::uint64_t before = test::table_digest(db());
    // The line has a description but no Quantity element, and that absence is what reaches the
    // service as zero.
    EXPECT_EQ(code(run_one(head + "<RefNumber>Z</RefNumber><SalesOrderLineAdd><Desc>x</Desc></SalesOrderLineAdd>" + tail)),
              "1000");
    EXPECT_EQ(test::table_digest(db()), before);
}

TEST_F(QbxmlOrderPaymentAdds, PaymentRefusalsStoreNothing) {
    const std::int64_t a = open_invoice(customer_id, "A-1", "2026-01-01", 100);
    const std::int64_t other = customer("Other Co");
    // Belongs to the other customer, so naming it in an Acme payment must give the same 3140 as an
    // id that doesn't exist.
    const std::int64_t b = open_invoice(other, "B-1", "2026-01-01", 100);
    // An ordinary open invoice whose id really exists, so refusing it under QV-SO- shows that the
    // prefix is checked as well as the number. It also brings Acme's open balance to 100 + 50 =
    // 150, which the 200 payment exceeds.
    const std::int64_t so = open_invoice(customer_id, "S-1", "2026-01-01", 50);  // named as an order below
    struct Case {
        std::string inner;
        std::string code;
        std::string message;
    };
    // Code 3000 marks the import's own checks, 3140 a bad reference, and 1000 a refusal by the
    // payment service. The application of 120 is over both the stated total and the invoice
    // balance of 100; the expected message shows that the total is compared first.
    const std::vector<Case> cases = {
        {"<TotalAmount>200</TotalAmount>", "3000",
         "The payment of 200.00 is more than the customer's open invoices; record the rest in Quorvane."},
        {"<TotalAmount>0</TotalAmount>", "3000", "The payment applies nothing."},
        {applied("QV-SO-" + std::to_string(so), "10"), "3140",
         "There is an invalid reference to QuickBooks transaction \"QV-SO-" + std::to_string(so) + "\" in the payment."},
        {applied("QV-INV-" + std::to_string(b), "10"), "3140",
         "There is an invalid reference to QuickBooks transaction \"QV-INV-" + std::to_string(b) + "\" in the payment."},
        {applied("QV-INV-99999", "10"), "3140",
         "There is an invalid reference to QuickBooks transaction \"QV-INV-99999\" in the payment."},
        {"<TotalAmount>100</TotalAmount>" + applied("QV-INV-" + std::to_string(a), "120"), "3000",
         "The payment's applications come to 120.00, more than its total of 100.00."},
        {"<TxnDate>2026-5-1</TxnDate><TotalAmount>10</TotalAmount>", "3000",
         "The TxnDate \"2026-5-1\" isn't a date (YYYY-MM-DD)."},
        // The second application overpays its invoice: the first row is rolled back with it.
        {"<RefNumber>P-9</RefNumber>" + applied("QV-INV-" + std::to_string(a), "10") +
             applied("QV-INV-" + std::to_string(so), "80"),
         "1000", "Validation error: Payment amount 80.00 exceeds balance due 50.00"},
    };
    const std::uint64_t digest = test::table_digest(db());
    // The cases share one database, so each relies on the earlier ones leaving the balances
    // untouched; a stored payment would also change what later cases see.
    for (const auto& c : cases) {
        const XmlElement rs = run_one(payment(c.inner));
        EXPECT_EQ(code(rs), c.code) << c.inner;
        EXPECT_EQ(message(rs), c.message) << c.inner;
    }
    EXPECT_EQ(test::table_digest(db()), digest);
}

TEST_F(QbxmlOrderPaymentAdds, PaymentsApplyOnceToTheCustomersInvoices) {
    // The February invoice is inserted before the January one and so gets the lower id. Filling
    // invoices by id instead of by date would therefore give different rows below.
    const std::int64_t later = open_invoice(customer_id, "A-2", "2026-02-01", 80);
    const std::int64_t oldest = open_invoice(customer_id, "A-1", "2026-01-01", 100);
    // Older than the other two and large enough to absorb the whole payment, so it would be filled
    // first if drafts counted as open.
    open_invoice(customer_id, "D-1", "2025-01-01", 500, "draft");
    const std::string request = payment("<RefNumber>CHK-1</RefNumber><TotalAmount>150</TotalAmount>");
    XmlElement rs = run_one(request);
    ASSERT_EQ(code(rs), "0") << message(rs);
    // The 150 fills the January invoice with 100 and leaves 50 for February. The RefNumber is
    // stored on the first row only, so a split payment carries one reference.
    EXPECT_EQ(payment_rows(), (std::vector<std::string>{std::to_string(oldest) + ":100.00:qbwc:7:payment:CHK-1",
                                                        std::to_string(later) + ":50.00:"}));
    EXPECT_EQ(ctx.results.back().label, "Payment 150.00");
    EXPECT_EQ(ctx.results.back().kind, "payment");
    const std::int64_t first = scalar_int("SELECT MIN(id) FROM payments");
    EXPECT_EQ(text(rs, {"ReceivePaymentRet", "TxnID"}), "QV-PMT-" + std::to_string(first));
    // The answer describes the first stored row, hence 100.00 here, while the label above reports
    // the whole 150.00.
    EXPECT_EQ(text(rs, {"ReceivePaymentRet", "TotalAmount"}), "100.00");
    EXPECT_EQ(text(rs, {"ReceivePaymentRet", "UnusedPayment"}), "0.00");
    EXPECT_EQ(scalar_int("SELECT status = 'paid' FROM invoices WHERE id = " + std::to_string(oldest)), 1);

    rs = run_one(request);
    EXPECT_EQ(message(rs), "Already added on an earlier sync.");
    EXPECT_EQ(ctx.results.back().label, "Payment (already added)");
    // Still the two rows of the first run; the repeat added none.
    EXPECT_EQ(count("payments"), 2);

    // Named applications: an SR id names the invoice row; amounts at or below half a cent are not stored.
    rs = run_one(payment(applied("QV-SR-" + std::to_string(later), "20") + applied("QV-INV-" + std::to_string(later), "0.004")));
    ASSERT_EQ(code(rs), "0") << message(rs);
    EXPECT_EQ(count("payments"), 3);
    EXPECT_EQ(ctx.results.back().label, "Payment 20.00");
    // 80 - 50 - 20 leaves 10, multiplied by 100 so that the whole-number read would still notice a
    // difference in cents.
    EXPECT_EQ(scalar_int("SELECT balance_due * 100 FROM invoices WHERE id = " + std::to_string(later)), 1000);
}

}  // namespace
}  // namespace qv::imports
