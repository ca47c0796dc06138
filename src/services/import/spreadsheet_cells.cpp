/*
 * Turns one typed cell into the text the import rules read, choosing the form by the cell's kind;
 * a kind without a case gives an empty text.
 */
#include "services/import/spreadsheet_cells.hpp"

#include <charconv>

#include "util/workbook.hpp"

namespace qv::imports {

std::string spreadsheet_cell_text(const util::SheetCell& cell) {
    switch (cell.kind) {
        case util::CellKind::Integer: return std::to_string(cell.integer);
        case util::CellKind::Number: {
            // Fixed notation writes out every place, so 1e300 takes 301 characters; 512 leaves
            // room for the longest double.
            char buffer[512];
            auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, cell.number, std::chars_format::fixed);
            if (ec != std::errc()) return {};
            std::string text(buffer, p);
            if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
            if (text == "-0") text = "0";
            return text;
        }
        case util::CellKind::Text: return cell.text;
        case util::CellKind::Boolean: return cell.boolean ? "true" : "false";
        default: return {};
    }
}

}  // namespace qv::imports
