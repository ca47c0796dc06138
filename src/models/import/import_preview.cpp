/*
 * Maps the first-step preview of a list file to JSON; total_rows can exceed the number of rows
 * sent, since rows holds only the first ones.
 */
#include "models/import/import_preview.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ImportPreview, field("headers", &Self::headers), field("rows", &Self::rows),
               field("total_rows", &Self::total_rows, count), field("suggested_entity", &Self::suggested_entity),
               field("suggested_source", &Self::suggested_source),
               field("suggested_mappings", &Self::suggested_mappings));

}  // namespace qv::models
