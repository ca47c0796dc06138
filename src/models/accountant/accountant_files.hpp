// The records of the two sealed accountant files: the clear manifests of the
// accountant's copy and of the changes file, the changes payload with its
// entries and lines, and the check of a changes file against the books.
// Amounts are dollars as doubles; dates "%Y-%m-%d" texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// The clear header record of an accountant's copy file (5 fields).
struct Manifest {
    std::uint32_t format = 1;
    std::string company_name;
    std::string exported_at;      // local "%Y-%m-%d %H:%M"
    std::int64_t schema_version = 0;
    std::string app_version;
    bool operator==(const Manifest&) const = default;
};
QV_JSON_RECORD_DECLARE(Manifest);

// The clear header record of an accountant's changes file (6 fields).
struct ChangesManifest {
    std::uint32_t format = 1;
    std::string company_name;
    std::string copy_exported_at;  // exported_at of the copy the entries were made in
    std::string sent_at;           // local "%Y-%m-%d %H:%M"
    std::uint64_t entry_count = 0;
    std::string app_version;
    bool operator==(const ChangesManifest&) const = default;
};
QV_JSON_RECORD_DECLARE(ChangesManifest);

// One line of an entry sent back (8 fields; array form exactly eight values).
struct SentLine {
    std::string account_number;
    std::string account_name;
    std::optional<std::string> system_role;
    std::optional<std::string> description;
    double debit = 0.0;
    double credit = 0.0;
    std::optional<std::string> class_name;
    std::optional<std::string> location_name;
    bool operator==(const SentLine&) const = default;
};
QV_JSON_RECORD_DECLARE(SentLine);

// One journal entry made in an accountant's copy (6 fields; array form exactly
// six values). `id` is the entry's id in the copy; the import ignores it.
struct SentEntry {
    std::optional<std::int64_t> id;
    std::string entry_number;
    std::string entry_date;
    std::optional<std::string> description;
    bool is_adjusting = false;
    std::vector<SentLine> lines;
    bool operator==(const SentEntry&) const = default;
};
QV_JSON_RECORD_DECLARE(SentEntry);

// The sealed body of a changes file.
struct ChangesPayload {
    std::string copy_id;
    std::vector<SentEntry> entries;
    bool operator==(const ChangesPayload&) const = default;
};
QV_JSON_RECORD_DECLARE(ChangesPayload);

// One line of the check, as the accountant sent it and as it was matched. The
// three matched ids are carried for the import and never written.
struct PreviewLine {
    std::string account;                  // "{account_number} {account_name}" as sent
    std::optional<std::string> matched_account;  // "{number} {name}" here; "" when none
    std::optional<std::string> description;
    double debit = 0.0;
    double credit = 0.0;
    std::optional<std::string> class_name;
    std::optional<std::string> location_name;
    std::optional<std::string> note;      // warnings joined by "; "; "" when none
    std::optional<std::int64_t> account_id;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
};
QV_JSON_RECORD_DECLARE(PreviewLine);

struct PreviewEntry {
    std::string entry_number;
    std::string entry_date;
    std::optional<std::string> description;
    bool is_adjusting = false;
    double total = 0.0;                   // debit sum rounded to cents
    bool already_imported = false;
    std::vector<PreviewLine> lines;
    std::vector<std::string> problems;
};
QV_JSON_RECORD_DECLARE(PreviewEntry);

// The check of a changes file against the open books.
struct ChangesPreview {
    ChangesManifest manifest;
    std::vector<PreviewEntry> entries;
    std::vector<std::string> problems;    // whole-file problems
    std::uint64_t new_count = 0;
    bool can_import = false;
};
QV_JSON_RECORD_DECLARE(ChangesPreview);

}  // namespace qv::models

namespace qv::models {

// The new values of the audit row of an imported entry.
struct AccountantImportAudit {
    std::string from_accountant;              // the accountant's entry number
    std::optional<std::string> description;   // the accountant's description
};
QV_JSON_RECORD_DECLARE(AccountantImportAudit);

}  // namespace qv::models
