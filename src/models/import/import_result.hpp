// The outcome of a column-mapped import: how many data rows were read, how
// many became records and how many were left out, with one error per row that
// failed. Written only (the reply of the import); `errors` is [] when nothing
// failed, never null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One failed row: its number as the import counts rows, and why it failed.
struct ImportRowError {
    std::uint64_t row = 0;
    std::string message;
};
QV_JSON_RECORD_DECLARE(ImportRowError);

struct ImportResult {
    std::string entity_type;  // the entity type of the request, as given
    std::uint64_t total_rows = 0;
    std::uint64_t imported = 0;
    std::uint64_t skipped = 0;
    std::vector<ImportRowError> errors;  // in the order they arose
};
QV_JSON_RECORD_DECLARE(ImportResult);

}  // namespace qv::models
