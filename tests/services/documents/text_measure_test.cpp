#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/documents/text_measure.hpp"

namespace qv::documents {
namespace {

TEST(PdfTextMeasure, WidthsPerCharacter) {
    struct MeasureCase {
        std::string text;
        float em;
    };
    const std::vector<MeasureCase> cases = {
        {"$1,234.56", 4.06f}, {"INVOICE", 5.04f}, {"invoice", 3.5f}, {"", 0.0f}, {"\xC3\xA9", 0.5f},
        {"\xE2\x82\xAC" "5", 1.0f}, {"a-b", 1.33f}, {"\t", 0.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(pdf_text_width(c.text), c.em, 1e-5) << c.text;
    EXPECT_NEAR(pdf_text_width_mm("INVOICE", 10.0f), 5.04 * 10 * 0.352778, 1e-4);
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
    // Each "W" is 0.72 em = 2.54 mm at 10 pt: 11 fit in 28 mm, the 12th starts a line.
    const auto lines = wrap_text_to_width(std::string(15, 'W') + " end", 28);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(11, 'W'));
    EXPECT_EQ(lines[1], std::string(4, 'W'));
    EXPECT_EQ(lines[2], "end");
    for (const auto& l : lines) EXPECT_LE(pdf_text_width_mm(l, 10), 28.0f) << l;
    // Multi-byte characters are never cut inside.
    std::string euros_text;
    for (int i = 0; i < 40; ++i) euros_text += "\xE2\x82\xAC";
    const auto euros = wrap_text_to_width(euros_text, 28);
    EXPECT_GT(euros.size(), 1u);
    for (const auto& l : euros) EXPECT_EQ(l.size() % 3, 0u);
}

}  // namespace
}  // namespace qv::documents
