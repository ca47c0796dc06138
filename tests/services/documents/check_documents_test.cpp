// The single check, the alignment test page and vendor checks, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "models/banking/check_printing.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/documents/check_documents.hpp"
#include "support/document_company.hpp"
#include "support/pdf_pages.hpp"

namespace qv::documents {
namespace {

// Each test gets new books, so the stored alignment and the payment numbers start afresh. The
// tests write rows, build a PDF from them and look up words on the page that is read back, with
// places in mm and y growing upward from the bottom edge.
class CheckDocuments : public ::testing::Test {
protected:
    test::DocumentCompany books;
    // Counts the payments made by vendor_payment. The number ends up in BP-n, B-n-i and R-n-i, so
    // the texts a test expects depend on how many payments it made before.
    int payment_seq_ = 0;

    // A failed build is recorded with its message and gives a read without pages, so callers check
    // the page count, or use at(), before they look at the first page.
    test::PdfRead read(const Result<CheckPdfBytes>& bytes, const std::string& save_as = {}) {
        EXPECT_TRUE(bytes) << (bytes ? "" : format_app_error(bytes.error()));
        return bytes ? test::read_pdf(*bytes, save_as) : test::PdfRead{};
    }
    test::PdfRead single(const std::string& memo, const std::string& number, const std::string& save_as = {}) {
        return read(build_check_pdf(books.db(), "Dana Lopez", std::nullopt, 1234.56, "2025-03-07", memo, number),
                    save_as);
    }
    // Offsets are in inches, positive to the right and down the page. They are stored in the
    // books, so they apply to each PDF built later in the same test. A failed ASSERT here leaves
    // this helper but not the test that called it.
    void align(double right, double down, bool labels) {
        ASSERT_TRUE(banking::store_check_alignment(books.db(), {right, down, labels}));
    }
    // A vendor payment of vendor 1 paying `bills` bills (B-1.. with
    // references R-1.. when `refs`), 10.00 each with `discount`.
    std::int64_t vendor_payment(int bills, const std::string& memo_sql = "NULL", bool refs = true,
                                double discount = 0, const std::string& check = "'5001'",
                                const std::string& voided = "NULL") {
        const auto n = std::to_string(++payment_seq_);
        // check, memo_sql and voided are pasted in as SQL, so a text brings its own quotes and a
        // bare NULL means no value. Amount and discount are totals over the bills: 16 bills make a
        // payment of 160.
        books.exec("INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, discount_total, "
                   "payment_method, check_number, memo, voided_at) VALUES ('BP-" + n + "', 1, '2026-04-10', " +
                   std::to_string(10 * bills) + ", " + std::to_string(discount * bills) + ", 'check', " + check +
                   ", " + memo_sql + ", " + voided + ")");
        const auto vp = books.last_id("vendor_payments");
        for (int i = 1; i <= bills; ++i) {
            const auto b = n + "-" + std::to_string(i);
            // The bill's index is also its day in March, so bills are dated in the order of their
            // numbers, and more than 31 of them would give dates that don't exist.
            books.exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, reference_number, total) "
                       "VALUES ('B-" + b + "', 1, '2026-03-" + (i < 10 ? "0" : "") + std::to_string(i) +
                       "', '2026-04-30', " + (refs ? "'R-" + b + "'" : "NULL") + ", 10)");
            // last_id must be read after the bill above is inserted, since it is what ties this
            // row to that bill. to_string writes six decimals, so a discount of 0.005 reaches the
            // table unrounded.
            books.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount, payment_method, "
                       "vendor_payment_id) VALUES (" + std::to_string(books.last_id("bills")) + ", '2026-04-10', 10, " +
                       std::to_string(discount) + ", 'check', " + std::to_string(vp) + ")");
        }
        return vp;
    }
};

