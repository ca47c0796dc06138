// A report screen's own paper: the rows the screen shows (the same rows its
// CSV and spreadsheet exports write) laid out as a PDF of text, a few
// kilobytes a page, never a picture of the screen.
//
// Layout: the company's paper (company_paper: Letter for a blank or US
// country, else A4), 20 mm margins. The title bold 14 pt and the subtitle
// 10 pt at the top of the first page, then the rows at 9 pt, 4.2 mm a line:
// an empty row leaves a gap of half a line; a row of one cell is a line of
// its own across the page; the rows of two cells or more between two gaps
// are one table, its columns as wide as their widest cell, the widest column
// of words taking what is left of the page; when they do not fit, the narrow
// columns keep their widths and the wide ones share the rest, their cells
// wrapped. A column after the first whose filled cells are mostly figures
// (report_cell_is_figure) is right-aligned, its header too. Bold rows are
// bold; a table's first row, when bold, is its header, drawn again at the top
// of every page the table runs onto. "{title} — Page n of m" is printed at the foot of each page of a report of two pages or more.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/company_files/maintenance_records.hpp"

namespace qv::documents {

// True when `cell` reads as a figure ("$1,234.50", "-5", "(12.00)", "12%",
// "€3,5", "1 234"): at least one digit, and besides digits only group and
// decimal marks, spaces, a leading "-" or "(" , a closing ")" or "%", and
// letters outside ASCII (currency signs). "2026-01-05", "Net 30" and "" are
// not.
bool report_cell_is_figure(std::string_view cell);

// The report as PDF bytes. `title` names the document (its PDF title and
// the page footers); an empty subtitle is left out; `country` chooses the
// paper. Never fails on any rows (no rows: the title alone); a failure of
// the PDF writer is its validation error.
Result<std::vector<std::uint8_t>> build_report_pdf(std::string_view title, std::string_view subtitle,
                                                   const std::optional<std::string>& country,
                                                   const std::vector<models::OdsRow>& rows);

}  // namespace qv::documents
