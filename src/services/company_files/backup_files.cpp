#include "services/company_files/backup_files.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "app_error.hpp"
#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "db/run_stop.hpp"
#include "db/storage_faults.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/backups_made.hpp"
#include "services/company_files/damaged_copy.hpp"
#include "services/company_files/file_copy.hpp"
#include "util/dates.hpp"
#include "util/utf8.hpp"

namespace qv::company_files {

namespace {

constexpr std::string_view kVerifiedPrefix = "accounting_backup_";


bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool exists_no_follow(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// The path as the statement names it: a relative text starting "file:" would
// be read as an SQLite URI (the company connection accepts URIs), so it gets
// "./" in front and names the same file.
std::string vacuum_target_text(const fs::path& target) {
    std::string text = util::utf8_lossy(target.native());
    if (text.rfind("file:", 0) == 0) text.insert(0, "./");
    std::string quoted;
    quoted.reserve(text.size() + 2);
    for (const char c : text) {
        quoted.push_back(c);
        if (c == '\'') quoted.push_back('\'');
    }
    return quoted;
}

// Length and modification instant of the entry itself (links not followed).
struct EntryFacts {
    std::uint64_t size = 0;
    std::optional<dates::Instant> modified;
};

std::optional<EntryFacts> entry_facts(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
    EntryFacts f;
    f.size = static_cast<std::uint64_t>(st.st_size);
    if (st.st_mtim.tv_sec != 0 || st.st_mtim.tv_nsec != 0) {
        f.modified = dates::Instant(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    }
    return f;
}

std::optional<models::BackupInfo> info_of(const fs::directory_entry& entry) {
    const auto facts = entry_facts(entry.path());
    if (!facts) return std::nullopt;
    models::BackupInfo info;
    info.path = util::utf8_lossy(entry.path().native());
    info.size_bytes = facts->size;
    info.created_at = facts->modified ? dates::local_time_rfc3339(*facts->modified) : std::string();
    info.sha256 = recorded_digest(entry.path()).value_or("");
    return info;
}

// A failed copy: in words when the disk of the target is full, read-only or
// failing; a folder that does not exist keeps SQLite's text.
std::string backup_failure(const DbError& e, const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto fault = db::storage_fault(e);
    if (fault && (e.code & 0xff) == SQLITE_CANTOPEN && !exists_no_follow(folder)) fault.reset();
    if (!fault) return "Backup failed: " + e.message;
    return db::storage_fault_words(*fault, db::StorageWork::Backup, folder);
}

// SQLite found the books damaged or not a database while reading them.
bool is_damage(const DbError& e) {
    const int primary = e.code & 0xff;
    return e.reported_by_sqlite && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

std::string target_exists_words(const fs::path& target) {
    return "Backup failed: " + util::utf8_lossy(target.native()) +
           " already exists. Choose a new name: a backup never writes over a file. Nothing was written.";
}

std::string entry_name(const fs::directory_entry& entry) { return util::utf8_lossy(entry.path().filename().native()); }

}  // namespace

std::expected<void, std::string> write_backup_file(db::Database& db, const fs::path& target) {
    // SQLite would take an empty name for a temporary database and report
    // success without any file; a NUL would cut the name short.
    if (target.empty()) return std::unexpected(std::string("Backup failed: no file name was given"));
    if (target.native().find('\0') != std::string::npos) {
        return std::unexpected(std::string("Backup failed: the file name contains a NUL character"));
    }
    // Anything at the target (a file, a link, a folder, even an empty file)
    // is refused before the books are read: a backup never writes over a
    // file, and SQLite would report a file that is not a database there as
    // damage of the books.
    if (exists_no_follow(target)) return std::unexpected(target_exists_words(target));
    const fs::path journal = fs::path(target.native() + "-journal");
    const bool journal_existed = exists_no_follow(journal);
    // Removes only what this call created.
    auto undo = [&] {
        std::error_code ec;
        fs::remove(target, ec);
        if (!journal_existed) fs::remove(journal, ec);
    };

    const std::string sql = "VACUUM INTO '" + vacuum_target_text(target) + "'";
    std::optional<DbError> failure;
    {
        auto guard = db::lock_connection(db);
        // The program's end interrupts the copy; what it wrote is removed.
        const db::StatementStop stop(guard->raw());
        auto st = guard->prepare(sql);
        DbResult<std::int64_t> ran = st ? st->run() : DbResult<std::int64_t>(std::unexpected(st.error()));
        // A file that appeared at the target since the look above is someone
        // else's: it is left as it is.
        if (!ran && ran.error().message == "output file already exists") {
            return std::unexpected(target_exists_words(target));
        }
        if (!ran) undo();
        if (!ran && !is_damage(ran.error())) return std::unexpected(backup_failure(ran.error(), target));
        if (!ran) failure = ran.error();
    }
    // Damaged books: the copy the user is asked to make before a repair is
    // made byte for byte instead, and told.
    if (failure) {
        auto copied = copy_damaged_books(db, target);
        return std::unexpected(copied ? *copied : copied.error());
    }
    // Sent to the disk in pieces first: a stop signal meanwhile gives the
    // backup up at the next piece instead of waiting for the whole file.
    std::error_code sent = send_file_to_disk(target);
    if (!sent) {
        if (auto flushed = db::flush_file_and_folder(target); !flushed) sent = flushed.error();
    }
    if (sent) {
        undo();
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        return std::unexpected(db::file_failure_words(sent, db::StorageWork::Backup, folder, "Backup failed: "));
    }
    return {};
}

std::expected<bool, std::string> verify_backup_file(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::unexpected(std::string(kNotABackupFile));
    // Read-only and without create: checking never makes or changes a file.
    // No URI flag: the path is a path, whatever its text looks like.
    const db::SideFileTidy tidy(path);  // closed after the connection below
    auto conn = db::Connection::open(path.native(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!conn) return std::unexpected("Failed to open backup for verification: " + conn.error().message);
    const db::StatementStop stop((*conn)->raw());  // the program's end gives the check up
    auto answer = (*conn)->query_row("PRAGMA integrity_check", [](db::Stmt& st) { return st.get_text(0); });
    if (!answer) return std::unexpected("Integrity check failed: " + answer.error().message);
    return *answer == "ok";  // the connection closes here, before the caller acts on the file
}

namespace {
std::atomic<BackupCheck> g_written_check{nullptr};
}  // namespace

std::expected<bool, std::string> check_written_backup(const fs::path& path) {
    if (const BackupCheck check = g_written_check.load()) return check(path);
    return verify_backup_file(path);
}

void set_written_backup_check_for_tests(BackupCheck check) { g_written_check.store(check); }

std::expected<bool, std::string> check_and_seal_written_backup(db::Database& db, const fs::path& path) {
    auto checked = check_written_backup(path);
    if (!checked || !*checked) return checked;
    auto sealed = seal_backup(path);
    if (!sealed) {
        return std::unexpected("the digest of the copy could not be written beside it (" + sealed.error() + ")");
    }
    record_backup_made(db, path, *sealed);
    return true;
}

bool delete_backup_file(const fs::path& path, const fs::path& live_books) {
    // The books under another name (a hard link, or a link the books became)
    // are never a backup to prune.
    if (is_same_file(path, live_books)) return false;
    if (::unlink(path.c_str()) != 0) return false;  // unlink refuses a folder
    remove_digest(path);
    if (!live_books.empty()) forget_backup_made(live_books.parent_path(), path);
    return true;
}

bool is_verified_backup_name(std::string_view name) {
    return name.size() >= kVerifiedPrefix.size() && name.rfind(kVerifiedPrefix, 0) == 0 && ends_with(name, ".db");
}

std::optional<models::BackupInfo> backup_entry_info(const fs::directory_entry& entry) {
    if (!is_verified_backup_name(entry_name(entry))) return std::nullopt;
    return info_of(entry);
}

fs::path unused_backup_path(const fs::path& folder, const std::string& stem) {
    fs::path path = folder / (stem + ".db");
    std::error_code ec;
    for (int n = 2; n < 1000 && fs::symlink_status(path, ec).type() != fs::file_type::not_found; ++n)
        path = folder / (stem + "_" + std::to_string(n) + ".db");
    return path;
}

std::optional<models::BackupInfo> company_backup_entry_info(const fs::directory_entry& entry,
                                                             std::string_view prefix) {
    const std::string name = entry_name(entry);
    if (name.size() <= 2 || name.rfind(prefix, 0) != 0 || !ends_with(name, ".db")) return std::nullopt;
    return info_of(entry);
}

std::expected<std::vector<models::BackupInfo>, std::string> list_backup_files(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::vector<models::BackupInfo>{};
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(AppError::from_io(ec).message());

    struct Found {
        models::BackupInfo info;
        std::optional<dates::Instant> modified;
    };
    std::vector<Found> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        auto info = backup_entry_info(*it);
        if (!info) continue;
        const auto facts = entry_facts(it->path());
        found.push_back(Found{std::move(*info), facts ? facts->modified : std::nullopt});
        if (!found.back().modified) found.back().info.created_at.clear();
    }
    // Newest instant first; the text of local times with different offsets
    // would misorder the hour repeated when the clocks go back.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (!a.modified || !b.modified) return a.modified.has_value() && !b.modified.has_value();
        return *a.modified > *b.modified;
    });
    std::vector<models::BackupInfo> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.info));
    return out;
}

std::expected<std::uint32_t, std::string> prune_backup_files(const fs::path& folder, std::uint64_t keep,
                                                             const fs::path& live_books) {
    auto listed = list_backup_files(folder);
    if (!listed) return std::unexpected(listed.error());
    std::uint32_t deleted = 0;
    for (std::size_t i = keep < listed->size() ? static_cast<std::size_t>(keep) : listed->size(); i < listed->size();
         ++i) {
        if (delete_backup_file((*listed)[i].path, live_books)) ++deleted;
    }
    return deleted;
}

}  // namespace qv::company_files
