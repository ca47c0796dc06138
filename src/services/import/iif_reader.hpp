// The IIF file reader: the lists and transaction blocks that other programs
// export "for QuickBooks", their fields separated by tabs or, as some write
// them, by commas (decided once for the file from its header lines; a quoted
// comma field may hold commas). Pure and total: any text gives a
// file or one of two refusals, so the fuzz build compiles it (no
// std::expected here).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/import/import_text.hpp"

namespace qv::imports {

// One data line with the file line it came from (1-based, blank lines counted).
struct IifLine {
    IifRow row;
    std::uint64_t line = 0;
};

// A TRNS row with the SPL rows that followed it, in file order.
struct IifTransactionBlock {
    IifLine trns;
    std::vector<IifLine> splits;
};

struct IifFile {
    std::vector<IifTransactionBlock> transactions;
    std::vector<std::string> warnings;
    // Record type (upper-cased, without "!") -> its rows in file order; every
    // type other than TRNS, SPL and ENDTRNS.
    std::unordered_map<std::string, std::vector<IifLine>> lists;
    // A "!TRNS" header line was read: the file means to carry transactions,
    // so no block read from it is a fault to name, not a file of lists.
    bool transaction_header = false;
};

// The file, or the refusal sentence (the caller words it as a validation
// error): a data line before any header line, or no header line at all
// ("The file is empty.").
struct IifRead {
    IifFile file;
    std::optional<std::string> refusal;
};

// Lines end at LF, CR LF or a lone CR, in any mix. A line of empty fields
// only is a blank line; empty fields after a record type ("ENDTRNS,,,,") are
// not part of it.
IifRead parse_iif_file(std::string_view text);

// A column of a row (upper-case name): the trimmed field, none when the row
// lacks it or it is blank.
inline std::optional<std::string> iif_field(const IifRow& row, std::string_view column) {
    return iif_row_field(row, column);
}

}  // namespace qv::imports
