// The document kinds of the column-mapped import: invoices, estimates and
// bills, one line item per row. Rows are gathered into documents by their
// key; the first row of a document gives its header (number, party, dates,
// status, notes). The party must exist already: the import never creates
// customers or vendors.
#pragma once

#include <string>
#include <vector>

#include "app_error.hpp"
#include "services/import/csv_text.hpp"
#include "services/import/mapped_values.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct ImportResult;
}

namespace qv::imports {

enum class MappedDocumentKind { Invoices, Estimates, Bills };

// The document a row belongs to: its number when given, else "{party}|{date}"
// of the row's party name and document date (each empty when not given).
std::string document_group_key(MappedDocumentKind kind, const MappedValues& row);

// Checks every document, then creates the ones that are not duplicates, in
// the order of their first rows, inside the caller's transaction. Fills
// `result`: total_rows the documents formed, imported those created,
// skipped the duplicates, each with an error of row 0 ("Duplicate: invoice
// 'INV-1' already exists"). Any other failure is the file's refusal
// (mapped_import_refusal with the line of the document's first row, or of the
// row whose value can't be read); the caller rolls back.
Status import_mapped_documents(db::Database& db, MappedDocumentKind kind, std::vector<MappedRow> rows,
                               models::ImportResult& result);

}  // namespace qv::imports
