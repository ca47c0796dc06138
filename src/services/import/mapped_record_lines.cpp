/*
 * Splits each line of the text once, in the constructor, and keeps the mapped cells end to end in
 * one string with their end offsets. A non-blank line owns one offset per distinct target, so the
 * readers find a cell by arithmetic: the line's first offset plus the target's slot, with the
 * offset before it as the start. Blank lines own no offsets, so the blank flag must be tested
 * before any offset is indexed.
 */
#include "services/import/mapped_record_lines.hpp"

#include <algorithm>

namespace qv::imports {

MappedRecordLines::MappedRecordLines(TextLines lines, std::size_t width,
                                     const std::vector<models::ColumnMapping>& mappings) {
    // Each mapping's slot among the distinct targets.
    std::vector<std::size_t> slot_of;
    slot_of.reserve(mappings.size());
    // Mappings that name the same target share a slot: targets a, b, a give slots 0, 1, 0.
    for (const auto& m : mappings) {
        const auto at = std::find(targets_.begin(), targets_.end(), m.target_field);
        // Taken before the push_back below, which may reallocate targets_ and leave `at` dangling.
        slot_of.push_back(static_cast<std::size_t>(at - targets_.begin()));
        if (at == targets_.end()) targets_.push_back(m.target_field);
    }
    std::vector<const std::string*> chosen(targets_.size());
    CsvRow row;  // reused line after line
    while (const auto text = lines.next()) {
        split_csv_line_into(*text, row);
        // Pads a short line with empty fields and cuts a long one, so every index below width is
        // valid.
        row.resize(width);
        Line kept;
        kept.line = lines.line_number();
        kept.blank = std::all_of(row.begin(), row.end(), [](const std::string& f) { return f.empty(); });
        kept.first_cell = ends_.size();
        if (!kept.blank) {
            // The pointers lead into `row`, which the next line overwrites, so they are cleared
            // per line and their text is copied below.
            std::fill(chosen.begin(), chosen.end(), nullptr);
            for (std::size_t k = 0; k < mappings.size(); ++k) {
                if (mappings[k].source_index >= width) continue;
                const std::string& field = row[static_cast<std::size_t>(mappings[k].source_index)];
                // A later non-empty field replaces an earlier one; an empty field leaves the
                // earlier choice standing.
                if (!field.empty()) chosen[slot_of[k]] = &field;
            }
            for (const std::string* cell : chosen) {
                if (cell) cells_ += *cell;
                // Pushed for a missing cell too, repeating the previous end: "Ann", nothing, "5"
                // at the start give 3, 3, 4.
                ends_.push_back(cells_.size());
            }
        }
        lines_.push_back(kept);
    }
}

MappedValues MappedRecordLines::values(std::size_t i, std::span<const std::string_view> only) const {
    MappedValues out;
    const Line& kept = lines_[i];
    if (kept.blank) return out;
    std::size_t begin = kept.first_cell == 0 ? 0 : ends_[kept.first_cell - 1];
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        const std::size_t end = ends_[kept.first_cell + t];
        const bool wanted = only.empty() || std::find(only.begin(), only.end(), targets_[t]) != only.end();
        if (wanted && end > begin) out.emplace(targets_[t], std::string_view(cells_).substr(begin, end - begin));
        begin = end;
    }
    return out;
}

std::size_t MappedRecordLines::slot(std::string_view field) const {
    const auto at = std::find(targets_.begin(), targets_.end(), field);
    return at == targets_.end() ? kNoSlot : static_cast<std::size_t>(at - targets_.begin());
}

std::string_view MappedRecordLines::cell(std::size_t i, std::size_t slot) const {
    const Line& kept = lines_[i];
    // kNoSlot is the largest size_t, so the range test covers it as well.
    if (kept.blank || slot >= targets_.size()) return {};
    const std::size_t at = kept.first_cell + slot;
    const std::size_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(cells_).substr(begin, ends_[at] - begin);
}

bool MappedRecordLines::maps_nothing(std::size_t i) const {
    const Line& kept = lines_[i];
    if (kept.blank || targets_.empty()) return true;
    const std::size_t begin = kept.first_cell == 0 ? 0 : ends_[kept.first_cell - 1];
    // Offsets never decrease, so a last end equal to the line's start means that every cell is
    // empty.
    return ends_[kept.first_cell + targets_.size() - 1] == begin;
}

}  // namespace qv::imports
