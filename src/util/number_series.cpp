/*
 * Splits a document number into stem, value and width, and joins such parts again, so a caller can
 * count up in between.
 */
#include "util/number_series.hpp"

namespace qv::util {

std::optional<SeriesNumber> split_series_number(std::string_view number) {
    std::size_t start = number.size();
    while (start > 0 && number[start - 1] >= '0' && number[start - 1] <= '9') --start;
    const std::size_t width = number.size() - start;
    // Eighteen digits stay below 10^18, so the sum below cannot overflow.
    if (width == 0 || width > 18) return std::nullopt;
    SeriesNumber out;
    out.stem = std::string(number.substr(0, start));
    out.width = width;
    for (std::size_t i = start; i < number.size(); ++i)
        out.value = out.value * 10 + static_cast<std::uint64_t>(number[i] - '0');
    return out;
}

std::string series_number(std::string_view stem, std::uint64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    // Only pads, never cuts: 10 at width 4 gives "0010", 10000 stays whole.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    std::string out(stem);
    out += digits;
    return out;
}

}  // namespace qv::util
