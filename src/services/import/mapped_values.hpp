// What every kind of the column-mapped import shares: the row map, the
// readers of its cells (money, plain numbers, day counts, dates), the
// account-type guess, and the wording of a refused file.
//
// A cell that is given (non-empty) and cannot be read by its field's rule is
// not replaced by a default: the file is refused with the cell's line, so a
// "1,200" on hand never becomes 0 in silence, nor 1.2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::imports {

// Target field -> the row's non-empty, trimmed value for it.
using MappedValues = std::map<std::string, std::string, std::less<>>;

// The value of `field`, none when the row does not give it.
std::optional<std::string> mapped_text(const MappedValues& row, std::string_view field);
const std::string* mapped_cell(const MappedValues& row, std::string_view field);

// A money amount, read as every CSV import reads one (read_import_number:
// $1,234.50 reads 1234.5, 12,50 reads 12.5, (75.00) reads -75): none when
// not given; Validation "the {label} \"{cell}\" can't be read as a number"
// when given and not an amount, or the two readings of a cell that reads two
// ways ("1,234").
Result<std::optional<double>> read_mapped_money(const MappedValues& row, std::string_view field,
                                                std::string_view label);

// A plain decimal number (optional sign, digits with an optional fraction
// and exponent, nothing else, finite): none when not given; the same
// refusal as read_mapped_money when given and not such a number ("1,000",
// "5 units").
Result<std::optional<double>> read_mapped_plain_number(const MappedValues& row, std::string_view field,
                                                       std::string_view label);
std::optional<double> read_plain_number_text(std::string_view text);

// A whole day count: an optional "+" or "-" and decimal digits within a
// 32-bit integer; anything else ("Net 30") is none, never an error.
std::optional<std::int32_t> read_day_count(std::string_view text);

// A given date must be a real day written "YYYY-MM-DD"; none when not given.
// Refusal: Validation "the {label} \"{cell}\" isn't a date in YYYY-MM-DD form."
Result<std::optional<std::string>> read_mapped_date(const MappedValues& row, std::string_view field,
                                                    std::string_view label);

// December 31 of the year before the local year, "{year}-12-31".
std::string last_year_end();

// The account type id (1..16) the free text of an account type names, by the
// first keyword it contains (lower-cased); 15 (Operating Expenses) when none.
std::int64_t guess_account_type(std::string_view account_type);

// The refusal of a whole file: Validation "Line {line}: {why}. Nothing was
// imported." where {why} is a validation error's bare message or any other
// error's display text (no second full stop when it ends in one).
AppError mapped_import_refusal(std::size_t line, const AppError& why);

// The text of `why` inside a longer sentence: a validation error's bare
// message, any other error's display text.
std::string mapped_import_reason(const AppError& why);

}  // namespace qv::imports
