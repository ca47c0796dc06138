/*
 * Collects drawing calls as PDF operators, one string per page, and turns them into a file in
 * bytes(). Text is either shaped and written as glyph ids of the embedded faces or, without those,
 * written as WinAnsi bytes in a built-in font. Drawing also notes the fonts, glyphs and images
 * used, and bytes() writes these after the pages and names them in the shared resource dictionary.
 * The names written while drawing, /F and /Im with a number, must therefore match those given out
 * at the end.
 */
#include "services/documents/pdf_writer.hpp"

#include <initializer_list>
#include <memory>
#include <utility>

#include "services/documents/missing_letters.hpp"
#include "services/documents/pdf_faces.hpp"
#include "services/documents/pdf_fonts.hpp"
#include "services/documents/text_shaping.hpp"
#include "services/documents/pdf_objects.hpp"
#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace {

// The characters of WinAnsi's 0x80-0x9F range.
struct WinAnsiExtra {
    char32_t cp;
    unsigned char code;
};
// In code order; 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no entry, so nothing is ever mapped to them.
constexpr WinAnsiExtra kWinAnsiExtras[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

}  // namespace

// Writes one byte per character, so "é", two bytes in UTF-8, comes out as the single byte 0xE9,
// and the input's length is room enough.
std::string to_win_ansi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto cp = next_code_point(text, pos);
        pos += cp.length;
        const char32_t c = cp.value;
        if (c == U'\t') {
            out += ' ';
        } else if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) {
            // In these two ranges the code point is the WinAnsi byte itself. 0x7F and the controls
            // 0x80-0x9F are left out and end as "?" below.
            out += static_cast<char>(c);
        } else {
            char mapped = '?';
            for (const auto& e : kWinAnsiExtras) {
                if (e.cp == c) mapped = static_cast<char>(e.code);
            }
            out += mapped;
        }
    }
    return out;
}

// One page as drawn so far. PdfLayer holds a bare pointer to it, so its address must not change
// while the document lives.
struct PdfPageContent {
    float width_pt = 0;
    float height_pt = 0;
    std::string ops;  // the content stream
};

// The document's own copy of a picture, so the caller's may go once image() returns. Its position
// in images_ plus one is its /Im number.
struct PdfDocument::Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // RGB, rows top to bottom
};

namespace pdf_writer_detail {

// Converts millimetres to the points PDF counts in: 210 mm becomes 595.276.
void append_point(std::string& ops, float mm) { append_pdf_number(ops, mm * kPointsPerMm); }

// Hex needs no escaping of brackets or backslashes, whatever the bytes: "Hi" becomes <4869>.
void append_hex_bytes(std::string& ops, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    ops += '<';
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        ops += kHex[b >> 4];
        ops += kHex[b & 0xF];
    }
    ops += '>';
}

// A glyph id as the four hex digits of a two-byte code.
void append_glyph(std::string& ops, std::uint16_t gid) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) ops += kHex[(gid >> shift) & 0xF];
}

