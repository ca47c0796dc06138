/*
 * Binds the records of the accountant's copy, the changes file and its check to their JSON keys. A
 * ChangesPayload nests entries and their lines; a ChangesPreview nests the file's manifest and the
 * checked entries in the same way. The keys are texts separate from the member names, so renaming
 * a member leaves the file format alone, while changing a key alters it.
 */
#include "models/accountant/accountant_files.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Manifest,
    field("format", &Self::format),
    field("company_name", &Self::company_name),
    field("exported_at", &Self::exported_at),
    field("schema_version", &Self::schema_version),
    field("app_version", &Self::app_version));

QV_JSON_RECORD(ChangesManifest,
    field("format", &Self::format),
    field("company_name", &Self::company_name),
    field("copy_exported_at", &Self::copy_exported_at),
    field("sent_at", &Self::sent_at),
    field("entry_count", &Self::entry_count),
    field("app_version", &Self::app_version));

// No database ids travel in a line: account, class and location go as numbers and names, and
// system_role goes with the account. Only debit and credit take the money format.
QV_JSON_RECORD(SentLine,
    field("account_number", &Self::account_number),
    field("account_name", &Self::account_name),
    field("system_role", &Self::system_role),
    field("description", &Self::description),
    field("debit", &Self::debit, money),
    field("credit", &Self::credit, money),
    field("class_name", &Self::class_name),
    field("location_name", &Self::location_name));

QV_JSON_RECORD(SentEntry,
    field("id", &Self::id),
    field("entry_number", &Self::entry_number),
    field("entry_date", &Self::entry_date),
    field("description", &Self::description),
    field("is_adjusting", &Self::is_adjusting),
    field("lines", &Self::lines));

QV_JSON_RECORD(ChangesPayload,
    field("copy_id", &Self::copy_id),
    field("entries", &Self::entries));

// The matched ids live in memory only. A preview written to JSON and read back has lost them, so
// an import needs the record the check itself produced. The sent account is one text here: number
// "1010" and name "Checking" give "1010 Checking".
QV_JSON_RECORD(PreviewLine,
    field("account", &Self::account),
    field("matched_account", &Self::matched_account),
    field("description", &Self::description),
    field("debit", &Self::debit, money),
    field("credit", &Self::credit, money),
    field("class_name", &Self::class_name),
    field("location_name", &Self::location_name),
    field("note", &Self::note),
    field("account_id", &Self::account_id, not_written | not_read),
    field("class_id", &Self::class_id, not_written | not_read),
    field("location_id", &Self::location_id, not_written | not_read));

// These problems concern one entry; those of ChangesPreview concern the whole file.
QV_JSON_RECORD(PreviewEntry,
    field("entry_number", &Self::entry_number),
    field("entry_date", &Self::entry_date),
    field("description", &Self::description),
    field("is_adjusting", &Self::is_adjusting),
    field("total", &Self::total, money),
    field("already_imported", &Self::already_imported),
    field("lines", &Self::lines),
    field("problems", &Self::problems));

QV_JSON_RECORD(ChangesPreview,
    field("manifest", &Self::manifest),
    field("entries", &Self::entries),
    field("problems", &Self::problems),
    field("new_count", &Self::new_count),
    field("can_import", &Self::can_import));

QV_JSON_RECORD(AccountantImportAudit,
    field("from_accountant", &Self::from_accountant),
    field("description", &Self::description));

}  // namespace qv::models
