// The lines after the header of a record-kind file (one data row, one
// record), split once and kept for the import's passes (the decimal marks,
// the checks, the creates), so no pass splits a line again.
//
// Each line keeps its file line number, whether it is blank (every field
// within the header's width empty), and for each mapped target field its
// non-empty value: the last mapping in order whose field at that line is
// non-empty (a mapping whose index is at or past the width gives nothing).
// The cells are held in one text with their end offsets, a few bytes a cell
// beyond the text itself; values() builds a line's map when a pass asks.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/import/column_mapping.hpp"
#include "services/import/csv_text.hpp"
#include "services/import/mapped_values.hpp"

namespace qv::imports {

class MappedRecordLines {
public:
    // Reads every line of `lines` (the text after the header) at once.
    MappedRecordLines(TextLines lines, std::size_t width, const std::vector<models::ColumnMapping>& mappings);

    std::size_t size() const { return lines_.size(); }
    std::size_t line_number(std::size_t i) const { return lines_[i].line; }
    bool blank(std::size_t i) const { return lines_[i].blank; }
    // Line `i`'s target field -> value map; empty for a blank line. With
    // `only`, just the fields it lists.
    MappedValues values(std::size_t i, std::span<const std::string_view> only = {}) const;

    // The slot of a target field, for cell(); kNoSlot for a field no mapping
    // names.
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    std::size_t slot(std::string_view field) const;
    // Line `i`'s value of the field in `slot`, as values() would give it;
    // empty when not given (a blank line, kNoSlot).
    std::string_view cell(std::size_t i, std::size_t slot) const;
    // Whether line `i` gives no mapped field at all (a blank line, or one
    // whose mapped cells are all empty).
    bool maps_nothing(std::size_t i) const;

private:
    struct Line {
        std::size_t line = 0;
        bool blank = false;
        std::size_t first_cell = 0;  // into ends_: targets_.size() cells, none for a blank line
    };
    std::vector<std::string> targets_;  // the distinct target fields, in mapping order
    std::vector<Line> lines_;
    std::string cells_;               // every kept cell, one after another
    std::vector<std::size_t> ends_;   // each cell's end in cells_ (an empty cell: not given)
};

}  // namespace qv::imports
