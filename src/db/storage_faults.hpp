// Failures of the disk rather than of the books: no room left, no leave to
// write, or a read or write the device could not do. SQLite's result codes and
// the system's error numbers are mapped here once, and every write, backup,
// restore and file output words them with `storage_fault_words`, so the user
// reads what happened and what to do instead of "database or disk is full" or
// "Permission denied (os error 13)".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {

enum class StorageFault {
    Full,         // no space (ENOSPC, EDQUOT, EFBIG; SQLITE_FULL)
    NotWritable,  // read-only file, folder or file system, or no permission
                  // (EROFS, EACCES, EPERM; SQLITE_READONLY, SQLITE_PERM, SQLITE_CANTOPEN)
    Io,           // the device failed a read or write (EIO; SQLITE_IOERR)
};

// The fault behind an SQLite failure (primary code of the extended one), or
// none for every other failure. Failures raised by the database layer itself
// (reported_by_sqlite false) are never storage faults.
std::optional<StorageFault> storage_fault(const DbError& e);
// The same for an error of the file system (std::errc / errno values).
std::optional<StorageFault> storage_fault(const std::error_code& ec);

// What was being done when the disk failed; it decides what the words say
// was not done.
enum class StorageWork {
    BooksChange,  // a write to the open books
    Backup,       // writing a backup copy
    Restore,      // staging or applying a backup for restore
    FileOutput,   // writing an exported or printed file the user chose
    Folders,      // making or moving the program's own folders (the data
                  // folder, a company's folder) at start or for a new company
    FileAccess,   // a file read or opened, or used where the caller does not
                  // say what it was writing (the words claim nothing undone)
};

// The sentence the user reads. For BooksChange the folder is not named (the
// open path already said where the books are); the other kinds name
// `folder`, the folder that was being written ("" when unknown).
std::string storage_fault_words(StorageFault fault, StorageWork work, const std::filesystem::path& folder = {});

// The system's own text of a file-system error without its number ("No such
// file or directory"): what a reply may show of an error that is not a disk
// fault. Never "(os error N)".
std::string os_error_words(const std::error_code& ec);
// "{text} (os error {n})": for a line of the program's log only, never a reply.
std::string os_error_log_text(const std::error_code& ec);

// A failed file operation as a service error: Storage with the words for a
// disk fault met while doing `work` in `folder`, else Io with
// os_error_words. For FileAccess a refused permission (EACCES, EPERM) is not
// taken for a disk fault, since a read may be refused; for every other work
// it is (the folder may not be written). An input/output error in a folder
// whose disk has less than 1 MiB free is told as a full disk (see
// file_failure_words).
AppError io_failure(const std::error_code& ec, StorageWork work, const std::filesystem::path& folder = {});

// A failed statement of the open books: the Storage kind with the storage
// words (shown without a prefix) for a storage fault, or with words saying the
// books are busy for SQLite's "database is locked" (busy or locked, after the
// busy time-out: another program writing the file), else the Database kind
// with SQLite's own text. The transaction wrapper words a failed BEGIN or
// COMMIT with it.
AppError database_failure(const DbError& e);

// For callers that show the database's own text without a kind prefix: the
// storage or busy words as above, else SQLite's text unchanged.
std::string books_failure_text(const DbError& e);

// For a file the user's action writes: the words when `ec` is a storage
// fault, else `fallback` followed by os_error_words. An input/output
// error in a folder whose disk has less than `needed_bytes` (at least 1 MiB)
// free is told as a full disk: some file systems answer a write that finds
// no room with EIO.
std::string file_failure_words(const std::error_code& ec, StorageWork work, const std::filesystem::path& folder,
                               const std::string& fallback, std::uint64_t needed_bytes = 0);

}  // namespace qv::db
