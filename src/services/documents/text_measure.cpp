/*
 * Breaks text into lines by measuring each candidate line as it would be drawn. split_words cuts
 * the text into words, wrap_pdf_text fills lines with them, and wrap_text_to_width cuts the lines
 * that are still too wide between code points. The whole candidate is measured each time, since
 * kerning makes a line's width differ from the sum of its parts.
 */
#include "services/documents/text_measure.hpp"

#include <cstdint>

#include "services/documents/pdf_fonts.hpp"
#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The words of `text`: maximal runs without Unicode white space.
std::vector<std::string_view> split_words(std::string_view text) {
    // The words are views into `text`, so its bytes must outlive them.
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    std::size_t start = std::string_view::npos;
    while (pos < text.size()) {
        const auto cp = next_code_point(text, pos);
        if (is_unicode_space(cp.value)) {
            // npos in `start` means that no word is open, so the second space of two adds no empty
            // word.
            if (start != std::string_view::npos) words.push_back(text.substr(start, pos - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = pos;
        }
        pos += cp.length;
    }
    // A word that runs to the end of the text has no space after it to close it.
    if (start != std::string_view::npos) words.push_back(text.substr(start));
    return words;
}

}  // namespace

float pdf_text_width(std::string_view text, bool bold) { return PdfFontSet::width_em(bold, text); }

std::vector<std::string> wrap_pdf_text(std::string_view text, float size_pt, float max_width_mm, bool bold) {
    std::vector<std::string> lines;
    std::string current;
    for (const auto word : split_words(text)) {
        std::string candidate = current;
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        // Without the test for an empty `current`, a first word that is too wide would push an
        // empty line before itself.
        if (pdf_text_width_mm(candidate, size_pt, bold) > max_width_mm && !current.empty()) {
            lines.push_back(std::move(current));
            current = std::string(word);
        } else {
            current = std::move(candidate);
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::vector<std::string> wrap_text_to_width(std::string_view text, float width_mm, bool bold) {
    std::vector<std::string> out;
    for (auto& line : wrap_pdf_text(text, 10.0f, width_mm, bold)) {
        if (pdf_text_width_mm(line, 10.0f, bold) <= width_mm) {
            out.push_back(std::move(line));
            continue;
        }
        std::string piece;
        std::size_t pos = 0;
        while (pos < line.size()) {
            const auto cp = next_code_point(line, pos);
            const std::string_view ch(line.data() + pos, cp.length);
            std::string candidate = piece;
            candidate += ch;
            // A piece takes at least one character, even one wider than the line, so no empty
            // piece is put out.
            if (!piece.empty() && pdf_text_width_mm(candidate, 10.0f, bold) > width_mm) {
                out.push_back(std::move(piece));
                piece = std::string(ch);
            } else {
                piece = std::move(candidate);
            }
            pos += cp.length;
        }
        if (!piece.empty()) out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace qv::documents
