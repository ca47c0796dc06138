// Reading an order file into grouped documents: rows that share the grouping
// column's value become one document, its header fields from the group's
// first row and one line per usable row. Touches no database; this file uses
// no std::expected, so the fuzz build compiles it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/import/grouped_import.hpp"
#include "models/import/import_profile.hpp"
#include "services/import/csv_text.hpp"
#include "services/import/grouped_fields.hpp"

namespace qv::imports {

// The documents of a file, or why the file cannot be read at all (the
// message of a validation error): "The file is empty", "No columns found in
// the header row", or "The grouping column \"{group_by}\" is not in this
// file. Columns found: {header cells joined by ", "}", or "In the file, the
// \"Price\" column writes its amounts with both decimal marks: …" when a
// number column (quantity, unit price, discount) shows both. Each number
// column's decimal mark is decided over every kept row (util::DecimalMarkVote).
//
// Each document comes from the data rows of one group (file order). Its
// problems, in this order: "no customer name" / "no vendor name" (unless a
// party number is given), "no date", each date that is no real day, "no
// usable line items", "a line has no quantity", then each number cell that
// cannot be read (a cell that reads two ways and that its column did not
// decide names both readings) and each line whose amount is too large to keep.
struct GroupedFileRead {
    std::optional<std::string> refusal;
    models::GroupedParse parse;
};
GroupedFileRead read_grouped_file(std::string_view text, const models::GroupedImportSpec& spec);

}  // namespace qv::imports
