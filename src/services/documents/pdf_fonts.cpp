#include "services/documents/pdf_fonts.hpp"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "services/documents/font_subset.hpp"
#include "services/documents/pdf_objects.hpp"
#include "services/documents/pdf_writer.hpp"
#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace pdf_fonts_detail {

// The advance widths of WinAnsi codes 32-255 in the built-in Helvetica and
// Helvetica-Bold, in thousandths of an em (Liberation Sans's, rounded down:
// the faces share their metrics); 0 where the code has no letter.
constexpr std::array<std::uint16_t, 224> kHelvetica = {
    277, 277, 354, 556, 556, 889, 666, 190, 333, 333, 389, 583, 277, 333, 277, 277,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 277, 277, 583, 583, 583, 556,
    1015, 666, 666, 722, 722, 666, 610, 777, 722, 277, 500, 666, 556, 833, 722, 777,
    666, 777, 722, 666, 610, 722, 666, 943, 666, 666, 610, 277, 277, 277, 469, 556,
    333, 556, 556, 500, 556, 556, 277, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 277, 556, 500, 722, 500, 500, 500, 333, 259, 333, 583, 0,
    556, 0, 222, 556, 333, 1000, 556, 556, 333, 1000, 666, 333, 1000, 0, 610, 0,
    0, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 943, 0, 500, 666,
    277, 333, 556, 556, 556, 556, 259, 556, 333, 736, 370, 556, 583, 333, 736, 552,
    399, 548, 333, 333, 333, 576, 537, 333, 333, 333, 365, 556, 833, 833, 833, 610,
    666, 666, 666, 666, 666, 666, 1000, 722, 666, 666, 666, 666, 277, 277, 277, 277,
    722, 722, 777, 777, 777, 777, 777, 583, 777, 722, 722, 722, 722, 666, 666, 610,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 277, 277, 277, 277,
    556, 556, 556, 556, 556, 556, 556, 548, 610, 556, 556, 556, 556, 500, 556, 500,
};
constexpr std::array<std::uint16_t, 224> kHelveticaBold = {
    277, 333, 474, 556, 556, 889, 722, 237, 333, 333, 389, 583, 277, 333, 277, 277,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 583, 583, 583, 610,
    975, 722, 722, 722, 722, 666, 610, 777, 722, 277, 556, 722, 610, 833, 722, 777,
    666, 777, 722, 666, 610, 722, 666, 943, 666, 666, 610, 333, 277, 333, 583, 556,
    333, 556, 610, 556, 610, 556, 333, 610, 610, 277, 277, 556, 277, 889, 610, 610,
    610, 610, 389, 556, 333, 610, 556, 777, 556, 556, 500, 389, 279, 389, 583, 0,
    556, 0, 277, 556, 500, 1000, 556, 556, 333, 1000, 666, 333, 1000, 0, 610, 0,
    0, 277, 277, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 943, 0, 500, 666,
    277, 333, 556, 556, 556, 556, 279, 556, 333, 736, 370, 556, 583, 333, 736, 552,
    399, 548, 333, 333, 333, 576, 556, 333, 333, 333, 365, 556, 833, 833, 833, 610,
    722, 722, 722, 722, 722, 722, 1000, 722, 666, 666, 666, 666, 277, 277, 277, 277,
    722, 722, 777, 777, 777, 777, 777, 583, 777, 722, 722, 722, 722, 666, 666, 610,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 277, 277, 277, 277,
    610, 610, 610, 610, 610, 610, 610, 548, 610, 610, 610, 610, 610, 556, 610, 556,
};

std::uint16_t helvetica_width(bool bold, unsigned char code) {
    if (code < 32) return 0;
    return (bold ? kHelveticaBold : kHelvetica)[code - 32];
}