// One shaped run as TJ arrays: each glyph at its shaped advance (the
// adjustment after it is its width in the font less that advance), a
// glyph's horizontal offset as adjustments around it and its vertical
// offset as a text rise of its own.
void append_shaped_run(std::string& ops, const PdfFace& face, const ShapedRun& run, float size_pt) {
    ops += '[';
    // True while a hex string is open in the array. Numbers must stand outside it, so it is closed
    // before each adjustment and reopened by the next glyph.
    bool in_hex = false;
    const auto close_hex = [&] {
        if (in_hex) ops += '>';
        in_hex = false;
    };
    const auto adjust = [&](int thousandths) {
        // Skipping zeros lets glyphs at their natural widths share one hex string.
        if (thousandths == 0) return;
        close_hex();
        ops += ' ' + std::to_string(thousandths) + ' ';
    };
    for (const auto& g : run.glyphs) {
        // TJ subtracts its numbers, in thousandths of the font size, so an offset of 30 is written
        // as -30 and moves the glyph right.
        adjust(-g.x_offset);
        if (g.y_offset != 0) {
            // The rise is an operator and can't stand inside an array, so the array is ended, the
            // glyph shown alone, the rise put back to 0 and a new array begun. An offset of 100 at
            // 12 pt gives a rise of 1.2.
            close_hex();
            ops += "] TJ ";
            append_pdf_number(ops, static_cast<float>(g.y_offset) * size_pt / 1000.0f);
            ops += " Ts [<";
            append_glyph(ops, g.gid);
            ops += ">] TJ 0 Ts [";
        } else {
            if (!in_hex) ops += '<';
            in_hex = true;
            append_glyph(ops, g.gid);
        }
        // Brings the position to the start plus the shaped advance: a width of 556 with an advance
        // of 500 gives 56, pulling the next glyph left. Adding x_offset undoes the shift made
        // before the glyph.
        adjust(face.advance_thousandths(g.gid) - g.advance + g.x_offset);
    }
    close_hex();
    ops += "] TJ";
}

// True when a left-to-right run's glyphs, read in drawing order through the
// ToUnicode map, would not spell its text (a vowel sign drawn before its
// consonant, a glyph noted earlier for other letters): such a run carries
// its text as ActualText. Right-to-left runs are read back in reverse by a
// viewer and spell their text through the map.
bool needs_actual_text(const PdfFontSet& fonts, const ShapedRun& run, std::string_view text) {
    if (run.rtl) return false;
    std::size_t pos = 0;
    for (const auto& g : run.glyphs) {
        const std::u32string* read = fonts.glyph_text(run.face, g.gid);
        if (!read) return true;
        // One glyph may stand for several letters, as a ligature does, so each is matched in turn
        // against the text.
        for (const char32_t c : *read) {
            if (pos >= text.size()) return true;
            const auto cp = next_code_point(text, pos);
            if (cp.value != c) return true;
            pos += cp.length;
        }
    }
    // Text left over means some letters have no glyph that reads as them.
    return pos != text.size();
}

}  // namespace pdf_writer_detail

PdfDocument::PdfDocument(std::string_view title)
    : title_(title), fonts_(std::make_unique<PdfFontSet>()), missing_(MissingLetters::current()) {
    // Both fonts point to the same set; only the flag tells them apart, and text() uses the
    // pointer just to check that a font was given.
    regular_ = {fonts_.get(), false};
    bold_ = {fonts_.get(), true};
}

bool PdfDocument::embeds_fonts() const { return fonts_ && fonts_->embedded(); }

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
PdfDocument::~PdfDocument() = default;

PdfLayer PdfDocument::add_page(float width_mm, float height_mm) {
    auto page = std::make_unique<PdfPageContent>();
    page->width_pt = width_mm * kPointsPerMm;
    page->height_pt = height_mm * kPointsPerMm;
    page->ops.reserve(4096);
    // Each page has its own allocation, so layers given out earlier stay valid when the vector
    // grows.
    pages_.push_back(std::move(page));
    return {this, pages_.back().get()};
}

// An index past the last page throws std::out_of_range.
PdfLayer PdfDocument::page(std::size_t index) { return {this, pages_.at(index).get()}; }

