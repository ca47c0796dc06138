// The layout of a comma-separated file as other programs write it: a cell
// whose quoted text runs over a line break, and lines of account details
// above the row that names the columns. Pure; no std::expected (the fuzz
// build compiles the readers that use it).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::util {

// One record of the file: the number of the line it starts on (from 1) and
// its text, the lines of a quoted cell that runs over line breaks joined by
// one blank each.
struct CsvRecordLine {
    std::size_t line = 0;
    std::string text;
};

// The records of `lines` (the file's lines in order). A line that leaves a
// double quote open is joined with the lines after it until the quotes
// close; when they don't close within `kCsvMostJoinedLines` lines, the line
// stays alone (a stray quote must not swallow the rest of the file).
inline constexpr std::size_t kCsvMostJoinedLines = 10;
std::vector<CsvRecordLine> join_quoted_line_breaks(const std::vector<std::string_view>& lines);

// The index of the first of the first `kCsvHeaderSearchRecords` records that
// `names_columns` accepts; none when none does. The records before it are
// what a bank writes above its table (account number, period, balance).
inline constexpr std::size_t kCsvHeaderSearchRecords = 30;
std::optional<std::size_t> find_csv_header_record(const std::vector<CsvRecordLine>& records,
                                                  const std::function<bool(std::string_view)>& names_columns);

// The words for the lines passed over above the header: "The column names
// are on line 6; the 5 lines above them were passed over." (one line: "the
// line above them was").
std::string lines_above_header_words(std::size_t header_line);

}  // namespace qv::util
