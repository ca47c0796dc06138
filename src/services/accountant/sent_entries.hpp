// The accountant's side of the round trip: the entries made in a copy, their
// removal, the changes file they travel in, and opening such a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/accountant/accountant_files.hpp"

namespace qv::db {
class Database;
}

namespace qv::accountant {

// The manifest and payload of an opened changes file.
struct OpenedChanges {
    models::ChangesManifest manifest;
    models::ChangesPayload payload;
};

// The payload's compact JSON text (nulls for absent optional values).
std::string write_changes_payload(const models::ChangesPayload& payload);

// Reads, unseals and parses a changes file from bytes already in memory:
// header failures of the container; plain "Could not derive the key: {}";
// BusinessRule "That passphrase doesn't open this file. Check it with your
// accountant — and that the file arrived whole."; plain "The file opened, but
// what's inside isn't readable." for a payload that is not its record.
Result<OpenedChanges> open_changes_bytes(std::string_view bytes, std::string_view passphrase);
// The same from the file at `path` (Io when it cannot be read).
Result<OpenedChanges> open_changes_file(const std::filesystem::path& path, std::string_view passphrase);

// The manifest of the changes file at `path`, from its clear header alone.
Result<models::ChangesManifest> peek_accountant_changes(const std::filesystem::path& path);

// The accountant's entries (collect_accountant_entries).
Result<std::vector<models::SentEntry>> get_accountant_entries(db::Database& db);

// Removes one of the accountant's own entries with its lines, in one
// transaction: refused ("Only your own journal entries can be removed from an
// accountant's copy.") unless its source type is exactly "accountant" and, in
// a copy, the copy did not record it as already in the business's books; then
// the closed-period and reconciliation refusals of the ledger's removal. A
// refusal changes nothing.
Status remove_accountant_entry(db::Database& db, std::int64_t entry_id);

// Seals the copy's entries into a changes file at `path` (written through a
// ".quorchanges.partial" file) and answers its manifest. Refusals in order:
// the passphrase rule; "Only an accountant's copy has journal entries to send
// back."; a copy without copy_id; no entries (Validation "There are no journal
// entries of yours in this copy to send back."). Changes nothing in the books.
Result<models::ChangesManifest> export_accountant_changes(db::Database& db, const std::filesystem::path& path,
                                                          std::string_view passphrase);

}  // namespace qv::accountant
