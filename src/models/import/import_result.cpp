#include "models/import/import_result.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ImportRowError, field("row", &Self::row, count), field("message", &Self::message));

QV_JSON_RECORD(ImportResult,
               field("entity_type", &Self::entity_type),
               field("total_rows", &Self::total_rows, count),
               field("imported", &Self::imported, count),
               field("skipped", &Self::skipped, count),
               field("errors", &Self::errors));

}  // namespace qv::models
