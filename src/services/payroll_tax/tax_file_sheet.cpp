// Spreadsheet tax tables: the first sheet's used range turned into lines.
#include <string>

#include "services/import/spreadsheet_cells.hpp"
#include "services/payroll_tax/tax_file_readers.hpp"
#include "services/payroll_tax/tax_file_text.hpp"
#include "util/workbook.hpp"

namespace qv::payroll_tax {

// Joins each row's cells with commas, so the line readers get plain text whose field positions
// follow the sheet's columns. Problems are reported through `out`, not through a return value.
void sheet_to_lines(const util::SheetRange& range, models::ParsedTaxTableFile& out) {
    // Also guards the read of `lines[0]` below, which needs at least one row.
    if (range.rows == 0 || range.columns == 0) {
        out.errors.emplace_back("Empty worksheet");
        return;
    }
    // Truncation is only a warning: the rows that were read are still parsed.
    if (range.truncated) out.warnings.emplace_back(kTooManyLinesWarning);
    std::vector<std::string> lines;
    lines.reserve(range.rows);
    for (std::size_t r = 0; r < range.rows; ++r) {
        std::string line;
        for (std::size_t c = 0; c < range.columns; ++c) {
            if (c > 0) line += ',';
            line += imports::spreadsheet_cell_text(range.at(r, c));
        }
        lines.push_back(std::move(line));
    }
    const std::string first = file_text::ascii_lower(lines[0]);
    // Three lines are read as a flat rate whatever they say; with four or more, "flat" must occur
    // in the first line, which is lower-cased because `contains` is case-sensitive.
    if (lines.size() < 4 || file_text::contains(first, "flat")) {
        out.tax_type = models::StateTaxType::FlatRate;
        read_flat_rate_lines(lines, out);
    } else {
        out.tax_type = models::StateTaxType::Bracketed;
        read_bracket_lines(lines, out);
    }
}

models::ParsedTaxTableFile read_tax_table_workbook(std::span<const std::uint8_t> bytes, std::string_view state_code,
                                                   std::int32_t tax_year) {
    models::ParsedTaxTableFile out = new_parsed_file(state_code, tax_year);
    // An unreadable workbook comes back as a normal result with an entry in `errors`, so callers
    // must look there.
    auto range = util::read_first_sheet(bytes, kMaxTaxFileLines);
    if (!range) {
        out.errors.emplace_back("Could not open file as Excel (xlsx, xls) or ODS format");
        return out;
    }
    sheet_to_lines(*range, out);
    return out;
}

}  // namespace qv::payroll_tax
