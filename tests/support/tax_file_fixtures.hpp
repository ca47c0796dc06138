// Spreadsheet and PDF files made at test time: XLSX and ODS zips written with
// libzip, text PDFs with the program's own PDF writer. Shared by the reader tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// A zip of (name, content) entries, deflated.
std::vector<std::uint8_t> make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// One sheet of rows of cells; a cell starting "=" is written as a number
// (the rest), any other as text; "" leaves the cell out.
std::vector<std::uint8_t> make_xlsx(const std::vector<std::vector<std::string>>& rows);
std::vector<std::uint8_t> make_ods(const std::vector<std::vector<std::string>>& rows);
// Excel 97-2003 (BIFF8); at most 8 columns.
std::vector<std::uint8_t> make_xls(const std::vector<std::vector<std::string>>& rows);

// A PDF whose pages hold the given lines of text (one page per element).
std::vector<std::uint8_t> make_text_pdf(const std::vector<std::vector<std::string>>& pages);

}  // namespace qv::test
