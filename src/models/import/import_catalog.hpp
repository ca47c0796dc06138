// The fixed catalogue of the column-mapped import, as the front end reads it:
// the kinds of record a list file can become (entity types), the fields each
// offers as the target of a column, and the header layouts of files exported
// from other accounting programs (templates). Written only.
#pragma once

#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/import/column_mapping.hpp"

namespace qv::models {

struct ImportTargetField {
    std::string key;    // the target_field a ColumnMapping names
    std::string label;  // shown to the user
    bool required = false;  // the front end needs a column for it before the preview
};
QV_JSON_RECORD_DECLARE(ImportTargetField);

struct ImportEntityType {
    std::string id;  // "customers", "vendors", ...
    std::string label;
    std::vector<ImportTargetField> fields;
};
QV_JSON_RECORD_DECLARE(ImportEntityType);

// A known export layout. In its mappings `source_index` is the mapping's
// position within the template, from 0, and `source_header` the header as
// the exporting program writes it.
struct ImportTemplate {
    std::string id;           // "qb_customers", ...
    std::string vendor_name;  // the exporting program: "QuickBooks", ...
    std::string entity_type;  // an ImportEntityType id
    std::vector<ColumnMapping> header_mappings;
};
QV_JSON_RECORD_DECLARE(ImportTemplate);

}  // namespace qv::models
