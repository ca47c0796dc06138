// XLSX (Office Open XML): the first <sheet> of xl/workbook.xml, found through
// the workbook's relationships, with shared strings. Numbers are read as
// decimal numbers (integral ones as whole numbers); date styles are not
// looked at.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "util/workbook.hpp"

namespace qv::util::workbook_detail {

namespace {

bool parse_xml(pugi::xml_document& doc, const std::string& text) {
    return static_cast<bool>(doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
}

// Local name of an element, without its namespace prefix.
const char* local_name(const pugi::xml_node& n) {
    // Comparing local names makes "x:row" and "row" equal, since producers may bind the
    // spreadsheet namespace to a prefix or make it the default.
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node child_named(const pugi::xml_node& n, const char* name) {
    // An empty node has no children and gives an empty node back, so calls can be nested and only
    // the final result tested.
    for (pugi::xml_node c : n.children())
        if (std::strcmp(local_name(c), name) == 0) return c;
    return {};
}

// The text of every <t> below `n`, in document order (rich-text runs joined).
std::string run_text(const pugi::xml_node& n) {
    std::string out;
    for (pugi::xml_node c : n.children()) {
        // Only t and r elements are followed, so text under others, such as the phonetic hints in
        // rPh, is left out.
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(local_name(c), "t") == 0) out += c.text().get();
        else if (std::strcmp(local_name(c), "r") == 0) out += run_text(c);
    }
    return out;
}

// "B12" -> row 11, column 1. False for anything else.
bool parse_reference(const char* ref, std::size_t& row, std::size_t& column) {
    std::size_t col = 0, i = 0;
    while (ref[i] >= 'A' && ref[i] <= 'Z') {
        // Letters are digits in base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, which is column
        // 27 counted from 0.
        col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        // A fourth letter is refused, which also keeps col small.
        if (++i > 3) return false;
    }
    if (i == 0 || col == 0) return false;
    std::size_t r = 0;
    const char* end = ref + std::strlen(ref);
    auto [p, ec] = std::from_chars(ref + i, end, r);
    // Row 0 is refused because r - 1 would wrap around, and anything left after the digits, as in
    // "B12x", makes the reference invalid. row and column are written only on success.
    if (ec != std::errc() || p != end || r == 0) return false;
    row = r - 1;
    column = col - 1;
    return true;
}

SheetCell number_cell(const char* text) {
    SheetCell c;
    double v = 0.0;
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, v);
    // The whole text must be a number, otherwise the cell is an Error. from_chars ignores the
    // locale, so the decimal mark is a point on every system.
    if (ec != std::errc() || p != end) {
        c.kind = CellKind::Error;
        return c;
    }
    c.kind = CellKind::Number;
    c.number = v;
    return c;
}

std::string resolve_target(std::string target) {
    // A leading slash means the path starts at the package root. Other targets are relative to the
    // workbook's folder: "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
    if (!target.empty() && target[0] == '/') return target.substr(1);
    return "xl/" + target;
}

}  // namespace

std::optional<SheetRange> read_xlsx(const ZipArchive& zip, std::size_t max_rows) {
    auto workbook_text = zip.read("xl/workbook.xml");
    if (!workbook_text) return std::nullopt;
    pugi::xml_document workbook;
    if (!parse_xml(workbook, *workbook_text)) return std::nullopt;
    pugi::xml_node sheets = child_named(child_named(workbook, "workbook"), "sheets");
    pugi::xml_node first = child_named(sheets, "sheet");
    if (!first) return std::nullopt;
    std::string rel_id;
    for (pugi::xml_attribute a : first.attributes()) {
        const char* name = a.name();
        const char* colon = std::strrchr(name, ':');
        // The relationship id is the attribute with a namespace prefix, usually r:id. The prefix
        // may differ, so only its presence and the name after it are tested; the unprefixed
        // sheetId does not match.
        if (colon && std::strcmp(colon + 1, "id") == 0) rel_id = a.value();
    }

    // This path stays in use when the relationships are missing, cannot be parsed or hold no
    // matching id.
    std::string sheet_path = "xl/worksheets/sheet1.xml";
    if (auto rels_text = zip.read("xl/_rels/workbook.xml.rels")) {
        pugi::xml_document rels;
        if (parse_xml(rels, *rels_text)) {
            for (pugi::xml_node r : child_named(rels, "Relationships").children())
                if (rel_id == r.attribute("Id").value()) sheet_path = resolve_target(r.attribute("Target").value());
        }
    }

    // Cells refer to shared strings by position, so each si adds an entry even when its text is
    // empty; leaving one out would shift all later indexes.
    std::vector<std::string> shared;
    if (auto sst_text = zip.read("xl/sharedStrings.xml")) {
        pugi::xml_document sst;
        if (parse_xml(sst, *sst_text))
            for (pugi::xml_node si : child_named(sst, "sst").children())
                if (std::strcmp(local_name(si), "si") == 0) shared.push_back(run_text(si));
    }

    auto sheet_text = zip.read(sheet_path);
    if (!sheet_text) return std::nullopt;
    pugi::xml_document sheet;
    if (!parse_xml(sheet, *sheet_text)) return std::nullopt;
    // A worksheet without sheetData gives an empty node, hence no cells and a range with 0 rows,
    // not none.
    pugi::xml_node data = child_named(child_named(sheet, "worksheet"), "sheetData");

    std::vector<PlacedCell> cells;
    std::size_t next_row = 0;
    for (pugi::xml_node row : data.children()) {
        if (std::strcmp(local_name(row), "row") != 0) continue;
        // The row number is optional: a row without a usable one follows the row before it.
        // Numbers in the file start at 1, so "5" becomes index 4.
        std::size_t row_index = next_row;
        if (auto r = row.attribute("r")) {
            std::size_t parsed = 0;
            const char* v = r.value();
            auto [p, ec] = std::from_chars(v, v + std::strlen(v), parsed);
            if (ec == std::errc() && parsed > 0) row_index = parsed - 1;
        }
        next_row = row_index + 1;
        std::size_t next_col = 0;
        for (pugi::xml_node c : row.children()) {
            if (std::strcmp(local_name(c), "c") != 0) continue;
            PlacedCell placed;
            placed.row = row_index;
            placed.column = next_col;
            if (auto ref = c.attribute("r")) {
                std::size_t rr = 0, cc = 0;
                if (parse_reference(ref.value(), rr, cc)) {
                    // A valid reference overrides both the row and the running column. After "C5",
                    // a cell without a reference goes to column 3.
                    placed.row = rr;
                    placed.column = cc;
                }
            }
            next_col = placed.column + 1;
            const std::string type = c.attribute("t").value();
            // Without a v element this is an empty string, not null, so *v below tests whether the
            // cell has a value.
            const char* v = child_named(c, "v").text().get();
            if (type == "s") {
                std::size_t index = 0;
                auto [p, ec] = std::from_chars(v, v + std::strlen(v), index);
                // An index that is unreadable or beyond the table makes an Error cell, while a
                // missing value leaves the cell Empty.
                if (ec == std::errc() && index < shared.size()) {
                    placed.cell.kind = CellKind::Text;
                    placed.cell.text = shared[index];
                } else if (*v) {
                    placed.cell.kind = CellKind::Error;
                }
            } else if (type == "inlineStr") {
                placed.cell.kind = CellKind::Text;
                placed.cell.text = run_text(child_named(c, "is"));
            } else if (type == "str") {
                placed.cell.kind = CellKind::Text;
                placed.cell.text = v;
            } else if (type == "b") {
                placed.cell.kind = CellKind::Boolean;
                placed.cell.boolean = std::strcmp(v, "1") == 0;
            } else if (type == "e") {
                placed.cell.kind = CellKind::Error;
            } else if (type == "d") {
                placed.cell.kind = *v ? CellKind::DateTime : CellKind::Empty;
            } else if (*v) {
                // Cells with no type, "n" or an unlisted type are read as numbers; those that
                // carry only a style have no value and stay Empty.
                placed.cell = number_cell(v);
            }
            if (placed.cell.kind != CellKind::Empty) cells.push_back(std::move(placed));
        }
    }
    // All rows have been collected by now; max_rows takes effect only here, counted from the first
    // used row.
    return used_range(std::move(cells), max_rows);
}

}  // namespace qv::util::workbook_detail
