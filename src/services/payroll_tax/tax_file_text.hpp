// Text helpers of the tax-table file readers (internal to them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/text.hpp"

namespace qv::payroll_tax::file_text {

// Every comma splits (no quoting); "a,,b" gives three fields.
inline std::vector<std::string_view> split_commas(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            out.push_back(line.substr(start));
            return out;
        }
        out.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

using util::ascii_lower;

inline bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

}  // namespace qv::payroll_tax::file_text