// The first of `candidates` that is a file, else "".
std::string first_font_file(std::initializer_list<const char*> candidates) {
    std::error_code ec;
    for (const char* c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    return {};
}

const TrueTypeFace* face_of(PdfFontSlot slot) {
    const auto& faces = pdf_faces();
    switch (slot) {
        case PdfFontSlot::regular: return faces.regular.get();
        case PdfFontSlot::bold: return faces.bold.get();
        case PdfFontSlot::fallback: return faces.fallback.get();
        default: return nullptr;
    }
}

// Each letter of `text` as the embedded faces draw it: emit(slot, letter,
// face, glyph) in order (see PdfFontSet::runs).
template <class Emit>
void walk_letters(bool bold, std::string_view text, Emit&& emit) {
    const auto& faces = pdf_faces();
    const TrueTypeFace* own = bold ? faces.bold.get() : faces.regular.get();
    const PdfFontSlot own_slot = bold ? PdfFontSlot::bold : PdfFontSlot::regular;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto cp = next_code_point(text, pos);
        pos += cp.length;
        char32_t c = cp.value;
        if (c == U'\t') c = U' ';
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // controls print nothing
        if (c > 0xFFFF) c = U'?';
        std::uint16_t gid = own->glyph(c);
        if (gid == 0 && c != U' ' && faces.fallback) {
            if (const auto other = faces.fallback->glyph(c); other != 0) {
                emit(PdfFontSlot::fallback, c, *faces.fallback, other);
                continue;
            }
        }
        emit(own_slot, c, *own, gid);
    }
}

void append_hex(std::string& out, unsigned v, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// The ToUnicode map of character ids 1.. to `letters` (one letter each), as
// bfchar entries in blocks of at most 100.
std::string to_unicode_cmap(const std::vector<char32_t>& letters) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::size_t> mapped;
    for (std::size_t cid = 1; cid < letters.size(); ++cid)
        if (letters[cid] != 0) mapped.push_back(cid);
    for (std::size_t i = 0; i < mapped.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            out += '<';
            append_hex(out, static_cast<unsigned>(mapped[k]), 4);
            out += "> <";
            append_hex(out, static_cast<unsigned>(letters[mapped[k]]), 4);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Six capital letters naming one subset (the same glyphs, the same tag).
std::string subset_tag(const std::vector<std::uint16_t>& glyphs, PdfFontSlot slot) {
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(slot);
    for (const auto g : glyphs) h = (h ^ g) * 1099511628211ull;
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + h % 26);
        h /= 26;
    }
    return tag;
}

int scaled(int units, std::uint16_t per_em) { return units * 1000 / per_em; }

}  // namespace pdf_fonts_detail

