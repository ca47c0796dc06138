// Width estimates of text set in the built-in PDF fonts, and the line
// breakers built on them. No font metrics are read: every character has a
// fixed width in em (see pdf_text_width). Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::documents {

// One typographic point in millimetres.
inline constexpr float kMmPerPoint = 0.352778f;

// The width of UTF-8 `text` in em, summed per code point: digits, "$", "£"
// and "€" 0.5; space, comma, full stop and colon 0.28; "-" 0.33; "A" to "Z"
// 0.72; every other character (an ill-formed byte included) 0.5.
float pdf_text_width(std::string_view text);

// The printed width in millimetres at `size_pt` points.
inline float pdf_text_width_mm(std::string_view text, float size_pt) {
    return pdf_text_width(text) * size_pt * kMmPerPoint;
}

// Greedy word filling: words split at runs of Unicode white space (line
// breaks included), joined by one space; a line is broken before a word that
// would make it strictly wider than `max_width_mm`. A word wider than the line
// stays whole on a line of its own. Empty or blank text gives no lines.
std::vector<std::string> wrap_pdf_text(std::string_view text, float size_pt, float max_width_mm);

// wrap_pdf_text at 10 pt, then every line still wider than `width_mm` (one
// long word) broken between characters: a new line starts before the
// character that would make a non-empty line wider than the width.
std::vector<std::string> wrap_text_to_width(std::string_view text, float width_mm);

}  // namespace qv::documents
