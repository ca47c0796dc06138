#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/documents/layout.hpp"
#include "services/documents/text_measure.hpp"
#include "support/pdf_pages.hpp"

namespace qv::documents {
namespace {

// Each glyph at the advance HarfBuzz shapes it with (kerning included), in
// whole thousandths of an em: Liberation Sans and its bold (Helvetica's
// widths: "1" 556, "," 277, "I" 277, "W" 943), the fallback face for the
// ideographs, a full em each (not half of one).
TEST(PdfTextMeasure, WidthsPerCharacter) {
    struct MeasureCase {
        std::string text;
        bool bold;
        float em;
    };
    const std::vector<MeasureCase> cases = {
        {"$1,234.56", false, 4.446f},
        {"INVOICE", false, 4.107f},
        {"invoice", false, 3.112f},
        {"invoice", true, 3.442f},
        {"", false, 0.0f},
        {"\xC3\xA9", false, 0.556f},
        {"\xE2\x82\xAC" "5", false, 1.112f},
        {"a-b", false, 1.445f},
        {"a-b", true, 1.499f},
        {"\t", false, 0.277f},  // drawn as a space
        {"\x01", false, 0.0f},  // a control draws nothing
        {"W", false, 0.943f},
        {"王芳", false, 2.0f},
        {"王芳", true, 2.0f},
        {"Łukasz Wiśniewski", false, 8.388f},
        {"Łukasz Wiśniewski", true, 9.042f},  // the bold face kerns "Wi" by 0.008 em
        {"Amount due 王芳", true, 5.827f + 0.277f + 2.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(pdf_text_width(c.text, c.bold), c.em, 1e-4) << c.text << " " << c.bold;
    EXPECT_NEAR(pdf_text_width_mm("INVOICE", 10.0f), 4.107 * 10 * 0.352778, 1e-4);
    EXPECT_NEAR(pdf_text_width_mm("王芳", 10.0f), 2.0 * 10 * 0.352778, 1e-4);
}

TEST(PdfTextMeasure, WrapsWholeWords) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(wrap_pdf_text("", 10, 50), Lines{});
    EXPECT_EQ(wrap_pdf_text(" \t\n ", 10, 50), Lines{});
    EXPECT_EQ(wrap_pdf_text("a  b\nc", 10, 500), (Lines{"a b c"}));
    // "abc" at 10 pt is 1.5 em = 5.29167 mm: exactly the width stays on one line.
    const float exact = pdf_text_width_mm("ab cd", 10);
    EXPECT_EQ(wrap_pdf_text("ab cd", 10, exact), (Lines{"ab cd"}));
    EXPECT_EQ(wrap_pdf_text("ab cd", 10, exact - 0.01f), (Lines{"ab", "cd"}));
    // A word wider than the line stays whole on its own line; the next word starts a new one.
    EXPECT_EQ(wrap_pdf_text("Supercalifragilistic ok", 10, 10), (Lines{"Supercalifragilistic", "ok"}));
    EXPECT_EQ(wrap_pdf_text("x Supercalifragilistic", 10, 10), (Lines{"x", "Supercalifragilistic"}));
    // No-break and ideographic spaces separate words too.
    EXPECT_EQ(wrap_pdf_text("a\xC2\xA0" "b\xE3\x80\x80" "c", 10, 500), (Lines{"a b c"}));
}

TEST(PdfTextMeasure, WrapToWidthBreaksLongWordsBetweenCharacters) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(wrap_text_to_width("   ", 28), Lines{});
    // Each "W" is 0.943 em = 3.33 mm at 10 pt: 8 fit in 28 mm, the 9th starts a line.
    const auto lines = wrap_text_to_width(std::string(15, 'W') + " end", 28);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(8, 'W'));
    EXPECT_EQ(lines[1], std::string(7, 'W'));
    EXPECT_EQ(lines[2], "end");
    // An ideograph is a full em (3.53 mm at 10 pt): 7 fit in 28 mm, not the 15 of half an em.
    std::string wide;
    for (int i = 0; i < 10; ++i) wide += "王";
    const auto ideographs = wrap_text_to_width(wide, 28);
    ASSERT_EQ(ideographs.size(), 2u);
    EXPECT_EQ(ideographs[0].size(), 7u * 3);
    EXPECT_EQ(ideographs[1].size(), 3u * 3);
    for (const auto& l : lines) EXPECT_LE(pdf_text_width_mm(l, 10), 28.0f) << l;
    // Multi-byte characters are never cut inside.
    std::string euros_text;
    for (int i = 0; i < 40; ++i) euros_text += "\xE2\x82\xAC";
    const auto euros = wrap_text_to_width(euros_text, 28);
    EXPECT_GT(euros.size(), 1u);
    for (const auto& l : euros) EXPECT_EQ(l.size() % 3, 0u);
}

// Right-aligned on 190 mm, each text's last letter ends there as the PDF is
// read back, in either face, for ideographs set in the fallback font too
// (at half an em each, "王芳" ran 3.5 mm past the margin at 10 pt).
TEST(PdfTextMeasure, RightAlignedTextEndsAtTheMargin) {
    struct AlignCase {
        std::string text;
        std::string last_word;
        bool bold;
    };
    const std::vector<AlignCase> cases = {
        {"王芳", "王芳", false},
        {"王芳", "王芳", true},
        {"Łukasz Wiśniewski", "Wiśniewski", false},
        {"Nguyễn Thị Thu Hằng", "Hằng", true},
        {"Bill to 王芳 Ltd", "Ltd", false},
        {"Weiß & Söhne GmbH", "GmbH", true},
        {"¥150,000", "¥150,000", false},
    };
    auto layout = start_pdf_document("Widths", std::string("DE"));
    const auto layer = current_pdf_layer(layout);
    float y = 250;
    for (const auto& c : cases) {
        draw_text_right(layer, c.bold ? layout.font_bold : layout.font_regular, 10, 190, y, c.text);
        y -= 8;
    }
    auto bytes = finish_pdf_document(std::move(layout), std::nullopt);
    ASSERT_TRUE(bytes);
    const auto read = test::read_pdf(*bytes);
    ASSERT_EQ(read.pages.size(), 1u);
    y = 250;
    for (const auto& c : cases) {
        const test::PdfWord* found = nullptr;
        for (const auto& w : read.pages[0].words)
            if (w.text == c.last_word && std::abs(w.y_mm - y) < 1.5) found = &w;
        ASSERT_NE(found, nullptr) << c.text << "\n" << read.all_text();
        EXPECT_NEAR(found->right_mm, 190.0, 0.15) << c.text << " " << c.bold;
        y -= 8;
    }
}

}  // namespace
}  // namespace qv::documents
