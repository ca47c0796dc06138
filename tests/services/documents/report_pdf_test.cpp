// A report screen's PDF read back: the paper by the company's country, the
// title, the rows' words where the columns put them (names from the left,
// figures ending on their column's right edge), the header again on every
// page a long table runs onto, and the command writing the very bytes the
// builder makes.
#include "services/documents/report_pdf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/app_state.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/pdf_pages.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {
namespace {

using documents::build_report_pdf;
using documents::report_cell_is_figure;
using models::OdsRow;

TEST(ReportPdf, WhichCellsAreFigures) {
    struct Case {
        const char* cell;
        bool figure;
    };
    // A figure needs a digit, so an empty cell and a lone dash are not figures. A leading minus, a
    // currency sign, brackets around the number, grouping marks and a closing percent sign are
    // accepted. A percent sign inside the number, a minus after it, text around it, or the hyphens
    // of a date make the cell plain text.
    const Case cases[] = {
        {"$1,234.50", true}, {"-$5.00", true}, {"(12.00)", true}, {"12.5%", true}, {"0", true},
        {"€3,5", true},      {"1 234", true},  {"¥150,000", true}, {"2026-01-05", false}, {"Net 30", false},
        {"", false},         {"—", false},     {"-", false},       {"4000 Sales", false}, {"12%3", false},
        {"(5)x", false},     {"5-", false},
    };
    for (const auto& c : cases) EXPECT_EQ(report_cell_is_figure(c.cell), c.figure) << c.cell;
}

// The first word `w` at about baseline `y`, or nullptr.
const PdfWord* report_word_at(const PdfPage& p, const std::string& w, double y) {
    // Compares the exact text and allows 0.6 mm around the baseline, which picks out one row even
    // when the same text occurs on another. The pointer leads into the page's own list, so the
    // page must outlive it.
    for (const auto& x : p.words)
        if (x.text == w && std::abs(x.y_mm - y) < 0.6) return &x;
    return nullptr;
}

TEST(ReportPdf, PaperTitleAndColumnsOfAShortReport) {
    // The column heads are the third row, after a company line and an empty row, so they cannot be
    // taken for granted as the first. The figures add up: 1,250.00 + 312.50 = 1,562.50, with
    // shares of 80% and 20%.
    const std::vector<OdsRow> rows = {
        {{"Harbor Supply Co"}, true},
        {{}, false},
        {{"Account", "Amount", "Share"}, true},
        {{"Sales", "$1,250.00", "80%"}, false},
        {{"Consulting income", "$312.50", "20%"}, false},
        {{"Total Income", "$1,562.50", "100%"}, true},
    };
    struct Case {
        std::optional<std::string> country;
        double width, height;
    };
    // A blank country and "US" both have to give Letter, 215.9 x 279.4 mm; Germany gives A4, 210 x
    // 297 mm.
    for (const Case& c : {Case{std::nullopt, 215.9, 279.4}, Case{"US", 215.9, 279.4}, Case{"Germany", 210, 297}}) {
        SCOPED_TRACE(c.country.value_or("(blank)"));
        const auto pdf = build_report_pdf("Profit and Loss", "Jan 1, 2026 – Dec 31, 2026", c.country, rows);
        ASSERT_TRUE(pdf) << pdf.error().message();
        EXPECT_LT(pdf->size(), 40'000u) << "a page of text, not a picture";
        const auto read = read_pdf(*pdf, "report-short.pdf");
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.title, "Profit and Loss");
        ASSERT_EQ(read.pages.size(), 1u);
        const auto& p = read.pages[0];
        EXPECT_NEAR(p.width_mm, c.width, 0.3);
        EXPECT_NEAR(p.height_mm, c.height, 0.3);
        EXPECT_TRUE(p.has("Jan 1, 2026 – Dec 31, 2026")) << p.text;
        EXPECT_FALSE(p.has("Page 1")) << "a one-page report has no page footer";

        const auto* sales = p.word("Sales");
        const auto* consulting = p.word("Consulting");
        ASSERT_TRUE(sales && consulting);
        EXPECT_NEAR(sales->x_mm, 20, 0.5);
        EXPECT_NEAR(consulting->x_mm, 20, 0.5);
        // y grows towards the top of the page, so the later row has the smaller value.
        EXPECT_LT(consulting->y_mm, sales->y_mm);
        // The figures of one column end on one edge, right of every name, and inside the margin.
        const auto* big = report_word_at(p, "$1,250.00", sales->y_mm);
        const auto* small = report_word_at(p, "$312.50", consulting->y_mm);
        const auto* total = p.word("$1,562.50");
        ASSERT_TRUE(big && small && total);
        EXPECT_NEAR(big->right_mm, small->right_mm, 0.3);
        EXPECT_NEAR(total->right_mm, small->right_mm, 0.3);
        // "income" ends the longest name among the account rows, so a figure that starts beyond it
        // clears the shorter names too.
        EXPECT_GT(small->x_mm, p.word("income")->right_mm);
        const auto* share = report_word_at(p, "100%", total->y_mm);
        ASSERT_TRUE(share);
        // The text ends 2 mm inside the 20 mm margin: at 193.9 mm on Letter and 188 mm on A4.
        EXPECT_NEAR(share->right_mm, c.width - 20 - 2, 0.5) << "the last column ends at the right margin";
        // A column of figures has its header over them, right-aligned too.
        EXPECT_NEAR(p.word("Amount")->right_mm, small->right_mm, 0.3);
        // A heading such as "Share" holds no digits and is not a figure itself, so its alignment
        // has to come from the cells below it.
        EXPECT_NEAR(p.word("Share")->right_mm, share->right_mm, 0.3);
        EXPECT_TRUE(bold_face(total->font) && bold_face(p.word("Account")->font));
        EXPECT_TRUE(regular_face(big->font));
    }
}

TEST(ReportPdf, ALongTableRunsOntoPagesWithItsHeaderAndFooters) {
    std::vector<OdsRow> rows = {{{"Date", "Description", "Debit", "Credit"}, true}};
    // The day is 10 + i % 18, which stays between 10 and 27: two digits, and a real day of March.
    // Entry 1 falls on the 11th and entry 18 on the 10th. The Credit cells are left empty to try a
    // column with almost nothing in it.
    for (int i = 1; i <= 150; ++i) {
        rows.push_back({{"2026-03-" + std::to_string(10 + i % 18), "Entry number " + std::to_string(i),
                         "$" + std::to_string(i) + ".00", ""},
                        false});
    }
    // The sum of 1 to 150 is 150 x 151 / 2 = 11,325.
    rows.push_back({{"Total", "", "$11,325.00", "$0.00"}, true});
    const auto pdf = build_report_pdf("General Ledger", "", std::nullopt, rows);
    ASSERT_TRUE(pdf) << pdf.error().message();
    const auto read = read_pdf(*pdf, "report-long.pdf");
    ASSERT_TRUE(read.ok);
    ASSERT_GE(read.pages.size(), 3u);
    EXPECT_LT(pdf->size(), 30'000u * read.pages.size());
    const std::size_t n = read.pages.size();
    // The column of words takes the room, the dates keep theirs.
    const auto& one = read.pages[0];
    // The date column may take at most 30 mm beyond the 20 mm margin, so Description has to begin
    // before 50 mm.
    EXPECT_LT(one.word("Description")->x_mm, 20 + 30) << "a date column is not stretched across the page";
    EXPECT_GT(one.word("Debit")->x_mm, 130) << "the figures sit at the right";
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const auto& p = read.pages[i];
        const auto* header = p.word("Description");
        ASSERT_TRUE(header);
        EXPECT_TRUE(bold_face(header->font));
        EXPECT_TRUE(p.has("General Ledger — Page " + std::to_string(i + 1) + " of " + std::to_string(n))) << p.text;
        // Nothing is drawn into the foot, where the page footer goes.
        for (const auto& w : p.words) {
            // The page footer is set in smaller type and belongs in the foot, so words below size
            // 8.5 are left out of the check.
            if (w.size < 8.5) continue;
            // Heights count from the bottom edge, so no table word may have its baseline lower
            // than 22 - 4.2 = 17.8 mm.
            EXPECT_GE(w.y_mm, 22 - 4.2) << w.text;
        }
    }
    // Every row is printed once, in order.
    const std::string all = read.all_text();
    // Each search starts at the previous hit, so an entry printed ahead of its turn is not found.
    std::size_t at = 0;
    for (int i = 1; i <= 150; ++i) {
        // The closing space keeps "Entry number 1" from matching "Entry number 10".
        const auto found = all.find("Entry number " + std::to_string(i) + " ", at);
        ASSERT_NE(found, std::string::npos) << i;
        at = found;
    }
    EXPECT_NE(all.find("$11,325.00", at), std::string::npos);
}

TEST(ReportPdf, AColumnTooWideForThePageWrapsInsideItsColumn) {
    const std::string memo(60, 'x');
    std::string words;
    // Forty words come to 270 characters with their spaces, far more than one line of the page can
    // hold beside two other columns.
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    const std::vector<OdsRow> rows = {{{"Name", "Memo", "Amount"}, true}, {{"Ann", words, "$5.00"}, false},
                                      {{"Bo", "short", "$6.00"}, false}};
    const auto pdf = build_report_pdf("Audit Trail", "", std::nullopt, rows);
    ASSERT_TRUE(pdf);
    const auto read = read_pdf(*pdf);
    ASSERT_TRUE(read.ok && read.pages.size() == 1u);
    const auto& p = read.pages[0];
    const auto* first = p.word("word0");
    const auto* last = p.word("word39");
    const auto* amount = p.word("$5.00");
    const auto* bo = p.word("Bo");
    ASSERT_TRUE(first && last && amount && bo);
    // A drop of more than 4 mm between the first and last word shows that the text went on to at
    // least one further line.
    EXPECT_LT(last->y_mm, first->y_mm - 4) << "the memo wrapped onto lines of its own";
    EXPECT_LT(bo->y_mm, last->y_mm) << "the next row starts below the wrapped memo";
    for (const auto& w : p.words) {
        if (w.text.starts_with("word")) {
            // Wrapped words are held to the left edge of the amount, not just to the page, so a
            // memo line cannot run into the figures beside it.
            EXPECT_LT(w.right_mm, amount->x_mm) << w.text << " stays inside its column";
        }
    }
    EXPECT_LE(amount->right_mm, 215.9 - 20 + 0.5);
}

TEST(ReportPdf, TheCommandWritesTheBuildersBytesAndRefusesAFolderThatIsMissing) {
    TempDir dir;
    CompanyDb company;
    lib::AppState state;
    state.database = company.shared();
    // Two of the rows leave out "bold", which has to be read as false to match the rows built
    // directly below.
    const std::string rows =
        R"([{"cells":["Acme"],"bold":true},{"cells":[]},{"cells":["Account","Balance"],"bold":true},)"
        R"({"cells":["Checking","$100.00"]}])";
    const auto path = (dir / "Balance.pdf").string();
    auto reply = dispatch_and_wait(state, "write_report_pdf",
                                   R"({"path":")" + path + R"(","title":"Balance Sheet","subtitle":"As of Dec 31, 2026",)"
                                   R"("country":null,"rows":)" + rows + "}");
    ASSERT_TRUE(reply.ok) << reply.body;
    std::ifstream in(path, std::ios::binary);
    // The extra brackets around the first iterator keep the line from being parsed as a function
    // declaration. The file is opened in binary mode so that its bytes arrive unchanged.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto built = build_report_pdf("Balance Sheet", "As of Dec 31, 2026", std::nullopt,
                                        {{{"Acme"}, true}, {{}, false}, {{"Account", "Balance"}, true},
                                         {{"Checking", "$100.00"}, false}});
    ASSERT_TRUE(built);
    // This also requires the builder to give the same bytes for the same input, since the PDF is
    // built twice, once by the command and once here.
    EXPECT_EQ(bytes, *built);

