// Giving statements, donor lists and gift receipts.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/sales/giving.hpp"
#include "services/sales/giving.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/sales/sales_receipts.hpp"
#include "support/pdf_pages.hpp"
#include "support/receipt_books.hpp"

namespace qv::test {
namespace {

// Puts gifts into a test company's books and checks what the giving statement, the donor list and
// the gift receipt make of them. Receipts go in through the sales service, while invoices,
// payments, accounts and services are written as plain SQL, so accounts and services must exist
// before a helper looks up their ids. The tests then compare the three views, which have to agree
// on the deductible part of a gift, and some print the statement to PDF and read its words back.
// The fixture's books and the company reference into them are shared by the helpers and each test
// body.
class GivingBooks : public ::testing::Test {
protected:
    ReceiptBooks books;
    LedgerCompany& co = books.company;

    // Overrides the donor, amount and income account of the receipt that the books prepare, then
    // stores it through the service. A refusal is recorded as a test failure and 0 is returned, so
    // the caller carries on with an id of 0.
    std::int64_t gift_receipt(std::int64_t donor, const std::string& date, double amount, const char* memo = nullptr) {
        auto r = books.receipt(date);
        r.customer_id = donor;
        r.amount = amount;
        r.income_account_id = co.account("4200");
        if (memo) r.memo = memo;
        auto stored = sales::create_receipt(co.db(), r);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns an id.
        EXPECT_TRUE(stored) << (stored ? "" : format_app_error(stored.error()));
        return stored ? *stored->id : 0;
    }
    // Creates the pledge invoice if it can and adds one payment to it. The invoice gets neither
    // lines nor a journal entry, so nothing in the books says that goods were sold, and the
    // payment counts in full as a gift.
    std::int64_t pledge_payment(std::int64_t donor, const std::string& number, const std::string& date, double amount) {
        co.exec("INSERT OR IGNORE INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, status) "
                "VALUES ('" + number + "', " + std::to_string(donor) + ", '2026-01-01', '2026-01-31', 1000, 'sent');"
                "INSERT INTO payments (invoice_id, payment_date, amount, reference_number) VALUES ((SELECT id FROM "
                "invoices WHERE invoice_number = '" + number + "'), '" + date + "', " + std::to_string(amount) +
                ", 'R-1')");
        // Reads back the payment just inserted, as the newest row has the highest id. Another
        // payment inserted in between would be returned instead.
        return co.scalar_int("SELECT MAX(id) FROM payments");
    }
};

TEST_F(GivingBooks, StatementOfReceiptsAndPledgePayments) {
    const std::int64_t receipt = gift_receipt(books.acme, "2026-03-02", 50.00, "Spring appeal");
    // Stored after the receipt but dated a day before it, so finding it first in the statement
    // shows that gifts run by date and not by order of entry.
    const std::int64_t payment = pledge_payment(books.acme, "PL-7", "2026-03-01", 25.00);
    // One voided receipt of 9 and one voided payment of 7. If either slipped in, the total would
    // be 84, 82 or, with both, 91 instead of 75.
    const std::int64_t voided = gift_receipt(books.acme, "2026-03-03", 9.00);
    ASSERT_TRUE(sales::void_receipt(co.db(), voided));
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, voided_at) VALUES ((SELECT id FROM invoices "
            "WHERE invoice_number = 'PL-7'), '2026-03-04', 7, '2026-03-05')");

    auto st = sales::build_giving_statement(co.db(), books.acme, "2026-01-01", "2026-12-31");
    ASSERT_TRUE(st) << format_app_error(st.error());
    // Fatal, because the checks below index gifts[0] and gifts[1].
    ASSERT_EQ(st->gifts.size(), 2u);
    EXPECT_DOUBLE_EQ(st->total, 75.00);
    EXPECT_EQ(st->gifts[0].source_type, "payment");
    EXPECT_EQ(st->gifts[0].source_id, payment);
    EXPECT_EQ(st->gifts[0].document_number, "PL-7");
    EXPECT_EQ(st->gifts[0].description, "Payment on invoice PL-7");
    // A payment carries no income account on the statement, while a receipt shows the name of the
    // account it was booked to.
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

    // A known donor without gifts in the period gets an empty statement with a zero total, not an
    // error. An unknown donor is refused, as GiftReceiptsAndRefusals checks.
    auto none = sales::build_giving_statement(co.db(), books.acme, "2025-01-01", "2025-12-31");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->gifts.empty());
    EXPECT_EQ(none->total, 0.0);
}

TEST_F(GivingBooks, DonorOrderAndBlankEmail) {
    // Covers the awkward contact data: an email of blanks, no email, and a customer with neither
    // name nor email.
    co.exec("INSERT INTO customers (company_name, email) VALUES ('Zora', '   '), ('Anna', 'a@example.org'), "
            "('Big', NULL), (NULL, NULL)");
    const std::int64_t zora = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Zora'");
    const std::int64_t anna = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Anna'");
    const std::int64_t big = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Big'");
    // The customer without a name can't be found by name. It is last in the VALUES list, so it has
    // the highest id.
    const std::int64_t nameless = co.scalar_int("SELECT MAX(id) FROM customers");
    // Big leads by amount. The other three tie at 500 and are entered as Zora, Anna, nameless, so
    // the expected order can't come from the order of entry.
    gift_receipt(big, "2026-05-01", 750);
    gift_receipt(zora, "2026-05-01", 500);
    gift_receipt(anna, "2026-05-01", 500);
    gift_receipt(nameless, "2026-05-01", 500);
    // Start and end are the same day, which shows that both ends of the period are included.
    auto donors = sales::list_giving_donors(co.db(), "2026-05-01", "2026-05-01");
    ASSERT_TRUE(donors);
    std::string order;
    for (const auto& d : *donors) order += "[" + d.customer_name + "]";
    // Larger totals come first and ties go by name. The missing name reads as an empty string and
    // so sorts ahead of Anna.
    EXPECT_EQ(order, "[Big][][Anna][Zora]");
    // Zora is fourth. Her email of three blanks is reported as no email at all.
    EXPECT_FALSE((*donors)[3].email);
    EXPECT_EQ((*donors)[2].email, "a@example.org");
}

TEST_F(GivingBooks, GiftReceiptsAndRefusals) {
    const std::int64_t receipt = gift_receipt(books.acme, "2026-04-10", 40.00);
    // Same donor and same day as the receipt. A gift receipt covers one document, so its total
    // must stay 40 and not become 55.
    pledge_payment(books.acme, "PL-8", "2026-04-10", 15.00);
    auto one = sales::build_gift_receipt(co.db(), "sales_receipt", receipt);
    ASSERT_TRUE(one) << format_app_error(one.error());
    ASSERT_EQ(one->gifts.size(), 1u);
    EXPECT_EQ(one->gifts[0].source_id, receipt);
    EXPECT_DOUBLE_EQ(one->total, 40.00);
    // The period of a gift receipt shrinks to the day of the gift, so start and end are equal.
    EXPECT_EQ(one->start_date, "2026-04-10");
    EXPECT_EQ(one->end_date, "2026-04-10");

    // Generic because the calls return different result types. An unexpected success turns into
    // "(ok)", which shows up as a readable mismatch instead of reading an error that isn't there.
    auto text = [&](auto r) { return r ? std::string("(ok)") : format_app_error(r.error()); };
    EXPECT_EQ(text(sales::build_gift_receipt(co.db(), "invoice", 1)), "Validation error: Unknown gift type 'invoice'");
    // The same id gave a receipt a moment ago. After the void it gets the same wording as an id
    // that was never stored.
    ASSERT_TRUE(sales::void_receipt(co.db(), receipt));
    EXPECT_EQ(text(sales::build_gift_receipt(co.db(), "sales_receipt", receipt)),
              "Not found: receipt " + std::to_string(receipt) + " not found (or voided)");
    EXPECT_EQ(text(sales::build_gift_receipt(co.db(), "payment", 999)), "Not found: payment 999 not found (or voided)");
    const std::string period = "Validation error: Choose a period with a start and an end, start first";
    // Three faults share one message: a date without leading zeros, an end before the start, and a
    // day that is not in the calendar, February 30.
    EXPECT_EQ(text(sales::list_giving_donors(co.db(), "2026-1-1", "2026-12-31")), period);
    EXPECT_EQ(text(sales::list_giving_donors(co.db(), "2026-12-31", "2026-01-01")), period);
    EXPECT_EQ(text(sales::build_giving_statement(co.db(), books.acme, "2026-01-01", "2026-02-30")), period);
    EXPECT_EQ(text(sales::build_giving_statement(co.db(), 999, "2026-01-01", "2026-01-31")),
              "Not found: Customer 999 not found");
}

// A receipt that also paid for something given in return (a gala ticket's
// dinner, a T-shirt) counts only for the rest: the lines whose item is not a
// donation item are what the donor got back. A receipt that only bought
// things is no gift at all.
TEST_F(GivingBooks, WhatWasGivenInReturnIsNotAGift) {
    co.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('4450', 'Contributions', 12), "
            "('4500', 'Fundraising Events', 12)");
    co.exec("INSERT INTO services (name, income_account_id) VALUES ('Gala dinner', " +
            std::to_string(co.account("4500")) + "), ('Annual fund', " + std::to_string(co.account("4450")) +
            "), ('Donation', " + std::to_string(co.account("4200")) + ")");
    // Looks the id up at the moment of the call, so the services above must be inserted before the
    // cases are built.
    auto service = [&](const char* name) {
        return co.scalar_int(std::string("SELECT id FROM services WHERE name = '") + name + "'");
    };
    // The quantity is 1, so the price is also the line's amount. A line with neither service nor
    // product stands for plain money given.
    auto line = [&](const char* what, double price, std::optional<std::int64_t> svc = std::nullopt,
                    std::optional<std::int64_t> product = std::nullopt) {
        auto l = ReceiptBooks::item(what, 1, price);
        l.service_id = svc;
        l.product_id = product;
        return l;
    };
    // One receipt and what the views should say of it. For a listed case goods and deductible add
    // up to the amount paid, and a null provided means that no goods are named. When listed is
    // false the last three fields are not read.
    struct Case {
        const char* name;
        std::vector<models::SalesReceiptLine> lines;
        bool listed;
        double goods;
        double deductible;
        const char* provided;
    };
    // What decides is the item of each line. The dinner's service books to 4500 and counts as
    // goods. Annual fund passes by its account 4450, while the service named Donation books to
    // 4200 and passes by its name. A product is goods, and a line without an item is a gift.
    const std::vector<Case> cases{
        {"gala ticket: dinner and a donation line", {line("Gala dinner", 60, service("Gala dinner")),
                                                     line("Gala gift", 90)}, true, 60, 90, "Gala dinner"},
        {"donation item by its account", {line("Spring", 40, service("Annual fund"))}, true, 0, 40, nullptr},
        {"donation item by its name", {line("Gift", 25, service("Donation"))}, true, 0, 25, nullptr},
        {"a product bought with a gift", {line("T-shirt", 20, std::nullopt, books.widget), line("Extra", 30)}, true,
         20, 30, "T-shirt"},
        {"only a dinner", {line("Gala dinner", 150, service("Gala dinner"))}, false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {  // a day each
        // The distance from the first element gives the case's number, so the dates run from
        // 2026-06-01 to 2026-06-05. The loop variable must stay a reference for this subtraction
        // to work, and the "0" in front allows nine cases at most.
        auto r = books.receipt("2026-06-0" + std::to_string(&c - cases.data() + 1));
        r.lines = c.lines;
        auto stored = sales::create_receipt(co.db(), r);
        ASSERT_TRUE(stored) << c.name << ": " << format_app_error(stored.error());
        // A period of one day keeps the receipts of the other cases, which share the same company,
        // out of this result.
        auto st = sales::build_giving_statement(co.db(), books.acme, r.receipt_date, r.receipt_date);
        ASSERT_TRUE(st) << c.name;
        auto donors = sales::list_giving_donors(co.db(), r.receipt_date, r.receipt_date);
        ASSERT_TRUE(donors) << c.name;
        // Fetched before the branch, since both outcomes check it: a gift receipt for a listed
        // case, a refusal for the other.
        auto receipt = sales::build_gift_receipt(co.db(), "sales_receipt", *stored->id);
        // A receipt that bought nothing but goods disappears from the statement and the donor list
        // without an error. Asking for its gift receipt is an error, with words that tell it apart
        // from a missing or voided one.
        if (!c.listed) {
            EXPECT_TRUE(st->gifts.empty()) << c.name;
            EXPECT_EQ(st->total, 0.0) << c.name;
            EXPECT_TRUE(donors->empty()) << c.name;
            ASSERT_FALSE(receipt) << c.name;
            EXPECT_NE(format_app_error(receipt.error()).find("paid only for goods or services"), std::string::npos);
            continue;
        }
        ASSERT_EQ(st->gifts.size(), 1u) << c.name;
        const auto& g = st->gifts[0];
        // The amount stays what was paid, and only the deductible part goes into the total. The
        // gala ticket shows 150 paid, 60 of goods and 90 deductible, so the total is 90.
        EXPECT_DOUBLE_EQ(g.amount, stored->amount) << c.name;
        EXPECT_DOUBLE_EQ(g.goods_value, c.goods) << c.name;
        EXPECT_DOUBLE_EQ(g.deductible, c.deductible) << c.name;
        // A null pointer must become an empty optional first, because building a std::string from
        // null is undefined.
        EXPECT_EQ(g.goods_provided, c.provided ? std::optional<std::string>(c.provided) : std::nullopt) << c.name;
        EXPECT_DOUBLE_EQ(st->total, c.deductible) << c.name;
        ASSERT_EQ(donors->size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ((*donors)[0].total, c.deductible) << c.name;
        ASSERT_TRUE(receipt) << c.name;
        EXPECT_DOUBLE_EQ(receipt->total, c.deductible) << c.name;
    }
}

// A payment on an invoice and a receipt of no lines are gifts only for what
// was not sold: an auction lot invoiced to Auction Proceeds and paid is no
// gift, nor is a gala ticket sold as one amount to Fundraising Events; an
// invoice of a dinner and a gift to the annual fund gives the gift's share
// with the dinner named; money to Contributions or other income stays a
// gift. The donor list counts the same.
TEST_F(GivingBooks, PaymentsAndUnitemizedReceiptsForGoodsAreNoGifts) {
    co.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('4450', 'Contributions', 12), "
            "('4500', 'Fundraising Events', 12), ('4510', 'Auction Proceeds', 12)");
    co.exec("INSERT INTO services (name, income_account_id) VALUES ('Annual fund', " +
            std::to_string(co.account("4450")) + ")");
    // Shared by the calls of paid_invoice through its reference capture, so each entry gets a
    // number of its own: GV-1, then GV-2.
    int entries = 0;
    // A posted invoice of the donor crediting each (account, amount), with its lines, and its payment.
    const auto paid_invoice = [&](const std::string& number, const std::string& date,
                                  const std::vector<std::pair<std::string, double>>& credits,
                                  const std::vector<std::pair<std::string, std::string>>& lines, double paid) {
        // The sum of the credits serves as the debit to 1100 and as the invoice's total, so the
        // entry balances. INV-1005 gives 100 + 300 = 400.
        double total = 0;
        for (const auto& [a, v] : credits) total += v;
        co.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted, source_type) VALUES ('GV-" +
                std::to_string(++entries) + "', '" + date + "', 1, 'invoice')");
        // This is SQL text, evaluated anew in each statement that contains it. It names the right
        // entry only while no other entry has been added, so the entry's lines and the invoice
        // must be written before anything else posts.
        const std::string entry = "(SELECT MAX(id) FROM journal_entries)";
        co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES (" +
                entry + ", " + std::to_string(co.account("1100")) + ", " + std::to_string(total) + ", 0)");
        for (const auto& [a, v] : credits)
            co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
                    "VALUES (" + entry + ", " + std::to_string(co.account(a)) + ", 0, " + std::to_string(v) + ")");
        co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, status, "
                "journal_entry_id) VALUES ('" + number + "', " + std::to_string(books.acme) + ", '" + date + "', '" +
                date + "', " + std::to_string(total) + ", 'paid', " + entry + ")");
        const std::string invoice = "(SELECT id FROM invoices WHERE invoice_number = '" + number + "')";
        int order = 0;
        // An empty service name writes NULL, a line without an item. Otherwise the service is
        // found by its name and must already exist.
        for (const auto& [what, service] : lines)
            co.exec("INSERT INTO invoice_line_items (invoice_id, description, line_order, service_id) VALUES (" +
                    invoice + ", '" + what + "', " + std::to_string(++order) + ", " +
                    (service.empty() ? std::string("NULL") : "(SELECT id FROM services WHERE name = '" + service + "')") +
                    ")");
        co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + invoice + ", '" + date + "', " +
                std::to_string(paid) + ")");
    };
    // The whole credit goes to Auction Proceeds, so all 450 counts as a sale and the payment is
    // not listed.
    paid_invoice("INV-1004", "2026-05-02", {{"4510", 450}}, {{"Weekend cabin stay", ""}}, 450);
    // One quarter of the invoice is booked to Fundraising Events and three quarters to
    // Contributions. The full payment of 400 therefore splits into 100 of goods and 300 of gift.
    paid_invoice("INV-1005", "2026-05-03", {{"4500", 100}, {"4450", 300}},
                 {{"Dinner", ""}, {"Annual fund gift", "Annual fund"}}, 400);
    // Without lines, the income account is what tells a sale from a gift. The ASSERT inside leaves
    // this lambda only, so the test goes on after a failure here.
    const auto unitemized = [&](const std::string& date, const char* account, double amount) {
        auto r = books.receipt(date);
        r.customer_id = books.acme;
        r.amount = amount;
        r.income_account_id = co.account(account);
        r.lines.clear();
        auto stored = sales::create_receipt(co.db(), r);
        ASSERT_TRUE(stored) << format_app_error(stored.error());
    };
    unitemized("2026-05-04", "4500", 600);   // gala tickets with dinner, sold as one amount
    unitemized("2026-05-05", "4450", 75);    // money to Contributions
    gift_receipt(books.acme, "2026-05-06", 25.00);  // other income

    auto st = sales::build_giving_statement(co.db(), books.acme, "2026-05-01", "2026-05-31");
    ASSERT_TRUE(st) << format_app_error(st.error());
    std::vector<std::string> listed;
    for (const auto& g : st->gifts) listed.push_back(g.document_number);
    // In date order, with INV-1004 of May 2 and the gala receipt of May 4 absent. The receipt
    // numbers are assigned on saving, so they are looked up by date.
    EXPECT_EQ(listed, (std::vector<std::string>{"INV-1005", co.scalar_text(
        "SELECT receipt_number FROM sales_receipts WHERE receipt_date = '2026-05-05'"), co.scalar_text(
        "SELECT receipt_number FROM sales_receipts WHERE receipt_date = '2026-05-06'")}));
    // The comparison above does not stop the test when it fails, so this guards the access to the
    // first gift.
    ASSERT_FALSE(st->gifts.empty());
    const auto& mixed = st->gifts[0];
    EXPECT_DOUBLE_EQ(mixed.amount, 400);
    EXPECT_DOUBLE_EQ(mixed.goods_value, 100);
    EXPECT_DOUBLE_EQ(mixed.deductible, 300);
    EXPECT_EQ(mixed.goods_provided, std::optional<std::string>("Dinner"));
    // The donor paid 400 + 75 + 25 = 500 on the listed documents. The 100 for the dinner is left
    // out, which gives 400.
    EXPECT_DOUBLE_EQ(st->total, 300 + 75 + 25);
    auto donors = sales::list_giving_donors(co.db(), "2026-05-01", "2026-05-31");
    ASSERT_TRUE(donors && donors->size() == 1u);
    EXPECT_DOUBLE_EQ((*donors)[0].total, st->total);
    // Five documents were entered and three count. Those that were sales throughout add neither
    // money nor number.
    EXPECT_EQ((*donors)[0].gift_count, 3);

    // On paper the blanket sentence stands only beside the gifts it is true of.
    auto pdf = documents::build_giving_pdf(co.db(), *st, false);
    ASSERT_TRUE(pdf) << format_app_error(pdf.error());
    const auto read = read_pdf(*pdf, "giving-auction");
    // The auction invoice must not be printed either. The good-faith wording appears because
    // INV-1005 carries an estimated value for the dinner.
    EXPECT_FALSE(read.has("INV-1004")) << read.all_text();
    EXPECT_TRUE(read.has("good-faith")) << read.all_text();
    // A period that holds nothing but a sale still gives a valid statement, empty and with a total
    // of 0.
    auto only_auction = sales::build_giving_statement(co.db(), books.acme, "2026-05-02", "2026-05-02");
    ASSERT_TRUE(only_auction);
    EXPECT_TRUE(only_auction->gifts.empty());
    EXPECT_DOUBLE_EQ(only_auction->total, 0);
}

