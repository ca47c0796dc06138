#include "services/company_files/restore_staging.hpp"

#include "services/company_files/restore_notice.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "db/migrations.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/books_holder.hpp"
#include "services/company_files/staged_restore.hpp"
#include "services/company_files/backup_files.hpp"
#include "util/utf8.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUntouched = "restore was cancelled and your current data is untouched.";

std::unexpected<std::string> refuse_restore(std::string text) { return std::unexpected(std::move(text)); }

// The name of a non-empty log file lying beside `file`, if any.
std::optional<std::string> log_beside(const fs::path& file) {
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path log(file.native() + suffix);
        struct stat st {};
        if (::stat(log.c_str(), &st) == 0 && st.st_size > 0) return util::utf8_lossy(log.filename().native());
    }
    return std::nullopt;
}

// A chosen backup that could not be read: a failing disk in words naming the
// backup's folder, else `lead` with SQLite's text in brackets.
std::unexpected<std::string> unreadable_backup(const std::string& lead, const DbError& e, const fs::path& backup) {
    if (db::storage_fault(e) == db::StorageFault::Io) {
        return refuse_restore(db::storage_fault_words(db::StorageFault::Io, db::StorageWork::Restore, backup.parent_path()));
    }
    return refuse_restore(lead + " (" + e.message + "); " + kUntouched);
}

// Steps 2-3 and the schema version, on a read-only connection of their own
// (closed on return).
std::expected<void, std::string> check_is_our_database(const fs::path& backup) {
    const db::SideFileTidy tidy(backup);  // closed after the connection below
    auto conn = db::Connection::open(backup.native(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!conn) return unreadable_backup("This file could not be opened", conn.error(), backup);
    auto row = (*conn)->query_optional(
        "SELECT name FROM sqlite_master WHERE type='table' AND name='company_settings' LIMIT 1",
        [](db::Stmt& st) { return st.get_text(0); });
    if (!row) {
        const int primary = row.error().code & 0xff;
        if (primary == SQLITE_NOTADB) {
            return refuse_restore(
                "This file is not a database — it may be a JSON or CSV export, or an incomplete copy. Pick a .db "
                "backup created by Create Backup. Restore was cancelled and your current data is untouched.");
        }
        if (primary == SQLITE_CORRUPT) {
            return refuse_restore(
                "This backup file is itself damaged, so restoring it would restore the damage. Restore was cancelled "
                "and your current data is untouched. If this is the only copy of these books, don't delete it — "
                "contact support.");
        }
        return unreadable_backup("This file could not be read as a backup", row.error(), backup);
    }
    if (!*row) {
        return refuse_restore(
            "Not a Quorvane backup: the file is a database, but not one of ours (no company_settings table). Check "
            "you picked a .db backup rather than an export.");
    }
    // A newer program's file would be staged, set the books aside at the next
    // start and then be refused by the migrations: the program would not start.
    auto version = (*conn)->query_row("PRAGMA user_version", [](db::Stmt& st) { return st.get_int64(0); });
    if (!version) return unreadable_backup("This file could not be read as a backup", version.error(), backup);
    const int latest = db::latest_schema_version();
    if (*version > latest) {
        return refuse_restore("This backup was made by a newer Quorvane (company file version " + std::to_string(*version) +
                      "; this app reads up to " + std::to_string(latest) +
                      "). Update Quorvane, then restore it. Restore was cancelled and your current data is untouched.");
    }
    return {};
}

}  // namespace

std::expected<void, std::string> check_backup_for_restore(const fs::path& backup) {
    struct stat st {};
    if (backup.empty() || backup.native().find('\0') != std::string::npos || ::stat(backup.c_str(), &st) != 0) {
        return refuse_restore("Backup file not found");
    }
    // A folder, a named pipe or a device is refused before anything opens
    // it: reading a pipe would wait for a writer that never comes.
    if (!S_ISREG(st.st_mode)) return refuse_restore(std::string(kNotABackupFile));
    // Before any open: a read-only open next to a live log could still touch
    // the files beside it.
    if (auto log = log_beside(backup)) {
        return refuse_restore("This file has a log file beside it (" + *log +
                      ") holding changes that are not in the file itself, so restoring the file alone would lose "
                      "them. Open it in Quorvane and use Create Backup, then restore that backup. Restore was "
                      "cancelled and your current data is untouched.");
    }
    // A backup changed after it was made (one byte of a price is enough) can
    // still pass every check of SQLite; the digest saved with it does not.
    switch (check_recorded_digest(backup)) {
        case DigestCheck::Differs: return refuse_restore(std::string(kChangedBackup));
        case DigestCheck::Unreadable:
            return refuse_restore(std::string("This backup could not be read to compare it with its digest; ") +
                                  kUntouched);
        case DigestCheck::Matches:
        case DigestCheck::NotRecorded: break;
    }
    if (auto ours = check_is_our_database(backup); !ours) return ours;

    auto checked = verify_backup_file(backup);
    if (!checked) return refuse_restore("This backup could not be verified (" + checked.error() + "); " + kUntouched);
    if (!*checked) {
        return refuse_restore(std::string("This backup failed integrity verification (SQLite reported corruption); ") +
                      kUntouched);
    }
    return {};
}

std::expected<void, std::string> restore_database_backup(db::Database& db, const fs::path& backup) {
    if (auto alone = refuse_while_held_elsewhere(db, "restore a backup"); !alone) return alone;
    if (auto checked = check_backup_for_restore(backup); !checked) return checked;

    std::string main_file;
    {
        auto guard = db::lock_connection(db);
        auto listed = guard->query_row("PRAGMA database_list", [](db::Stmt& s) { return s.get_text(2); });
        if (!listed) return refuse_restore("Failed to get database path: " + listed.error().message);
        main_file = std::move(*listed);
    }
    // An in-memory company has no file: staging beside "" would land in the
    // process's working folder.
    if (main_file.empty()) return refuse_restore("Failed to get database path: the company database has no file");
    auto staged = company_files::stage_backup_for_restore(backup, fs::path(main_file));
    if (!staged) return refuse_restore(staged.error());
    // The restored books' trail names the file the backup was chosen from.
    company_files::note_restore_source(fs::path(main_file), fs::absolute(backup));
    return {};
}

}  // namespace qv::company_files
