// The column-mapped import of one CSV file into one kind of record:
// "customers", "vendors", "products", "services", "chart_of_accounts"
// (record kinds: one row, one record) and "invoices", "estimates", "bills"
// (document kinds: rows gathered into documents by number, else by party and
// date). Columns are taken by position (`source_index`); `source_header` is
// never consulted. A money cell that reads two ways ("1,200") is read by
// the decimal mark its column shows over the whole file (MappedColumnMarks).
//
// All or nothing: inside one transaction every row (or document) is checked
// first, then the rest is created in file order through the areas' creation
// services. Records that already exist are skipped and listed in `errors`
// ("Duplicate: …"); the first row that fails a check or whose creation fails
// refuses the file, "Validation error: Line {n}: {why}. Nothing was
// imported.", and the books are as they were (counters included). On
// success `imported` + `skipped` = `total_rows`.
#pragma once

#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/import/column_mapping.hpp"
#include "models/import/import_result.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

// Refused before anything is read: an entity type other than the eight
// exact texts (Validation "Unsupported import type: {type}"), a text without
// any line (Validation "File is empty"). A failing read of the existing keys
// is the database error.
Result<models::ImportResult> import_mapped_rows(db::Database& db, std::string_view entity_type,
                                                std::string_view content,
                                                const std::vector<models::ColumnMapping>& mappings);

}  // namespace qv::imports