TEST_F(CheckDocuments, SingleCheckVouchersAndTitle) {
    const auto r = single("Deposit for May", "3001", "single-check");
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& p = r.pages[0];
    EXPECT_NEAR(p.width_mm, 215.9, 0.1);
    EXPECT_TRUE(p.has("03/07/2025"));
    EXPECT_FALSE(p.has("2025-03-07"));
    EXPECT_TRUE(p.has("$1,234.56"));      // vouchers: the screens' form
    EXPECT_TRUE(p.has("**1,234.56"));     // the face
    EXPECT_TRUE(p.has("Memo: Deposit for May"));
    // The amount line sits at T − 20 with a memo and T − 14 without.
    const auto amount_line_y = [](const test::PdfPage& page) {
        // The line is found by its word "Check" at 9 points; the narrow size window keeps out the
        // same word printed in other sizes. The heights come upper voucher first.
        std::vector<double> ys;
        for (const auto& w : page.words)
            if (w.text == "Check" && w.size > 8.9 && w.size < 9.1) ys.push_back(w.y_mm);
        return ys;
    };
    const auto with_memo = amount_line_y(p);
    ASSERT_EQ(with_memo.size(), 2u);
    // T is 182 mm for the upper voucher and 89 mm for the lower. A memo pushes the amount line
    // from 182 - 14 = 168 down to 182 - 20 = 162.
    EXPECT_NEAR(with_memo[0], 182 - 20, 0.6);
    const auto bare = single("", "");
    const auto without = amount_line_y(bare.pages.at(0));
    ASSERT_EQ(without.size(), 2u);
    EXPECT_NEAR(without[0], 182 - 14, 0.6);
    EXPECT_NEAR(without[1], 89 - 14, 0.6);
    EXPECT_FALSE(bare.has("Memo:"));
    EXPECT_TRUE(bare.has("Check No. \n") || bare.pages[0].word("No.") != nullptr);

    // The title is document information, not page text, so it is looked for in the file's raw
    // bytes. This works as long as the title is written as a plain, uncompressed PDF string; the
    // space before the bracket is what remains when the number is empty.
    auto bytes = build_check_pdf(books.db(), "Dana", std::nullopt, 5, "2025-03-07", "", "");
    ASSERT_TRUE(bytes);
    const std::string raw(bytes->begin(), bytes->end());
    EXPECT_NE(raw.find("(Check )"), std::string::npos);  // the title with no number
}

TEST_F(CheckDocuments, CheckAmountsOutsideTheWordsAreRefused) {
    // NaN compares false with everything, so a range check that only asks whether the amount is
    // too small or too large would let it through. 1e12 is the first amount refused at the top,
    // and the line after the loop shows that one cent less is accepted.
    for (const double amount : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e12}) {
        auto r = build_check_pdf(books.db(), "Dana", std::nullopt, amount, "2025-03-07", "", "1");
        ASSERT_FALSE(r) << amount;
        EXPECT_EQ(format_app_error(r.error()),
                  "Validation error: The check amount must be more than zero and less than one trillion dollars.");
    }
    EXPECT_TRUE(build_check_pdf(books.db(), "Dana", std::nullopt, 999999999999.99, "2025-03-07", "", "1"));
}

TEST_F(CheckDocuments, OffsetsMoveTheCheckButNotTheTestPageGuides) {
    // This page has to be built before align is called, because the offsets are taken from the
    // books at the time of building.
    const auto before = read(build_check_alignment_test_pdf(books.db()));
    align(0.25, -0.10, true);
    const auto after = read(build_check_alignment_test_pdf(books.db()), "check-alignment-test");
    const auto& a = before.pages.at(0);
    const auto& b = after.pages.at(0);
    EXPECT_TRUE(b.has("Printing moved 0.25\" right and -0.10\" down"));
    // Stops the test if a word is missing from either page, since guide_a and guide_b are used
    // below without a check of their own.
    for (const std::string fixed : {"Perforation", "Check"}) {
        const auto* wa = a.word(fixed);
        const auto* wb = b.word(fixed);
        ASSERT_TRUE(wa && wb) << fixed;
    }
    const auto* guide_a = a.word("Perforation");
    const auto* guide_b = b.word("Perforation");
    EXPECT_NEAR(guide_b->x_mm, guide_a->x_mm, 0.05);
    EXPECT_NEAR(guide_b->y_mm, guide_a->y_mm, 0.05);
    const auto* payee_a = a.word("Sample");
    const auto* payee_b = b.word("Sample");
    ASSERT_TRUE(payee_a && payee_b);
    // 0.25 in is 18 points, and at 2.834646 points to the mm that is 6.35 mm. The offset of -0.10
    // in down is 7.2 points up, so y grows by 2.54 mm.
    EXPECT_NEAR(payee_b->x_mm - payee_a->x_mm, 18 / 2.834646, 0.05);
    EXPECT_NEAR(payee_b->y_mm - payee_a->y_mm, 7.2 / 2.834646, 0.05);
    // The third alignment value switches the captions on; the first page was built with the
    // default, which leaves them out.
    EXPECT_TRUE(b.has("DOLLARS"));
    EXPECT_FALSE(a.has("DOLLARS"));

    const auto one = read(build_check_pdf(books.db(), "Dana", std::nullopt, 5, "2025-03-07", "", "1"));
    const auto* voucher = one.pages.at(0).word("Dana");
    ASSERT_NE(voucher, nullptr);
    // A real check follows the same stored offset as the sample: the payee starts at 31.75 mm
    // unmoved, and so at 38.1 mm here.
    EXPECT_NEAR(voucher->x_mm, 31.75 + 18 / 2.834646, 0.6);
}

