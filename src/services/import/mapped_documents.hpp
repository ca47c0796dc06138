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
class RunHeldIndexes;
}
namespace qv::models {
struct ImportResult;
}

namespace qv::imports {

class MappedRecordLines;

enum class MappedDocumentKind { Invoices, Estimates, Bills };

// The document a row belongs to: its number when given, else "{party}|{date}"
// of the row's party name and document date (each empty when not given).
std::string document_group_key(MappedDocumentKind kind, const MappedValues& row);

// `lines`: the file's lines after the header, split once; a line that maps
// to nothing is passed over.
// Checks every document, then creates the ones that are not duplicates, in
// the order of their first rows, inside the caller's transaction. Fills
// `result`: total_rows the documents formed, imported those created,
// skipped the duplicates, each with an error of row 0 ("Duplicate: invoice
// 'INV-1' already exists"). Any other failure is the file's refusal
// (mapped_import_refusal with the line of the document's first row, or of the
// row whose value can't be read); the caller rolls back.
// `held_lines`: an invoice run's new invoices, entries and lines wait (for
// the end of the second pass, every few thousand lines, or a save that
// needs them written) and go in many to a statement (db/held_new_rows.hpp).
// Should any write fail while they are held, `held_lines` is set false and
// the refusal may name the wrong document: the caller rolls back and runs
// again with it false, each row written with its document, so the refusal
// names the document as it always did.
// `held`: the list indexes of what the second pass writes are dropped in the
// caller's transaction when it writes at least as many documents as their
// tables hold rows (db/held_indexes.hpp); `held` builds them again once the
// caller has committed, and the caller tells it when it rolls back.
Status import_mapped_documents(db::Database& db, MappedDocumentKind kind, const MappedRecordLines& lines,
                               models::ImportResult& result, bool& held_lines, db::RunHeldIndexes& held);

}  // namespace qv::imports