// The gala ticket on paper: the amount paid, what was provided and its value,
// the deductible part, and no claim that nothing was given in return.
TEST_F(GivingBooks, TheStatementOfAGalaTicketSaysWhatWasProvided) {
    co.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('4500', 'Fundraising Events', 12)");
    co.exec("INSERT INTO services (name, income_account_id) VALUES ('Gala dinner', " +
            std::to_string(co.account("4500")) + ")");
    auto ticket = books.receipt("2026-09-12");
    auto dinner = ReceiptBooks::item("Gala dinner", 1, 60);
    dinner.service_id = co.scalar_int("SELECT id FROM services WHERE name = 'Gala dinner'");
    // Setting the lines makes this a ticket of 150. The dinner is goods through its service, and
    // the second line has no item and counts as the gift of 90.
    ticket.lines = {dinner, ReceiptBooks::item("Gala ticket, gift part", 1, 90)};
    ASSERT_TRUE(sales::create_receipt(co.db(), ticket));
    // A second gift with nothing given in return makes the statement a mixed one, so both the
    // estimate and the sentence about the other contributions have to appear.
    gift_receipt(books.acme, "2026-10-01", 25.00, "Autumn appeal");

    auto st = sales::build_giving_statement(co.db(), books.acme, "2026-01-01", "2026-12-31");
    ASSERT_TRUE(st) << format_app_error(st.error());
    auto pdf = documents::build_giving_pdf(co.db(), *st, false);
    ASSERT_TRUE(pdf) << format_app_error(pdf.error());
    const auto read = read_pdf(*pdf, "giving-gala");
    ASSERT_TRUE(read.ok);
    std::string text;  // white space runs as one blank: wrapped lines read on
    for (char ch : read.all_text()) {
        const bool blank = ch == ' ' || ch == '\n' || ch == '\t';
        // A blank is added only after a character that is not one, and leading blanks are dropped.
        // A phrase broken over two lines of the page thus matches as one string.
        if (!blank || (!text.empty() && text.back() != ' ')) text += blank ? ' ' : ch;
    }
    // Paid: 150 + 25 = 175. Deductible: 90 + 25 = 115.
    for (const std::string t : {"$150.00", "Goods or services provided: Gala dinner, estimated value $60.00.",
                                "Deductible: $90.00.", "Amount paid:", "$175.00", "Deductible total:", "$115.00",
                                "good-faith estimate", "For the other contributions listed: No goods or services"}) {
        EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
    }
    // With goods on the statement there are two labelled sums and no bare total. The search minds
    // case, so "Deductible total:" does not match it.
    EXPECT_EQ(text.find("Total: "), std::string::npos) << text;

    // Without the ticket the standard sentence stands alone.
    auto plain = sales::build_giving_statement(co.db(), books.acme, "2026-10-01", "2026-10-01");
    ASSERT_TRUE(plain);
    auto plain_pdf = documents::build_giving_pdf(co.db(), *plain, false);
    ASSERT_TRUE(plain_pdf);
    const auto p = read_pdf(*plain_pdf);
    EXPECT_TRUE(p.has("No goods or services were provided in exchange for these contributions.")) << p.all_text();
    EXPECT_FALSE(p.has("good-faith")) << p.all_text();
    EXPECT_FALSE(p.has("For the other")) << p.all_text();
}