void PdfDocument::text(PdfLayer layer, PdfFont font, float size_pt, float x_mm, float y_mm, std::string_view text) {
    auto* page = layer.page;
    if (!page || !font.font || text.empty()) return;
    auto& ops = page->ops;
    if (!fonts_->embedded()) {
        // Noted so that the font set knows, when bytes() has it write the fonts, that this
        // built-in face was used.
        fonts_->note_builtin(font.bold);
        ops += "BT ";
        pdf_writer_detail::append_point(ops, x_mm);
        ops += ' ';
        pdf_writer_detail::append_point(ops, y_mm);
        ops += " Td /F" + std::to_string(PdfFontSet::builtin_resource_number(font.bold)) + ' ';
        append_pdf_number(ops, size_pt);
        ops += " Tf ";
        pdf_writer_detail::append_hex_bytes(ops, to_win_ansi(text));
        ops += " Tj ET\n";
        return;
    }
    // The result has to stay held to the end of the function, since shaped only refers into it.
    const auto kept = shape_pdf_text_kept(text, font.bold);
    const ShapedText& shaped = *kept;
    // Done before the early return, so letters are recorded even when the text gives no run to
    // draw.
    if (missing_ && !shaped.missing.empty()) missing_->note(shaped.missing);
    if (shaped.runs.empty()) return;
    // Must come before the loop: needs_actual_text looks up each glyph's letters in the set, which
    // has to know this text's glyphs by then.
    fonts_->note(shaped);
    ops += "BT ";
    pdf_writer_detail::append_point(ops, x_mm);
    ops += ' ';
    pdf_writer_detail::append_point(ops, y_mm);
    ops += " Td";
    // Each run continues where the one before it ended (a shown text moves
    // the text position on by its widths less its adjustments).
    for (const auto& run : shaped.runs) {
        // The run's bounds count bytes in shaped.text, so they must be applied to that string and
        // not to the parameter.
        const auto run_text = std::string_view(shaped.text).substr(run.begin, run.end - run.begin);
        // True when the glyphs do not spell the run, which is then wrapped in a marked span
        // carrying its text; the EMC after the run must pair with this BDC.
        const bool spelled = pdf_writer_detail::needs_actual_text(*fonts_, run, run_text);
        if (spelled) ops += " /Span << /ActualText " + pdf_text_string(run_text) + " >> BDC";
        ops += " /F" + std::to_string(PdfFontSet::resource_number(run.face)) + ' ';
        append_pdf_number(ops, size_pt);
        ops += " Tf ";
        pdf_writer_detail::append_shaped_run(ops, *pdf_face(run.face), run, size_pt);
        if (spelled) ops += " EMC";
    }
    ops += " ET\n";
}

void PdfDocument::line(PdfLayer layer, float x1_mm, float y1_mm, float x2_mm, float y2_mm, float r, float g, float b,
                       float width_pt) {
    auto* page = layer.page;
    if (!page) return;
    auto& ops = page->ops;
    // RG sets the stroke colour and w the width. Both persist in the graphics state, so every line
    // sets its own.
    for (const float c : {r, g, b}) {
        append_pdf_number(ops, c);
        ops += ' ';
    }
    ops += "RG ";
    append_pdf_number(ops, width_pt);
    ops += " w ";
    pdf_writer_detail::append_point(ops, x1_mm);
    ops += ' ';
    pdf_writer_detail::append_point(ops, y1_mm);
    ops += " m ";
    pdf_writer_detail::append_point(ops, x2_mm);
    ops += ' ';
    pdf_writer_detail::append_point(ops, y2_mm);
    ops += " l S\n";
}

void PdfDocument::image(PdfLayer layer, const RgbImage& img, float x_mm, float y_mm, float dpi) {
    auto* page = layer.page;
    if (!page || img.width == 0 || img.height == 0 || dpi <= 0) return;
    // Widening the first factor makes the product 64-bit where size_t is: 70000 by 70000 pixels
    // would overflow 32 bits.
    if (img.pixels.size() < std::size_t{img.width} * img.height * 3) return;
    // An image drawn again (a logo on every page) is written once.
    std::size_t index = 0;
    // Sizes are compared first, so the pixels are read only for pictures of equal dimensions.
    while (index < images_.size() && !(images_[index].width == img.width && images_[index].height == img.height &&
                                       images_[index].pixels == img.pixels))
        ++index;
    if (index == images_.size()) images_.push_back({img.width, img.height, img.pixels});
    // At 72 points to the inch, 300 pixels at 150 dpi come to 144 points, or two inches.
    const float w_pt = static_cast<float>(img.width) * 72.0f / dpi;
    const float h_pt = static_cast<float>(img.height) * 72.0f / dpi;
    auto& ops = page->ops;
    // PDF draws an image into a unit square, so the matrix stretches it to its size and moves its
    // corner to the position. The q and Q keep that scaling from later drawing.
    ops += "q ";
    append_pdf_number(ops, w_pt);
    ops += " 0 0 ";
    append_pdf_number(ops, h_pt);
    ops += ' ';
    pdf_writer_detail::append_point(ops, x_mm);
    ops += ' ';
    pdf_writer_detail::append_point(ops, y_mm);
    ops += " cm /Im" + std::to_string(index + 1) + " Do Q\n";
}

