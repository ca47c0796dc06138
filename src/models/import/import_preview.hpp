// What a list file holds, as the column import's first step shows it: the
// header row, the first rows, the number of data lines, and the suggested
// entity type, source program and column mapping. Written only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/import/column_mapping.hpp"

namespace qv::models {

struct ImportPreview {
    std::vector<std::string> headers;             // the header row's fields, in file order
    std::vector<std::vector<std::string>> rows;   // each exactly as wide as `headers`
    std::uint64_t total_rows = 0;                 // lines after the header, blank ones included
    std::optional<std::string> suggested_entity;  // an entity type id
    std::optional<std::string> suggested_source;  // the matched template's program
    std::vector<ColumnMapping> suggested_mappings;
};
QV_JSON_RECORD_DECLARE(ImportPreview);

}  // namespace qv::models