TEST_F(CheckDocuments, VendorCheckVouchersListTheBills) {
    struct VoucherCase {
        int bills;
        std::vector<std::string> present, absent;
    };
    // The rows run in order from payment 1, so the second row's bills are B-2-i, and moving a row
    // changes the texts it must expect. Without a memo the references stand in: four are all
    // named, five become three "and 2 more". The bill table has room for 15 rows; with 16 bills it
    // shows 14 and sums the last two, 2 × 10.00 = $20.00.
    const std::vector<VoucherCase> cases = {
        {4, {"R-1-1, R-1-2, R-1-3, R-1-4", "B-1-4"}, {"more"}},
        {5, {"R-2-1, R-2-2, R-2-3 and 2 more", "B-2-5"}, {"more bills"}},
        {15, {"B-3-15"}, {"more bills"}},
        {16, {"B-4-14", "2 more bills", "$20.00", "$160.00"}, {"B-4-15"}},
    };
    for (const auto& c : cases) {
        const auto id = vendor_payment(c.bills);
        const auto r = read(build_vendor_checks_pdf(books.db(), {id}), c.bills == 16 ? "vendor-check-16-bills" : "");
        ASSERT_EQ(r.pages.size(), 1u);
        for (const auto& s : c.present) EXPECT_TRUE(r.has(s)) << c.bills << ": " << s << "\n" << r.all_text();
        for (const auto& s : c.absent) EXPECT_FALSE(r.has(s)) << c.bills << ": " << s;
        EXPECT_TRUE(r.has("77 Forge Ln"));
        EXPECT_TRUE(r.has("Tulsa 74101"));
        EXPECT_TRUE(r.has("Apr 10, 2026"));  // vouchers: the screens' form
        EXPECT_TRUE(r.has("04/10/2026"));  // the face
    }
    // A blank memo is replaced by the bill numbers when bills carry no reference.
    const auto blank = read(build_vendor_checks_pdf(books.db(), {vendor_payment(2, "'   '", false)}));
    // The loop above used up payments 1 to 4, so these bills belong to payment 5. A memo of spaces
    // counts as blank.
    EXPECT_TRUE(blank.has("B-5-1, B-5-2"));
    const auto kept = read(build_vendor_checks_pdf(books.db(), {vendor_payment(2, "'Spring order'")}));
    EXPECT_TRUE(kept.has("Spring order"));
}

// A check paying a €400 bill (at 1.10) and a $125 bill: the vouchers are in
// the bank's dollars as the check is, the euro bill's own amount beside its
// row; when the check was written for less than the bills at their rates
// (an older payment that took the euros as dollars), the rows are shared so
// they still add up to the check.
TEST_F(CheckDocuments, VendorCheckVouchersAreInTheBanksCurrency) {
    struct CurrencyCase {
        double check;
        std::vector<std::string> paid;
        std::string total;
    };
    // At 1.10 the euro bill is worth 440, which makes 565 with the other bill. A check of 525 is
    // shared in that proportion: 440 × 525 / 565 = 408.85 and 125 × 525 / 565 = 116.15, together
    // 525.00 again.
    const std::vector<CurrencyCase> cases = {
        {565.00, {"$440.00", "$125.00"}, "$565.00"},
        {525.00, {"$408.85", "$116.15"}, "$525.00"},
    };
    for (const auto& c : cases) {
        // The helper makes two ordinary 10.00 bills; the updates below turn the one with the lower
        // id into the euro bill and the other into the dollar bill.
        const auto vp = vendor_payment(2);
        books.exec("UPDATE vendor_payments SET amount = " + std::to_string(c.check) + " WHERE id = " +
                   std::to_string(vp));
        const std::string first_bill = "(SELECT MIN(bill_id) FROM bill_payments WHERE vendor_payment_id = " +
                                       std::to_string(vp) + ")";
        books.exec("UPDATE bills SET currency_code = 'EUR', exchange_rate = 1.10, total = 400 WHERE id = " +
                   first_bill);
        books.exec("UPDATE bill_payments SET amount = 400 WHERE bill_id = " + first_bill);
        books.exec("UPDATE bills SET total = 125 WHERE id = (SELECT MAX(bill_id) FROM bill_payments WHERE "
                   "vendor_payment_id = " + std::to_string(vp) + ")");
        // The euro row already stands at 400 by now, so amount = 10 picks out the dollar bill's
        // row.
        books.exec("UPDATE bill_payments SET amount = 125 WHERE vendor_payment_id = " + std::to_string(vp) +
                   " AND amount = 10");
        const auto r = read(build_vendor_checks_pdf(books.db(), {vp}));
        ASSERT_EQ(r.pages.size(), 1u);
        const auto& page = r.pages[0];
        for (const auto& paid : c.paid) EXPECT_TRUE(page.has(paid)) << c.check << ": " << paid << "\n" << page.text;
        EXPECT_TRUE(page.has(c.total)) << c.check;
        EXPECT_TRUE(page.has("€400.00")) << c.check;
        EXPECT_TRUE(page.has("Bill amount")) << c.check;
        // The bill's own figure may appear with its euro sign, but not as if it were dollars.
        EXPECT_FALSE(page.has("$400.00")) << c.check;
    }
}

