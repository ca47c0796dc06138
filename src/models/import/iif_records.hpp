// Records of the IIF import commands: the user's choices (read), the preview
// of a file and the outcome of a run (written only, keys in declaration
// order, absent optional values written as null).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// Every key may be left out: no map, nothing created. Read from an object or
// from an array of up to five values in declaration order.
struct IifImportOptions {
    std::map<std::string, std::int64_t> account_map;  // account name as the file writes it -> account id
    bool create_missing_accounts = false;
    bool create_missing_customers = false;
    bool create_missing_vendors = false;
    bool create_missing_items = false;
};
QV_JSON_RECORD_DECLARE(IifImportOptions);

// The two values of a preview or run request; both required.
struct IifArgs {
    std::string content;
    IifImportOptions options;
};
QV_JSON_RECORD_DECLARE(IifArgs);

// One transaction block as the preview shows it.
struct IifTransactionPreview {
    std::uint64_t index = 0;  // position in the file, from 1
    std::string trns_type;    // TRNSTYPE trimmed and upper-cased; "?" when absent
    std::string becomes;      // "invoice", "bill", ... or "skip"
    std::string date;         // "%Y-%m-%d" when readable, else the text as written ("" when absent)
    std::optional<std::string> number;
    std::optional<std::string> name;
    double amount = 0;        // absolute TRNS amount; 0 when absent or unreadable
    std::uint64_t lines = 0;  // SPL rows of the block
    std::string status;       // "ready", "skipped", "already_imported" or "problem"
    std::optional<std::string> message;
};
QV_JSON_RECORD_DECLARE(IifTransactionPreview);

// One account name of the file and what it was matched to.
struct IifAccountPreview {
    std::string name;
    std::optional<std::string> iif_type;
    std::optional<std::string> iif_number;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> account_label;  // "{account_number} - {name}"
    std::optional<std::string> matched_by;     // "map", "number", "role", "name" or "create"
    bool can_create = false;
    std::uint64_t uses = 0;
};
QV_JSON_RECORD_DECLARE(IifAccountPreview);

struct IifNamesPreview {
    std::uint64_t existing = 0;          // distinct names that matched a record
    std::vector<std::string> new_names;  // distinct names that matched nothing, sorted
};
QV_JSON_RECORD_DECLARE(IifNamesPreview);

struct IifImportPreview {
    std::vector<IifTransactionPreview> transactions;
    std::vector<IifAccountPreview> accounts;
    IifNamesPreview customers;
    IifNamesPreview vendors;
    IifNamesPreview items;
    std::vector<std::string> warnings;
    // The file has a transaction header ("!TRNS"): with no transactions it is
    // not a file of lists only.
    bool transaction_header = false;
    // What of the file the import leaves out, a sentence each with why.
    std::vector<std::string> left_out;
};
QV_JSON_RECORD_DECLARE(IifImportPreview);

struct IifCreatedRecord {
    std::string becomes;
    std::int64_t id = 0;
    std::string label;
};
QV_JSON_RECORD_DECLARE(IifCreatedRecord);

struct IifImportResult {
    std::uint64_t imported = 0;
    std::uint64_t already_imported = 0;
    std::uint64_t skipped = 0;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::uint64_t customers_created = 0;
    std::uint64_t vendors_created = 0;
    std::uint64_t items_created = 0;
    std::uint64_t accounts_created = 0;
    std::vector<IifCreatedRecord> created;
    std::vector<std::string> left_out;  // as the preview's
};
QV_JSON_RECORD_DECLARE(IifImportResult);

}  // namespace qv::models
