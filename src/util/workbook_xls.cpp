// XLS (Excel 97-2003, BIFF inside an OLE2 container) through libfreexl,
// which reads only from a path: the bytes go to a private temporary file
// that is removed again before returning.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <freexl.h>

#include "util/workbook.hpp"

namespace qv::util::workbook_detail {

namespace {

// A temporary copy of the bytes (mode 0600), removed by the destructor.
class TempCopy {
public:
    // path_ is set as soon as the file exists, so the destructor removes it even when writing
    // stops halfway. ok_ becomes true only once every byte is written.
    explicit TempCopy(std::span<const std::uint8_t> bytes) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/qv-xls-XXXXXX";
        // mkstemp replaces the X characters in place, so it needs a writable buffer that ends in
        // NUL.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        path_ = name.data();
        std::size_t done = 0;
        while (done < bytes.size()) {
            // write may accept fewer bytes than asked for, so each round continues from done.
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        ok_ = done == bytes.size();
    }
    ~TempCopy() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    // A copy would share the path, and the first destructor to run would delete the file under the
    // other.
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;

    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool ok_ = false;
};

}  // namespace

std::optional<SheetRange> read_xls(std::span<const std::uint8_t> bytes, std::size_t max_rows) {
    // Declared before the handle is opened, so the file stays in place until freexl_close has run
    // on each path out.
    TempCopy copy(bytes);
    if (!copy.ok()) return std::nullopt;
    const void* handle = nullptr;
    if (freexl_open(copy.path().c_str(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        return std::nullopt;
    }
    std::optional<SheetRange> result;
    unsigned int sheets = 0;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The order matters: the dimensions and cell values below refer to the worksheet selected
    // last. If one of these calls fails, result stays empty, the handle is still closed and the
    // caller gets none.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK && sheets > 0 &&
        freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK) {
        std::vector<PlacedCell> cells;
        // The dimensions are read as counts; one more row and column are
        // tried in case the library reports the last index instead.
        const std::size_t row_end = std::min<std::size_t>(std::size_t{rows} + 1, max_rows + 1);
        for (std::size_t r = 0; r < row_end; ++r) {
            for (std::size_t c = 0; c <= columns; ++c) {
                FreeXL_CellValue value;
                // A position the library refuses is skipped, so trying the extra row and column
                // does no harm.
                if (freexl_get_cell_value(handle, static_cast<unsigned int>(r), static_cast<unsigned short>(c),
                                          &value) != FREEXL_OK)
                    continue;
                PlacedCell placed{r, c, {}};
                switch (value.type) {
                    case FREEXL_CELL_INT:
                        placed.cell.kind = CellKind::Integer;
                        placed.cell.integer = value.value.int_value;
                        break;
                    case FREEXL_CELL_DOUBLE:
                        placed.cell.kind = CellKind::Number;
                        placed.cell.number = value.value.double_value;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        placed.cell.kind = CellKind::Text;
                        // A std::string must not be built from a null pointer, so null becomes
                        // empty text. The text is copied because the library's pointer should not
                        // be used after the handle is closed.
                        placed.cell.text = value.value.text_value ? value.value.text_value : "";
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                        // Dates and times keep only their kind; the library's text for them is not
                        // carried over.
                        placed.cell.kind = CellKind::DateTime;
                        break;
                    case FREEXL_CELL_TIME:
                        placed.cell.kind = CellKind::Duration;
                        break;
                    // Null cells and types not listed stay Empty and are dropped by the test after
                    // the switch.
                    default:
                        break;
                }
                if (placed.cell.kind != CellKind::Empty) cells.push_back(std::move(placed));
            }
        }
        result = used_range(std::move(cells), max_rows);
    }
    freexl_close(handle);
    return result;
}

}  // namespace qv::util::workbook_detail
