// The check face and the register check pages, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "models/banking/bank_register.hpp"
#include "models/banking/check_printing.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/banking/register_entries.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/check_face.hpp"
#include "services/documents/text_measure.hpp"
#include "support/pdf_pages.hpp"
#include "support/pdf_streams.hpp"
#include "support/register_books.hpp"

namespace qv::documents {
namespace {

TEST(CheckWords, AmountsInWordsAndFigures) {
    struct WordsCase {
        double amount;
        const char* words;
    };
    // Groups of three digits that are zero are skipped: 2000019.99 splits into 2, 000 and 019,
    // giving "Two Million Nineteen". Cents keep two digits, as in 07/100. A negative amount or NaN
    // reads as zero dollars instead of failing, so refusing such amounts is left to the code that
    // builds the check.
    const std::vector<WordsCase> cases = {
        {0.50, "Zero and 50/100"},
        {0.07, "Zero and 07/100"},
        {1.00, "One and 00/100"},
        {1000000.00, "One Million and 00/100"},
        {21.05, "Twenty-One and 05/100"},
        {100.10, "One Hundred and 10/100"},
        {115.00, "One Hundred Fifteen and 00/100"},
        {1234.56, "One Thousand Two Hundred Thirty-Four and 56/100"},
        {2000019.99, "Two Million Nineteen and 99/100"},
        {999999999999.99, "Nine Hundred Ninety-Nine Billion Nine Hundred Ninety-Nine Million Nine Hundred "
                          "Ninety-Nine Thousand Nine Hundred Ninety-Nine and 99/100"},
        {-5.25, "Zero and 00/100"},
        {std::nan(""), "Zero and 00/100"},
    };
    for (const auto& c : cases) EXPECT_EQ(amount_in_words(c.amount), c.words) << c.amount;

    // The figures are rounded to the cent, .891 to .89, and unlike the words they keep a minus
    // sign.
    EXPECT_EQ(check_amount_figures(1234567.891), "1,234,567.89");
    EXPECT_EQ(check_amount_figures(123), "123.00");
    EXPECT_EQ(check_amount_figures(-1234.5), "-1,234.50");

    // The words are followed by a space and then filled up with asterisks. The two width checks
    // pin the count from both sides: the line stays narrower than the space at 10 points, and one
    // more asterisk would reach or pass it.
    const auto line = check_words_line(amount_in_words(1234.56));
    EXPECT_LT(pdf_text_width_mm(line, 10), kCheckWordsLineMm);
    EXPECT_GE(pdf_text_width_mm(line + "*", 10), kCheckWordsLineMm);
    EXPECT_EQ(line.find("One Thousand Two Hundred Thirty-Four and 56/100 *"), 0u);
}

TEST(CheckWords, DatesAndPlaceLines) {
    // Spaces around a date are dropped only when the text really is a date. Anything else comes
    // back as it was, spaces included, and February 30 is left alone rather than carried over into
    // March.
    EXPECT_EQ(format_check_date("2026-03-05"), "03/05/2026");
    EXPECT_EQ(format_check_date(" 2026-03-05 "), "03/05/2026");
    EXPECT_EQ(format_check_date(" March 5 "), " March 5 ");
    EXPECT_EQ(format_check_date("2026-02-30"), "2026-02-30");

    using O = std::optional<std::string>;
    struct PlaceCase {
        O city, state, zip;
        const char* line;
    };
    // The comma belongs between city and state, so it goes when either is absent. An empty string
    // counts the same as no value.
    const std::vector<PlaceCase> cases = {
        {"Springfield", "IL", "62701", "Springfield, IL 62701"},
        {{}, {}, "62701", "62701"},
        {"Springfield", {}, "62701", "Springfield 62701"},
        {{}, "IL", "62701", "IL 62701"},
        {"Springfield", "", "", "Springfield"},
        {{}, {}, {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(city_state_zip(c.city, c.state, c.zip), c.line) << c.line;
}

// Register checks of Operating, printed from real register entries.
class RegisterCheckPages : public ::testing::Test {
protected:
    test::RegisterBooks books;
    // Each check of a test gets the next number: a number is written once per account.
    int next_number = 1042;

    // The face tests look for this name and address at fixed places, so a change here needs the
    // same change in their expected words.
    void SetUp() override {
        books.exec("UPDATE company_settings SET company_name = 'Quorvane Supply Co', address_line1 = '1 Main St', "
                   "city = 'Austin', state = 'TX', postal_code = '78701', currency_code = 'USD' WHERE id = 1");
    }
    models::RegisterEntryDetail check(double amount, std::vector<models::CategorySplit> splits = {},
                                      std::optional<std::string> address = {},
                                      std::optional<std::int64_t> vendor = {}) {
        // Without splits the whole amount goes to the rent account; with splits the entry carries
        // no category of its own. This has to be decided before splits is moved away below.
        auto e = books.entry("check", amount, splits.empty() ? std::optional(books.rent) : std::nullopt, "2026-03-05");
        e.payee = "Dana Lopez";
        e.memo = "March rent";
        e.reference = std::to_string(next_number++);
        e.splits = std::move(splits);
        e.payee_address = std::move(address);
        e.vendor_id = vendor;
        // The entry is saved and loaded again, so the pages are printed from what the register
        // holds and not from the values set here.
        auto d = banking::load_register_entry(books.db(), books.create(e));
        EXPECT_TRUE(d);
        return d ? *d : models::RegisterEntryDetail{};
    }
    // Operators such as cm don't show up among the words read back, so a test that needs them
    // passes a string for the raw page streams. If the build fails, that string is left unchanged.
    test::PdfRead print(const std::vector<models::RegisterEntryDetail>& entries, const std::string& save_as = {},
                        std::string* streams = nullptr) {
        auto bytes = build_register_checks_pdf(books.db(), entries);
        EXPECT_TRUE(bytes) << (bytes ? "" : format_app_error(bytes.error()));
        if (!bytes) return {};
        if (streams) *streams = test::pdf_content_streams(*bytes);
        return test::read_pdf(*bytes, save_as);
    }
    void align(double right, double down, bool labels) {
        ASSERT_TRUE(banking::store_check_alignment(books.db(), {right, down, labels}));
    }
};

// The printed page against the face's positions table (mm from the bottom-left).
TEST_F(RegisterCheckPages, FaceAndStubsSitWhereTheStockExpectsThem) {
    align(0, 0, true);
    // The empty line in the address is dropped, which leaves three lines with the payee's name on
    // top.
    const auto r = print({check(1234.56, {}, "12 Oak St\n\nDenver, CO 80202")}, "register-check");
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& p = r.pages[0];
    EXPECT_NEAR(p.width_mm, 215.9, 0.1);
    EXPECT_NEAR(p.height_mm, 279.4, 0.1);
    // Places are in mm from the bottom left. Those written as 279.4 - 25.4 * d are d inches below
    // the top of the page: address lines are 0.16 in apart, so with the last at 2.68 the one above
    // it is at 2.52, or 215.4 mm from the bottom.
    struct Spot {
        const char* word;
        double x, y, size;
        bool bold;
    };
    // The address block ends 2.68 in below the top and grows upward:
    // Dana (line 0 of 3), 12 (line 1), Denver, (line 2).
    const std::vector<Spot> spots = {
        {"03/05/2026", 176.276, 255.524, 10, false},
        {"**1,234.56", 176.276, 243.078, 11, true},
        {"One", 31.75, 232.41, 10, false},
        {"March", 17.526, 204.216, 9, false},
        {"DATE", 163.83, 255.524, 7, false},
        {"PAY", 6.35, 245.618, 7, false},
        {"ORDER", 6.35, 242.824, 7, false},
        {"$", 172.212, 243.078, 11, true},
        {"DOLLARS", 187.96, 232.41, 7, false},
        {"MEMO", 6.35, 204.216, 7, false},
        {"AUTHORIZED", 148.59, 199.898, 7, false},
        {"Quorvane", 6.35, 269.24, 11, true},
        {"Austin,", 6.35, 279.4 - 25.4 * 0.70, 8, false},
        {"12", 31.75, 279.4 - 25.4 * 2.52, 9, false},
        {"Denver,", 31.75, 279.4 - 25.4 * 2.68, 9, false},
    };
    for (const auto& s : spots) {
        const auto* w = p.word(s.word);
        ASSERT_NE(w, nullptr) << s.word << "\n" << p.text;
        EXPECT_NEAR(w->x_mm, s.x, 0.6) << s.word;
        EXPECT_NEAR(w->y_mm, s.y, 0.6) << s.word;
        EXPECT_NEAR(w->size, s.size, 0.1) << s.word;
        // Weight is judged by the font's name, which has to contain "Bold" for a bold face.
        EXPECT_EQ(w->font.find("Bold") != std::string::npos, s.bold) << s.word << " " << w->font;
    }
    EXPECT_TRUE(p.has("No. 1042"));
    EXPECT_TRUE(p.has("Check No. 1042"));
    // The stubs print the date in the screens' form, twice.
    int shown_dates = 0;
    // The date is read back as three separate words, so three neighbours are compared. The bound
    // is written as i + 2 < size because size() - 2 would wrap round to a huge number on a page
    // with fewer than two words.
    for (std::size_t i = 0; i + 2 < p.words.size(); ++i)
        shown_dates += p.words[i].text == "Mar" && p.words[i + 1].text == "5," && p.words[i + 2].text == "2026";
    EXPECT_EQ(shown_dates, 2);
    EXPECT_FALSE(p.has("2026-03-05"));
    // The account's name is looked up, so the expected text follows the books' own chart of
    // accounts.
    EXPECT_TRUE(p.has(books.scalar_text("SELECT name FROM accounts WHERE account_number = '6200'"))) << p.text;
    EXPECT_TRUE(p.has("Memo: March rent"));
    EXPECT_TRUE(p.has("Check amount"));
    EXPECT_TRUE(p.has("$1,234.56"));
}

TEST_F(RegisterCheckPages, StubsFoldFifteenSplitsIntoThirteenAndASummary) {
    const auto splits_of = [&](int n) {
        std::vector<models::CategorySplit> s;
        // Split i is worth i, so n splits add up to n(n + 1) / 2. The check amounts below are
        // those sums: 105 for 14 and 120 for 15.
        for (int i = 1; i <= n; ++i) s.push_back(books.split(books.rent, i, "part " + std::to_string(i)));
        return s;
    };
    // Fourteen lines still fit on a stub, so none are folded. One more costs two lines, since the
    // summary takes a row itself.
    const auto fourteen = print({check(105, splits_of(14))});
    EXPECT_TRUE(fourteen.has("part 14"));
    EXPECT_FALSE(fourteen.has("more lines"));
    // 15 splits of 1..15: 13 drawn, the last two (14 + 15) summed.
    const auto fifteen = print({check(120, splits_of(15))}, "register-check-15-splits");
    EXPECT_TRUE(fifteen.has("part 13"));
    EXPECT_FALSE(fifteen.has("part 14"));
    EXPECT_TRUE(fifteen.has("2 more lines"));
    EXPECT_TRUE(fifteen.has("$29.00"));
}

TEST_F(RegisterCheckPages, AddressComesFromTheEntryElseItsVendor) {
    books.exec("INSERT INTO vendors (id, company_name, address_line1, city, state, postal_code) VALUES "
               "(7, 'Bolt Parts', '77 Forge Ln', 'Tulsa', 'OK', '74101')");
    // An address of nothing but spaces and line breaks counts as missing, so the address of vendor
    // 7 is printed instead.
    const auto vendor_address = print({check(10, {}, " \n  ", 7)});
    EXPECT_TRUE(vendor_address.has("77 Forge Ln"));
    EXPECT_TRUE(vendor_address.has("Tulsa, OK 74101"));

    const auto none = print({check(10, {}, " \n  ")});
    const auto& p = none.pages.at(0);
    int payees = 0;
    // An address block would repeat the payee's name and bring the count to 4.
    for (const auto& w : p.words) payees += w.text == "Dana";
    EXPECT_EQ(payees, 3);  // the face and the two stubs; no address block
    const auto* payee = p.word("Dana");
    ASSERT_NE(payee, nullptr);
    EXPECT_NEAR(payee->x_mm, 31.75, 0.6);
    EXPECT_NEAR(payee->y_mm, 243.078, 0.6);
    // Labels are off by default: no captions.
    EXPECT_FALSE(p.has("DOLLARS"));
    EXPECT_FALSE(p.has("AUTHORIZED"));
}

TEST_F(RegisterCheckPages, OffsetsMoveEveryMarkAndZeroWritesNoTranslation) {
    const auto entry = check(50);
    std::string plain;
    const auto at_zero = print({entry}, {}, &plain);
    // cm is the PDF operator that shifts the drawing, and a zero offset must not write one. The
    // search for q below shows that the streams were really read, as an empty string would pass
    // this line too.
    EXPECT_EQ(plain.find(" cm"), std::string::npos);
    EXPECT_NE(plain.find("q\n"), std::string::npos);

    // 0.1 in is 7.2 points to the right and 0.05 in is 3.6 points down, which is negative because
    // y grows upward in a PDF.
    align(0.1, 0.05, false);
    std::string moved_streams;
    // The same entry is printed twice so that both pages can be held against the unmoved one. A
    // shift that carried over from the first page would show up doubled on the second.
    const auto moved = print({entry, entry}, {}, &moved_streams);
    ASSERT_EQ(moved.pages.size(), 2u);
    EXPECT_NE(moved_streams.find("7.2 -3.6 cm"), std::string::npos) << moved_streams.substr(0, 400);
    const auto& a = at_zero.pages.at(0).words;
    for (const auto& page : moved.pages) {
        // The words are compared by position in the list, so the counts must agree before the loop
        // indexes both.
        ASSERT_EQ(page.words.size(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(page.words[i].x_mm - a[i].x_mm, 7.2 / 2.834646, 0.05) << a[i].text;
            EXPECT_NEAR(page.words[i].y_mm - a[i].y_mm, -3.6 / 2.834646, 0.05) << a[i].text;
        }
    }
}

TEST_F(RegisterCheckPages, NoEntriesGiveOneEmptyPage) {
    const auto r = print({});
    // print has already recorded a failure if the build returned an error, so an empty list must
    // succeed and still give a page.
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(r.pages[0].words.empty());
}

}  // namespace
}  // namespace qv::documents
