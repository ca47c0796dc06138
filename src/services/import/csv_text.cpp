/*
 * Turns the text of an import into rows, pulling one line at a time and sending each CSV line
 * through the same splitter. The row readers fit the fields to the header's width, drop rows that
 * give nothing and keep the file's line numbers. take_header_line moves the caller's position past
 * the header, so it has to run before a reader is made, which continues from a copy of that
 * position.
 */
#include "services/import/csv_text.hpp"

#include <utility>

#include "util/csv_layout.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

std::string_view strip_byte_order_mark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.starts_with(kMark)) text.remove_prefix(kMark.size());
    return text;
}

TextLines split_text_lines(std::string_view text) { return TextLines(text); }

CsvRow split_csv_line(std::string_view line) {
    CsvRow fields;
    split_csv_line_into(line, fields);
    return fields;
}

// The line x,"a ""b"", c"y gives two fields, x and a "b", cy: the comma inside quotes is kept,
// each doubled quote becomes one, and text after the closing quote joins the same field. `line`
// must not view a string in `fields`, since those are overwritten while it is read.
void split_csv_line_into(std::string_view line, CsvRow& fields) {
    // The field being read, kept from line to line; each field is then
    // copied trimmed into the next string of `fields`.
    thread_local std::string buffer;
    buffer.clear();
    std::size_t count = 0;
    const auto finish_field = [&] {
        const std::string_view kept = util::trim_unicode_space(buffer);
        if (count == fields.size()) fields.emplace_back(kept);
        else fields[count].assign(kept);
        ++count;
        buffer.clear();
    };
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                buffer += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                buffer += '"';
                ++i;
            } else {
                // A closing quote: the character after it is read as outside quotes.
                quoted = false;
            }
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == ',') finish_field();
        else buffer += c;
    }
    // The last field has no comma after it; this also makes "a," two fields and a blank line one.
    finish_field();
    // Drops strings left from a longer earlier line: three fields read into a row of five leave
    // three.
    fields.resize(count);
}

CsvRow fit_row_to_width(CsvRow row, std::size_t width) {
    row.resize(width);
    return row;
}

namespace {

bool csv_text_row_has_value(const CsvRow& row) {
    for (const auto& field : row)
        if (!field.empty()) return true;
    return false;
}

}  // namespace

std::optional<DataRow> DataRows::next() {
    // Skipped lines use up the limit: with a limit of 3 and only the second of the first three
    // lines filled, one row comes out.
    while (!limit_ || looked_at_ < *limit_) {
        const auto line = lines_.next();
        if (!line) return std::nullopt;
        ++looked_at_;
        // Fitting comes before the emptiness test, so a line with values only past the header's
        // width is skipped too.
        CsvRow row = fit_row_to_width(split_csv_line(*line), width_);
        if (csv_text_row_has_value(row)) return DataRow{lines_.line_number(), std::move(row)};
    }
    return std::nullopt;
}

std::optional<MappedRow> MappedRows::next() {
    while (const auto line = lines_.next()) {
        const CsvRow row = fit_row_to_width(split_csv_line(*line), width_);
        MappedRow mapped{lines_.line_number(), {}};
        for (const auto& mapping : mappings_) {
            if (mapping.source_index >= width_) continue;
            const std::string& field = row[static_cast<std::size_t>(mapping.source_index)];
            // An empty field never erases a value that an earlier mapping stored under the same
            // target.
            if (field.empty()) continue;
            mapped.values.insert_or_assign(mapping.target_field, field);
        }
        if (!mapped.values.empty()) return mapped;
    }
    return std::nullopt;
}

DataRows read_data_rows(TextLines lines, const CsvRow& header) { return DataRows(lines, header.size()); }

DataRows read_preview_rows(TextLines lines, const CsvRow& header, std::size_t line_limit) {
    return DataRows(lines, header.size(), line_limit);
}

std::optional<std::string_view> take_header_line(TextLines& lines,
                                                 const std::function<bool(const CsvRow&)>& names_columns) {
    // Searching on a copy keeps `lines` at the start, so the fallback below still returns the
    // first line when no header is found.
    TextLines search = lines;
    for (std::size_t n = 0; n < util::kCsvHeaderSearchRecords; ++n) {
        const auto line = search.next();
        if (!line) break;
        if (names_columns(split_csv_line(*line))) {
            lines = search;
            return line;
        }
    }
    return lines.next();
}

MappedRows read_mapped_rows(TextLines lines, const CsvRow& header, std::vector<models::ColumnMapping> mappings) {
    return MappedRows(lines, header.size(), std::move(mappings));
}

std::vector<std::string_view> non_blank_lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::string_view line : split_text_lines(text)) {
        // Trimming first makes a line of white space count as blank. The slices stay valid only as
        // long as the memory behind `text`.
        line = util::trim_unicode_space(line);
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::vector<std::string> non_blank_line_copies(std::string_view text) {
    std::vector<std::string> out;
    for (std::string_view line : non_blank_lines(text)) out.emplace_back(line);
    return out;
}

}  // namespace qv::imports
