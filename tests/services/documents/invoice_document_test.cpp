/*
 * Renders invoices and estimates to PDF and checks the words, positions, fonts and figures read
 * back from the pages. Invoices are rows in the fixture's company database, and render() builds
 * one by id and parses the result; estimates are filled in as structs and handed to
 * compose_estimate_pdf with a customer and company loaded from the same database. The totals tests
 * go one step further: totals_rows() rebuilds label and figure pairs from loose words, and
 * printed_cents() turns the figures into whole cents that can be added exactly. Settings, labels
 * and links must be written before the render that is meant to show them.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "models/documents/invoice_labels.hpp"
#include "models/sales/customer.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/documents/document_labels.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/document_builders.hpp"
#include "services/sales/customers.hpp"
#include "support/document_company.hpp"
#include "support/pdf_pages.hpp"
#include "support/pdf_tool_checks.hpp"
#include "support/temp_dir.hpp"

namespace qv::documents {
namespace {

// The company belongs to the fixture object, which GoogleTest makes anew for each test, so invoice
// numbers and changed settings do not carry over.
class InvoiceDocument : public ::testing::Test {
protected:
    test::DocumentCompany books;

    // A failed build is recorded as a test failure and gives a PdfRead without pages. Tests that
    // go on to read pages[0] therefore depend on the build having worked, and several assert the
    // page count first.
    test::PdfRead render(std::int64_t id, const std::string& save_as = {}) {
        auto bytes = build_invoice_pdf(books.db(), id);
        EXPECT_TRUE(bytes) << (bytes ? "" : format_app_error(bytes.error()));
        return bytes ? test::read_pdf(*bytes, save_as) : test::PdfRead{};
    }
    // The amount is fixed at 27.06, the total that an invoice prints when a test leaves its
    // figures alone.
    void link(std::int64_t invoice, const std::string& url) {
        books.exec("INSERT INTO invoice_payment_links (invoice_id, link_url, amount) VALUES (" +
                   std::to_string(invoice) + ", '" + url + "', 27.06)");
    }
};

TEST_F(InvoiceDocument, PrintsTheStandardInvoice) {
    // The last argument is a piece of SQL that sets columns of the new invoice; columns it leaves
    // out keep the helper's figures, such as the tax of 2.06 and the total of 27.06 expected
    // below.
    const auto id = books.invoice("INV-1001", books.acme,
                                  "status = 'sent', due_date = '2020-01-31', discount_amount = 2.5, "
                                  "discount_percent = 10, freight_amount = 0.004, customer_po_number = 'PO-77', "
                                  "notes = 'Thank you for your business.', terms = 'Net 30'");
    link(id, "https://pay.test/old");
    // The first link is backdated so that the two cannot tie on created_at. The UPDATE has no
    // WHERE clause, so it has to run before the second link is entered, or both would get the old
    // date.
    books.exec("UPDATE invoice_payment_links SET created_at = '2020-01-01 00:00:00'");
    link(id, "https://pay.test/new");
    const auto read = render(id, "invoice");
    ASSERT_EQ(read.pages.size(), 1u);
    const auto& page = read.pages[0];
    for (const std::string s : {"INVOICE", "INV-1001", "Invoice Date:", "Mar 1, 2026", "Due Date:", "Your PO:",
                                "PO-77", "Bill To:", "Acme Corp", "Attn: Pat Payables", "Ship To:", "Dock Manager",
                                "400 Dock Way", "Houston, TX 77001", "Color: Red", "Discount (10%):", "-$2.50",
                                "Tax:", "$2.06", "Total:", "$27.06", "Balance Due:", "Pay online:",
                                "https://pay.test/new", "Notes:", "Thank you for your business.",
                                "Terms & Conditions:", "Net 30", "Quorvane Supply Co", "Austin, TX 78701"}) {
        EXPECT_TRUE(page.has(s)) << s << "\n" << page.text;
    }
    EXPECT_FALSE(page.has("Freight")) << "0.004 is no freight";
    EXPECT_FALSE(page.has("Page 1"));
    EXPECT_FALSE(page.has("Amount Paid"));
    // A sent invoice past its due date prints Overdue and stays overdue.
    EXPECT_TRUE(page.has("Overdue"));
    // Building the PDF also changes the stored row: it was entered as 'sent' with a due date in
    // 2020. The status must be read after render(), because the change happens there.
    EXPECT_EQ(books.text_of("SELECT status FROM invoices WHERE id = " + std::to_string(id)), "overdue");

    const auto* title = page.word("INVOICE");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(qv::test::bold_face(title->font)) << title->font;
    EXPECT_EQ(title->size, 24);
    const auto* ship = page.word("Dock");
    // "Dock" opens the contact line "Dock Manager", so its x is the left edge of the ship-to
    // column. In "400 Dock Way" the same word stands further to the right.
    ASSERT_NE(ship, nullptr);
    EXPECT_NEAR(ship->x_mm, 76, 0.5);
    const auto* widget = page.word("Widget");
    ASSERT_NE(widget, nullptr);
    EXPECT_NEAR(widget->x_mm, 20, 0.5);
    EXPECT_EQ(widget->size, 9);
}

TEST_F(InvoiceDocument, PaidInvoiceHasNoPaymentLinkAndAZeroBalanceRow) {
    // These figures test wording and signs and need not add up; the sums are checked in
    // TotalsBlockAddsUpToTheBalanceOnItsFace. A negative freight is still printed, as -$5.00, and
    // a discount with a zero percentage still names it.
    const auto id = books.invoice("INV-1002", books.lee,
                                  "status = 'paid', amount_paid = 27.06, balance_due = 0, tax_amount = 0, "
                                  "freight_amount = -5, discount_amount = 1, discount_percent = 0");
    link(id, "https://pay.test/x");
    const auto read = render(id);
    for (const std::string s : {"Amount Paid:", "$27.06", "Tax (exempt):", "$0.00", "Freight:", "-$5.00",
                                "Discount (0%):", "Paid", "Lee Park", "5 Oak Ave", "OR"}) {
        EXPECT_TRUE(read.has(s)) << s << "\n" << read.all_text();
    }
    EXPECT_FALSE(read.has("-$27.06")) << "a payment is shown as the amount paid, not as a negative";
    EXPECT_FALSE(read.has("Pay online"));
    EXPECT_TRUE(read.has("Balance Due:")) << "a paid invoice says it owes nothing";
    EXPECT_FALSE(read.has("Ship To")) << "same as billing draws no ship-to block";
    EXPECT_FALSE(read.has("Attn"));
}

// The rows of the totals block as printed: each label starting where the
// "Total:" label starts (140 mm unless a wide row needs more room) with its
// value (the last word of the row), read back from the page.
struct PrintedRow {
    std::string label;
    // Whole cents with their sign, so that rows can be summed and compared without floating-point
    // error.
    std::int64_t cents = 0;
};

// Keeps the digits and the sign and drops all else, so "-$1,234.50" gives -123450. This is right
// only for amounts printed with two decimals: "$5" would read as 5 cents. A text without digits
// gives 0.
std::int64_t printed_cents(std::string v) {
    bool negative = false;
    std::string digits;
    // The euro sign is several bytes in UTF-8, none of them in the ASCII range, so none can pass
    // for a digit or a minus.
    for (char c : v) {
        if (c == '-') negative = true;
        else if ((c >= '0' && c <= '9')) digits += c;
    }
    const std::int64_t n = digits.empty() ? 0 : std::stoll(digits);
    return negative ? -n : n;
}

// Works in three steps: gather the words from the label column rightwards into lines by height,
// order the lines from top to bottom, then keep those that read as a label followed by money. The
// lines hold pointers into page.words, while the rows returned hold copies and may outlive the
// page.
std::vector<PrintedRow> totals_rows(const test::PdfPage& page) {
    std::vector<std::vector<const test::PdfWord*>> lines;
    const auto* total_label = page.word("Total:");
    // The label column moves left when a wide figure needs room, so it is taken from the page
    // itself. 140 mm serves only when no "Total:" is found.
    const double labels_x = total_label ? total_label->x_mm : 140.0;
    for (const auto& w : page.words) {
        if (w.x_mm < labels_x - 0.5) continue;
        bool placed = false;
        for (auto& l : lines) {
            // Words of one row can differ slightly in height, for instance between fonts, so
            // anything within 0.8 mm of the line's first word joins that line.
            if (std::abs(l.front()->y_mm - w.y_mm) < 0.8) {
                l.push_back(&w);
                placed = true;
                break;
            }
        }
        if (!placed) lines.push_back({&w});
    }
    // PDF heights grow upwards from the bottom edge, so the largest y is the top row and comes
    // first.
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.front()->y_mm > b.front()->y_mm; });
    std::vector<PrintedRow> rows;
    for (auto& l : lines) {
        std::sort(l.begin(), l.end(), [](const auto* a, const auto* b) { return a->x_mm < b->x_mm; });
        // A totals row: its label at 140 mm and a money value last.
        if (l.size() < 2 || std::abs(l.front()->x_mm - labels_x) > 0.6) continue;
        const auto money = [](const std::string& t) {
            return t.find('$') != std::string::npos || t.find("\u20AC") != std::string::npos;
        };
        // A line that starts with a figure has no label, so it cannot be a totals row even if it
        // begins in the label column.
        if (!money(l.back()->text) || money(l.front()->text)) continue;
        PrintedRow r;
        // Stops before the last word, which is the value. The words "Discount", "(10%):" and
        // "-$2.50" give the label "Discount (10%):".
        for (std::size_t i = 0; i + 1 < l.size(); ++i) r.label += (i ? " " : "") + l[i]->text;
        r.cents = printed_cents(l.back()->text);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Paid, part-paid, credited, written off, zero-balance, with late fees and
// seven-figure amounts: the rows above the total add up to it, and the total
// less every row under it (each the positive amount it settled) is the
// balance due, which is always printed.
TEST_F(InvoiceDocument, TotalsBlockAddsUpToTheBalanceOnItsFace) {
    struct Case {
        const char* what;
        const char* sets;          // figures of the invoice
        // The flag picks the row in which the amount is expected: false goes to "Credits
        // Applied:", true to "Written Off:".
        std::vector<std::pair<double, bool>> credits;  // amount, write-off
        std::vector<std::string> labels;
    };
    // In "big firm", 1234567.89 - 123456.79 + 91666.66 gives the total 1202777.76, and taking off
    // 1000000 paid and 200000 credited leaves 2777.76. In "credits only", two credits of 10 share
    // one printed row: 27.06 - 20 = 7.06. A new case must balance in the same way, since the
    // checks below add up what is printed.
    const Case cases[] = {
        {"unpaid", "", {}, {"Subtotal:", "Tax:", "Total:", "Balance Due:"}},
        {"paid", "status = 'paid', amount_paid = 27.06, balance_due = 0", {},
         {"Subtotal:", "Tax:", "Total:", "Amount Paid:", "Balance Due:"}},
        {"part-paid", "status = 'partial', amount_paid = 20, balance_due = 7.06", {},
         {"Subtotal:", "Tax:", "Total:", "Amount Paid:", "Balance Due:"}},
        {"paid and credited", "status = 'paid', subtotal = 215.19, tax_amount = 17.24, total = 232.43, "
                              "amount_paid = 184.95, balance_due = 0",
         {{47.48, false}}, {"Subtotal:", "Tax:", "Total:", "Amount Paid:", "Credits Applied:", "Balance Due:"}},
        {"credits only", "status = 'partial', balance_due = 7.06", {{10, false}, {10, false}},
         {"Subtotal:", "Tax:", "Total:", "Credits Applied:", "Balance Due:"}},
        {"written off", "status = 'paid', amount_paid = 7.06, balance_due = 0", {{20, true}},
         {"Subtotal:", "Tax:", "Total:", "Amount Paid:", "Written Off:", "Balance Due:"}},
        {"late fees and freight", "freight_amount = 4.5, late_fee_amount = 25, total = 56.56, balance_due = 56.56", {},
         {"Subtotal:", "Freight:", "Tax:", "Late Fees:", "Total:", "Balance Due:"}},
        {"big firm", "status = 'partial', subtotal = 1234567.89, discount_amount = 123456.79, discount_percent = 10, "
                     "tax_amount = 91666.66, total = 1202777.76, amount_paid = 1000000, balance_due = 2777.76",
         {{200000, false}},
         {"Subtotal:", "Discount (10%):", "Tax:", "Total:", "Amount Paid:", "Credits Applied:", "Balance Due:"}},
        {"zero total", "subtotal = 0, tax_amount = 0, total = 0, balance_due = 0", {},
         {"Subtotal:", "Tax:", "Total:", "Balance Due:"}},
    };
    // Both counters run on across the cases, because all the invoices and credits land in the same
    // database and need distinct numbers.
    int n = 0, credit_no = 0;
    for (const auto& c : cases) {
        const auto id = books.invoice("INV-T" + std::to_string(++n), books.acme, c.sets);
        for (const auto& [amount, write_off] : c.credits) {
            books.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
                       "status, is_write_off) VALUES ('CR-" + std::to_string(++credit_no) + "', 1, '2026-03-02', " +
                       std::to_string(amount) + ", " +
                       std::to_string(amount) + ", 'applied', " + (write_off ? "1" : "0") + ")");
            // The application ties the credit to this invoice, and its amount equals the credit's,
            // so nothing is left unapplied. It needs the id of the credit just inserted, so no
            // other credit may be entered between the two statements.
            books.exec("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES (" +
                       std::to_string(books.last_id("customer_credits")) + ", " + std::to_string(id) + ", " +
                       std::to_string(amount) + ", '2026-03-02')");
        }
        const auto read = render(id);
        ASSERT_EQ(read.pages.size(), 1u) << c.what;
        const auto rows = totals_rows(read.pages[0]);
        std::vector<std::string> labels;
        for (const auto& r : rows) labels.push_back(r.label);
        // Compares the whole list in printed order, so a missing, extra or misplaced row fails
        // here before any sums are taken.
        EXPECT_EQ(labels, c.labels) << c.what;
        const auto total = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.label == "Total:"; });
        ASSERT_NE(total, rows.end()) << c.what;
        // The loop over the settled rows depends on this. It runs from the row after "Total:" and
        // stops one short of the last row; if "Total:" itself came last, it would start at the end
        // and step past it.
        ASSERT_EQ(rows.back().label, "Balance Due:") << c.what;
        // Rows above the total are added with their printed sign, so a discount lowers the sum.
        // Rows below it are taken off the total one by one.
        std::int64_t charges = 0, left = total->cents;
        for (auto r = rows.begin(); r != total; ++r) charges += r->cents;
        for (auto r = total + 1; r + 1 != rows.end(); ++r) {
            EXPECT_GT(r->cents, 0) << c.what << " " << r->label;
            left -= r->cents;
        }
        EXPECT_EQ(charges, total->cents) << c.what;
        EXPECT_EQ(left, rows.back().cents) << c.what;
        // Ties the printed balance to the stored one, so a block that is consistent in itself but
        // wrong still fails. Rounding is needed because a decimal amount times 100 may fall just
        // short of a whole number, which a plain cast would cut down.
        EXPECT_EQ(rows.back().cents,
                  static_cast<std::int64_t>(std::llround(
                      std::stod(books.text_of("SELECT balance_due FROM invoices WHERE id = " + std::to_string(id))) * 100)))
            << c.what;
    }
}

// A unit price prints the decimals it needs, so quantity × price reads as the
// amount; a taxed line's amount is the line before its tax, so the line
// amounts add up to the subtotal, the tax printed once below them.
TEST_F(InvoiceDocument, LinesReadAsQuantityTimesPriceAndAddUpToTheSubtotal) {
    // The stored line totals include tax, the printed amounts do not: the pump is 1250 less 10%,
    // so 1125.00, stored as 1217.84 with its 92.84 tax. The printed amounts 0.25 + 3.70 + 1125.00
    // + 30.00 make the subtotal 1158.95, and the four taxes make 95.63.
    const auto id = books.invoice("INV-1010", books.acme,
                                  "subtotal = 1158.95, tax_amount = 95.63, total = 1254.58, balance_due = 1254.58");
    // The helper gives a new invoice a line of its own, which would spoil the sum of the four
    // entered below.
    books.exec("DELETE FROM invoice_line_items WHERE invoice_id = " + std::to_string(id));
    books.exec("INSERT INTO invoice_line_items (invoice_id, line_order, description, quantity, unit_price, "
               "discount_percent, tax_amount, line_total) VALUES "
               "(" + std::to_string(id) + ", 0, 'Washers', 2, 0.125, 0, 0, 0.25), "
               "(" + std::to_string(id) + ", 1, 'Cable', 3, 1.2345, 0, 0.31, 4.01), "
               "(" + std::to_string(id) + ", 2, 'Pump', 1, 1250, 10, 92.84, 1217.84), "
               "(" + std::to_string(id) + ", 3, 'Hose', 4, 7.5, 0, 2.48, 32.48)");
    const auto read = render(id);
    const auto& page = read.pages.at(0);
    for (const std::string s : {"$0.125", "$0.25", "$1.2345", "$3.70", "$1,250.00", "$1,125.00", "Discount: 10%",
                                "$7.50", "$30.00", "$1,158.95", "$95.63", "$1,254.58"}) {
        EXPECT_TRUE(page.has(s)) << s << "\n" << page.text;
    }
    // The space after "$0.12" matters: without it the text would also match the start of "$0.125",
    // which has to be there. The other three are line totals with tax included.
    for (const std::string s : {"$0.12 ", "$4.01", "$1,217.84", "$32.48"}) EXPECT_FALSE(page.has(s)) << s;

    // The estimate's lines follow the same rule.
    EstimateDocument est;
    est.estimate_number = "EST-1010";
    est.estimate_date = "2026-02-01";
    // The amounts before tax, 0.27 - 0.02 = 0.25 and 10.83 - 0.83 = 10.00, add up to this
    // subtotal.
    est.subtotal = 10.25;
    est.tax_amount = 0.85;
    est.total = 11.10;
    est.customer_id = books.acme;
    models::EstimateLineItem washers, pump;
    washers.description = "Washers";
    washers.quantity = 2;
    washers.unit_price = 0.125;
    washers.tax_amount = 0.02;
    washers.line_total = 0.27;
    pump.description = "Pump";
    pump.quantity = 1;
    pump.unit_price = 10;
    pump.tax_amount = 0.83;
    pump.line_total = 10.83;
    est.line_items = {washers, pump};
    auto customer = sales::load_customer(books.db(), books.acme);
    auto company = settings::load_company_settings(books.db());
    ASSERT_TRUE(customer && company);
    auto bytes = compose_estimate_pdf(books.db(), est, *customer, *company);
    ASSERT_TRUE(bytes);
    const auto estimate = test::read_pdf(*bytes);
    for (const std::string s : {"$0.125", "$0.25", "$10.00", "$10.25", "$0.85", "$11.10"})
        EXPECT_TRUE(estimate.has(s)) << s << "\n" << estimate.all_text();
    for (const std::string s : {"$0.27", "$10.83"}) EXPECT_FALSE(estimate.has(s)) << s;
}

TEST_F(InvoiceDocument, FreeTextAddressesReplaceTheCustomersOnes) {
    // The texts are untidy on purpose: mixed line endings, an empty line and spaces around the
    // lines. What should be left is "Site B" over "12 Quay", both starting at the edge of the
    // column.
    const auto id = books.invoice("INV-1003", books.acme,
                                  "ship_to = '  Site B\r\n\n  12 Quay  ', bill_to = 'Accounts Dept\nPO Box 9', "
                                  "discount_amount = 3.125, discount_percent = 12.5");
    const auto read = render(id);
    const auto& page = read.pages[0];
    // The percentage keeps a decimal it needs, where a whole one prints as "10%".
    EXPECT_TRUE(page.has("Discount (12.5%):"));
    const auto* site = page.word("Site");
    ASSERT_NE(site, nullptr);
    EXPECT_NEAR(site->x_mm, 76, 0.5);
    const auto* quay = page.word("Quay");
    ASSERT_NE(quay, nullptr);
    // One line step is 4.5 mm; had the empty line been kept, the gap would be 9 mm.
    EXPECT_NEAR(site->y_mm - quay->y_mm, 4.5, 0.3) << "the blank line is skipped";
    EXPECT_TRUE(page.has("PO Box 9"));
    EXPECT_FALSE(page.has("Dock Manager"));
    EXPECT_FALSE(page.has("Attn"));

    // A blank ship-to text falls back to the customer's shipping address.
    books.exec("UPDATE invoices SET ship_to = '  \n ' WHERE id = " + std::to_string(id));
    EXPECT_TRUE(render(id).has("400 Dock Way"));
}

TEST_F(InvoiceDocument, LabelSetWordsTheInvoice) {
    auto labels = models::default_invoice_labels();
    labels.title = "TAX INVOICE";
    labels.bill_to = "Sold To";
    labels.footer = "Registered for GST";
    labels.intro = std::string("We appreciate your order. ");
    // Appending the text to itself doubles it each time, so seven rounds make 128 copies of 26
    // characters, 3,328 in all.
    for (int i = 0; i < 7; ++i) labels.intro += labels.intro;  // about 3,300 characters: past page 1
    // build_invoice_pdf takes no labels, only the database and an id, so the set must be saved
    // before the first render.
    ASSERT_TRUE(settings::save_invoice_labels(books.db(), labels));
    const auto id = books.invoice("INV-1004", books.acme);
    const auto read = render(id, "invoice-labels");
    ASSERT_GE(read.pages.size(), 2u);
    EXPECT_TRUE(read.pages[0].has("TAX INVOICE"));
    EXPECT_TRUE(read.pages[0].has("Sold To:"));
    // The page footer words the title as "Tax Invoice" although the label is in capitals. The page
    // count comes from the document read back, so a change in text flow does not break this line.
    EXPECT_TRUE(read.pages[0].has("Tax Invoice INV-1004 \u2014 Page 1 of " + std::to_string(read.pages.size())))
        << read.pages[0].text;
    EXPECT_TRUE(read.pages[1].has("We appreciate your order.")) << "the intro flows onto page 2";
    EXPECT_TRUE(read.pages.back().has("Registered for GST"));
    // The closing footer belongs to the last page alone.
    EXPECT_FALSE(read.pages[0].has("Registered for GST"));

    // The invoice's own footer wins over the label's.
    books.exec("UPDATE invoices SET footer = 'Our own footer' WHERE id = " + std::to_string(id));
    const auto again = render(id);
    EXPECT_TRUE(again.pages.back().has("Our own footer"));
    EXPECT_FALSE(again.has("Registered for GST"));
}

TEST_F(InvoiceDocument, FailedReadsAreReturnedAndNothingIsWritten) {
    auto missing = build_invoice_pdf(books.db(), 999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Invoice 999 not found");
    // With foreign keys enforced, SQLite would refuse an invoice for customer 77, who does not
    // exist. Enforcement is off only while that orphan is made and built.
    books.exec("PRAGMA foreign_keys = OFF");
    const auto id = books.invoice("INV-1005", 77);
    auto orphan = build_invoice_pdf(books.db(), id);
    ASSERT_FALSE(orphan);
    EXPECT_EQ(orphan.error().kind(), AppError::Kind::NotFound);
    books.exec("PRAGMA foreign_keys = ON");
}

TEST_F(InvoiceDocument, EstimatePrintsInTheCompanyCurrency) {
    books.exec("UPDATE company_settings SET currency_code = 'EUR' WHERE id = 1");
    // The invoice carries its own currency and must keep printing dollars after the company has
    // changed to euros. The estimate below is given no currency, so it shows the company's.
    const auto invoice = books.invoice("INV-1006", books.acme, "currency_code = 'USD'");
    EXPECT_TRUE(render(invoice).has("$27.06"));

    EstimateDocument est;
    est.estimate_number = "EST-1004";
    est.estimate_date = "2026-02-01";
    est.expiry_date = "2026-03-01";
    est.status = models::EstimateStatus::Expired;
    est.subtotal = 100;
    // Half a cent lies below what counts as a discount, so the row must be left out altogether.
    est.discount_amount = 0.005;
    est.tax_amount = 8.25;
    est.total = 108.25;
    est.notes = "Valid for 30 days";
    est.footer = "";
    est.customer_id = books.acme;
    models::EstimateLineItem line;
    line.description = "Consulting";
    line.quantity = 4;
    line.unit_price = 25;
    line.line_total = 100;
    est.line_items = {line};
    auto customer = sales::load_customer(books.db(), books.acme);
    auto company = settings::load_company_settings(books.db());
    ASSERT_TRUE(customer && company);
    auto bytes = compose_estimate_pdf(books.db(), est, *customer, *company);
    ASSERT_TRUE(bytes);
    const auto read = test::read_pdf(*bytes, "estimate");
    for (const std::string s : {"ESTIMATE", "EST-1004", "Estimate Date:", "Valid Until:", "Mar 1, 2026", "Expired",
                                "\u20AC25.00", "\u20AC100.00", "\u20AC108.25", "Subtotal:", "Tax:", "Total:",
                                "Notes:", "Valid for 30 days", "Bill To:", "Ship To:", "Consulting"}) {
        EXPECT_TRUE(read.has(s)) << s << "\n" << read.all_text();
    }
    EXPECT_FALSE(read.has("Discount")) << "0.005 is no discount";
    EXPECT_FALSE(read.has("Terms:"));
}

// A seven-figure euro invoice of a customer in France with a long e-mail
// address and a large photo as the logo: every totals label ends before its
// figure starts, the payment is shown as paid, the Bill To block keeps the
// country and the whole address, and the one page stays small.
TEST_F(InvoiceDocument, SevenFigureForeignInvoiceKeepsItsLayout) {
    // The logo is stored as a path and read when the PDF is built, so the directory has to last
    // until build_invoice_pdf has run.
    test::TempDir dir;
    const auto logo = (dir / "logo.png").string();
    {
        // The picture holds 2400 x 1000 x 3 = 7,200,000 bytes of colour. Filled with noise it
        // hardly compresses, so the size limit checked below cannot be met by embedding it at full
        // resolution.
        GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2400, 1000);
        guchar* px = gdk_pixbuf_get_pixels(pb);
        // GdkPixbuf may pad its rows, so a row starts at y * stride and not at y * 2400 * 3.
        const int stride = gdk_pixbuf_get_rowstride(pb);
        // The fixed start value gives the same picture on every run. Unsigned arithmetic wraps by
        // definition, and the shift by 24 keeps the top byte of each value.
        std::uint32_t noise = 7;
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 2400 * 3; ++x) px[y * stride + x] = static_cast<guchar>((noise = noise * 1664525u + 1013904223u) >> 24);
        ASSERT_TRUE(gdk_pixbuf_save(pb, logo.c_str(), "png", nullptr, nullptr));
        g_object_unref(pb);
    }
    books.exec("UPDATE company_settings SET logo_path = '" + logo + "' WHERE id = 1");
    // The id is set explicitly because the invoice below refers to customer 3.
    books.exec("INSERT INTO customers (id, company_name, email, billing_address_line1, billing_city, "
               "billing_postal_code, billing_country, shipping_same_as_billing) VALUES (3, 'Maison Lumière SARL', "
               "'compta@maisonlumiere.example', '12 rue de la Paix', 'Paris', '75002', 'France', 1)");
    const auto id = books.invoice("INV-2001", 3,
                                  "currency_code = 'EUR', status = 'partial', subtotal = 1868753.94, tax_amount = 0, "
                                  "total = 1868753.94, amount_paid = 618753.94, balance_due = 1250000");
    auto bytes = build_invoice_pdf(books.db(), id);
    ASSERT_TRUE(bytes);
    EXPECT_LT(bytes->size(), 400'000u) << "a one-page invoice with its logo at print resolution";
    const auto read = test::read_pdf(*bytes, "invoice-seven-figures");
    ASSERT_EQ(read.pages.size(), 1u);
    const auto& page = read.pages[0];
    for (const std::string s : {"France", "compta@maisonlumiere.example", "\u20AC618,753.94", "\u20AC1,250,000.00",
                                "\u20AC1,868,753.94"})
        EXPECT_TRUE(page.has(s)) << s << "\n" << page.text;
    EXPECT_FALSE(page.has("-\u20AC618,753.94"));
    // word() looks for a single word, so an address broken over two lines would not be found.
    ASSERT_NE(page.word("compta@maisonlumiere.example"), nullptr) << "the address is one word on one line";
    // Each totals row: the label's last word ends at least 2 mm before the figure.
    const auto rows = totals_rows(page);
    // The five are subtotal, tax, total, amount paid and balance due. The count also guards
    // rows.back() below against an empty list.
    ASSERT_EQ(rows.size(), 5u) << page.text;
    for (const auto& w : page.words) {
        // Only euro figures in the right-hand part of the page are of interest, from 100 mm on.
        if (w.text.find("\u20AC") == std::string::npos || w.x_mm < 100) continue;
        for (const auto& label : page.words) {
            // The colon marks the last word of a label, so "Paid:" stands for "Amount Paid:" and
            // its right edge is where the label ends. Words at another height or to the right of
            // the figure are passed over.
            if (label.text.find(':') == std::string::npos || std::abs(label.y_mm - w.y_mm) > 0.8 || label.x_mm > w.x_mm)
                continue;
            EXPECT_LT(label.right_mm + 2.0, w.x_mm) << label.text << " runs into " << w.text;
        }
    }
    EXPECT_EQ(rows.back().label, "Balance Due:");
    EXPECT_EQ(rows.back().cents, 125000000);
    EXPECT_EQ(test::pdf_tool_complaints(*bytes), "");
}

}  // namespace
}  // namespace qv::documents
