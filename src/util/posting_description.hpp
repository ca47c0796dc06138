// The description of a posting and of its lines: the document ("Bill
// BILL-0010") and what names it further (its party, a line's text), joined by
// " - ". A part that is empty or only blanks is left out with its separator,
// so no description ends in a dangling " - " when a bill has no vendor name
// or a line no text. The one way every posting words such a description.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qv::util {

// `parts` trimmed and joined by `separator`, the blank ones left out; "" when all are blank.
std::string posting_description(std::initializer_list<std::string_view> parts, std::string_view separator = " - ");

}  // namespace qv::util
