// The records of the database health checks, the rebuild into a new file, the
// export screen's table counts and the spreadsheet rows sent by the front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// The outcome of one SQLite consistency check. Written only.
struct DatabaseHealthReport {
    bool ok = false;                     // the check reported nothing but "ok"
    std::vector<std::string> messages;   // the problem lines, in the check's order
    bool repairable_by_reindex = false;  // every message is an index problem
    std::string depth;                   // "quick" or "full"
    bool operator==(const DatabaseHealthReport&) const = default;
};
QV_JSON_RECORD_DECLARE(DatabaseHealthReport);

// One table of a rebuild with lost parts. Written only.
struct DamagedTable {
    std::string table;
    std::int64_t rows_copied = 0;             // 0 for a table lost whole
    std::vector<std::string> damaged_ranges;  // the lost parts, in the order found
    bool operator==(const DamagedTable&) const = default;
};
QV_JSON_RECORD_DECLARE(DamagedTable);

// The reply of a rebuild. Written only.
struct RebuildReport {
    std::string path;
    std::uint64_t tables_copied = 0;  // copies run to their end, lost rows or not
    std::int64_t rows_copied = 0;     // summed over the counted tables
    std::vector<DamagedTable> damaged;
    bool integrity_ok = false;
    std::vector<std::string> integrity_messages;
    bool operator==(const RebuildReport&) const = default;
};
QV_JSON_RECORD_DECLARE(RebuildReport);

// A table's name and row count on the export screen. Written only.
struct TableSummary {
    std::string name;
    std::int64_t row_count = 0;  // 0 when the table may not be counted or counting failed
    bool operator==(const TableSummary&) const = default;
};
QV_JSON_RECORD_DECLARE(TableSummary);

// One spreadsheet row from the front end: `cells` required, `bold` false when
// absent; other keys are ignored.
struct OdsRow {
    std::vector<std::string> cells;
    bool bold = false;
    bool operator==(const OdsRow&) const = default;
};
QV_JSON_RECORD_DECLARE(OdsRow);

}  // namespace qv::models
