/*
 * Maps a column mapping to JSON; source_index counts from 0, so the file's third column has
 * source_index 2.
 */
#include "models/import/column_mapping.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ColumnMapping, field("source_index", &Self::source_index, count),
               field("source_header", &Self::source_header), field("target_field", &Self::target_field));

}  // namespace qv::models
