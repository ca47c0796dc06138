// The grouped import's specification (which column ties CSV rows into one
// document, what kind of document, which columns feed which fields), a spec
// saved under a name, and the remote argument records that carry them.
//
// A saved spec is stored in import_profiles.spec as json::write(spec): one
// line with all eight keys in declaration order, `kind_column` null when
// unset, and all four keys of every mapping. The same readers serve the
// stored text, front-end arguments and remote arguments. Texts are read as
// sent; whether the named columns exist is the import's to check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/receipts/document_kinds.hpp"  // GroupedDocumentKind

namespace qv::models {

// One target field fed from one or more columns: the trimmed, non-empty values
// of the listed columns joined with `separator`. On the line field
// `attributes` with `as_attributes`, each filled column becomes one labelled
// detail instead. The array form may stop after `columns`.
struct FieldMapping {
    std::string field;                 // required: a header or line field name
    std::vector<std::string> columns;  // required: column headers, in order
    std::string separator = " ";
    bool as_attributes = false;
};
QV_JSON_RECORD_DECLARE(FieldMapping);

// The array form may stop after `kind`. A row filter applies only when both
// `kind_column` and a non-empty `kind_values` are given.
struct GroupedImportSpec {
    std::string group_by;                     // required: header of the column that groups rows
    GroupedDocumentKind kind = GroupedDocumentKind::Invoice;  // required
    std::optional<std::string> kind_column;   // header of a column naming each row's kind
    std::vector<std::string> kind_values;     // kinds taken (exact match after trimming)
    std::vector<FieldMapping> header_fields;  // document fields
    std::vector<FieldMapping> line_fields;    // line fields
    bool create_missing_customers = false;    // for purchase orders: vendors
    bool create_missing_products = false;
};
QV_JSON_RECORD_DECLARE(GroupedImportSpec);

// A spec saved under a name (a row of import_profiles). The array form needs
// all six elements; `id` and the time stamps may be null.
struct ImportProfile {
    std::optional<std::int64_t> id;
    std::string name;        // required
    GroupedImportSpec spec;  // required
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> last_used_at;  // none until a run uses it
};
QV_JSON_RECORD_DECLARE(ImportProfile);

// Remote preview_grouped_import and run_grouped_import: the whole CSV text and
// how to read it. A run marks `profile_id` used; a preview ignores it. The
// array form may leave `profile_id` off.
struct GroupedArgs {
    std::string content;     // required
    GroupedImportSpec spec;  // required
    std::optional<std::int64_t> profile_id;
};
QV_JSON_RECORD_DECLARE(GroupedArgs);

// Remote save_import_profile.
struct ProfileArgs {
    ImportProfile profile;  // required
};
QV_JSON_RECORD_DECLARE(ProfileArgs);

}  // namespace qv::models
