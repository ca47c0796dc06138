// What the grouped import reads from an order file and what a run reports.
// A file's rows grouped by one column become GroupedDocuments (header fields
// from the group's first row, one GroupedLine per usable row); the preview
// writes them with every key, absent values as null, compact. The run's
// outcome counts the documents created, skipped and failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/documents/line_attribute.hpp"
#include "models/import/column_mapping.hpp"

namespace qv::models {

// The customer's or vendor's own details from the file; absent when blank.
struct PartyDetails {
    std::optional<std::string> party_number;   // the other system's code for the party
    std::optional<std::int32_t> payment_terms; // days
    std::optional<bool> tax_exempt;
    std::optional<std::string> tax_rate;       // a rate's name or a percentage
    std::optional<std::string> contact_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> billing_address_line1;
    std::optional<std::string> billing_address_line2;
    std::optional<std::string> billing_city;
    std::optional<std::string> billing_state;
    std::optional<std::string> billing_postal_code;
    std::optional<std::string> shipping_address_line1;
    std::optional<std::string> shipping_address_line2;
    std::optional<std::string> shipping_city;
    std::optional<std::string> shipping_state;
    std::optional<std::string> shipping_postal_code;
    std::optional<std::string> shipping_company;
    std::optional<std::string> shipping_contact;
    std::optional<std::string> shipping_phone;
};
QV_JSON_RECORD_DECLARE(PartyDetails);

// One line of a grouped document. Amounts in dollars; line_total is the
// discounted amount rounded to cents.
struct GroupedLine {
    std::string description;
    std::optional<std::string> vendor_item_number;
    std::vector<LineAttribute> attributes;
    double quantity = 0;
    double unit_price = 0;
    double discount_percent = 0;
    double line_total = 0;
    std::optional<std::string> product_sku;
};
QV_JSON_RECORD_DECLARE(GroupedLine);

struct GroupedDocument {
    std::string group_key;        // the grouping cell shared by the rows
    std::string document_number;  // empty when unmapped or blank
    std::string document_date;    // normalised; empty when blank
    std::optional<std::string> due_date;
    std::optional<std::string> expected_date;
    std::optional<std::string> ship_via;
    std::string customer_name;
    std::string vendor_name;
    PartyDetails party;
    std::optional<std::string> customer_po_number;
    std::optional<std::string> notes;
    std::optional<std::string> terms;
    std::vector<GroupedLine> lines;
    double total = 0;
    std::vector<std::string> problems;  // why it cannot be created; empty when it can
    bool already_imported = false;
    // Not written: the file line of the group's first row (header = line 1).
    std::size_t first_line = 0;
};
QV_JSON_RECORD_DECLARE(GroupedDocument);

struct GroupedParse {
    std::vector<GroupedDocument> documents;  // in order of each key's first row
    std::uint64_t skipped = 0;               // rows left out by the kind filter
    std::uint64_t unkeyed_rows = 0;          // rows with a blank grouping cell
    std::uint64_t total_rows = 0;            // data rows read (blank lines are none)
    std::uint64_t lines_above_header = 0;    // lines of account details passed over above the header row
};
QV_JSON_RECORD_DECLARE(GroupedParse);

struct GroupedImportOutcome {
    std::uint64_t imported = 0;
    std::uint64_t skipped = 0;               // already imported
    std::vector<std::string> skipped_keys;   // their group keys, in file order
    std::uint64_t failed = 0;
    std::vector<std::string> errors;         // one per failed document
    std::vector<std::int64_t> created_ids;   // in file order
    std::vector<std::string> warnings;       // for created documents the user should check
};
QV_JSON_RECORD_DECLARE(GroupedImportOutcome);

// Remote execute_import: the column-mapped import of one file.
struct ExecuteImportArgs {
    std::string entity_type;
    std::string content;
    std::vector<ColumnMapping> mappings;
};
QV_JSON_RECORD_DECLARE(ExecuteImportArgs);

}  // namespace qv::models
