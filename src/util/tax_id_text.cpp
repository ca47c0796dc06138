#include "util/tax_id_text.hpp"

#include <optional>

namespace qv::util {

namespace {

// The nine digits of a number written with only digits, dashes and blanks.
std::optional<std::string> nine_digits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
        else if (c != '-' && c != ' ') return std::nullopt;
    }
    if (digits.size() != 9) return std::nullopt;
    return digits;
}

}  // namespace

std::string ein_text(std::string_view text) {
    const auto d = nine_digits(text);
    return d ? d->substr(0, 2) + "-" + d->substr(2) : std::string(text);
}

std::string ssn_text(std::string_view text) {
    const auto d = nine_digits(text);
    return d ? d->substr(0, 3) + "-" + d->substr(3, 2) + "-" + d->substr(5) : std::string(text);
}

}  // namespace qv::util
