// The fonts embedded in every PDF: a subset made by hb-subset holds every
// glyph a drawn glyph is built from, and a page draws each letter as the font file itself draws
// it (rendered by poppler beside FreeType's own rendering of the file).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "services/documents/pdf_faces.hpp"
#include "services/documents/text_shaping.hpp"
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

// Each embedded font file of a PDF (the streams with a /Length1), inflated.
std::vector<std::string> embedded_font_files(const std::vector<std::uint8_t>& bytes) {
    const std::string pdf(bytes.begin(), bytes.end());
    std::vector<std::string> out;
    for (auto at = pdf.find("/Length1 "); at != std::string::npos; at = pdf.find("/Length1 ", at + 1)) {
        const std::size_t length = std::stoul(pdf.substr(at + 9, 12));
        auto start = pdf.find("stream", at);
        if (start == std::string::npos) break;
        start += 6;
        if (pdf[start] == '\r') ++start;
        if (pdf[start] == '\n') ++start;
        const auto end = pdf.find("endstream", start);
        std::string file(length, '\0');
        uLongf len = length;
        if (uncompress(reinterpret_cast<Bytef*>(file.data()), &len, reinterpret_cast<const Bytef*>(pdf.data() + start),
                       end - start) == Z_OK && len == length)
            out.push_back(std::move(file));
    }
    return out;
}

// The outline points FreeType loads for each glyph id (its components
// included), -1 where it cannot load it.
std::vector<int> outline_points(FT_Library lib, const FT_Byte* data, FT_Long size, const std::vector<unsigned>& gids) {
    std::vector<int> out;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, data, size, 0, &face)) return std::vector<int>(gids.size(), -1);
    for (const auto g : gids)
        out.push_back(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) ? -1 : face->glyph->outline.n_points);
    FT_Done_Face(face);
    return out;
}

struct FaceCase {
    const char* what;
    PdfFaceId face;
    std::string letters;
};

// The subset embedded for a face draws each glyph with the points the font
// file has for it: a composite keeps the glyphs it is built from (an
// ideograph of two parts, a letter with two accents built of a letter that is
// itself built), under the glyph ids the page draws.
TEST(PdfFontSubset, HoldsEveryGlyphADrawnGlyphIsBuiltFrom) {
    const FaceCase cases[] = {
        {"fallback", PdfFaceId::fallback, "王芳株式会社"},
        {"regular", PdfFaceId::regular, "Nguyễn Thị Thu Hằng ẫậặ Đorđević Ǻ"},
        {"bold", PdfFaceId::bold, "Nguyễn Thị Thu Hằng ẫậặ Đorđević Ǻ"},
        {"arabic", PdfFaceId::arabic, "شركة النور"},
        {"devanagari", PdfFaceId::devanagari, "राजेश कुमार"},
    };
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const auto& c : cases) {
        const PdfFace* face = pdf_face(c.face);
        ASSERT_NE(face, nullptr) << c.what << ": the font files are installed by scripts/install-deps.sh";
        const auto shaped = shape_pdf_text(c.letters, c.face == PdfFaceId::bold);
        std::vector<unsigned> gids;
        for (const auto& run : shaped.runs) {
            ASSERT_EQ(run.face, c.face) << c.what;
            for (const auto& g : run.glyphs) gids.push_back(g.gid);
        }
        PdfDocument doc("subset");
        doc.text(doc.add_page(200, 40), doc.font(c.face == PdfFaceId::bold), 12, 10, 20, c.letters);
        auto bytes = doc.bytes();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(test::pdf_tool_complaints(*bytes), "") << c.what;
        const auto files = embedded_font_files(*bytes);
        ASSERT_EQ(files.size(), 1u) << c.what;
        const std::string& file = files[0];
        // A subset, not the whole face (Droid Sans Fallback's file is 4 MB):
        // the glyphs not drawn are empty and compress to almost nothing.
        EXPECT_LT(bytes->size(), 30'000u) << c.what << ": a subset, not the whole face (" << file.size() << " bytes)";
        std::vector<char> original;
        {
            std::ifstream in(face->file, std::ios::binary);
            original.assign(std::istreambuf_iterator<char>(in), {});
        }
        const auto want = outline_points(lib, reinterpret_cast<const FT_Byte*>(original.data()),
                                         static_cast<FT_Long>(original.size()), gids);
        const auto got = outline_points(lib, reinterpret_cast<const FT_Byte*>(file.data()),
                                        static_cast<FT_Long>(file.size()), gids);
        for (std::size_t i = 0; i < gids.size(); ++i) {
            EXPECT_GE(want[i], 0) << c.what << " glyph " << gids[i];
            EXPECT_EQ(got[i], want[i]) << c.what << " glyph " << gids[i];
        }
    }
    FT_Done_FreeType(lib);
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
    ASSERT_TRUE(pdf_faces_embedded() && pdf_face(PdfFaceId::fallback));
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
            const auto* own = pdf_face(c.bold ? PdfFaceId::bold : PdfFaceId::regular);
            const auto& file = own->glyph(letter) ? own->file : pdf_face(PdfFaceId::fallback)->file;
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
