// The first look at a list file for the column import: its header row, up to
// 100 preview rows, the number of data lines, and a suggested entity type,
// source program and column mapping. Reads only the text it is given.
#pragma once

#include <cstddef>
#include <string_view>

#include "app_error.hpp"
#include "models/import/import_preview.hpp"

namespace qv::imports {

// The largest text previewed: 50 MB.
inline constexpr std::size_t kMaxImportTextBytes = 50u * 1024 * 1024;
// Lines after the header looked at for the preview (blank ones count).
inline constexpr std::size_t kImportPreviewLines = 100;

// The preview of `content` (one leading byte-order mark removed, lines split
// at "\n", the first line the header row). Validation "File is empty" for a
// text without any line, "The file is larger than 50 MB" above the limit.
//
// Suggestion, from the headers alone (lower-cased and trimmed): the template
// naming the most headers, the earlier one on a tie, when it names at least
// two (its program, entity type and mappings in template order); otherwise
// the header synonyms in file order, each target given to at most one column,
// and an entity guessed from the targets given: vendors (a company or first
// name with an account number or contact), customers (a company or first
// name), products (sku, unit or cost price), chart_of_accounts (account
// type), else none.
Result<models::ImportPreview> preview_import_text(std::string_view content);

}  // namespace qv::imports