TEST_F(CheckDocuments, VendorCheckDiscountsShowFromACent) {
    // Half a cent could be rounded either way, so both results are ruled out: the discount must be
    // left off, not printed as zero.
    const auto hidden = read(build_vendor_checks_pdf(books.db(), {vendor_payment(1, "NULL", true, 0.005)}));
    EXPECT_FALSE(hidden.has("$0.01"));
    EXPECT_FALSE(hidden.has("$0.00"));
    const auto shown = read(build_vendor_checks_pdf(books.db(), {vendor_payment(1, "NULL", true, 0.01)}));
    EXPECT_TRUE(shown.has("$0.01"));
}

TEST_F(CheckDocuments, VendorChecksRefuseWhatCannotPrintAndMarkAllOrNothing) {
    // Made in this order they are BP-1, BP-2 and BP-3, the numbers that the messages below name.
    const auto good = vendor_payment(1);
    const auto voided = vendor_payment(1, "NULL", true, 0, "'5002'", "'2026-04-11'");
    const auto unnumbered = vendor_payment(1, "NULL", true, 0, "NULL");
    struct RefusalCase {
        std::vector<std::int64_t> ids;
        std::string message;
    };
    // In the first row one voided payment refuses the whole batch, the printable one included.
    const std::vector<RefusalCase> cases = {
        {{good, voided}, "Business rule violation: BP-2 was voided, so it can't be printed."},
        {{unnumbered}, "Business rule violation: BP-3 wasn't paid by a numbered check, so there's no check to print."},
        {{999}, "Not found: Bill payment 999 not found"},
    };
    for (const auto& c : cases) {
        auto r = build_vendor_checks_pdf(books.db(), c.ids);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(format_app_error(r.error()), c.message);
    }
    // An empty list is no error: it gives a single blank page of letter height, 279.4 mm.
    const auto empty = read(build_vendor_checks_pdf(books.db(), {}));
    ASSERT_EQ(empty.pages.size(), 1u);
    EXPECT_TRUE(empty.pages[0].words.empty());
    EXPECT_NEAR(empty.pages[0].height_mm, 279.4, 0.1);

    // A failing update (a trigger refusing the second row) leaves the first unmarked too.
    books.exec("CREATE TRIGGER refuse_mark BEFORE UPDATE OF printed_at ON vendor_payments WHEN NEW.id = " +
               std::to_string(unnumbered) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The good payment is in the same call, so a count of 0 rather than 1 tells a batch that was
    // undone from one left half marked.
    EXPECT_FALSE(mark_vendor_payments_printed(books.db(), {good, unnumbered}));
    EXPECT_EQ(books.text_of("SELECT COUNT(*) FROM vendor_payments WHERE printed_at IS NOT NULL"), "0");
    // The trigger is still there but fires for the unnumbered payment alone. Marking doesn't turn
    // away a voided payment as building the PDF does, so both rows count.
    ASSERT_TRUE(mark_vendor_payments_printed(books.db(), {good, voided}));
    EXPECT_EQ(books.text_of("SELECT COUNT(*) FROM vendor_payments WHERE printed_at IS NOT NULL"), "2");
}

}  // namespace
}  // namespace qv::documents
