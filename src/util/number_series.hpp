// Document numbers in a series: a stem (the text before the number's last run
// of digits) and that run. The next number of a series keeps the stem and
// counts the run up by one, at the run's width or wider when it overflows:
// "PO-2026-0009" -> "PO-2026-0010", "BILL-0099" -> "BILL-0100",
// "PO-9999" -> "PO-10000". A date in the stem is part of the series' name:
// the next number does not change with the day it is asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::util {

struct SeriesNumber {
    std::string stem;
    std::uint64_t value = 0;  // the trailing run read as decimal
    std::size_t width = 0;    // digits in the run, leading zeros counted
};

// `number` split at its last run of ASCII digits; nullopt when it ends in no
// digit, or the run holds more than 18 digits (beyond what a counter holds).
std::optional<SeriesNumber> split_series_number(std::string_view number);

// `stem` followed by `value` in decimal, zero-padded to `width` digits.
std::string series_number(std::string_view stem, std::uint64_t value, std::size_t width);

}  // namespace qv::util
