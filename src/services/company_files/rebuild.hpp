// Rebuilding the open company into a new file: every row that can still be
// read is copied table by table into a fresh company database; unreadable rows
// are searched out by halving row-id ranges (a short span is read one
// "rowid = ?" at a time) and reported as lost parts. The
// open company's database is only read, never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "models/company_files/maintenance_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::company_files {

// Per-table bounds of the range search: range attempts (the whole-table
// attempt not counted), and the lost parts after which damaged ranges are
// recorded as they are instead of being split.
struct RebuildLimits {
    std::size_t max_attempts = 20000;
    std::size_t max_lost_parts = 200;
    // When set, receives the range attempts made over all tables (benchmarks).
    std::size_t* attempts_made = nullptr;
};

// Creates a new company database at `out_path`, an absolute path of a file
// (refused: empty or with a NUL "Choose where to save the rebuilt copy.",
// relative or a "file:" address "The rebuilt copy needs a plain file path,
// ...", anything existing there, and a folder that is not there: "The folder
// {folder} does not exist. ..."), empties it, and copies the open company's rows into it under the
// connection lock, each copy statement in its own "BEGIN IMMEDIATE" ...
// "COMMIT". Damage is a failure whose primary code is SQLITE_CORRUPT or
// SQLITE_NOTADB; other copy failures lose the table whole. Afterwards the open
// connection has foreign keys on and no "rebuilt" schema, the new file is in
// DELETE journal mode with no "-wal" beside it, and its AUTOINCREMENT counters
// are at least the open file's. The copy is made under an unfinished name
// ("{out_path}.unfinished-{id}", leftover_sweep.hpp, with a record beside the
// books) and renamed to `out_path` only once it is whole and checked, never
// over a file that appeared there meanwhile; a failure removes it, and the
// next start removes what a kill left and says so. Nothing but a whole copy
// is ever under `out_path`. Failures: the texts of the preparation steps;
// while another copy holds the books, the refusal of refuse_while_held_elsewhere.
std::expected<models::RebuildReport, std::string> rebuild_database(db::Database& db, const std::string& out_path,
                                                                   const RebuildLimits& limits = {});

}  // namespace qv::company_files
