// Text as the PDF writer draws it: cut into runs of one face, one script and
// one direction, each run shaped by HarfBuzz (joining, ligatures, marks,
// kerning), the runs in visual order (bidi_runs.hpp).
//
// The text is cleaned first: a tab becomes a space and other controls are
// dropped. Each character is drawn by the first face of its script's chain
// that has it (Arabic: Noto Sans Arabic, then Liberation Sans, then Droid
// Sans Fallback; Hebrew and Devanagari the same with their own; every other
// script Liberation Sans, then Droid Sans Fallback, then the three others;
// a letter none of them has, the face the installed fonts have for it:
// pdf_found_face); spaces, punctuation and marks stay in the face before
// them when it has them. A character no face has is the main face's
// missing-letter box, and is named in `missing`.
//
// Every figure is in whole thousandths of an em, each glyph's advance
// rounded down, so a measured width is the sum a viewer adds up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/documents/pdf_faces.hpp"

namespace qv::documents {

struct ShapedGlyph {
    std::uint32_t cluster = 0;  // the byte offset in the cleaned text where its cluster starts
    std::uint16_t gid = 0;      // the face's own glyph id
    std::int16_t advance = 0;   // thousandths of an em
    std::int16_t x_offset = 0;  // thousandths of an em, from the pen position
    std::int16_t y_offset = 0;  // thousandths of an em, upward
};

struct ShapedRun {
    PdfFaceId face = PdfFaceId::regular;
    bool rtl = false;
    std::uint32_t begin = 0, end = 0;  // its bytes of the cleaned text (logical order)
    std::vector<ShapedGlyph> glyphs;   // in visual order, left to right
};

struct ShapedText {
    std::string text;             // the cleaned text
    std::vector<ShapedRun> runs;  // in visual order, left to right
    int advance = 0;              // thousandths of an em, all runs
    // The characters no face has (drawn as the missing-letter box), each
    // once, in the order of the text; characters that draw nothing when a
    // face lacks them (joiners, marks of direction, variation selectors) are
    // not among them.
    std::u32string missing;
};

// `text` (UTF-8) shaped in the regular or the bold faces; no runs when it
// draws nothing or the faces are not embedded (pdf_faces_embedded()). Safe
// from any thread.
ShapedText shape_pdf_text(std::string_view text, bool bold);

// shape_pdf_text kept for the program: a text measured and then drawn, a
// label on every page or a figure printed again is shaped once. At most
// 16,384 texts of each weight are kept (all dropped when full). Safe from
// any thread.
std::shared_ptr<const ShapedText> shape_pdf_text_kept(std::string_view text, bool bold);

// The code points of `text` (UTF-8, an ill-formed byte as U+FFFD).
std::u32string code_points_of(std::string_view text);

}  // namespace qv::documents
