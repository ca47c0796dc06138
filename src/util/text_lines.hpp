// The one line splitter of every text file the program reads (IIF, CSV
// imports, bank statements, tax tables): a line feed, a carriage return
// followed by a line feed, and a lone carriage return each end a line, in any
// mix within one text. The line end is not part of the line. A text ending in
// a line end has no empty last line; a last line without one is taken as it
// stands. An empty text has no line; "\n" is one empty line.
//
// Borrows the text, never fails, allocates nothing; linear in the text. No
// std::expected here: the fuzz build (clang with libstdc++) compiles it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::util {

// The lines of a text, produced one at a time.
class TextLines {
public:
    TextLines() = default;
    explicit TextLines(std::string_view text) : rest_(text), more_(!text.empty()) {}

    // The next line, or none after the last.
    std::optional<std::string_view> next();
    // Number of the line `next` returned last, from 1 (0 before the first):
    // the file's own line number when the reader started at the text's start.
    std::size_t line_number() const { return line_number_; }

    class iterator;
    iterator begin();
    static std::nullptr_t end() { return nullptr; }

private:
    std::string_view rest_;
    bool more_ = false;
    std::size_t line_number_ = 0;
};

class TextLines::iterator {
public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(TextLines* lines) : lines_(lines) { ++*this; }
    std::string_view operator*() const { return current_; }
    iterator& operator++() {
        auto line = lines_->next();
        if (line) current_ = *line;
        else lines_ = nullptr;
        return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::nullptr_t) const { return lines_ == nullptr; }

private:
    TextLines* lines_ = nullptr;
    std::string_view current_;
};

inline TextLines::iterator TextLines::begin() { return iterator(this); }

inline TextLines text_lines(std::string_view text) { return TextLines(text); }

// Every line of the text at once, as slices of it.
std::vector<std::string_view> all_text_lines(std::string_view text);

}  // namespace qv::util
