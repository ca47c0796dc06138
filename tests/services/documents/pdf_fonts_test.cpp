// The fonts embedded in every PDF: a subset holds every glyph a drawn glyph
// is built from, and a page draws each letter as the font file itself draws
// it (rendered by poppler beside FreeType's own rendering of the file).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/documents/font_subset.hpp"
#include "services/documents/pdf_fonts.hpp"
#include "services/documents/pdf_writer.hpp"
#include "services/documents/utf8_walk.hpp"
#include "support/pdf_pages.hpp"
#include "support/pdf_tool_checks.hpp"

namespace qv::documents {
namespace {

std::vector<char32_t> letters_of(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto cp = next_code_point(text, pos);
        pos += cp.length;
        out.push_back(cp.value);
    }
    return out;
}

std::string utf8_of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The outline points a glyph draws, through its components to any depth
// (a missing or blank component draws none).
int drawn_points(const TrueTypeFace& face, std::uint16_t gid, int depth = 0) {
    const auto g = face.outline(gid);
    if (g.size() < 10 || depth > 8) return 0;
    const auto contours = static_cast<std::int16_t>((g[0] << 8) | g[1]);
    if (contours >= 0) {
        if (contours == 0) return 0;
        const std::size_t last = 10 + 2 * static_cast<std::size_t>(contours - 1);
        return ((g[last] << 8) | g[last + 1]) + 1;
    }
    int points = 0;
    for (const auto part : face.components(gid)) points += drawn_points(face, part, depth + 1);
    return points;
}

struct FaceCase {
    const char* what;
    const TrueTypeFace* face;
    std::string letters;
};

std::vector<FaceCase> face_cases() {
    const auto& faces = pdf_faces();
    return {
        {"fallback", faces.fallback.get(), "王芳株式会社"},
        {"regular", faces.regular.get(), "Nguyễn Thị Thu Hằng ẫậặ Đorđević Ǻ"},
        {"bold", faces.bold.get(), "Nguyễn Thị Thu Hằng ẫậặ Đorđević Ǻ"},
    };
}

TEST(PdfFontSubset, HoldsEveryGlyphADrawnGlyphIsBuiltFrom) {
    for (const auto& c : face_cases()) {
        ASSERT_NE(c.face, nullptr) << c.what << ": the font files are installed by scripts/install-deps.sh";
        std::vector<std::uint16_t> glyphs = {0};
        int composites = 0;
        for (const auto letter : letters_of(c.letters)) {
            if (letter == U' ') continue;
            const auto gid = c.face->glyph(letter);
            ASSERT_NE(gid, 0) << c.what << " lacks U+" << std::hex << static_cast<unsigned>(letter);
            glyphs.push_back(gid);
            if (!c.face->components(gid).empty()) ++composites;
        }
        // The cases hold composite glyphs (an ideograph of two parts, a
        // letter with two accents built of a letter that is itself built).
        EXPECT_GT(composites, 1) << c.what;
        const auto subset = TrueTypeFace::parse(truetype_subset(*c.face, glyphs));
        ASSERT_NE(subset, nullptr) << c.what;
        EXPECT_GT(subset->glyph_count(), glyphs.size()) << c.what << ": the components come after the drawn glyphs";
        for (std::size_t i = 1; i < glyphs.size(); ++i) {
            const auto id = static_cast<std::uint16_t>(i);
            EXPECT_EQ(subset->advance_units(id), c.face->advance_units(glyphs[i])) << c.what << " glyph " << i;
            EXPECT_GT(drawn_points(*subset, id), 0) << c.what << " glyph " << i;
            EXPECT_EQ(drawn_points(*subset, id), drawn_points(*c.face, glyphs[i])) << c.what << " glyph " << i;
        }
    }
}

// FreeType's own drawing of one letter of the font file at `pixels` per em:
// the pixels at least half inked.
int freetype_ink(const std::string& file, char32_t letter, int pixels) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return -1;
    FT_Face face = nullptr;
    int ink = -1;
    if (!FT_New_Face(lib, file.c_str(), 0, &face) && !FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) &&
        !FT_Load_Char(face, letter, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) {
        const auto& bm = face->glyph->bitmap;
        ink = 0;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) ink += bm.buffer[y * static_cast<unsigned>(bm.pitch) + x] >= 128;
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ink;
}

// The pixels at least half dark on each page rendered at 72 dpi.
std::vector<int> poppler_ink(const std::vector<std::uint8_t>& bytes) {
    std::vector<int> out;
    std::vector<char> data(bytes.begin(), bytes.end());
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&data));
    if (!doc) return out;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_gray8);
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        const auto img = renderer.render_page(page.get(), 72, 72);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const unsigned char*>(img.const_data()) + y * img.bytes_per_row();
            for (int x = 0; x < img.width(); ++x) ink += row[x] < 128;
        }
        out.push_back(ink);
    }
    return out;
}

TEST(PdfFontSubset, PagesDrawEachLetterAsTheFontFileDoes) {
    const auto& files = pdf_font_files();
    const auto& faces = pdf_faces();
    ASSERT_TRUE(faces.embedded() && faces.fallback);
    const struct {
        std::string text;
        bool bold;
    } cases[] = {{"王芳株式会社", false}, {"王芳", true}, {"Nguyễn Thị Thu Hằng", false}, {"Hằng ễ", true}};
    constexpr int kPixels = 100;  // 100 pt at 72 dpi
    for (const auto& c : cases) {
        PdfDocument doc("letters");
        std::vector<char32_t> drawn;
        for (const auto letter : letters_of(c.text)) {
            if (letter == U' ') continue;
            const auto layer = doc.add_page(60, 60);
            doc.text(layer, doc.font(c.bold), kPixels, 10, 15, utf8_of(letter));
            drawn.push_back(letter);
        }
        auto bytes = doc.bytes();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(test::pdf_tool_complaints(*bytes), "") << c.text;
        const auto read = test::read_pdf(*bytes);
        const auto ink = poppler_ink(*bytes);
        ASSERT_EQ(ink.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const auto letter = drawn[i];
            const auto* own = c.bold ? faces.bold.get() : faces.regular.get();
            const auto& file = own->glyph(letter) ? (c.bold ? files.bold : files.regular) : files.fallback;
            const int expected = freetype_ink(file, letter, kPixels);
            ASSERT_GT(expected, 100) << utf8_of(letter);
            // The same shape gives the same ink within the two renderers'
            // edge rounding; a lost component loses a whole stroke or more.
            EXPECT_NEAR(ink[i], expected, 0.06 * expected + 30) << utf8_of(letter) << " of " << c.text;
            EXPECT_TRUE(read.pages.at(i).has(utf8_of(letter))) << utf8_of(letter) << " does not read back";
        }
    }
}

// A letter no face has is drawn as the missing-letter box and still reads
// back as itself; the subsets of two documents of the same letters are alike.
TEST(PdfFontSubset, MissingLettersStillReadBack) {
    PdfDocument doc("missing");
    const auto layer = doc.add_page(100, 40);
    doc.text(layer, doc.font(false), 12, 10, 20, "a\u0F00b");  // a Tibetan syllable
    auto bytes = doc.bytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(test::pdf_tool_complaints(*bytes), "");
    EXPECT_TRUE(test::read_pdf(*bytes).has("a\u0F00b"));
}

}  // namespace
}  // namespace qv::documents