    const auto missing = (dir / "no-such-folder" / "x.pdf").string();
    auto refused = dispatch_and_wait(state, "write_report_pdf",
                                     R"({"path":")" + missing + R"(","title":"T","subtitle":"","country":null,"rows":[]})");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.body.find("Failed to save PDF"), std::string::npos) << refused.body;

    // A folder named as the file (a path ending in "/", or a folder that is there, holding files) is refused
    // in the program's words, never the system's "Directory not empty"; the folder keeps what it held.
    for (const std::string& folder : {dir.path().string() + "/", dir.path().string()}) {
        auto onto = dispatch_and_wait(state, "write_report_pdf",
                                      R"({"path":")" + folder + R"(","title":"T","subtitle":"","country":null,"rows":[]})");
        EXPECT_FALSE(onto.ok) << folder;
        // The whole reply is compared, not searched, so a system message added to it would fail
        // the test.
        EXPECT_EQ(onto.body, "Failed to save PDF: That is a folder, not a file. Choose a file name to save it as.") << folder;
    }
    // A folder that is not there, named with its "/": not called a folder that is.
    auto no_folder = dispatch_and_wait(state, "write_report_pdf",
                                     R"({"path":")" + dir.path().string() + R"(/no such folder/","title":"T","subtitle":"","country":null,"rows":[]})");
    EXPECT_EQ(no_folder.body, "Failed to save PDF: That names a folder (it ends in \"/\"), not a file. Choose a file name to "
                            "save it as.");
    // The PDF from the first call is what makes the folder a non-empty one in the refused calls,
    // and it must still be there after them.
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace qv::test
