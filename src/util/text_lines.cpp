/*
 * Cuts one line off the front of rest_ per call; the lines are views, so the caller's text must
 * outlive them.
 */
#include "util/text_lines.hpp"

namespace qv::util {

std::optional<std::string_view> TextLines::next() {
    if (!more_) return std::nullopt;
    ++line_number_;
    const std::size_t end = rest_.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        const std::string_view line = rest_;
        rest_ = {};
        more_ = false;
        return line;
    }
    const std::string_view line = rest_.substr(0, end);
    // A '\r' as the very last byte ends its line alone.
    const bool pair = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
    rest_.remove_prefix(end + (pair ? 2 : 1));
    more_ = !rest_.empty();
    return line;
}

std::vector<std::string_view> all_text_lines(std::string_view text) {
    std::vector<std::string_view> out;
    // The loop keeps the temporary TextLines alive, which its iterator points to.
    for (std::string_view line : text_lines(text)) out.push_back(line);
    return out;
}

}  // namespace qv::util
