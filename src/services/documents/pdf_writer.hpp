// The thin PDF writer under every document: pages of any size in
// millimetres, a regular and a bold font, text placed by its baseline start,
// grey lines, RGB images, the graphics state with a translation, and the
// bytes out. Positions are millimetres from the bottom-left corner. Pages are
// kept as drawn until bytes() writes the file, so any page can still be drawn
// on; every page shares one resource dictionary.
//
// Text is UTF-8 and printed as written: shaped by HarfBuzz in runs of one
// face, script and direction, the runs in visual order (text_shaping.hpp),
// each glyph placed at its shaped advance and offset. The faces are
// Liberation Sans and its bold (metrically Helvetica's, so every layout
// keeps its widths), Noto Sans Arabic, Hebrew and Devanagari, and Droid Sans
// Fallback for what they lack (pdf_faces.hpp), embedded as subsets of the
// glyphs the document draws; pdf_text_width measures text by the same
// shaping. The font files are Debian's (scripts/install-deps.sh installs
// them), read once per program; where Liberation Sans is missing the
// document falls back to the built-in Helvetica in WinAnsi (see
// to_win_ansi), where any other letter prints as "?".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::documents {

inline constexpr float kPointsPerMm = 2.834646f;

class MissingLetters;
class PdfDocument;
class PdfFontSet;

struct PdfPageContent;

// A page to draw on (its one content layer).
struct PdfLayer {
    PdfDocument* doc = nullptr;
    PdfPageContent* page = nullptr;
};

// A font of the document: its regular or its bold face.
struct PdfFont {
    const void* font = nullptr;  // the document's font set; null: no font
    bool bold = false;
};

// 8-bit RGB pixels, rows top to bottom, 3 bytes per pixel.
struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// `text` (UTF-8) in the WinAnsi encoding of the built-in fonts: ASCII and
// Latin-1 as they are, the 27 extra characters of the 0x80-0x9F range ("€",
// "—", curly quotes, ...) to their codes, a tab to a space, and every other
// character (controls, other scripts, ill-formed bytes) to "?".
std::string to_win_ansi(std::string_view text);

class PdfDocument {
public:
    // A document titled `title` (the PDF information title) with no page yet.
    // The letters its text cannot draw are noted in the missing-letters
    // record current on this thread now (missing_letters.hpp), which must
    // stay open while the document is drawn on.
    explicit PdfDocument(std::string_view title);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    PdfLayer add_page(float width_mm, float height_mm);
    PdfFont font(bool bold) const { return bold ? bold_ : regular_; }
    std::size_t page_count() const { return pages_.size(); }
    PdfLayer page(std::size_t index);

    void text(PdfLayer layer, PdfFont font, float size_pt, float x_mm, float y_mm, std::string_view text);
    // A straight line in the stroke colour (0..1 components), `width_pt` wide.
    void line(PdfLayer layer, float x1_mm, float y1_mm, float x2_mm, float y2_mm, float r, float g, float b,
              float width_pt);
    // The image with its bottom-left corner at (x, y), printed at `dpi`
    // (width_px × 25.4 / dpi millimetres wide).
    void image(PdfLayer layer, const RgbImage& img, float x_mm, float y_mm, float dpi);
    void save_state(PdfLayer layer);
    void restore_state(PdfLayer layer);
    void translate(PdfLayer layer, float dx_pt, float dy_pt);

    // The whole document as bytes, with the subsets of the fonts it used.
    // The document is spent: nothing more is drawn on it after. Never fails
    // today; the validation error "Failed to save PDF: ..." is kept for a
    // writer that can.
    Result<std::vector<std::uint8_t>> bytes();

    // True when the text is set in the embedded fonts (false: built-in
    // Helvetica in WinAnsi).
    bool embeds_fonts() const;

private:
    struct Image;
    std::string title_;
    std::unique_ptr<PdfFontSet> fonts_;
    MissingLetters* missing_ = nullptr;  // not owned; null: noted nowhere
    PdfFont regular_;
    PdfFont bold_;
    std::vector<std::unique_ptr<PdfPageContent>> pages_;
    std::vector<Image> images_;
};

}  // namespace qv::documents
