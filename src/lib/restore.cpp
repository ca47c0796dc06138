#include "lib/restore.hpp"

#include <sqlite3.h>

#include <optional>
#include <system_error>

#include "app_error.hpp"
#include "db/connection.hpp"

namespace qv::lib {

namespace fs = std::filesystem;

namespace {

std::string os_text(const std::error_code& ec) { return AppError::from_io(ec).message(); }

fs::path with_suffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

void remove_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

bool exists_quietly(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Opens the staged file and checks it. Returns the reason it is unusable, or
// nothing when SQLite calls it "ok".
std::optional<std::string> verify_staged(const fs::path& staged) {
    auto conn = db::Connection::open(staged.string(), db::Connection::default_flags());
    if (!conn) return "could not be opened: " + conn.error().message;
    auto answer = (*conn)->query_row("PRAGMA integrity_check", [](db::Stmt& st) { return st.get_text(0); });
    if (!answer) return "could not be checked: " + answer.error().message;
    if (*answer != "ok") return "integrity check reported: " + *answer;
    return std::nullopt;  // the connection closes here
}

enum class Checkpoint { Done, Damaged, Failed };

// Writes committed work still in the database's write-ahead log into the file
// and empties the log, so that setting the file aside loses nothing. A file
// SQLite calls damaged or not a database is reported as such: it is set aside
// with its log as it is.
Checkpoint checkpoint(const fs::path& db_path, std::string& error) {
    auto conn = db::Connection::open(db_path.string(), db::Connection::default_flags());
    if (!conn) {
        error = conn.error().message;
        return Checkpoint::Failed;
    }
    sqlite3_busy_timeout((*conn)->raw(), 5000);
    auto busy = (*conn)->query_row("PRAGMA wal_checkpoint(TRUNCATE)", [](db::Stmt& st) { return st.get_int64(0); });
    if (!busy) {
        const int primary = busy.error().code & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Checkpoint::Damaged;
        error = busy.error().message;
        return Checkpoint::Failed;
    }
    if (*busy != 0) {
        error = "the database is in use by another program";
        return Checkpoint::Failed;
    }
    return Checkpoint::Done;
}

}  // namespace

fs::path sibling_path(const fs::path& db_path, std::string_view suffix) {
    std::string name = db_path.filename().string();
    if (name.empty()) name = "accounting.db";
    name += '.';
    name += suffix;
    return db_path.parent_path() / name;
}

std::expected<void, std::string> stage_backup_for_restore(const fs::path& backup, const fs::path& db_path) {
    std::error_code ec;
    fs::copy_file(backup, sibling_path(db_path, "restore-staged"), fs::copy_options::overwrite_existing, ec);
    if (ec) return std::unexpected("Could not stage the backup for restore: " + os_text(ec));
    return {};
}

std::expected<fs::path, std::string> apply_staged_restore(const fs::path& db_path) {
    const fs::path staged = sibling_path(db_path, "restore-staged");
    const fs::path kept = sibling_path(db_path, "pre-restore");
    const fs::path db_wal = with_suffix(db_path, "-wal");
    const fs::path kept_wal = with_suffix(kept, "-wal");

    if (auto reason = verify_staged(staged)) {
        remove_quietly(staged);
        return std::unexpected(
            "The staged restore failed verification and was discarded; your current data is untouched. (" + *reason +
            ")");
    }

    bool set_aside = false;
    bool log_moved = false;
    if (exists_quietly(db_path)) {
        std::string error;
        if (checkpoint(db_path, error) == Checkpoint::Failed) {
            return std::unexpected("Could not set the current database aside: could not write the changes in its log "
                                   "into the file (" +
                                   error + ")");
        }
        // An older kept database's log and index must not be read with the
        // file that replaces it.
        remove_quietly(kept_wal);
        remove_quietly(with_suffix(kept, "-shm"));

        std::error_code ec;
        fs::rename(db_path, kept, ec);
        if (ec) return std::unexpected("Could not set the current database aside: " + os_text(ec));
        set_aside = true;

        // After a checkpoint the log is gone or empty; a log that could not be
        // emptied (damaged file) stays with the database it belongs to.
        if (exists_quietly(db_wal)) {
            fs::rename(db_wal, kept_wal, ec);
            if (ec) {
                std::error_code ignored;
                fs::rename(kept, db_path, ignored);
                return std::unexpected("Could not set the current database aside: " + os_text(ec));
            }
            log_moved = true;
        }
    } else {
        // A log without its database would be replayed into the restored file.
        remove_quietly(db_wal);
    }
    remove_quietly(with_suffix(db_path, "-shm"));

    std::error_code ec;
    fs::rename(staged, db_path, ec);
    if (ec) {
        std::error_code ignored;
        if (set_aside) fs::rename(kept, db_path, ignored);
        if (log_moved) fs::rename(kept_wal, db_wal, ignored);
        return std::unexpected("Could not move the restored database into place: " + os_text(ec));
    }
    return kept;
}

}  // namespace qv::lib
