// Spreadsheet tax tables: the first sheet's used range turned into lines.
#include <charconv>
#include <string>

#include "services/payroll_tax/tax_file_readers.hpp"
#include "services/payroll_tax/tax_file_text.hpp"
#include "util/workbook.hpp"

namespace qv::payroll_tax {

namespace {

// Shortest decimal text that reads back to the same value, without exponent
// and without a trailing ".0" (10000, 0.04).
std::string number_text(double v) {
    char buffer[512];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (ec != std::errc()) return {};
    std::string text(buffer, p);
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    if (text == "-0") text = "0";
    return text;
}

std::string cell_text(const util::SheetCell& c) {
    switch (c.kind) {
        case util::CellKind::Integer: return std::to_string(c.integer);
        case util::CellKind::Number: return number_text(c.number);
        case util::CellKind::Text: return c.text;
        case util::CellKind::Boolean: return c.boolean ? "true" : "false";
        default: return {};
    }
}

}  // namespace

void sheet_to_lines(const util::SheetRange& range, models::ParsedTaxTableFile& out) {
    if (range.rows == 0 || range.columns == 0) {
        out.errors.emplace_back("Empty worksheet");
        return;
    }
    if (range.truncated) out.warnings.emplace_back(kTooManyLinesWarning);
    std::vector<std::string> lines;
    lines.reserve(range.rows);
    for (std::size_t r = 0; r < range.rows; ++r) {
        std::string line;
        for (std::size_t c = 0; c < range.columns; ++c) {
            if (c > 0) line += ',';
            line += cell_text(range.at(r, c));
        }
        lines.push_back(std::move(line));
    }
    const std::string first = file_text::ascii_lower(lines[0]);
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
    auto range = util::read_first_sheet(bytes, kMaxTaxFileLines);
    if (!range) {
        out.errors.emplace_back("Could not open file as Excel (xlsx, xls) or ODS format");
        return out;
    }
    sheet_to_lines(*range, out);
    return out;
}

}  // namespace qv::payroll_tax
