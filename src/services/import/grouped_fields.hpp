// The field readers of the grouped import: the column index of a header row,
// the value of a mapped field in one row (text, number, attributes), and the
// date and payment-terms forms an order file may use. Pure functions; this
// file uses no std::expected, so the fuzz build compiles it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/documents/line_attribute.hpp"
#include "models/import/import_profile.hpp"
#include "services/import/csv_text.hpp"
#include "util/written_amounts.hpp"

namespace qv::imports {

// A header name as the import compares it: trimmed, lower-cased (full
// Unicode), every space, underscore and hyphen removed ("Order ID",
// "order_id" and "ORDER-ID" are one name; "#" stays).
std::string normalize_header_name(std::string_view name);

// Normalised header name → column position; a later column of the same
// normalised name replaces an earlier one.
using ColumnIndex = std::unordered_map<std::string, std::size_t>;
ColumnIndex build_column_index(const CsvRow& header);

// The first mapping whose `field` equals `field` ignoring ASCII case.
const models::FieldMapping* find_field_mapping(const std::vector<models::FieldMapping>& mappings,
                                               std::string_view field);

// One mapping resolved against a header once, so that each row costs only
// lookups by position.
struct ResolvedMapping {
    bool mapped = false;
    std::string separator;
    bool as_attributes = false;
    std::vector<std::size_t> positions;  // the mapping's columns found in the file, in order
    std::vector<std::string> labels;     // each found column's name as written in the mapping
};
ResolvedMapping resolve_field_mapping(const std::vector<models::FieldMapping>& mappings, std::string_view field,
                                      const ColumnIndex& index);

// The trimmed non-blank cells of the mapping's columns joined by its
// separator; empty when the field is unmapped or every cell is blank.
std::string mapped_field_text(const ResolvedMapping& mapping, const CsvRow& row);
std::string mapped_field_text(const std::vector<models::FieldMapping>& mappings, std::string_view field,
                              const ColumnIndex& index, const CsvRow& row);

// A number cell as every CSV import reads it: util::read_written_amount
// after one trailing "%", with the decimal mark its column decided (`mark`:
// none when undecided). Feed the reading without a mark to the column's
// util::DecimalMarkVote, and read each cell with the vote's mark.
util::WrittenAmount read_import_amount(std::string_view cell, std::optional<util::DecimalMark> mark = std::nullopt);

// The number of a cell (read_import_amount): "$1,234.50" → 1234.5, "12,50"
// → 12.5, "1.234,56" → 1234.56, "12%" → 12, "(12.00)" and "12.00-" → -12.
// Blank → 0; none when the text is not blank but gives no finite number
// ("abc", "1-2", "1.2.3"), or reads two ways ("1,234") and `mark` doesn't
// say which.
std::optional<double> read_import_number(std::string_view cell,
                                         std::optional<util::DecimalMark> mark = std::nullopt);

// Why read_import_number gave none, to follow "the {label} ": "\"abc\" can't
// be read as a number", or the two readings of a cell that reads two ways
// and that its column did not decide (util::undecided_amount_words).
std::string unreadable_number_words(std::string_view cell);

// Each column of an `attributes` mapping with as_attributes true that has a
// non-blank cell: label = the column as written in the mapping, value = the
// trimmed cell. None for any other mapping.
std::vector<models::LineAttribute> attribute_pairs(const ResolvedMapping& mapping, const CsvRow& row);
std::vector<models::LineAttribute> attribute_pairs(const models::FieldMapping& mapping, const ColumnIndex& index,
                                                   const CsvRow& row);

// "YYYY-MM-DD" where the text allows: the first word only; an ISO date keeps
// its first 10 characters ("2024-03-07T14:05:00" → "2024-03-07"); otherwise
// month/day/year split at '/' or '-' (month 1-12, day 1-31, a year below 100
// plus 2000). Anything else is passed on as its first word, so the result
// still has to be checked as a real day.
std::string normalize_import_date(std::string_view text);

// Days of a terms text: the last run of ASCII digits ("Net 30" → 30,
// "2% 10 Net 30" → 30); none without digits or with more than 9 of them.
std::optional<std::int32_t> read_payment_terms_days(std::string_view text);

// "x", "y", "1", "yes", "true" (trimmed, ASCII case ignored) → true, any
// other non-blank text → false; blank → none.
std::optional<bool> read_tax_exempt_flag(std::string_view text);

}  // namespace qv::imports
