/*
 * Joins lines into records by counting double quotes, then searches the first records for the
 * column names. Each record keeps its starting line number, because after a join the record index
 * and the line number no longer match.
 */
#include "util/csv_layout.hpp"

#include <algorithm>

namespace qv::util {

namespace {

// A doubled quote inside a cell adds two, so it doesn't change the answer.
bool leaves_quote_open(std::string_view text) { return std::count(text.begin(), text.end(), '"') % 2 == 1; }

}  // namespace

std::vector<CsvRecordLine> join_quoted_line_breaks(const std::vector<std::string_view>& lines) {
    std::vector<CsvRecordLine> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CsvRecordLine record{i + 1, std::string(lines[i])};
        if (leaves_quote_open(lines[i])) {
            // Look for the line that closes the quote; each line after an odd one flips it.
            bool open = true;
            std::size_t end = i + 1;
            for (; end < lines.size() && end <= i + kCsvMostJoinedLines && open; ++end)
                open = open != leaves_quote_open(lines[end]);
            // When closed, end is one past the closing line; when still open, lines[i] goes out
            // alone and the next line starts its own record.
            if (!open) {
                for (std::size_t k = i + 1; k < end; ++k) {
                    record.text += ' ';
                    record.text += lines[k];
                }
                // The loop's ++i then lands on end, the first line not joined.
                i = end - 1;
            }
        }
        out.push_back(std::move(record));
    }
    return out;
}

std::optional<std::size_t> find_csv_header_record(const std::vector<CsvRecordLine>& records,
                                                  const std::function<bool(std::string_view)>& names_columns) {
    const std::size_t searched = std::min(records.size(), kCsvHeaderSearchRecords);
    for (std::size_t i = 0; i < searched; ++i)
        if (names_columns(records[i].text)) return i;
    return std::nullopt;
}

std::string lines_above_header_words(std::size_t header_line) {
    const std::size_t above = header_line > 0 ? header_line - 1 : 0;
    return "The column names are on line " + std::to_string(header_line) + "; " +
           (above == 1 ? std::string("the line above them was passed over.")
                       : "the " + std::to_string(above) + " lines above them were passed over.");
}

}  // namespace qv::util
