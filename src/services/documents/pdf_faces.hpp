// The font faces every PDF can be set in, read once per program from
// Debian's font files and shared by every thread (HarfBuzz faces and fonts,
// made immutable).
//
// Liberation Sans and its bold (Helvetica's metrics) set Latin, Greek and
// Cyrillic; Noto Sans Arabic, Hebrew and Devanagari (DejaVu Sans for Arabic
// and Hebrew, FreeSans for Devanagari where Noto is missing) set those
// scripts; Droid Sans Fallback sets what the others lack (Chinese, Japanese,
// Korean). The letters none of them has are set in a face found among the
// installed fonts (pdf_found_face). Where Liberation Sans is missing nothing
// is embedded and the text is set in the built-in Helvetica (pdf_fonts.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct hb_face_t;
struct hb_font_t;

namespace qv::documents {

// The faces by role; a bold role falls back to its regular file where the
// bold one is missing.
enum class PdfFaceId : std::uint8_t {
    regular,
    bold,
    fallback,
    arabic,
    arabic_bold,
    hebrew,
    hebrew_bold,
    devanagari,
    devanagari_bold,
};
// The faces above, then as many found among the installed fonts
// (pdf_found_face), numbered from kPdfFixedFaceCount in the order found.
inline constexpr std::size_t kPdfFixedFaceCount = 9;
inline constexpr std::size_t kPdfFoundFaceCount = 32;
inline constexpr std::size_t kPdfFaceCount = kPdfFixedFaceCount + kPdfFoundFaceCount;

struct PdfFace {
    PdfFace() = default;
    ~PdfFace();  // destroys the font and the face
    PdfFace(const PdfFace&) = delete;
    PdfFace& operator=(const PdfFace&) = delete;

    std::string file;
    hb_face_t* face = nullptr;  // owned
    hb_font_t* font = nullptr;  // owned, at a scale of the face's units per em
    unsigned units_per_em = 1000;
    unsigned glyph_count = 0;
    // The PostScript name, letters, digits and "-" only ("Font" when none).
    std::string postscript_name;
    // In thousandths of an em: the bounding box of all glyphs, ascender,
    // descender (negative), capital height; the italic angle in degrees.
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    int ascender = 0, descender = 0, cap_height = 0;
    float italic_angle = 0;

    // The face's own glyph for `c` (its character map), 0 when it has none.
    std::uint16_t glyph(char32_t c) const;
    // The advance width of `gid` in thousandths of an em, rounded down.
    int advance_thousandths(std::uint16_t gid) const;
    // Font units to thousandths of an em, rounded down (toward minus
    // infinity), so sums of rounded advances are what a viewer adds up.
    int thousandths(int units) const;
};

// The face in that role (or found), or null when its files are missing or
// unreadable, or no face was found in that place.
const PdfFace* pdf_face(PdfFaceId id);

// A face for a letter that none of the faces above has (Thai, Khmer,
// Georgian, Ethiopic and any other script), found among the installed fonts
// as fontconfig finds them: the best sans-serif match of the weight (bold or
// regular) whose character map has the letter, a TrueType font with glyph
// outlines (as the PDFs embed them). A face found once is asked first for
// the next letters. None when no installed font has the letter, when the
// faces are not embedded (pdf_faces_embedded()), or when every place for a
// found face is taken. Safe from any thread.
std::optional<PdfFaceId> pdf_found_face(char32_t c, bool bold);

// True when text is set in the embedded faces: Liberation Sans and its bold
// are both there.
bool pdf_faces_embedded();

}  // namespace qv::documents
