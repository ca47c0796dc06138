// The explanatory note of the 940, 941 and 944 form drafts: a paragraph of
// small print at the left margin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/documents/pdf_writer.hpp"

namespace qv::payroll {

// The words of `text` (split at white space) joined by single spaces into
// lines of at most 105 characters (code points); a longer word stands alone.
// An empty or all-blank text gives no line.
std::vector<std::string> form_note_lines(std::string_view text);

// Draws form_note_lines at x = 20 mm from `y_mm` down, 8 pt, 4 mm per line;
// the y below the last line (`y_mm` unchanged when there is none).
float draw_form_note(documents::PdfLayer layer, std::string_view text, documents::PdfFont font, float y_mm);

}  // namespace qv::payroll
