// ODS (OpenDocument spreadsheet): the first table:table of content.xml.
// Repeated rows and cells are expanded only where they hold a value, so a
// sheet padded with a million empty rows costs nothing.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "util/workbook.hpp"

namespace qv::util::workbook_detail {

namespace {

// A missing attribute reads as "", which fails to parse and counts as 1, as do zero and an
// overflowing number. Callers can therefore rely on a result of at least 1.
std::size_t repeat_count(const pugi::xml_node& n, const char* attribute) {
    const char* v = n.attribute(attribute).value();
    std::size_t count = 1;
    auto [p, ec] = std::from_chars(v, v + std::strlen(v), count);
    if (ec != std::errc() || count == 0) return 1;
    return count;
}

// The text of a cell: its text:p paragraphs joined by line feeds, with
// text:s spaces, tabs and line breaks.
void append_text(const pugi::xml_node& n, std::string& out) {
    for (pugi::xml_node c : n.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        } else if (std::strcmp(c.name(), "text:s") == 0) {
            // A text:s without text:c stands for one space; text:c="3" gives three.
            out.append(repeat_count(c, "text:c"), ' ');
        } else if (std::strcmp(c.name(), "text:tab") == 0) {
            out += '\t';
        } else if (std::strcmp(c.name(), "text:line-break") == 0) {
            out += '\n';
        } else if (c.type() == pugi::node_element) {
            // Other elements, such as spans and links, add no characters themselves but may hold
            // text, so they are searched in turn.
            append_text(c, out);
        }
    }
}

SheetCell read_cell(const pugi::xml_node& c) {
    SheetCell cell;
    const std::string type = c.attribute("office:value-type").value();
    // A cell without a value type stays Empty; collect_rows then counts its columns but stores
    // nothing.
    if (type.empty()) return cell;
    if (type == "float" || type == "percentage" || type == "currency") {
        const char* v = c.attribute("office:value").value();
        double d = 0.0;
        auto [p, ec] = std::from_chars(v, v + std::strlen(v), d);
        // The whole attribute must be a number: "12abc" parses as 12 but stops early, so it
        // becomes an Error cell.
        if (ec != std::errc() || p != v + std::strlen(v)) {
            cell.kind = CellKind::Error;
        } else {
            cell.kind = CellKind::Number;
            cell.number = d;
        }
    } else if (type == "boolean") {
        cell.kind = CellKind::Boolean;
        cell.boolean = std::strcmp(c.attribute("office:boolean-value").value(), "true") == 0;
    } else if (type == "date") {
        // Only the kind is recorded for dates and times; the value itself is not carried over.
        cell.kind = CellKind::DateTime;
    } else if (type == "time") {
        cell.kind = CellKind::Duration;
    } else {
        cell.kind = CellKind::Text;
        bool first = true;
        for (pugi::xml_node p : c.children("text:p")) {
            if (!first) cell.text += '\n';
            first = false;
            append_text(p, cell.text);
        }
    }
    return cell;
}

// Rows of a table, also inside table:table-row-group and table:table-header-rows.
void collect_rows(const pugi::xml_node& parent, std::size_t& row_index, std::size_t max_rows,
                  std::vector<PlacedCell>& cells) {
    for (pugi::xml_node row : parent.children()) {
        // Rows up to index max_rows + 1 may be collected, more than the limit, so that used_range
        // can see the excess and set truncated.
        if (row_index > max_rows + 1) return;  // past the limit: the rest is never used
        const char* name = row.name();
        if (std::strcmp(name, "table:table-row-group") == 0 || std::strcmp(name, "table:table-header-rows") == 0 ||
            std::strcmp(name, "table:table-rows") == 0) {
            // row_index is passed by reference, so rows after the group continue its numbering.
            collect_rows(row, row_index, max_rows, cells);
            continue;
        }
        if (std::strcmp(name, "table:table-row") != 0) continue;
        const std::size_t repeats = repeat_count(row, "table:number-rows-repeated");
        // The row is gathered once with row number 0 as a placeholder, then copied below for each
        // repeat with its real number.
        std::vector<PlacedCell> one_row;
        std::size_t column = 0;
        for (pugi::xml_node c : row.children()) {
            const char* cname = c.name();
            // Covered cells, those hidden under a merged one, still take up columns; skipping them
            // would shift later cells to the left.
            if (std::strcmp(cname, "table:table-cell") != 0 && std::strcmp(cname, "table:covered-table-cell") != 0)
                continue;
            const std::size_t span = repeat_count(c, "table:number-columns-repeated");
            SheetCell cell = read_cell(c);
            if (cell.kind != CellKind::Empty) {
                // A value repeated across columns is spelled out, within reason.
                const std::size_t n = span > 16384 ? 16384 : span;
                // A value at column 2 with a span of 3 fills columns 2, 3 and 4, and the next cell
                // starts at 5.
                for (std::size_t i = 0; i < n; ++i) one_row.push_back(PlacedCell{0, column + i, cell});
            }
            // The full span is added even when the copies were capped, so later cells keep their
            // true column.
            column += span;
        }
        if (one_row.empty()) {
            // An empty row repeated a million times costs this one addition instead of a loop.
            row_index += repeats;
            continue;
        }
        // Repeated rows with values are spelled out, so the row limit is tested for each copy: a
        // huge repeat count stops just past max_rows.
        for (std::size_t r = 0; r < repeats && row_index <= max_rows + 1; ++r, ++row_index)
            for (const PlacedCell& p : one_row) cells.push_back(PlacedCell{row_index, p.column, p.cell});
    }
}

}  // namespace

std::optional<SheetRange> read_ods(const ZipArchive& zip, std::size_t max_rows) {
    auto content = zip.read("content.xml");
    if (!content) return std::nullopt;
    pugi::xml_document doc;
    if (!doc.load_buffer(content->data(), content->size(), pugi::parse_default, pugi::encoding_utf8)) return std::nullopt;
    pugi::xml_node spreadsheet =
        doc.child("office:document-content").child("office:body").child("office:spreadsheet");
    // In pugixml a child of a missing node is again an empty node, so a gap anywhere in this chain
    // ends at the test below.
    pugi::xml_node table = spreadsheet.child("table:table");
    if (!table) return std::nullopt;
    std::vector<PlacedCell> cells;
    std::size_t row_index = 0;
    collect_rows(table, row_index, max_rows, cells);
    return used_range(std::move(cells), max_rows);
}

}  // namespace qv::util::workbook_detail
