/*
 * Chooses a format reader from the leading bytes and supplies what the readers share.
 * read_first_sheet sends an OLE2 signature straight to read_xls; for a zip it opens a ZipArchive
 * and lets the entries present decide between read_xlsx and read_ods. The readers collect cells at
 * scattered positions and pass them to used_range, which drops the empty ones, finds their
 * bounding box and lays them out row by row.
 */
#include "util/workbook.hpp"

#include <algorithm>
#include <limits>

#include <zip.h>

namespace qv::util {

namespace workbook_detail {

ZipArchive::ZipArchive(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of the buffer with the caller, and libzip reads from it later, so the
    // bytes must outlive this object.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (src) {
        zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &error);
        // An opened archive owns src; after a failed open it is still ours to free.
        if (z) archive_ = z;
        else zip_source_free(src);
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive() {
    if (archive_) zip_discard(static_cast<zip_t*>(archive_));
}

bool ZipArchive::has(const std::string& name) const {
    return archive_ && zip_name_locate(static_cast<zip_t*>(archive_), name.c_str(), 0) >= 0;
}

std::optional<std::string> ZipArchive::read(const std::string& name) const {
    if (!archive_) return std::nullopt;
    zip_t* z = static_cast<zip_t*>(archive_);
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f) return std::nullopt;
    std::string out;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // The declared size is not trusted: the cap applies to what inflates.
        if (out.size() + static_cast<std::size_t>(n) > kMaxWorkbookEntryBytes) {
            ok = false;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    zip_fclose(f);
    if (!ok) return std::nullopt;
    return out;
}

SheetRange used_range(std::vector<PlacedCell> cells, std::size_t max_rows) {
    SheetRange range;
    std::size_t min_row = std::numeric_limits<std::size_t>::max(), min_col = min_row, max_row = 0, max_col = 0;
    std::size_t kept = 0;
    // Compacts the non-empty cells in place while finding the bounds; kept never passes the
    // current cell, so no unread cell is overwritten.
    for (PlacedCell& c : cells) {
        if (c.cell.kind == CellKind::Empty) continue;
        min_row = std::min(min_row, c.row);
        min_col = std::min(min_col, c.column);
        max_row = std::max(max_row, c.row);
        max_col = std::max(max_col, c.column);
        if (&cells[kept] != &c) cells[kept] = std::move(c);  // never move a string onto itself
        ++kept;
    }
    cells.resize(kept);
    if (kept == 0) return range;
    std::size_t rows = max_row - min_row + 1;
    // The limit counts from the first used row: cells in rows 5 to 14 with max_rows 4 keep rows 5
    // to 8 and set truncated.
    if (rows > max_rows) {
        rows = max_rows;
        range.truncated = true;
    }
    const std::size_t columns = max_col - min_col + 1;
    // A sheet whose cells sit far apart must not allocate rows x columns
    // beyond what a reader could ever use.
    constexpr std::size_t kMaxCells = 20'000'000;
    // Dividing keeps the check itself from overflowing: 20,000 rows allow at most 1,000 columns,
    // and a larger box gives an empty range.
    if (rows != 0 && columns > kMaxCells / rows) return SheetRange{};
    range.rows = rows;
    range.columns = columns;
    range.cells.resize(rows * columns);
    for (PlacedCell& c : cells) {
        const std::size_t r = c.row - min_row;
        if (r >= rows) continue;
        // When two cells share a position, the later one in the list wins.
        range.cells[r * columns + (c.column - min_col)] = std::move(c.cell);
    }
    return range;
}

}  // namespace workbook_detail

std::optional<SheetRange> read_first_sheet(std::span<const std::uint8_t> bytes, std::size_t max_rows) {
    static constexpr std::uint8_t kOle2[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (bytes.size() >= sizeof kOle2 && std::equal(std::begin(kOle2), std::end(kOle2), bytes.begin()))
        return workbook_detail::read_xls(bytes, max_rows);
    if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K') {
        workbook_detail::ZipArchive zip(bytes);
        if (!zip.open()) return std::nullopt;
        if (zip.has("xl/workbook.xml")) return workbook_detail::read_xlsx(zip, max_rows);
        if (zip.has("content.xml")) return workbook_detail::read_ods(zip, max_rows);
    }
    return std::nullopt;
}

}  // namespace qv::util
