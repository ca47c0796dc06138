// Backup files: the one copy of the open company into a plain SQLite file, the
// one check of such a file, and the listing and pruning of a folder of them.
// Every backup, restore and accountant's-copy open goes through these.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::db {
class Database;
}
namespace qv::models {
struct BackupInfo;
}

namespace qv::company_files {

namespace fs = std::filesystem;

// Writes a complete, compacted copy of the open company to `target` with
// "VACUUM INTO '{path}'" (the path as text, invalid UTF-8 as U+FFFD, quotes
// doubled; a relative path that would read as an SQLite URI is made "./…").
// The connection lock is held for the whole copy, outside any transaction
// (inside one SQLite refuses the statement). Then the new file and its folder
// are flushed to disk, so a copy that is reported written is on disk.
// An empty path or one holding a NUL is refused ("Backup failed: …").
// Anything already at `target` (even an empty file or a link) is refused
// first, before the books are read or anything is written beside it: "Backup
// failed: {target} already exists. Choose a new name: …". Other failures:
// "Backup failed: {message}"; whatever the call created at `target` is
// removed again. Books SQLite finds damaged while
// copying fail with the words of copy_damaged_books (damaged_copy.hpp): the
// plain copy made beside `target` instead, or why it could not be. Blocking.
std::expected<void, std::string> write_backup_file(db::Database& db, const fs::path& target);

// The path of a new backup in `folder`: "{stem}.db", or, when that name is
// taken (a second backup within the same second), "{stem}_2.db", "{stem}_3.db"
// and so on, so that a later copy never fails on an earlier one's name.
fs::path unused_backup_path(const fs::path& folder, const std::string& stem);

// Checks a database file by itself, read-only (never created, never changed:
// no journal is rolled back) on a connection of its own, taking no lock of
// the program. true: the first answer of "PRAGMA integrity_check" is "ok";
// false: it is anything else; error: the check could not run —
// "Failed to open backup for verification: {}" (also a path that does not
// exist) or "Integrity check failed: {}" (e.g. "file is not a database").
// The connection is closed before returning. A zero-length file passes;
// a path that is there but not a regular file is kNotABackupFile.
std::expected<bool, std::string> verify_backup_file(const fs::path& path);

// The refusal of a chosen backup that is not a regular file (a folder, a
// named pipe, a device): answered at once, before anything opens it.
inline constexpr std::string_view kNotABackupFile = "That isn't a backup file.";

// The check the backup writers run on the copy they have just written:
// verify_backup_file, unless a test has put another check in its place (to
// show what a damaged copy leads to). Not for restores, which always check.
std::expected<bool, std::string> check_written_backup(const fs::path& path);
using BackupCheck = std::expected<bool, std::string> (*)(const fs::path&);
// Tests only: replaces the check of written copies; nullptr restores it.
void set_written_backup_check_for_tests(BackupCheck check);

// check_written_backup, then, for a copy that passed, its digest written
// beside it (backup_digest.hpp): every backup kept carries one. A digest that
// could not be written is a failure ("the digest of the copy could not be
// written beside it ({})"), as a check that could not run. A sealed copy is
// added to the record of the backups made of the company of `db`
// (backups_made.hpp), so the restore screen offers it wherever it is.
std::expected<bool, std::string> check_and_seal_written_backup(db::Database& db, const fs::path& path);

// Deletes one backup and its digest, unless it is the live books under
// another name (same file as `live_books`), and takes it out of the record of
// the backups made of the company of `live_books`. A link is removed as a link.
// True when it was deleted.
bool delete_backup_file(const fs::path& path, const fs::path& live_books);

// The name a verified backup has: at least 18 characters, "accounting_backup_"
// first and ".db" last.
bool is_verified_backup_name(std::string_view name);

// The BackupInfo of one folder entry, read without following a symbolic link:
// path = folder / name as text (invalid UTF-8 as U+FFFD), size_bytes = its
// length, created_at = its modification time (local_time_rfc3339; "" when
// there is none), sha256 = the digest recorded beside it ("" when none). None when the name is not a verified backup's name, or the
// entry's metadata cannot be read.
std::optional<models::BackupInfo> backup_entry_info(const fs::directory_entry& entry);

// The same for the files of one company's scheduled backups: the name must be
// longer than two characters, begin with `prefix` and end with ".db".
std::optional<models::BackupInfo> company_backup_entry_info(const fs::directory_entry& entry,
                                                             std::string_view prefix);

// The verified backups in `folder`, newest first by modification instant
// (entries without a time last; equal instants keep the folder's order). A
// folder that does not exist gives []; one that cannot be opened fails with
// the system's message. An error while reading stops the walk with what was
// gathered.
std::expected<std::vector<models::BackupInfo>, std::string> list_backup_files(const fs::path& folder);

// Deletes all but the `keep` newest verified backups of `folder` (list order);
// answers how many files were deleted (delete_backup_file, so the live books
// `live_books` are never among them). One that cannot be deleted (e.g. a
// folder with a backup's name) stays, is not counted, and the pruning goes on.
std::expected<std::uint32_t, std::string> prune_backup_files(const fs::path& folder, std::uint64_t keep,
                                                             const fs::path& live_books);

}  // namespace qv::company_files
