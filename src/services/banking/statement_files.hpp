// Readers of bank statement files: OFX 1.x (SGML, leaf elements unclosed),
// OFX 2.x (XML), QFX and CSV exports. Pure functions of the file's text and
// name; no database, no state, no std::expected (the clang fuzz build
// compiles these files).
//
// A statement is read whole or not at all: a transaction whose date is not a
// real day or whose amount is not a number refuses the file, with a message
// naming the first such CSV line (counted from 1, the header included) or OFX
// transaction block (counted from 1 in the file). Rows without a required
// value (blank lines, fewer than two cells, zero amounts, blocks without
// DTPOSTED or TRNAMT) are skipped quietly. Every transaction of an accepted
// statement has a "YYYY-MM-DD" date naming a real day and a finite amount
// below 1e13 in size. The time taken is linear in the size of the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "models/banking/bank_transaction.hpp"

namespace qv::banking {

// The statement, or the reason the file was refused (`error` not empty; the
// statement is then empty).
struct StatementReadResult {
    models::ParsedStatement statement;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The column of each role in a CSV file; none when the first line names none.
struct CsvStatementColumns {
    std::optional<std::size_t> date;
    std::optional<std::size_t> posted_date;
    std::optional<std::size_t> amount;
    std::optional<std::size_t> withdrawal;
    std::optional<std::size_t> deposit;
    std::optional<std::size_t> description;
    std::optional<std::size_t> memo;
    std::optional<std::size_t> check_number;
    std::optional<std::size_t> transaction_type;
};

// Chooses the format, first rule that applies: a name ending ".ofx"/".qfx"
// (any case) is OFX; content holding "<OFX>" or "<ofx>" is OFX; a name ending
// ".csv" is CSV; content holding "OFXHEADER" or "<OFX" is OFX; else CSV.
StatementReadResult parse_bank_statement(std::string_view content, std::string_view filename);

// The OFX/QFX reader. Element names are upper case, matched exactly. Refused:
// a file with "<stmttrn>" blocks and no "<STMTTRN>" (tags in lower case), a
// block whose DTPOSTED gives no real day, a block whose TRNAMT is not a plain
// decimal number (no separators, no currency signs).
StatementReadResult parse_ofx_statement(std::string_view content);

// The CSV reader (see map_csv_statement_columns for the columns; a first line
// naming none of "date", "amount", "description", "transaction" is data and
// the columns are 0 date, 1 description, 2 amount). Refused: a first line that
// names an amount column but no date column, a data row whose date cell is no
// real day once normalised, or whose amount cell is not a number.
StatementReadResult parse_csv_statement(std::string_view content);

// The column map from the first line in lower case, cut into cells like a
// data row. Each cell takes the first role it fits; the last of several cells
// fitting one role holds it. Without a date, posted date and amount column the
// defaults 0/1/2 apply (date, description, amount).
CsvStatementColumns map_csv_statement_columns(std::string_view lower_first_line);

// The trimmed text between the first "<name>" and the first "</name>" after
// it; none when either tag is missing or the text is empty.
std::optional<std::string> extract_ofx_tag(std::string_view text, std::string_view name);

// The ASCII digits of the value: with 8 or more, "DDDD-DD-DD" from the first
// eight (20240115120000.000[-5:EST] gives 2024-01-15); else the value as
// given. Not checked against the calendar.
std::string normalize_ofx_date(std::string_view value);

// A CSV amount cell: trimmed, "$", "£", "€" and "," removed, trimmed again;
// "(x)" reads as minus x. An empty cell gives 0 (no amount). None when the
// rest is not a decimal number, is not finite or is 1e13 or more in size.
std::optional<double> parse_statement_amount(std::string_view cell);

// A plain decimal number: optional sign, digits with an optional "." fraction
// (at least one digit), optional exponent; nothing else, not even blanks.
// None otherwise, and for results that are not finite or 1e13 or more in size.
std::optional<double> read_plain_decimal(std::string_view text);

// True for "YYYY-MM-DD" naming a day that exists.
bool is_real_statement_day(std::string_view date);

// OFX 1.x leaf elements closed: for each element the reader takes that has an
// open tag and no end tag anywhere, the end tag is put after every open tag's
// value (before the next "<", line feed or carriage return, or at the end).
// One pass per element.
std::string close_ofx_elements(std::string_view content);

}  // namespace qv::banking
