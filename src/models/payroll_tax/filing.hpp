// One file listed in the filings register (the W-2 wage files made), as the
// register screen shows it; the file's digest is not listed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct FilingRow {
    std::int64_t id = 0;
    std::string form_type;  // "efw2"
    std::int32_t tax_year = 0;
    std::string channel;    // "electronic"
    std::string status;     // "generated", then "marked_submitted"
    std::optional<std::string> file_name;  // the path written to
    std::optional<std::int64_t> record_count;
    std::optional<double> total_wages;
    std::optional<std::string> generated_at;         // UTC "YYYY-MM-DD HH:MM:SS"
    std::optional<std::string> marked_submitted_at;  // none until marked
};
QV_JSON_RECORD_DECLARE(FilingRow);
using TaxFiling = FilingRow;

}  // namespace qv::models
