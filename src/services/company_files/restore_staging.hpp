// Staging a backup for restore. The open books are never replaced while the
// program runs: the chosen file is checked and copied beside the company
// database as "accounting.db.restore-staged"; the next start swaps it in and
// keeps the current database (services/company_files/staged_restore.hpp).
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qv::db {
class Database;
}

namespace qv::company_files {

// Checks `backup` in this order, each refusal a whole sentence saying that
// nothing was changed: no other copy holds the open books
// (refuse_while_held_elsewhere); the file exists ("Backup file not found"); it is a
// regular file, at once, without opening it ("That isn't a backup file."); it
// matches the digest saved beside it, if any (kChangedBackup); it has no
// non-empty "-wal" or "-journal" beside it (changes the file alone lacks);
// it opens read-only; it is an SQLite database (NOTADB), of this program (a
// company_settings table), not damaged (CORRUPT), of a schema version this
// program reads; it passes verify_backup_file. Then finds the open company's
// file ("PRAGMA database_list", under the lock for that one statement) and
// stages the copy (company_files::stage_backup_for_restore). The chosen file is only
// read, never changed, moved or deleted.
std::expected<void, std::string> restore_database_backup(db::Database& db, const std::filesystem::path& backup);

// The checks of restore_database_backup before it finds the open company's
// file, with the same refusals: for a start that has no books open.
std::expected<void, std::string> check_backup_for_restore(const std::filesystem::path& backup);

}  // namespace qv::company_files
