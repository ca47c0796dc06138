// Reading a receipt's vendor, total and date out of recognised text. Pure
// functions of their input (no I/O, no std::expected), safe on any bytes, so
// the fuzz build compiles this file on its own.
//
// Every parser looks at the text line by line: lines end at "\n", and a "\r"
// that ends a line is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::receipts {

// The first line that reads like a name: trimmed, at least 3 bytes, more than
// half of its non-blank characters letters (Unicode alphabetic); "|" and "\"
// removed and trimmed again, it must still be longer than 2 bytes. The name
// keeps its letter case. "|| ACME MARKET ||" -> "ACME MARKET";
// "12/01/2024 14:32" is skipped.
std::optional<std::string> parse_receipt_vendor(std::string_view text);

// The first money amount of one line: an optional "$" (blanks after it
// skipped), an optional "-", digits with "," skipped and at most one ".". It
// counts only with a decimal point, at least 3 digits and point together, and
// a value strictly between 0 and 1,000,000; a number that does not count is
// dropped and the scan goes on after it. "5.5" -> 5.5, "$ 1,234.56" ->
// 1234.56, "-12.50" -> -12.5; "12", ".50", "0.00", "1000000.00" -> none.
std::optional<double> amount_in_line(std::string_view line);

// The receipt's total, in the lower-cased text: for each keyword in the order
// "grand total", "amount due", "balance due", "total due", "total:", "total ",
// "subtotal", the first line containing it (as a plain substring, so "total "
// also matches "subtotal ") that holds an amount; failing all, the largest
// first amount of any line (the earlier one on a tie).
std::optional<double> parse_receipt_amount(std::string_view text);

// The first date of the first line that has one, as "YYYY-MM-DD": tried in
// the order month/day/year, month-day-year (tokens of digits and the
// separator), then a month abbreviation ("jan" ... "dec", found anywhere in
// the lower-cased line, even inside a word) followed by day and year. Day
// 1..31, month 1..12, a year below 100 plus 2000, the year 2000..2099; the
// day is not checked against the month. "1/5/24" -> "2024-01-05",
// "Jan 15, 2024" -> "2024-01-15"; "15/01/2024", "2024-01-15", "15 Jan 2024"
// -> none; "Summary 12 2023" -> "2023-03-12".
std::optional<std::string> parse_receipt_date(std::string_view text);

}  // namespace qv::receipts