const PdfFontFiles& pdf_font_files() {
    using pdf_fonts_detail::first_font_file;
    static const PdfFontFiles files{
        first_font_file({"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                         "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}),
        first_font_file({"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                         "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"}),
        first_font_file({"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                         "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"}),
    };
    return files;
}

const PdfFaces& pdf_faces() {
    static const PdfFaces faces = [] {
        PdfFaces f;
        const auto& files = pdf_font_files();
        f.regular = TrueTypeFace::load(files.regular);
        f.bold = TrueTypeFace::load(files.bold);
        if (!f.regular || !f.bold) {
            f.regular.reset();
            f.bold.reset();
        } else {
            f.fallback = TrueTypeFace::load(files.fallback);
        }
        return f;
    }();
    return faces;
}

struct PdfFontSet::Used {
    PdfFontSlot slot;
    std::vector<std::uint16_t> glyphs{0};  // the face's glyph of each character id
    std::vector<char32_t> letters{0};      // the letter of each character id
    std::array<std::uint16_t, 0x300> latin{};
    std::unordered_map<char32_t, std::uint16_t> others;

    // The character id of `letter` (drawn by `glyph`), given on first use.
    std::uint16_t id(char32_t letter, std::uint16_t glyph) {
        std::uint16_t* known = nullptr;
        if (letter < latin.size()) {
            known = &latin[letter];
        } else {
            known = &others[letter];
        }
        if (*known == 0) {
            if (glyphs.size() >= 0xFFFF) return 0;
            *known = static_cast<std::uint16_t>(glyphs.size());
            glyphs.push_back(glyph);
            letters.push_back(letter);
        }
        return *known;
    }
};

PdfFontSet::PdfFontSet() : used_(5) {}
PdfFontSet::~PdfFontSet() = default;

bool PdfFontSet::embedded() const { return pdf_faces().embedded(); }

PdfFontSet::Used& PdfFontSet::used(PdfFontSlot slot) {
    auto& u = used_[static_cast<std::size_t>(slot)];
    if (!u) {
        u = std::make_unique<Used>();
        u->slot = slot;
    }
    return *u;
}

std::vector<PdfFontSet::Run> PdfFontSet::runs(bool bold, std::string_view text) {
    std::vector<Run> out;
    if (text.empty()) return out;
    if (!embedded()) {
        const auto slot = bold ? PdfFontSlot::helvetica_bold : PdfFontSlot::helvetica;
        used(slot);
        out.push_back({slot, to_win_ansi(text)});
        return out;
    }
    pdf_fonts_detail::walk_letters(bold, text, [&](PdfFontSlot slot, char32_t c, const TrueTypeFace&, std::uint16_t gid) {
        const auto id = used(slot).id(c, gid);
        if (out.empty() || out.back().font != slot) out.push_back({slot, {}});
        out.back().codes += static_cast<char>(id >> 8);
        out.back().codes += static_cast<char>(id & 0xFF);
    });
    return out;
}

float PdfFontSet::width_em(bool bold, std::string_view text) {
    std::uint32_t thousandths = 0;
    if (!pdf_faces().embedded()) {
        for (const char ch : to_win_ansi(text))
            thousandths += pdf_fonts_detail::helvetica_width(bold, static_cast<unsigned char>(ch));
    } else {
        pdf_fonts_detail::walk_letters(bold, text, [&](PdfFontSlot, char32_t, const TrueTypeFace& face,
                                                       std::uint16_t gid) { thousandths += face.advance_thousandths(gid); });
    }
    return static_cast<float>(thousandths) / 1000.0f;
}

std::string PdfFontSet::write(PdfObjects& objects) const {
    using namespace pdf_fonts_detail;
    std::string resources;
    for (std::size_t s = 0; s < used_.size(); ++s) {
        const auto& u = used_[s];
        if (!u) continue;
        const int type0 = objects.reserve();
        resources += " /F" + std::to_string(s + 1) + " " + std::to_string(type0) + " 0 R";
        if (u->slot == PdfFontSlot::helvetica || u->slot == PdfFontSlot::helvetica_bold) {
            const bool bold = u->slot == PdfFontSlot::helvetica_bold;
            std::string dict = bold ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold"
                                    : "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica";
            dict += " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 /Widths [";
            for (unsigned code = 32; code < 256; ++code) {
                if (code > 32) dict += ' ';
                dict += std::to_string(helvetica_width(bold, static_cast<unsigned char>(code)));
            }
            dict += "] >>";
            objects.object(type0, dict);
            continue;
        }
        const TrueTypeFace& face = *face_of(u->slot);
        const auto em = face.units_per_em();
        const std::string base = subset_tag(u->glyphs, u->slot) + "+" + face.postscript_name();
        const int cid_font = objects.reserve();
        const int descriptor = objects.reserve();
        const int file = objects.reserve();
        const int cmap = objects.reserve();
        const auto subset = truetype_subset(face, u->glyphs);
        objects.stream(file, " /Length1 " + std::to_string(subset.size()), subset);
        std::string d = "<< /Type /FontDescriptor /FontName /" + base + " /Flags 4 /FontBBox [";
        d += std::to_string(scaled(face.x_min, em)) + " " + std::to_string(scaled(face.y_min, em)) + " " +
             std::to_string(scaled(face.x_max, em)) + " " + std::to_string(scaled(face.y_max, em)) + "]";
        d += " /ItalicAngle ";
        append_pdf_number(d, face.italic_angle);
        d += " /Ascent " + std::to_string(scaled(face.ascender, em)) + " /Descent " +
             std::to_string(scaled(face.descender, em)) + " /CapHeight " +
             std::to_string(scaled(face.cap_height, em)) + " /StemV 80 /FontFile2 " + std::to_string(file) +
             " 0 R >>";
        objects.object(descriptor, d);
        std::string c = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                        std::to_string(descriptor) + " 0 R /DW 1000 /W [0 [";
        for (std::size_t i = 0; i < u->glyphs.size(); ++i) {
            if (i) c += ' ';
            c += std::to_string(face.advance_thousandths(u->glyphs[i]));
        }
        c += "]] /CIDToGIDMap /Identity >>";
        objects.object(cid_font, c);
        objects.stream(cmap, "", to_unicode_cmap(u->letters));
        objects.object(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + base +
                                  " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_font) +
                                  " 0 R] /ToUnicode " + std::to_string(cmap) + " 0 R >>");
    }
    return resources;
}

}  // namespace qv::documents
