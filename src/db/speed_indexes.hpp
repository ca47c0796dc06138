// Read-only speed indexes: indexes that only make queries faster, created
// when a company is opened. They are not schema steps: the schema version is
// never changed by them, and a file without them reads the same.
#pragma once

namespace qv::db {

class Connection;

// Creates each speed index that is missing ("CREATE INDEX IF NOT EXISTS
// qv_perf_..."; names from a fixed list). A failure (a read-only or busy file)
// is written to standard error and the company opens without that index.
// Then builds or checks the ledger's derived totals (db/ledger_totals.hpp).
// After them, the direct-cash line totals (db/cash_line_totals.hpp).
void create_speed_indexes(Connection& conn);

}  // namespace qv::db