// What a receipt or an invoice states was given in return is what the
// statement leaves out of the gift, whatever its lines and accounts would
// say; a stated 0 makes the whole of it a gift. A payment on an invoice
// takes its share of the invoice's stated value.
TEST_F(GivingBooks, TheValueStatedInReturnIsLeftOutOfTheGift) {
    co.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('4450', 'Contributions', 12), "
            "('4500', 'Fundraising Events', 12), ('4510', 'Auction Proceeds', 12)");
    // Each row is a receipt of 600. An empty stated value leaves the decision to the account,
    // while a stated 0 is a statement of its own: account 4500 alone would make the receipt a
    // sale, yet the 0 makes it a gift of 600.
    const struct {
        const char* date;
        const char* account;
        std::optional<double> stated;
        const char* memo;
        bool listed;
        double goods, deductible;
        std::optional<std::string> provided;
    } receipts[] = {
        {"2026-05-04", "4500", 150, "Gala tickets with dinner", true, 150, 450, "Gala tickets with dinner"},
        {"2026-05-05", "4500", 0, nullptr, true, 0, 600, std::nullopt},
        {"2026-05-06", "4500", std::nullopt, nullptr, false, 0, 0, std::nullopt},  // a sale, as the account says
        {"2026-05-07", "4450", 600, nullptr, false, 0, 0, std::nullopt},           // all of it bought something
        {"2026-05-08", "4450", 100, nullptr, true, 100, 500, "Contributions"},
    };
    for (const auto& k : receipts) {
        auto r = books.receipt(k.date);
        r.customer_id = books.acme;
        r.lines.clear();
        r.amount = 600;
        r.income_account_id = co.account(k.account);
        r.goods_services_value = k.stated;
        // The memo names what was given in return. Without one the name of the income account
        // stands in, as the last row expects with "Contributions".
        if (k.memo) r.memo = k.memo;
        ASSERT_TRUE(sales::create_receipt(co.db(), r)) << k.date;
    }
    // The auction lot, invoiced at 450 with 300 stated in return, paid in two halves.
    co.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted, source_type) VALUES "
            "('GV-1', '2026-05-09', 1, 'invoice')");
    co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
            "((SELECT MAX(id) FROM journal_entries), " + std::to_string(co.account("4510")) + ", 0, 450)");
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, status, "
            "journal_entry_id, goods_services_value) VALUES ('INV-1004', " + std::to_string(books.acme) +
            ", '2026-05-09', '2026-05-09', 450, 'paid', (SELECT MAX(id) FROM journal_entries), 300)");
    co.exec("INSERT INTO invoice_line_items (invoice_id, description, line_order) VALUES "
            "((SELECT id FROM invoices WHERE invoice_number = 'INV-1004'), 'Weekend cabin stay', 1)");
    // Each half takes its share of the stated value: 300 * 225 / 450 = 150 in return, which leaves
    // 75 as the gift.
    for (const char* date : {"2026-05-10", "2026-05-11"})
        co.exec(std::string("INSERT INTO payments (invoice_id, payment_date, amount) VALUES ((SELECT id FROM "
                            "invoices WHERE invoice_number = 'INV-1004'), '") + date + "', 225)");

    auto st = sales::build_giving_statement(co.db(), books.acme, "2026-05-01", "2026-05-31");
    ASSERT_TRUE(st) << format_app_error(st.error());
    double total = 0;
    // Walks the statement alongside the table. This relies on the rows being in date order like
    // the gifts, and a row that is not listed does not move it on.
    std::size_t at = 0;
    for (const auto& k : receipts) {
        SCOPED_TRACE(k.date);
        if (!k.listed) {
            for (const auto& g : st->gifts) EXPECT_NE(g.date, k.date);
            continue;
        }
        ASSERT_LT(at, st->gifts.size());
        const auto& g = st->gifts[at++];
        EXPECT_EQ(g.date, k.date);
        EXPECT_DOUBLE_EQ(g.goods_value, k.goods);
        EXPECT_DOUBLE_EQ(g.deductible, k.deductible);
        EXPECT_EQ(g.goods_provided, k.provided);
        total += k.deductible;
    }
    // Three receipts are listed, so at is 3 here and the two payments bring the count to 5. They
    // are dated after the receipts and so come last.
    ASSERT_EQ(st->gifts.size(), at + 2);
    for (; at < st->gifts.size(); ++at) {
        const auto& g = st->gifts[at];
        EXPECT_EQ(g.document_number, "INV-1004");
        EXPECT_DOUBLE_EQ(g.goods_value, 150);
        EXPECT_DOUBLE_EQ(g.deductible, 75);
        EXPECT_EQ(g.goods_provided, std::optional<std::string>("Weekend cabin stay"));
        total += g.deductible;
    }
    // 450 + 600 + 500 from the receipts and 75 + 75 from the payments make 1700.
    EXPECT_DOUBLE_EQ(st->total, total);
    auto donors = sales::list_giving_donors(co.db(), "2026-05-01", "2026-05-31");
    ASSERT_TRUE(donors && donors->size() == 1u);
    EXPECT_DOUBLE_EQ((*donors)[0].total, total);

    // On paper: the stated value and what it was, the gift beside it; the
    // blanket sentence only for the gifts with nothing in return.
    auto pdf = documents::build_giving_pdf(co.db(), *st, false);
    ASSERT_TRUE(pdf) << format_app_error(pdf.error());
    const auto read = read_pdf(*pdf, "giving-stated");
    EXPECT_TRUE(read.has("Gala tickets with dinner")) << read.all_text();
    EXPECT_TRUE(read.has("good-faith")) << read.all_text();
    EXPECT_TRUE(read.has("For the other contributions listed: No goods or services")) << read.all_text();
    // A gift receipt is the statement's gift: the gala's 150 in return beside its 450 gift.
    const auto receipt_on = [&](const char* date) {
        return co.scalar_int(std::string("SELECT id FROM sales_receipts WHERE receipt_date = '") + date + "'");
    };
    auto gala = sales::build_gift_receipt(co.db(), "sales_receipt", receipt_on("2026-05-04"));
    ASSERT_TRUE(gala && gala->gifts.size() == 1u);
    EXPECT_DOUBLE_EQ(gala->gifts[0].goods_value, 150);
    EXPECT_DOUBLE_EQ(gala->total, 450);
    // The stated 600 equals the amount paid, so nothing is left to give a receipt for, although
    // account 4450 by itself would make it a gift.
    auto bought = sales::build_gift_receipt(co.db(), "sales_receipt", receipt_on("2026-05-07"));
    ASSERT_FALSE(bought);
    EXPECT_NE(bought.error().message().find("Goods or services in return"), std::string::npos)
        << bought.error().message();
    // The gift made whole by its stated 0 stands alone with the blanket sentence.
    auto whole = sales::build_giving_statement(co.db(), books.acme, "2026-05-05", "2026-05-05");
    ASSERT_TRUE(whole && whole->gifts.size() == 1u);
    auto whole_pdf = documents::build_giving_pdf(co.db(), *whole, false);
    ASSERT_TRUE(whole_pdf);
    EXPECT_TRUE(read_pdf(*whole_pdf).has("No goods or services were provided in exchange for these contributions."));
}

}  // namespace
}  // namespace qv::test
