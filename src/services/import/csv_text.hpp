// The one CSV dialect every comma-separated import reads: comma separator,
// double-quote quoting, no quoted line breaks (lines are cut before quotes are
// looked at), every field unquoted and trimmed of Unicode white space.
//
// Calling order of every CSV import: strip_byte_order_mark, split_text_lines;
// the first line (even a blank one) through split_csv_line is the header row;
// the lines after it go to one of the three row readers. A text without any
// line is the caller's "empty file".
//
// Everything here borrows the text and never fails; the readers are lazy and
// allocate one text per field, nothing per line. This file uses no
// std::expected, so the fuzz build (clang with libstdc++) compiles it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/import/column_mapping.hpp"
#include "util/text_lines.hpp"

namespace qv::imports {

using CsvRow = std::vector<std::string>;

// `text` without one leading U+FEFF; a second one, or one elsewhere, stays.
std::string_view strip_byte_order_mark(std::string_view text);

// The lines of a text (util/text_lines.hpp: LF, CR LF and a lone CR each end
// a line), produced one at a time.
using TextLines = util::TextLines;

TextLines split_text_lines(std::string_view text);

// The fields of one line (never empty: a blank line is one empty field).
// A double quote anywhere outside quotes opens quoting; inside, "" is one
// quote and any other quote closes it. An unclosed quote runs to the line's
// end. Each field is trimmed of Unicode white space after unquoting.
CsvRow split_csv_line(std::string_view line);
// The same fields into `fields`, whose strings are reused (a reader of many
// lines allocates nothing per line once its buffers have grown).
void split_csv_line_into(std::string_view line, CsvRow& fields);

// The header row of a file whose column names may stand below lines of
// account details: the first of the first util::kCsvHeaderSearchRecords
// lines whose fields `names_columns` accepts, else the first line (even a
// blank one); none for a text without lines. `lines` is left after it, so
// lines.line_number() - 1 lines were passed over above it.
std::optional<std::string_view> take_header_line(TextLines& lines,
                                                 const std::function<bool(const CsvRow&)>& names_columns);

// `row` cut or padded with empty fields to exactly `width` fields.
CsvRow fit_row_to_width(CsvRow row, std::size_t width);

// A data row: the fields fitted to the header's width, and the file line it
// came from (the header is line 1, blank lines are counted).
struct DataRow {
    std::size_t line = 0;
    CsvRow fields;
};

// A mapped row: target field → non-empty value, and its file line.
struct MappedRow {
    std::size_t line = 0;
    std::map<std::string, std::string, std::less<>> values;
};

// Data rows of the lines after the header, one per call of `next`; lines
// whose fields are all empty are skipped. With a line limit it stops after
// that many lines have been looked at, skipped ones included.
class DataRows {
public:
    DataRows(TextLines lines, std::size_t width, std::optional<std::size_t> line_limit = std::nullopt)
        : lines_(lines), width_(width), limit_(line_limit) {}
    std::optional<DataRow> next();

private:
    TextLines lines_;
    std::size_t width_;
    std::optional<std::size_t> limit_;
    std::size_t looked_at_ = 0;
};

// Mapped rows of the lines after the header; each mapping, in order, stores
// its non-empty field under its target (a later mapping replaces an earlier
// value; an index at or past the width gives nothing). A row that maps to
// nothing is skipped.
class MappedRows {
public:
    MappedRows(TextLines lines, std::size_t width, std::vector<models::ColumnMapping> mappings)
        : lines_(lines), width_(width), mappings_(std::move(mappings)) {}
    std::optional<MappedRow> next();

private:
    TextLines lines_;
    std::size_t width_;
    std::vector<models::ColumnMapping> mappings_;
};

// `lines` continues after the header row (its line numbers run on).
DataRows read_data_rows(TextLines lines, const CsvRow& header);
DataRows read_preview_rows(TextLines lines, const CsvRow& header, std::size_t line_limit);
MappedRows read_mapped_rows(TextLines lines, const CsvRow& header, std::vector<models::ColumnMapping> mappings);

// The trimmed, non-blank lines of a multi-line text (no byte-order mark
// handling): as slices of `text`, or as owned copies.
std::vector<std::string_view> non_blank_lines(std::string_view text);
std::vector<std::string> non_blank_line_copies(std::string_view text);

}  // namespace qv::imports
