// The credit memo, sales order and purchase order documents, read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/documents/document_builders.hpp"
#include "support/document_company.hpp"
#include "support/pdf_pages.hpp"

namespace qv::documents {
namespace {

// Inserts credits, sales orders and purchase orders as SQL rows, builds their PDFs and checks the
// words and positions read back. A test stores its rows in the sample company, hands a builder
// call to read(), which turns the bytes into pages of words, and then looks for labels and
// amounts. The company is a member of the fixture, and googletest makes a new fixture for each
// test, so fixed ids such as 1 can be used again. Lookups of missing records call the builder
// directly, because read() counts an error as a test failure.
class OrderDocuments : public ::testing::Test {
protected:
    test::DocumentCompany books;

    // A failed build is recorded without stopping the test, and a default PdfRead comes back. A
    // caller that indexes pages must therefore assert their number first.
    template <class Build>
    test::PdfRead read(Build build, const std::string& save_as = {}) {
        auto bytes = build();
        EXPECT_TRUE(bytes) << (bytes ? "" : format_app_error(bytes.error()));
        return bytes ? test::read_pdf(*bytes, save_as) : test::PdfRead{};
    }
    // Both fragments are pasted into the statement as they stand: each starts with a comma, they
    // list the same fields in the same order, and text values bring their own quotes. With ",
    // amount" and ", 9" the columns end in "credit_date, amount" and the values in "'2026-04-02',
    // 9".
    std::int64_t credit(const std::string& number, std::int64_t customer, const std::string& cols,
                        const std::string& values) {
        books.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date" + cols + ") VALUES ('" +
                   number + "', " + std::to_string(customer) + ", '2026-04-02'" + values + ")");
        return books.last_id("customer_credits");
    }
    test::PdfRead memo(std::int64_t id, const std::string& save_as = {}) {
        return read([&] { return layout_credit_memo_pdf(books.db(), id); }, save_as);
    }
};

TEST_F(OrderDocuments, CreditMemoFiguresAndStatus) {
    // The amount includes the tax: 21.65 - 1.65 leaves the $20.00 subtotal, which is also the
    // line's 2 x 10. Nothing is applied or refunded, so the status is Open.
    const auto open = credit("CM-1", books.acme, ", amount, tax_amount, notes", ", 21.65, 1.65, 'Damaged box'");
    books.exec("INSERT INTO customer_credit_lines (credit_id, description, quantity, unit_price, amount, restock) "
               "VALUES (" + std::to_string(open) + ", 'Widget', 2, 10, 20, 1)");
    const auto r = memo(open, "credit-memo");
    for (const std::string s : {"CREDIT MEMO", "CM-1", "Date:", "Apr 2, 2026", "Open", "Credit To:", "Acme Corp",
                                "Subtotal:", "$20.00", "Tax:", "$1.65", "Total Credit:", "$21.65", "Remaining:",
                                "Returned to stock", "Notes:", "Damaged box"}) {
        EXPECT_TRUE(r.has(s)) << s << "\n" << r.all_text();
    }
    // Amounts that were not set get no row at all rather than a zero, and a memo of one page
    // carries no page number.
    EXPECT_FALSE(r.has("Applied:"));
    EXPECT_FALSE(r.has("Refunded:"));
    EXPECT_FALSE(r.has("Page 1"));

    struct MemoCase {
        std::string cols, values;
        std::int64_t customer;
        std::vector<std::string> present, absent;
    };
    // The first credit is used up: 50 - 50 = 0. In the second, 50 - 40 - 30 would be -20, yet
    // Remaining has to stop at $0.00. The fourth has a note but no credit lines: its text must
    // show without a Notes: heading and without Subtotal or Tax rows, unlike CM-1, which has a
    // line as well.
    const std::vector<MemoCase> cases = {
        {", amount, applied_amount", ", 50, 50", books.acme, {"Used", "Applied:", "-$50.00", "Remaining:", "$0.00"}, {"Open"}},
        {", amount, applied_amount, refunded_amount", ", 50, 40, 30", books.acme,
         {"Used", "-$40.00", "Refunded:", "-$30.00", "$0.00"}, {"-$20.00"}},
        {", amount, voided_at", ", 50, '2026-04-03'", books.acme, {"Void"}, {"Open"}},
        {", amount, notes", ", 12.5, 'Price adjustment'", books.acme, {"Price adjustment", "$12.50"},
         {"Subtotal:", "Tax", "Notes:"}},
        {", amount", ", 9", books.acme, {"Credit", "$9.00"}, {"Subtotal:"}},
    };
    // The loop uses CM-10 to CM-14, clear of CM-1 above and CM-20 below.
    int n = 10;
    for (const auto& c : cases) {
        const auto id = credit("CM-" + std::to_string(n++), c.customer, c.cols, c.values);
        const auto got = memo(id);
        for (const auto& s : c.present) EXPECT_TRUE(got.has(s)) << c.values << ": " << s << "\n" << got.all_text();
        for (const auto& s : c.absent) EXPECT_FALSE(got.has(s)) << c.values << ": " << s;
    }
    const auto exempt = credit("CM-20", books.lee, ", amount", ", 10");
    // The credit needs a line here, since the memo with only a note is expected to show no tax row
    // that could carry the label.
    books.exec("INSERT INTO customer_credit_lines (credit_id, description, quantity, unit_price, amount) VALUES (" +
               std::to_string(exempt) + ", 'Refund', 1, 10, 10)");
    EXPECT_TRUE(memo(exempt).has("Tax (exempt):"));

    auto missing = layout_credit_memo_pdf(books.db(), 999);
    // error() may be read only when the result holds one, so this has to stop the test before the
    // message is compared.
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: credit 999 not found");
}

TEST_F(OrderDocuments, SalesOrderDocument) {
    // The parts add up as 100 + 8 - 0.005 - 10 = 97.995, stored as 98. The blank-looking texts are
    // deliberate input: a ship_to of spaces has to give way to an address already on record, while
    // notes of spaces still print their heading.
    books.exec("INSERT INTO sales_orders (id, order_number, customer_id, order_date, status, subtotal, tax_amount, "
               "discount_amount, freight_amount, total, ship_to, notes) VALUES (1, 'SO-1001', 1, '2026-05-01', "
               "'partially_invoiced', 100, 8, 0.005, -10, 98, '   ', '   ')");
    books.exec("INSERT INTO sales_order_line_items (sales_order_id, line_order, description, quantity, unit_price, "
               "line_total, attributes) VALUES (1, 0, 'Crate', 4, 25, 100, '[{\"label\":\"Size\",\"value\":\"L\"}]')");
    const auto r = read([&] { return build_sales_order_pdf(books.db(), 1); }, "sales-order");
    ASSERT_EQ(r.pages.size(), 1u);
    for (const std::string s : {"SALES ORDER", "SO-1001", "Order Date:", "May 1, 2026", "Status:", "Partly Invoiced",
                                "400 Dock Way", "Size: L", "Freight:", "-$10.00", "Total:", "$98.00", "Notes:"}) {
        EXPECT_TRUE(r.has(s)) << s << "\n" << r.all_text();
    }
    // These labels belong to columns the insert leaves out, except Discount: half a cent is too
    // little to earn a row. Freight is negative and does get one.
    for (const std::string s : {"Expected:", "Your PO:", "Ship Via:", "Discount", "Terms:", "Page 1"}) {
        EXPECT_FALSE(r.has(s)) << s;
    }

    // A long order: every page carries the footer with its number.
    std::string lines;
    // Builds one VALUES list of 60 tuples, with a comma before each but the first. line_order
    // starts at 1 because the crate already holds 0, so the order ends up with 61 lines. Its
    // stored totals stay as they were.
    for (int i = 0; i < 60; ++i) {
        lines += std::string(i ? "," : "") + "(1, " + std::to_string(i + 1) + ", 'Part " + std::to_string(i) +
                 "', 1, 1, 1, NULL)";
    }
    books.exec("INSERT INTO sales_order_line_items (sales_order_id, line_order, description, quantity, unit_price, "
               "line_total, attributes) VALUES " + lines);
    const auto longer = read([&] { return build_sales_order_pdf(books.db(), 1); });
    // Must stop the test: the footer is expected only on documents of several pages, and with no
    // pages the loop below would check nothing.
    ASSERT_GE(longer.pages.size(), 2u);
    for (std::size_t i = 0; i < longer.pages.size(); ++i) {
        EXPECT_TRUE(longer.pages[i].has("Sales Order SO-1001 \u2014 Page " + std::to_string(i + 1) + " of " +
                                        std::to_string(longer.pages.size())));
    }
    auto missing = build_sales_order_pdf(books.db(), 42);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Sales order 42 not found");
}

TEST_F(OrderDocuments, PurchaseOrderDocument) {
    // The newlines reach the database as real line breaks, so the address has an empty line in the
    // middle. The totals agree with the line below: 3 x 10 = 30, plus 2.4 tax makes 32.4.
    books.exec("INSERT INTO purchase_orders (id, po_number, vendor_id, order_date, status, subtotal, tax_amount, "
               "total, shipping_address, notes) VALUES (1, 'PO-2001', 1, '2026-06-01', 'partial', 30, 2.4, 32.4, "
               "'Dock 4\n\nBuilding 7', ' \t ')");
    // One of three bolts has arrived, in keeping with the 'partial' status that prints as Partly
    // Received.
    books.exec("INSERT INTO purchase_order_line_items (purchase_order_id, line_order, description, quantity, "
               "unit_price, received_quantity, line_total, vendor_item_number, attributes) VALUES (1, 0, 'Bolts', "
               "3, 10, 1, 30, 'BX-9', '[{\"label\":\"Finish\",\"value\":\"Zinc\"}]')");
    const auto r = read([&] { return build_purchase_order_pdf(books.db(), 1); }, "purchase-order");
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& page = r.pages[0];
    for (const std::string s : {"PURCHASE ORDER", "PO-2001", "Order Date:", "Status:", "Partly Received", "Vendor:",
                                "Bolt Parts", "77 Forge Ln", "Tulsa 74101", "Phone: 555-0199", "orders@bolt.test",
                                "Ship To:", "Dock 4", "Building 7", "Vendor part #: BX-9", "Finish: Zinc",
                                "Subtotal:", "$30.00", "Tax:", "$2.40", "Total:", "$32.40", "Notes:"}) {
        EXPECT_TRUE(page.has(s)) << s << "\n" << page.text;
    }
    EXPECT_FALSE(page.has("Expected:"));
    EXPECT_FALSE(page.has("Ship Method:"));
    EXPECT_FALSE(page.has("Page 1"));
    const auto* dock = page.word("Dock");
    const auto* building = page.word("Building");
    // word() gives a null pointer for a word that is not on the page, so both are checked before
    // their positions are used.
    ASSERT_TRUE(dock && building);
    EXPECT_NEAR(dock->x_mm, 76, 0.5);
    // Heights are measured upwards, so the upper line has the larger y. The two address lines lie
    // one line step of 4.5 mm apart; had the empty line between them been printed, the gap would
    // be about 9 mm.
    EXPECT_NEAR(dock->y_mm - building->y_mm, 4.5, 0.3);
    const auto* part = page.word("part");
    const auto* finish = page.word("Finish:");
    ASSERT_TRUE(part && finish);
    EXPECT_GT(part->y_mm, finish->y_mm) << "the part number comes before the attributes";

    // Without a shipping address: the company's delivery address; a state-only vendor.
    books.exec("UPDATE purchase_orders SET shipping_address = NULL, expected_date = '2026-06-09', "
               "shipping_method = 'Freight' WHERE id = 1; UPDATE vendors SET city = NULL, postal_code = NULL, "
               "state = 'OK' WHERE id = 1");
    std::string lines;
    // The new lines follow the bolts at line_order 0 and leave the vendor's item number and
    // attributes unset.
    for (int i = 0; i < 70; ++i) {
        lines += std::string(i ? "," : "") + "(1, " + std::to_string(i + 1) + ", 'Nut " + std::to_string(i) +
                 "', 1, 1, 0, 1)";
    }
    books.exec("INSERT INTO purchase_order_line_items (purchase_order_id, line_order, description, quantity, "
               "unit_price, received_quantity, line_total) VALUES " + lines);
    const auto longer = read([&] { return build_purchase_order_pdf(books.db(), 1); }, "purchase-order-long");
    ASSERT_GE(longer.pages.size(), 2u);
    EXPECT_TRUE(longer.pages[0].has("Quorvane Supply Co\n") || longer.pages[0].has("Quorvane Supply Co"));
    // The update filled in both fields, so the two labels that had to be absent above must now
    // appear.
    EXPECT_TRUE(longer.pages[0].has("Expected:"));
    EXPECT_TRUE(longer.pages[0].has("Ship Method:"));
    // With city and postal code cleared, the state has to stand by itself, and the old city must
    // be gone from the page.
    EXPECT_TRUE(longer.pages[0].has("OK"));
    EXPECT_EQ(longer.pages[0].word("Tulsa"), nullptr);
    for (std::size_t i = 0; i < longer.pages.size(); ++i) {
        // Every page with order lines repeats the column heads.
        if (longer.pages[i].has("Nut ")) {
            // The check is tied to pages that hold order lines, since a last page might carry just
            // the totals.
            EXPECT_NE(longer.pages[i].word("Description"), nullptr) << "page " << i + 1;
        }
        EXPECT_TRUE(longer.pages[i].has("Purchase Order PO-2001 \u2014 Page " + std::to_string(i + 1)));
    }
    auto missing = build_purchase_order_pdf(books.db(), 5);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Purchase order 5 not found");
}

}  // namespace
}  // namespace qv::documents
