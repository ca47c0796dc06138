// The W-2 copies read back: one Letter page per employee, the rows present
// and their positions, and the boxes that appear only when due.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/json.hpp"
#include "services/documents/w2_pdf.hpp"
#include "support/pdf_pages.hpp"

namespace qv::test {
namespace {

// Builds W-2 reports in memory, composes them into a PDF, reads the pages back as words with
// positions in millimetres and compares those with the expected layout. Heights are measured from
// the bottom edge, so a lower row has a smaller y, and rows stand 7 mm apart. This builder gives
// an employee with only wages, federal tax and one state, and the tests add the boxes they are
// about. The last test leaves the PDF aside and takes a report through JSON and back.
models::W2Employee w2_employee(const std::string& first, const std::string& last) {
    models::W2Employee e;
    e.employee_id = 1;
    e.tax_year = 2026;
    e.employee_first_name = first;
    e.employee_last_name = last;
    e.box1_wages = 1234.5;
    e.box2_federal_tax = 100;
    e.box16_state_wages = 1234.5;
    e.state_code = "OR";
    return e;
}

// The baseline of the first word `w` on the page, or NaN.
double y_of(const PdfPage& p, const std::string& w) {
    // NaN lets a missing word fail the caller's EXPECT_NEAR, since no comparison with NaN holds,
    // where a null pointer would have to be checked first.
    const auto* word = p.word(w);
    return word ? word->y_mm : std::nan("");
}

// The first word `w` whose baseline is within 0.5 mm of `y`, or nullptr.
const PdfWord* word_at(const PdfPage& p, const std::string& w, double y) {
    // The height is needed for words that occur more than once, such as the dash, which is also in
    // the page title. The pointer refers into `p.words`, so it is good only while the page lives.
    for (const auto& x : p.words)
        if (x.text == w && std::abs(x.y_mm - y) < 0.5) return &x;
    return nullptr;
}

// The baseline of the row whose description starts with `first_word`.
double row_y(const PdfPage& p, const std::string& first_word) { return y_of(p, first_word); }

// Two employees in one report show how the rows depend on the data: `full` fills the optional
// boxes, `bare` leaves most of them out, and the rows below an absent box are expected to close
// the gap.
TEST(W2Pdf, RowsAndPositionsOfEachEmployeesPage) {
    models::W2Report r;
    r.tax_year = 2026;
    r.employer_name = "Acme Tools";
    auto full = w2_employee("Ann", "Lee");
    full.employee_ssn = "123-45-6789";
    // One code more than the four box 12 rows a page shows, so the last, W, must be dropped.
    for (const char* code : {"D", "E", "F", "S", "W"}) full.box12.push_back({code, 10});
    full.box13_retirement_plan = true;
    full.box14.push_back({"S-corp health", 300});
    full.box15_employer_state_id = "0012345";
    full.box18_local_wages = 1000;
    full.box19_local_tax = 25;
    full.box20_locality = "Portland";
    auto bare = w2_employee("Bo", "Ash");
    bare.box14.push_back({"Union", 12});
    // A local tax of exactly 0.005 is still too small to bring up boxes 18-20, and the local wages
    // of 1000 set beside it do not bring them up on their own.
    bare.box19_local_tax = 0.005;
    bare.box18_local_wages = 1000;
    r.employees = {full, bare};

    auto bytes = documents::compose_w2_pdf(r);
    ASSERT_TRUE(bytes) << format_app_error(bytes.error());
    const auto pdf = read_pdf(*bytes, "w2_copies");
    // Stops the test here on a wrong page count, because the references below index both pages.
    // Pages follow the order of `r.employees`.
    ASSERT_EQ(pdf.pages.size(), 2u);
    const auto& a = pdf.pages[0];
    const auto& b = pdf.pages[1];
    for (const auto& p : pdf.pages) {
        EXPECT_NEAR(p.width_mm, 216, 0.1);
        EXPECT_NEAR(p.height_mm, 279, 0.1);
        EXPECT_TRUE(p.has("Form W-2 Wage and Tax Statement — 2026"));
        EXPECT_TRUE(p.has("Copy C — For EMPLOYEE"));
        ASSERT_NE(p.word("EIN:"), nullptr);
        ASSERT_NE(word_at(p, "—", 242), nullptr);  // no EIN on file
        // The EIN value starts at a fixed x of 152, as the SSN does further down; it is not
        // right-aligned by its length like the amounts.
        EXPECT_NEAR(word_at(p, "—", 242)->x_mm, 152, 0.5);
        EXPECT_NEAR(p.word("$1,234.50")->x_mm, 172, 0.5);  // 190 - 2 × 9 bytes
        // Box 1 is at 226 and box 5 four rows below it: 226 - 4 × 7 = 198.
        EXPECT_NEAR(row_y(p, "Wages,"), 226, 0.5);
        EXPECT_NEAR(row_y(p, "Medicare"), 198, 0.5);  // "Medicare wages and tips", box 5
    }
    // Page 1: full SSN, four of five box 12 codes, box 13 "X", boxes 18-20.
    ASSERT_NE(a.word("123-45-6789"), nullptr);
    EXPECT_NEAR(a.word("123-45-6789")->x_mm, 152, 0.5);
    EXPECT_NEAR(a.word("SSN:")->y_mm, 236, 0.5);
    EXPECT_TRUE(a.has("Code D") && a.has("Code S"));
    EXPECT_FALSE(a.has("Code W"));
    // The printed rows are lettered 12a to 12d, so a "12e" would mean that the fifth code got a
    // row.
    EXPECT_NE(a.word("12d"), nullptr);
    EXPECT_EQ(a.word("12e"), nullptr);
    // With box 12 starting at 177, its fourth row is at 177 - 3 × 7 = 156. Box 13 follows at 149
    // and box 14 at 142.
    EXPECT_NEAR(row_y(a, "12d"), 156, 0.5);
    ASSERT_NE(a.word("X"), nullptr);
    // The mark is placed by the same rule as an amount: one byte, so 190 - 2 × 1 = 188.
    EXPECT_NEAR(a.word("X")->x_mm, 188, 0.5);
    EXPECT_NEAR(a.word("X")->y_mm, 149, 0.5);
    EXPECT_NEAR(row_y(a, "Other:"), 142, 0.5);
    EXPECT_TRUE(a.has("State OR — employer ID 0012345"));
    EXPECT_TRUE(a.has("Locality: Portland"));
    // Six rows below box 14: 142 - 6 × 7 = 100. The closing "Prepared" line is 12 mm under the
    // last row, here 100 - 12 = 88.
    EXPECT_NEAR(row_y(a, "Locality:"), 100, 0.5);
    EXPECT_NEAR(row_y(a, "Prepared"), 88, 0.5);
    // Page 2: no SSN label, no box 13 (box 14 moves up), no boxes 18-20 at 0.005.
    EXPECT_EQ(b.word("SSN:"), nullptr);
    EXPECT_EQ(b.word("X"), nullptr);
    // Without box 12 and box 13 rows, box 14 rises by five rows, from 142 to 142 + 5 × 7 = 177.
    EXPECT_NEAR(row_y(b, "Other:"), 177, 0.5);
    EXPECT_FALSE(b.has("Local") || b.has("Locality"));
    EXPECT_TRUE(b.has("State OR"));
    // With no employer state ID the line ends after the state code, with no empty label behind it.
    EXPECT_FALSE(b.has("employer ID"));
    EXPECT_NEAR(row_y(b, "Prepared"), 144, 0.5);  // 12 mm below box 17 at 156
}

// An employee with state and local lines gets a group of rows per line, in place of the single
// state held in the flat fields.
TEST(W2Pdf, EachStateAndLocalityLineHasItsOwnBoxes) {
    models::W2Report r;
    r.tax_year = 2026;
    auto e = w2_employee("Casey", "Mover");
    // The flat amounts are the sums of the two state lines, 5700 + 6100 and 208.50 + 222.40. A
    // printed $11,800.00 would therefore show that the total had been put beside its parts.
    e.box16_state_wages = 11800;
    e.box17_state_tax = 430.9;
    e.state_lines = {{"NJ", "0123456789", 5700, 208.5}, {"KY", std::nullopt, 6100, 222.4}};
    // The second locality leaves out the trailing employer ID, as the KY line does with nullopt,
    // so that both kinds of line are seen with and without one.
    e.local_lines = {{1, "Louisville Metro Occupational", 6400, 140.8, "LM-5"}, {2, "Jefferson County", 6400, 10}};
    r.employees = {e};
    auto bytes = documents::compose_w2_pdf(r);
    ASSERT_TRUE(bytes) << format_app_error(bytes.error());
    const auto pdf = read_pdf(*bytes);
    const auto& page = pdf.pages.at(0);
    EXPECT_TRUE(page.has("State NJ — employer ID 0123456789"));
    EXPECT_TRUE(page.has("State KY"));
    EXPECT_FALSE(page.has("State KY — employer ID"));
    EXPECT_FALSE(page.has("State OR"));  // the flat box 15 is not printed beside the lines
    // Each line's boxes 16 and 17 just below its box 15, 7 mm a row.
    const double nj = y_of(page, "NJ"), ky = y_of(page, "KY");
    ASSERT_FALSE(std::isnan(nj) || std::isnan(ky));
    // A state takes three rows, its box 15 line and boxes 16 and 17, so the next state starts 3 ×
    // 7 = 21 mm lower.
    EXPECT_NEAR(nj - ky, 21, 0.5);
    ASSERT_NE(page.word("$5,700.00"), nullptr);
    ASSERT_NE(page.word("$6,100.00"), nullptr);
    // Box 17 is the second row under its state line, 2 × 7 = 14 mm down. Checking both taxes
    // against their own state would catch amounts that were swapped.
    EXPECT_NEAR(page.word("$208.50")->y_mm, nj - 14, 0.5);
    EXPECT_NEAR(page.word("$222.40")->y_mm, ky - 14, 0.5);
    EXPECT_EQ(page.word("$11,800.00"), nullptr);
    EXPECT_TRUE(page.has("Locality: Louisville Metro Occupational — employer ID LM-5"));
    EXPECT_TRUE(page.has("Locality: Jefferson County"));
    EXPECT_FALSE(page.has("Jefferson County — employer ID"));
    EXPECT_NE(page.word("$140.80"), nullptr);
}

// An amount starts at 190 less 2 mm per byte, but no further left than 150. The second amount
// would start at 190 - 2 × 25 = 140 without that limit.
TEST(W2Pdf, AmountsNeverStartLeftOf150) {
    models::W2Report r;
    r.tax_year = 2026;
    auto e = w2_employee("Cy", "Birch");
    e.box1_wages = 25000000;      // "$25,000,000.00": 14 bytes, x 162
    e.box2_federal_tax = 1e15;    // 25 bytes: held at 150
    r.employees = {e};
    auto bytes = documents::compose_w2_pdf(r);
    ASSERT_TRUE(bytes);
    const auto pdf = read_pdf(*bytes);
    EXPECT_NEAR(pdf.pages[0].word("$25,000,000.00")->x_mm, 162, 0.5);
    EXPECT_NEAR(pdf.pages[0].word("$1,000,000,000,000,000.00")->x_mm, 150, 0.5);
}

TEST(W2Pdf, MoneyAndNumbersInTheirUsualForm) {
    models::W2Report r;
    r.tax_year = 2026;
    // Stored as bare digits, as is the SSN below; the hyphens of the printed forms must come from
    // composing the page.
    r.employer_ein = "371234567";
    auto e = w2_employee("Ann", "Lee");
    e.employee_ssn = "534279910";
    e.box1_wages = 11700;
    e.box2_federal_tax = 2677.09;
    r.employees = {e};
    auto bytes = documents::compose_w2_pdf(r);
    ASSERT_TRUE(bytes);
    const auto pdf = read_pdf(*bytes);
    for (const char* text : {"37-1234567", "534-27-9910", "$11,700.00", "$2,677.09"})
        EXPECT_NE(pdf.pages[0].word(text), nullptr) << text;
    // Guards against the raw form being printed somewhere in addition to the formatted one.
    EXPECT_FALSE(pdf.pages[0].has("371234567"));
    EXPECT_FALSE(pdf.pages[0].has("$11700.00"));
}

TEST(W2Pdf, ReportJsonCarriesEveryField) {
    models::W2Report r;
    r.tax_year = 2026;
    r.employer_ein = "12-3456789";
    auto e = w2_employee("Ann", "Lee");
    e.employee_ssn = "123-45-6789";
    e.box12.push_back({"D", 10});
    r.employees = {e};
    r.total_wages = 1234.5;
    const auto value = documents::w2_report_to_json(r);
    // An unset optional must be present as null; a left-out key would make `find` come back
    // without a value to ask.
    EXPECT_EQ(value.find("employer_name")->is_null(), true);
    auto back = json::read<models::W2Report>(value);
    ASSERT_TRUE(back);
    // Compares the two reports through their JSON text. A set field that was lost on the way would
    // come back as its default and make the texts differ.
    EXPECT_EQ(json::write(*back), json::write(r));
}

}  // namespace
}  // namespace qv::test
