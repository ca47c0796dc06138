/*
 * Gives the import catalogue its JSON keys. Entity types nest their target fields, while a
 * template points to its entity type by id and nests ColumnMapping records, whose target_field
 * matches a field's key.
 */
#include "models/import/import_catalog.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ImportTargetField, field("key", &Self::key), field("label", &Self::label),
               field("required", &Self::required));
QV_JSON_RECORD(ImportEntityType, field("id", &Self::id), field("label", &Self::label), field("fields", &Self::fields));
QV_JSON_RECORD(ImportTemplate, field("id", &Self::id), field("vendor_name", &Self::vendor_name),
               field("entity_type", &Self::entity_type), field("header_mappings", &Self::header_mappings));

}  // namespace qv::models
