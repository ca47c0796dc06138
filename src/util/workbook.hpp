// A small spreadsheet reader: the first sheet of an XLSX or ODS workbook
// (zip + XML) or of an Excel 97-2003 XLS file, as the used cell range with
// typed cells. The format is recognised from the bytes, never from a name.
// Pure functions without std::expected (the fuzz build compiles them). Every
// zip entry is inflated with a size cap, so a zip bomb fails to open instead
// of exhausting memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::util {

enum class CellKind : std::uint8_t { Empty, Integer, Number, Text, Boolean, DateTime, Duration, Error };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    std::int64_t integer = 0;
    double number = 0.0;
    std::string text;
    bool boolean = false;
};

// The used range: from the first to the last row and column holding a
// non-empty cell; `cells` row by row, `columns` per row. No cell: rows 0.
struct SheetRange {
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::vector<SheetCell> cells;
    bool truncated = false;  // more than the row limit: only the first rows are here

    const SheetCell& at(std::size_t row, std::size_t column) const { return cells[row * columns + column]; }
};

// Largest inflated size of one zip entry that is read (bytes).
inline constexpr std::size_t kMaxWorkbookEntryBytes = 64u * 1024u * 1024u;

// The used range of the first sheet (first in the workbook's sheet order),
// at most `max_rows` rows of it. None when the bytes are no supported
// workbook, it has no sheet, or the first sheet cannot be read.
std::optional<SheetRange> read_first_sheet(std::span<const std::uint8_t> bytes, std::size_t max_rows);

namespace workbook_detail {
// A sparse cell as the format readers collect it (0-based position).
struct PlacedCell {
    std::size_t row = 0;
    std::size_t column = 0;
    SheetCell cell;
};
// Builds the used range of the non-empty cells (at most max_rows rows).
SheetRange used_range(std::vector<PlacedCell> cells, std::size_t max_rows);

class ZipArchive;
std::optional<SheetRange> read_xlsx(const ZipArchive& zip, std::size_t max_rows);
std::optional<SheetRange> read_ods(const ZipArchive& zip, std::size_t max_rows);
std::optional<SheetRange> read_xls(std::span<const std::uint8_t> bytes, std::size_t max_rows);

// The zip archive's entry `name` inflated (at most kMaxWorkbookEntryBytes);
// none when the archive or entry is missing, too large or damaged.
class ZipArchive {
public:
    explicit ZipArchive(std::span<const std::uint8_t> bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool open() const { return archive_ != nullptr; }
    bool has(const std::string& name) const;
    std::optional<std::string> read(const std::string& name) const;

private:
    void* archive_ = nullptr;  // zip_t*
};
}  // namespace workbook_detail

}  // namespace qv::util
