// A spreadsheet cell as the importers read it: one text per cell, so that a
// sheet's rows can go through the same text rules as a CSV file. Pure; no
// std::expected (the fuzz builds compile it).
#pragma once

#include <string>

namespace qv::util {
struct SheetCell;
}

namespace qv::imports {

// An integer in decimal, a number in its shortest exact decimal form without
// exponent or trailing ".0" (1.0 → "1", 0.05 → "0.05", -0 → "0"), a text
// unchanged, a boolean "true"/"false"; date-times, durations, errors and
// empty cells give "".
std::string spreadsheet_cell_text(const util::SheetCell& cell);

}  // namespace qv::imports
