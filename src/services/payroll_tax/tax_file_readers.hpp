// Readers of state tax table files: CSV text, spreadsheets (XLSX, XLS, ODS)
// and PDF text, into a ParsedTaxTableFile preview. They never fail on
// content: what does not fit their rules is passed over and reported in the
// result's `errors` (no usable table) and `warnings`. Input is bounded: at
// most kMaxTaxFileLines lines of a CSV or sheet and kMaxPdfTextBytes of PDF
// text are read, with a warning when more was there. Pure functions without
// std::expected (the fuzz build compiles the CSV, line and sheet readers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/payroll_tax/tax_table_file.hpp"

namespace qv::util {
struct SheetRange;
}

namespace qv::payroll_tax {

inline constexpr std::size_t kMaxTaxFileLines = 100'000;
inline constexpr std::size_t kMaxPdfTextBytes = 5u * 1024u * 1024u;
inline constexpr const char* kTooManyLinesWarning = "Only the first 100,000 lines were read.";
inline constexpr const char* kTooMuchPdfTextWarning = "Only the first 5 MB of text were read.";

// A fresh result: the code upper-cased (ASCII, not trimmed), the year, the
// rest empty.
models::ParsedTaxTableFile new_parsed_file(std::string_view state_code, std::int32_t tax_year);

// Routes CSV text by its first line (comment lines starting "#" before it are
// skipped) to the flat-rate or the bracket reader; "Empty file" without lines.
models::ParsedTaxTableFile read_tax_table_csv(std::string_view text, std::string_view state_code,
                                              std::int32_t tax_year);

// The first sheet of a workbook, through sheet_to_lines; "Could not open file
// as Excel (xlsx, xls) or ODS format" when the bytes open as none.
models::ParsedTaxTableFile read_tax_table_workbook(std::span<const std::uint8_t> bytes, std::string_view state_code,
                                                   std::int32_t tax_year);

// The text of a PDF searched with fixed patterns for a flat rate and
// deduction, or income ranges (bracketed).
models::ParsedTaxTableFile read_tax_table_pdf(std::span<const std::uint8_t> bytes, std::string_view state_code,
                                              std::int32_t tax_year);

// One line per row of the range (cells joined by ","), then the flat-rate
// reader (fewer than 4 lines, or "flat" in the first) or the bracket reader.
void sheet_to_lines(const util::SheetRange& range, models::ParsedTaxTableFile& out);

// Reads a rate (a figure below 1 after parse_rate_value; the first line that
// gives one fixes it) and a standard deduction (the first figure of 1 or
// more, as written) from the lines after the first. The key lines
// "no_tax,true" and "federal_percentage,{rate}" set those types. Sets the
// error "Could not detect flat rate from CSV" when a flat table got no rate.
void read_flat_rate_lines(const std::vector<std::string>& lines, models::ParsedTaxTableFile& out);

// Picks the columns by words of the header (first line) and reads one row per
// later line that has a lower bound or a rate; warns "No bracket rows found in
// CSV" when it kept none.
void read_bracket_lines(const std::vector<std::string>& lines, models::ParsedTaxTableFile& out);

// Keeps "0"-"9", "-", "." and reads the rest as a decimal number ("$10,000"
// gives 10000; "-", "1-2", "1.2.3" give none).
std::optional<double> parse_loose_number(std::string_view text);

// Keeps "0"-"9" and "." and reads a decimal number; above 1 it is a
// percentage and divided by 100 (4.5%, 4.5 and 0.045 give 0.045; 1 stays 1).
std::optional<double> parse_rate_value(std::string_view text);

struct DecodedBytes {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;  // "Invalid base64 character" when !ok
};

// Lenient standard Base64: surrounding blanks, CR and LF anywhere and
// trailing "=" are dropped, left-over bits ignored; any other character
// outside the alphabet fails with "Invalid base64 character".
DecodedBytes decode_base64_text(std::string_view text);

}  // namespace qv::payroll_tax
