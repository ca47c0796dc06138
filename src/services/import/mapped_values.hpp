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
#include "util/written_amounts.hpp"

namespace qv::imports {

// Target field -> the row's non-empty, trimmed value for it.
using MappedValues = std::map<std::string, std::string, std::less<>>;

// The value of `field`, none when the row does not give it.
std::optional<std::string> mapped_text(const MappedValues& row, std::string_view field);
const std::string* mapped_cell(const MappedValues& row, std::string_view field);

// The fields read as money (read_mapped_money), of every kind of row. A
// field read so must be listed here: only these columns' marks are decided.
inline constexpr std::string_view kMappedMoneyFields[] = {"unit_price",      "cost_price", "default_price",
                                                          "opening_balance", "amount",     "tax_amount"};

// The decimal mark of each money field's column (kMappedMoneyFields),
// decided over every row of the file (util::DecimalMarkVote over each row's
// cell of the field, read as read_import_amount reads it). Fed one row at a
// time before any row is read; the other fields' cells are not read.
class MappedColumnMarks {
public:
    void add(const MappedValues& row, std::size_t line);
    // The same for one money field's given cell (another field is ignored).
    void add_cell(std::string_view field, std::string_view cell, std::size_t line);
    // The field's vote; one that decides nothing for a field no row gives
    // and for one that is not a money field.
    const util::DecimalMarkVote& of(std::string_view field) const;

private:
    std::map<std::string, util::DecimalMarkVote, std::less<>> votes_;
};

// A money amount, read as every CSV import reads one (read_import_number
// with the mark its column decided: $1,234.50 reads 1234.5, 12,50 reads
// 12.5, (75.00) reads -75, "1,234" reads 1234 where another cell of the
// column reads "12.50"): none when not given. Validation, naming the
// {label}: a column whose cells show both decimal marks ("the Unit price
// column writes its amounts with both decimal marks: …"), a given cell that
// is no amount ("the Unit price \"abc\" can't be read as a number"), or the
// two readings of a cell that reads two ways ("1,234") which its column did
// not decide.
Result<std::optional<double>> read_mapped_money(const MappedValues& row, std::string_view field,
                                                std::string_view label, const MappedColumnMarks& marks);

// The same on a cell already looked up: none when not given.
Result<std::optional<double>> read_mapped_money_cell(std::optional<std::string_view> cell, std::string_view field,
                                                     std::string_view label, const MappedColumnMarks& marks);

// A plain decimal number (optional sign, digits with an optional fraction
// and exponent, nothing else, finite): none when not given; the same
// refusal as read_mapped_money when given and not such a number ("1,000",
// "5 units").
Result<std::optional<double>> read_mapped_plain_number(const MappedValues& row, std::string_view field,
                                                       std::string_view label);
Result<std::optional<double>> read_mapped_plain_number_cell(std::optional<std::string_view> cell,
                                                            std::string_view label);
std::optional<double> read_plain_number_text(std::string_view text);

// A whole day count: an optional "+" or "-" and decimal digits within a
// 32-bit integer; anything else ("Net 30") is none, never an error.
std::optional<std::int32_t> read_day_count(std::string_view text);

// A given date must be a real day written "YYYY-MM-DD"; none when not given.
// Refusal: Validation "the {label} \"{cell}\" isn't a date in YYYY-MM-DD form."
Result<std::optional<std::string>> read_mapped_date(const MappedValues& row, std::string_view field,
                                                    std::string_view label);
Result<std::optional<std::string>> read_mapped_date_cell(std::optional<std::string_view> cell,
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
