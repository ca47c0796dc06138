// What the file in a company's place is, decided once at start before
// anything is written to it: a company still to be made, our books (writable
// or only readable), or something that must not be opened as books (an empty
// file, another program's file, a damaged file, books of a newer version).
// Only a missing file is ever created; every other file that is not our books
// is left byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "db/db_error.hpp"

namespace qv::db {

class Database;

enum class CompanyFileState {
    Missing,       // no file: the company is new and gets its schema
    Ours,          // a company's books, at a version this program reads
    Empty,         // a file of length 0 (and no write-ahead log with content)
    NotADatabase,  // not an SQLite file at all
    Foreign,       // an SQLite file without a company's tables (another program's)
    Damaged,       // an SQLite file whose header or schema cannot be read
    Newer,         // books whose schema version is past this program's
    Unopenable,    // not a regular file, or the system refuses to read it
};

enum class WriteAccess {
    Writable,
    FileReadOnly,    // the file itself may not be written
    FolderReadOnly,  // the folder may not be written (no journal or log can be made)
};

struct CompanyFileVerdict {
    CompanyFileState state = CompanyFileState::Missing;
    WriteAccess access = WriteAccess::Writable;
    std::int64_t version = 0;  // PRAGMA user_version, for Ours and Newer
    std::string detail;        // what SQLite or the system said (Damaged, Unopenable)
};

// Looks at `db_path` without changing it: its length, its header (magic text,
// and a length the header promises that the file does not have), its schema
// (read over a read-only connection that creates no file, or with a log
// present, one whose side files are removed again), its schema version, and
// whether this process may write the file and its folder. Damage deeper in the
// file is not looked for here; the health check finds it.
CompanyFileVerdict examine_company_file(const std::filesystem::path& db_path);

// Opens books read-only (version current), with the connection settings of
// open_company_database but no schema steps: books this process may not
// write (`access` not Writable), or books another copy holds and writes
// (Writable). Not Writable and without a write-ahead log holding changes, the
// file is read as it stands (SQLite's "immutable": no side file is made
// beside it, and changes another program makes meanwhile are not seen).
// Errors are SQLite's.
DbResult<std::shared_ptr<Database>> open_read_only_company_database(const std::filesystem::path& db_path,
                                                                     WriteAccess access);

}  // namespace qv::db
