// Customer statements, giving documents, their batches and the deposit slip,
// read back page by page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/banking/deposit.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/sales_notices.hpp"
#include "models/sales/customer_statement.hpp"
#include "repositories/documents/document_labels.hpp"
#include "services/documents/deposit_slip_pdf.hpp"
#include "services/documents/statement_documents.hpp"
#include "support/document_company.hpp"
#include "support/pdf_pages.hpp"

namespace qv::documents {
namespace {

// Fixture for the document tests: statement() and giving() fill models in memory for the
// single-document builders, while donor_gift() writes database rows for the batch builders, which
// look the figures up themselves. GoogleTest constructs a new fixture for each TEST_F, so
// gift_seq_ restarts at zero in each.
class StatementDocuments : public ::testing::Test {
protected:
    test::DocumentCompany books;

    // Uses EXPECT rather than ASSERT because GoogleTest's ASSERT macros only work in functions
    // returning void. A failed build therefore logs its error text and yields an empty PdfRead; a
    // test that goes on to index pages has to check the page count first.
    test::PdfRead read(const Result<StatementPdfBytes>& bytes, const std::string& save_as = {}) {
        EXPECT_TRUE(bytes) << (bytes ? "" : format_app_error(bytes.error()));
        return bytes ? test::read_pdf(*bytes, save_as) : test::PdfRead{};
    }
    // Lines alternate between a charge of 10 and a payment of 15, starting from an opening balance
    // of 20, so three lines run 30, 15, 25. The closing balance is taken from the caller and need
    // not agree with that run, which lets a test choose its sign freely.
    static models::CustomerStatement statement(int lines, double closing) {
        models::CustomerStatement s;
        s.customer_id = 1;
        s.customer_name = "Acme Corp";
        s.address_lines = {"9 Elm Rd", "Dallas, TX 75201"};
        s.start_date = "2026-01-01";
        s.end_date = "2026-03-31";
        s.opening_balance = 20;
        double balance = 20;
        for (int i = 0; i < lines; ++i) {
            const bool charge = i % 2 == 0;
            const double amount = charge ? 10 : 15;
            balance += charge ? amount : -amount;
            // The day cycles from 1 to 28 so that it stays valid in February: i = 8 gives "09", i
            // = 9 gives "10", and i = 28 starts again at "01". With more than 28 lines the dates
            // are thus not in ascending order.
            s.lines.push_back({"2026-02-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1),
                               charge ? "Invoice" : "Payment", "N-" + std::to_string(i + 1),
                               charge ? std::optional<std::string>() : std::optional<std::string>("Check 88, on INV-1"),
                               charge ? amount : 0, charge ? 0 : amount, balance});
        }
        s.closing_balance = closing;
        return s;
    }
    // Gift i is worth 25 * i, so three gifts total 25 + 50 + 75 = 150. The first two gifts differ
    // on purpose: gift 1 has a blank memo, gift 2 a reference.
    static models::GivingStatement giving(int gifts) {
        models::GivingStatement g;
        g.customer_id = 2;
        g.customer_name = "Lee Park";
        g.address_lines = {"5 Oak Ave"};
        g.start_date = "2026-01-01";
        g.end_date = "2026-12-31";
        for (int i = 1; i <= gifts; ++i) {
            models::GivingGift gift;
            gift.source_type = "sales_receipt";
            gift.source_id = i;
            // The month is a single digit behind a fixed zero, so the date is only valid for one
            // to nine gifts.
            gift.date = "2026-0" + std::to_string(i) + "-15";
            gift.amount = 25.0 * i;
            gift.document_number = "SR-" + std::to_string(1000 + i);
            // Only gift 2 gets a reference, on top of its document number SR-1002; the giving test
            // uses it to see which of the two is printed.
            if (i == 2) gift.reference = "CHK-77";
            // The memo of gift 1 is present but holds only spaces, which is a different case from
            // an unset optional.
            gift.description = i == 1 ? std::optional<std::string>("  ") : std::optional<std::string>("Gala");
            gift.income_account = "Donations";
            g.gifts.push_back(gift);
            g.total += gift.amount;
        }
        return g;
    }
    // Records a gift as a payment on an invoice of its own. The invoice has to be inserted first,
    // because last_id("invoices") is read straight afterwards to link the payment to it.
    std::int64_t donor_gift(std::int64_t customer, const std::string& date, double amount) {
        books.invoice("G-" + std::to_string(++gift_seq_), customer, "status = 'sent'");
        books.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" +
                   std::to_string(books.last_id("invoices")) + ", '" + date + "', " + std::to_string(amount) + ")");
        return books.last_id("payments");
    }
    // Incremented before use, so the first invoice is G-1 and repeated calls within a test get
    // distinct numbers.
    int gift_seq_ = 0;
};

TEST_F(StatementDocuments, StatementBodyCreditAndSigns) {
    auto s = statement(3, -25);
    // The run would end at 25 here. Overwriting it gives the page a negative line balance to
    // print, and leaves the closing figure as the only 25 in the data, so finding "$25.00" really
    // tests the closing amount.
    s.lines.back().balance = -5;
    const auto r = read(build_statement_pdf(books.db(), s), "customer-statement");
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& p = r.pages[0];
    EXPECT_NEAR(p.width_mm, 215.9, 0.1);  // a US company: Letter
    for (const std::string t : {"STATEMENT", "Jan 1, 2026 to Mar 31, 2026", "To:", "Acme Corp", "Dallas, TX 75201",
                                "Statement date", "In credit", "$25.00", "Balance forward", "Check 88, on INV-1",
                                "-$5.00", "Charges", "Payments", "Balance"}) {
        EXPECT_TRUE(p.has(t)) << t << "\n" << p.text;
    }
    // A closing balance of -25 is printed as "In credit" with the plain amount, so neither the
    // minus sign nor the "Amount due" wording may appear. The line balance above does keep its
    // sign, as "-$5.00".
    EXPECT_FALSE(p.has("-$25.00"));
    EXPECT_FALSE(p.has("Amount due"));
    EXPECT_FALSE(p.has("Current"));  // all-zero aging draws no aging row
    EXPECT_FALSE(p.has("Page 1"));

    // The positive counterpart: 40 owed, split by age into 10 and 30. One non-zero bucket is
    // enough to need the aging row, and the titles of empty buckets such as "Over 90 days" are
    // expected with it. The unapplied 7.50 is shown separately and does not reduce the $40.00.
    auto owed = statement(1, 40);
    owed.aging = {10, 0, 30, 0, 0};
    owed.unapplied_credits = 7.5;
    const auto o = read(build_statement_pdf(books.db(), owed));
    for (const std::string t : {"Amount due", "$40.00", "Credit on account", "$7.50", "Current", "1-30 days past due",
                                "31-60 days", "Over 90 days", "$30.00"}) {
        EXPECT_TRUE(o.has(t)) << t;
    }
}

TEST_F(StatementDocuments, StatementOverflowRepeatsTheActivityHeader) {
    // Sixty lines are more than a page holds. Each page must repeat the activity heading, and page
    // numbers, absent from the one-page statement above, must now appear.
    const auto r = read(build_statement_pdf(books.db(), statement(60, 5)), "customer-statement-long");
    ASSERT_GE(r.pages.size(), 2u);
    for (const auto& p : r.pages) EXPECT_TRUE(p.has("Activity")) << p.text;
    EXPECT_TRUE(r.pages[0].has("Page 1 of"));
}

TEST_F(StatementDocuments, GivingCountsDescriptionsAndLabels) {
    struct GivingCase {
        int gifts;
        std::string count;
    };
    // Covers the singular, the plural and zero. A giving document without gifts is still built,
    // unlike the batch, which refuses a period in which nobody gave.
    for (const auto& c : std::vector<GivingCase>{{1, "1 gift"}, {3, "3 gifts"}, {0, "0 gifts"}}) {
        const auto r = read(build_giving_pdf(books.db(), giving(c.gifts), false), "giving-" + std::to_string(c.gifts));
        EXPECT_TRUE(r.has(c.count)) << c.count;
        EXPECT_TRUE(r.has("STATEMENT OF GIVING"));
        EXPECT_TRUE(r.has("Total:"));
    }
    const auto three = read(build_giving_pdf(books.db(), giving(3), false));
    EXPECT_TRUE(three.has("Donations"));  // a blank memo shows the account
    EXPECT_TRUE(three.has("CHK-77"));
    // The reference CHK-77 takes the place of the document number SR-1002, while gift 1, having no
    // reference, falls back to SR-1001.
    EXPECT_FALSE(three.has("SR-1002"));
    EXPECT_TRUE(three.has("SR-1001"));
    EXPECT_TRUE(three.has("$150.00"));
    EXPECT_TRUE(three.has("With gratitude,"));

    // Saved labels live in the company's database, so they affect the builds that follow in this
    // test; the default wording had to be checked before this point. The emptied acknowledgment
    // and closing must leave their text out instead of bringing the defaults back.
    models::GivingLabels labels;
    labels.statement_title = "year of giving";
    labels.acknowledgment = "";
    labels.closing = "";
    ASSERT_TRUE(settings::save_giving_labels(books.db(), labels));
    auto bytes = build_giving_pdf(books.db(), giving(1), false);
    ASSERT_TRUE(bytes);
    const auto custom = test::read_pdf(*bytes);
    EXPECT_TRUE(custom.has("year of giving"));
    EXPECT_FALSE(custom.has("No goods or services"));
    int company_names = 0;
    // Adds one for each matching word, since the comparison converts to 0 or 1. A plain has()
    // could not tell one occurrence from two.
    for (const auto& w : custom.pages.at(0).words) company_names += w.text == "Quorvane";
    EXPECT_EQ(company_names, 1);  // the header only, none under a closing
    // The heading on the page keeps the label as typed, but the PDF's title property capitalises
    // each word and continues with a dash.
    EXPECT_TRUE(custom.title.starts_with("Year Of Giving \u2014 ")) << custom.title;

    // The last argument selects the receipt form. Its heading stays "RECEIPT OF GIVING" although a
    // custom statement title is still saved.
    const auto receipt = read(build_giving_pdf(books.db(), giving(1), true), "gift-receipt");
    EXPECT_TRUE(receipt.has("RECEIPT OF GIVING"));
    EXPECT_TRUE(receipt.has("Jan 15, 2026"));

    // A period of a single day is allowed, so the start may equal the end.
    EXPECT_TRUE(validate_period("2026-01-01", "2026-01-01"));
    // This start does come before the end; it is refused for its form, as month and day lack their
    // leading zeros.
    auto short_start = validate_period("2026-1-1", "2026-12-31");
    ASSERT_FALSE(short_start);
    EXPECT_EQ(format_app_error(short_start.error()),
              "Validation error: Choose a period with a start and an end, start first");
    EXPECT_FALSE(validate_period("2026-12-31", "2026-01-01"));
}

TEST_F(StatementDocuments, BatchesStartEveryPartyOnANewPage) {
    // An empty customer list is reported as a validation error, not returned as an empty PDF.
    auto none = build_customer_statements_pdf(books.db(), {}, "2026-01-01", "2026-12-31");
    ASSERT_FALSE(none);
    EXPECT_EQ(format_app_error(none.error()), "Validation error: No customers to print statements for.");

    books.invoice("INV-1", books.acme, "status = 'sent'");
    books.invoice("INV-2", books.lee, "status = 'sent'");
    const auto one = read(build_customer_statements_pdf(books.db(), {books.acme}, "2026-01-01", "2026-12-31"));
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_FALSE(one.has("Page 1"));
    // Acme is listed twice to show that the batch keeps duplicates and the caller's order: three
    // entries give three pages.
    const auto batch = read(build_customer_statements_pdf(books.db(), {books.acme, books.lee, books.acme},
                                                          "2026-01-01", "2026-12-31"),
                            "customer-statement-batch");
    ASSERT_EQ(batch.pages.size(), 3u);
    const char* names[] = {"Acme Corp", "Lee Park", "Acme Corp"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(batch.pages[i].has(names[i])) << i;
        EXPECT_TRUE(batch.pages[i].has("STATEMENT")) << i;
        const auto* head = batch.pages[i].word("Quorvane");
        // Stops before the pointer is used on the next line. Page 0 passes this check in the first
        // round, so later rounds can compare against its heading.
        ASSERT_NE(head, nullptr);
        EXPECT_NEAR(head->y_mm, batch.pages[0].word("Quorvane")->y_mm, 0.05);  // each starts at 270 mm
    }
    EXPECT_FALSE(batch.has("Page 1"));

    // Has to run before the gifts are added. Two invoices exist by now but no payments, so an
    // invoice alone does not make a customer a giver.
    auto nobody = build_giving_statements_pdf(books.db(), "2026-01-01", "2026-12-31");
    ASSERT_FALSE(nobody);
    EXPECT_EQ(format_app_error(nobody.error()), "Validation error: Nobody gave between Jan 1, 2026 and Dec 31, 2026.");
    donor_gift(books.acme, "2026-05-01", 50);
    donor_gift(books.lee, "2026-06-01", 80);
    // This gift falls after the period's end, so Lee counts with 80 against Acme's 50.
    donor_gift(books.lee, "2027-01-05", 10);
    auto givers = build_giving_statements_pdf(books.db(), "2026-01-01", "2026-12-31");
    ASSERT_TRUE(givers) << format_app_error(givers.error());
    EXPECT_EQ(givers->count, 2u);
    const auto pages = test::read_pdf(givers->pdf, "giving-batch");
    ASSERT_EQ(pages.pages.size(), 2u);
    EXPECT_TRUE(pages.pages[0].has("Lee Park"));  // the larger total first
    EXPECT_TRUE(pages.pages[1].has("Acme Corp"));
    EXPECT_FALSE(pages.has("Page 1"));
}

// The total is kept net of fees: two items make 100 + 50 = 150, and fees of 6.00 bring it to 144.
// The fees are summed before the vector is moved into the deposit, since it can't be relied on to
// hold them afterwards.
models::Deposit slip_deposit(int items, std::vector<models::DepositFee> fees) {
    models::Deposit d;
    d.deposit_number = "DEP-1000";
    d.bank_account_name = "Operating";
    d.deposit_date = "2026-04-02";
    d.item_count = items;
    for (int i = 0; i < items; ++i) {
        models::DepositItem it;
        it.amount = i == 0 ? 100 : 50;
        it.payer = i == 0 ? "Acme Corp with a very long payer name that will never fit in the eighty six millimetres"
                          : "Lee Park";
        it.reference = "CHK-" + std::to_string(i + 1);
        d.items.push_back(it);
        d.total += it.amount;
    }
    for (const auto& f : fees) {
        d.fee_total += f.amount;
        d.total -= f.amount;
    }
    d.fees = std::move(fees);
    return d;
}

TEST_F(StatementDocuments, DepositSlipItemsFeesAndTotals) {
    const auto one = read(compose_deposit_slip_pdf(books.db(), slip_deposit(1, {})));
    EXPECT_TRUE(one.has("1 item"));
    EXPECT_FALSE(one.has("1 items"));
    // Without fees the items total would equal the deposit total, so only the latter is printed.
    EXPECT_FALSE(one.has("Items total:"));
    EXPECT_TRUE(one.has("Total deposit:"));

    // Each fee takes a different route to its label: card has only an account, noted only a text
    // of its own, and bare has neither and becomes plain "Fee". Together they are 4.35 + 1.00 +
    // 0.65 = 6.00, hence $144.00 from items of $150.00.
    models::DepositFee card{0, 4.35, std::nullopt, "6100 - Bank Fees"};
    models::DepositFee noted{0, 1.00, "Card fee", std::nullopt};
    models::DepositFee bare{0, 0.65, std::nullopt, std::nullopt};
    const auto r = read(compose_deposit_slip_pdf(books.db(), slip_deposit(2, {card, noted, bare})), "deposit-slip");
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& p = r.pages[0];
    for (const std::string t : {"DEPOSIT SLIP", "DEP-1000", "Deposit to:", "Operating", "Received from",
                                "Check / Ref", "CHK-2", "2 items", "Items total:", "$150.00",
                                "Less: 6100 - Bank Fees", "-$4.35", "Less: Card fee", "Less: Fee", "-$0.65",
                                "Total deposit:", "$144.00", "Prepared by", "Deposited by / date"}) {
        EXPECT_TRUE(p.has(t)) << t << "\n" << p.text;
    }
    EXPECT_FALSE(p.has("millimetres"));  // the long payer cut to one line
    EXPECT_FALSE(p.has("Page 1"));

    const auto single_fee = read(compose_deposit_slip_pdf(books.db(), slip_deposit(2, {card})));
    EXPECT_TRUE(single_fee.has("$145.65"));

    auto many = slip_deposit(2, {});
    // Copies the last item until there are 62. Passing push_back an element of the same vector is
    // allowed even when it reallocates. The deposit's total stays at 150, so this part checks only
    // the paging.
    for (int i = 0; i < 60; ++i) many.items.push_back(many.items.back());
    many.item_count = static_cast<std::int64_t>(many.items.size());
    const auto long_slip = read(compose_deposit_slip_pdf(books.db(), many), "deposit-slip-long");
    ASSERT_GE(long_slip.pages.size(), 2u);
    for (const auto& page : long_slip.pages) {
        // The last page may carry nothing but totals and signature lines, so the column heading is
        // required only where items are listed. The check on page two below makes sure that the
        // items really did run over.
        if (page.has("CHK-")) {
            EXPECT_TRUE(page.has("Received from")) << page.text;
        }
    }
    EXPECT_TRUE(long_slip.pages[1].has("CHK-"));
    EXPECT_TRUE(long_slip.pages[0].has("Page 1 of"));
}

}  // namespace
}  // namespace qv::documents
