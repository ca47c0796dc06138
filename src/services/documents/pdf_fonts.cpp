#include "services/documents/pdf_fonts.hpp"

#include <hpdf.h>
#include <hpdf_fontdef.h>

#include <utility>

#include "services/documents/pdf_writer.hpp"
#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace {

// A TrueType font file embedded as a subset with the UTF-8 encoding; the font
// and its definition (for the glyph lookup), or two nulls when the file
// cannot be used.
std::pair<HPDF_Font, HPDF_FontDef> load_embedded_font(HPDF_Doc doc, const std::string& path) {
    if (!doc || path.empty()) return {nullptr, nullptr};
    const char* name = HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_TRUE);
    if (!name) return {nullptr, nullptr};
    HPDF_FontDef def = HPDF_GetFontDef(doc, name);
    HPDF_Font font = HPDF_GetFont(doc, name, "UTF-8");
    if (!def || !font) return {nullptr, nullptr};
    return {font, def};
}

// Whether the font has a glyph of its own for `c` (glyph 0 is the blank box
// of a missing letter). Code points beyond the Basic Multilingual Plane are
// outside the fonts' 16-bit character maps.
bool has_glyph(HPDF_FontDef def, char32_t c) {
    return def && c <= 0xFFFF && HPDF_TTFontDef_GetGlyphid(def, static_cast<HPDF_UINT16>(c)) != 0;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

PdfFontSet::PdfFontSet(void* doc) : doc_(doc) {
    auto* d = static_cast<HPDF_Doc>(doc);
    if (!d) return;
    const auto& files = pdf_font_files();
    if (!files.regular.empty() && !files.bold.empty()) {
        HPDF_UseUTFEncodings(d);
        const auto [regular, regular_def] = load_embedded_font(d, files.regular);
        const auto [bold, bold_def] = load_embedded_font(d, files.bold);
        if (regular && bold) {
            regular_ = regular;
            bold_ = bold;
            regular_def_ = regular_def;
            bold_def_ = bold_def;
            embedded_ = true;
            return;
        }
    }
    regular_ = HPDF_GetFont(d, "Helvetica", "WinAnsiEncoding");
    bold_ = HPDF_GetFont(d, "Helvetica-Bold", "WinAnsiEncoding");
}

void* PdfFontSet::fallback() {
    if (!fallback_tried_) {
        fallback_tried_ = true;
        const auto [font, def] = load_embedded_font(static_cast<HPDF_Doc>(doc_), pdf_font_files().fallback);
        fallback_ = font;
        fallback_def_ = def;
    }
    return fallback_;
}

std::vector<PdfFontSet::Run> PdfFontSet::runs(bool bold, std::string_view text) {
    std::vector<Run> out;
    void* own = face(bold);
    if (!own || text.empty()) return out;
    if (!embedded_) {
        out.push_back({own, to_win_ansi(text)});
        return out;
    }
    auto* def = static_cast<HPDF_FontDef>(bold ? bold_def_ : regular_def_);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto cp = next_code_point(text, pos);
        pos += cp.length;
        char32_t c = cp.value;
        if (c == U'\t') c = U' ';
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // controls print nothing
        void* use = own;
        if (c > 0xFFFF) {
            c = U'?';
        } else if (c != U' ' && !has_glyph(def, c) && fallback() &&
                   has_glyph(static_cast<HPDF_FontDef>(fallback_def_), c)) {
            use = fallback_;
        }
        if (out.empty() || out.back().font != use) out.push_back({use, {}});
        append_utf8(out.back().text, c);
    }
    return out;
}

float PdfFontSet::width_em(bool bold, std::string_view text) {
    HPDF_UINT thousandths = 0;
    for (const auto& run : runs(bold, text)) {
        const auto w = HPDF_Font_TextWidth(static_cast<HPDF_Font>(run.font),
                                           reinterpret_cast<const HPDF_BYTE*>(run.text.data()),
                                           static_cast<HPDF_UINT>(run.text.size()));
        thousandths += w.width;
    }
    return static_cast<float>(thousandths) / 1000.0f;
}

}  // namespace qv::documents
