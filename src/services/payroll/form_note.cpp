/*
 * Wraps a note greedily, word by word, then draws the lines downward and hands back the next free
 * height so a caller can go on below.
 */
#include "services/payroll/form_note.hpp"

#include <algorithm>

#include "services/documents/layout.hpp"
#include "util/utf8.hpp"

namespace qv::payroll {

namespace {

constexpr std::size_t kNoteLineLimit = 106;  // a line stays under this many characters
constexpr std::string_view kNoteBlanks = " \t\n\r\v\f";

}  // namespace

std::vector<std::string> form_note_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t line_chars = 0;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(kNoteBlanks, at)) != std::string_view::npos) {
        // The last word may end with the text: min turns npos into the text's size.
        const std::size_t end = std::min(text.find_first_of(kNoteBlanks, at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end;
        const std::size_t word_chars = util::count_code_points(word);
        // The 1 is the joining space. With 100 characters on the line, a 5-letter word would make
        // 106, so it starts the next line. An empty line takes its word at any length.
        if (!line.empty() && line_chars + 1 + word_chars >= kNoteLineLimit) {
            lines.push_back(std::move(line));
            // A moved-from string's content is unspecified, so it is emptied before reuse.
            line.clear();
            line_chars = 0;
        }
        if (!line.empty()) {
            line += ' ';
            ++line_chars;
        }
        line += word;
        line_chars += word_chars;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

float draw_form_note(documents::PdfLayer layer, std::string_view text, documents::PdfFont font, float y_mm) {
    for (const auto& line : form_note_lines(text)) {
        documents::draw_text(layer, font, 8.0f, 20.0f, y_mm, line);
        y_mm -= 4.0f;
    }
    return y_mm;
}

}  // namespace qv::payroll
