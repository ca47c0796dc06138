// The grouped import against the open company: the preview (which documents
// of a file were imported before) and the run (each ready document created
// with its customer or vendor and products, and stamped with its import key
// "{group_by}:{group_key}" in external_ref, so a second run skips it).
//
// Each document is one unit of writes (its own savepoint): the
// already-imported check, the party, the products, the document through its
// area's creation service and the stamp. A failure anywhere rolls the whole
// document back and counts it as failed; the documents around it stay. The
// units are committed in short batches (db::WriteBatch, BEGIN IMMEDIATE, so
// a run beside another writer waits on the busy time-out instead of failing);
// a batch whose COMMIT fails is run again document by document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/import/grouped_import.hpp"
#include "models/import/import_profile.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

// read_grouped_file as a service result: a refusal is a validation error.
Result<models::GroupedParse> parse_grouped_file(std::string_view text, const models::GroupedImportSpec& spec);

// "{group_by}:{group_key}", each part trimmed.
std::string grouped_import_key(const models::GroupedImportSpec& spec, const models::GroupedDocument& doc);

// Whether a document of the kind carries the key (one indexed lookup).
Result<bool> count_already_imported(db::Database& db, models::GroupedDocumentKind kind, std::string_view key);

// The ship-to text: company, "Attn: " contact, the two address lines, the
// place line ("City, ST 12345"), "Phone: " phone; blank lines dropped, joined
// with line feeds; none when nothing is left.
std::optional<std::string> shipping_address_block(const models::PartyDetails& party);

// The parse with already_imported set on every document; the first failing
// check fails the preview. Writes nothing.
Result<models::GroupedParse> preview_grouped_documents(db::Database& db, std::string_view text,
                                                       const models::GroupedImportSpec& spec);

// Creates the ready documents. Fails only when the file cannot be read;
// everything else is counted per document. Errors read "{label} (line {n}):
// {reason}" and warnings "{label}: {warning}", where the label is the
// document number, or the group key when that is blank, and n the file line
// of the group's first row.
Result<models::GroupedImportOutcome> import_grouped_documents(db::Database& db, std::string_view text,
                                                              const models::GroupedImportSpec& spec);

}  // namespace qv::imports
