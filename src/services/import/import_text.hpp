// Small text rules every importer shares, so that headers, fields and amounts
// read the same everywhere: IIF fields and amounts, the column-mapping
// suggestion, a day count and the components of
// a version. Pure; this file uses no std::expected (the fuzz builds compile it).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/import/column_mapping.hpp"

namespace qv::imports {

// A header as the grouped import compares it (normalize_header_name):
// trimmed, lower-cased, spaces, underscores and hyphens removed.
std::string normalise_import_header(std::string_view header);

// One row of an IIF section: column header as written → field text.
using IifRow = std::map<std::string, std::string, std::less<>>;

// The trimmed field of the exactly named column; none when the column is
// missing or the field blank.
std::optional<std::string> iif_row_field(const IifRow& row, std::string_view header);
// The same for the column "{base}{number}" (ADDR1, ADDR2, ...).
std::optional<std::string> iif_row_field_numbered(const IifRow& row, std::string_view base, unsigned number);

// An amount: "($1,234.50)" → -1234.5, "$ 12.00" → 12, "(-5)" → -5 (a
// parenthesised amount is minus its absolute value; of the rest only digits,
// '-' and '.' are kept). None without a text, when the trimmed text holds an
// ASCII letter ("1e5", "12abc") or when the kept characters are no decimal
// number ("", "-", "--1", "1.2.3").
std::optional<double> parse_iif_amount(const std::optional<std::string>& text);

// The next tab-separated field of `rest` (which then starts after it),
// trailing carriage returns removed, a quoted field unquoted with "" read as
// one quote; none when `rest` holds no field any more.
std::optional<std::string> unquote_iif_field(std::optional<std::string_view>& rest);

// The first column whose normalised header (lower-cased and trimmed by the
// caller) equals the lower-cased alias: its position, its header as written
// and the alias's target field; none when no header matches.
std::optional<models::ColumnMapping> suggest_column_mapping(const std::vector<std::string>& normalised_headers,
                                                            const std::vector<std::string>& headers,
                                                            std::string_view alias, std::string_view target_field);

// A whole number of days: trimmed, an optional '+' or '-', decimal digits,
// within 32 bits ("+7" → 7; "7.5", "x", "" → none).
std::optional<std::int32_t> parse_day_count(std::string_view text);

// The numbers of a version text: per "."-separated part, its leading ASCII
// digits (0 when none or when they overflow 64 bits): "2.10.0-beta" → 2,
// 10, 0; "1..3" → 1, 0, 3.
std::vector<std::uint64_t> version_components(std::string_view version);

}  // namespace qv::imports
