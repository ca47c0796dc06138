// The width of text as the PDF writer sets it, and the line breakers built on
// it: the text shaped as the writer shapes it (text_shaping.hpp: HarfBuzz's
// advances, kerning included, in the face of each script; the built-in
// Helvetica's widths where the font files are missing), so a right-aligned,
// centred or wrapped text lands where its drawn width puts it. The one width
// of every writer. Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::documents {

// One typographic point in millimetres.
inline constexpr float kMmPerPoint = 0.352778f;

// The width of UTF-8 `text` in em as the regular (or the bold) faces draw
// it: the sum of its shaped advances ("0" 0.556, "W" 0.943, "王" 1.0 of an
// em, "Wo" less than "W" and "o" apart); what prints nothing (controls) adds
// nothing.
float pdf_text_width(std::string_view text, bool bold = false);

// The printed width in millimetres at `size_pt` points.
inline float pdf_text_width_mm(std::string_view text, float size_pt, bool bold = false) {
    return pdf_text_width(text, bold) * size_pt * kMmPerPoint;
}

// Greedy word filling: words split at runs of Unicode white space (line
// breaks included), joined by one space; a line is broken before a word that
// would make it strictly wider than `max_width_mm`. A word wider than the line
// stays whole on a line of its own. Empty or blank text gives no lines.
std::vector<std::string> wrap_pdf_text(std::string_view text, float size_pt, float max_width_mm, bool bold = false);

// wrap_pdf_text at 10 pt, then every line still wider than `width_mm` (one
// long word) broken between characters: a new line starts before the
// character that would make a non-empty line wider than the width.
std::vector<std::string> wrap_text_to_width(std::string_view text, float width_mm, bool bold = false);

}  // namespace qv::documents