// Each call needs a later restore_state on the same page, which also undoes any translate made in
// between.
void PdfDocument::save_state(PdfLayer layer) {
    if (layer.page) layer.page->ops += "q\n";
}

void PdfDocument::restore_state(PdfLayer layer) {
    if (layer.page) layer.page->ops += "Q\n";
}

// Takes points, unlike the millimetres of the drawing calls. Shifts add up until the state is
// restored.
void PdfDocument::translate(PdfLayer layer, float dx_pt, float dy_pt) {
    if (!layer.page) return;
    auto& ops = layer.page->ops;
    ops += "1 0 0 1 ";
    append_pdf_number(ops, dx_pt);
    ops += ' ';
    append_pdf_number(ops, dy_pt);
    ops += " cm\n";
}

Result<std::vector<std::uint8_t>> PdfDocument::bytes() {
    PdfObjects objects;
    // Reserved ahead because pages name the tree and the resources, whose contents are known only
    // once all pages, images and fonts are written.
    const int catalog = objects.reserve();
    const int tree = objects.reserve();
    const int info = objects.reserve();
    const int resources = objects.reserve();
    // A document always has a page.
    if (pages_.empty()) add_page(215.9f, 279.4f);
    std::string kids;
    for (const auto& page : pages_) {
        const int node = objects.reserve();
        const int content = objects.reserve();
        objects.stream(content, "", page->ops);
        std::string dict = "<< /Type /Page /Parent " + std::to_string(tree) + " 0 R /MediaBox [0 0 ";
        append_pdf_number(dict, page->width_pt);
        dict += ' ';
        append_pdf_number(dict, page->height_pt);
        dict += "] /Resources " + std::to_string(resources) + " 0 R /Contents " + std::to_string(content) + " 0 R >>";
        objects.object(node, dict);
        kids += std::to_string(node) + " 0 R ";
        // The content is already in the output, so its memory is released at once; this is why the
        // document can't be drawn on or written again.
        page->ops.clear();
        page->ops.shrink_to_fit();
    }
    std::string images;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const auto& img = images_[i];
        const int obj = objects.reserve();
        objects.stream(obj,
                       " /Type /XObject /Subtype /Image /Width " + std::to_string(img.width) + " /Height " +
                           std::to_string(img.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                       img.pixels);
        // The same index plus one that image() wrote into the page content.
        images += " /Im" + std::to_string(i + 1) + " " + std::to_string(obj) + " 0 R";
    }
    // Returns the entries for the /Font dictionary, so it has to run before the resources object
    // is written.
    const std::string fonts = fonts_->write(objects);
    std::string res = "<< /ProcSet [/PDF /Text /ImageC]";
    if (!fonts.empty()) res += " /Font <<" + fonts + " >>";
    if (!images.empty()) res += " /XObject <<" + images + " >>";
    res += " >>";
    objects.object(resources, res);
    objects.object(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
    objects.object(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
    objects.object(info, "<< /Title " + pdf_text_string(title_) + " /Producer (Quorvane) >>");
    return objects.finish(catalog, info);
}

}  // namespace qv::documents
