// Taxpayer numbers as people read them on paper: an EIN "12-3456789", a
// Social Security number "123-45-6789". Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace qv::util {

// Nine digits, with or without dashes and blanks between them, written
// "12-3456789"; any other text unchanged (a masked "XXX-XX-6789" too).
std::string ein_text(std::string_view text);

// Nine digits, with or without dashes and blanks between them, written
// "123-45-6789"; any other text unchanged.
std::string ssn_text(std::string_view text);

}  // namespace qv::util
