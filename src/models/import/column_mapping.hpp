// One column of a CSV file mapped to a field of the records the column import
// makes: suggested when a file is opened, confirmed by the user, then used for
// every row.
#pragma once

#include <cstdint>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// All three fields required; the array form has exactly three elements.
struct ColumnMapping {
    std::uint64_t source_index = 0;  // the column's position in the header row, from 0 (an unsigned count)
    std::string source_header;       // the header text as the file has it
    std::string target_field;        // a field the import lists for the record type
};
QV_JSON_RECORD_DECLARE(ColumnMapping);

}  // namespace qv::models
