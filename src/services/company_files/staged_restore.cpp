#include "services/company_files/staged_restore.hpp"

#include <sqlite3.h>

#include <optional>
#include <system_error>

#include "app_error.hpp"
#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "db/storage_faults.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/file_copy.hpp"
#include "services/company_files/file_steps.hpp"
#include "util/sha256.hpp"
#include "util/dates.hpp"
#include "util/uuid.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {


// A failed move or copy of the restore, in words when the disk is the cause
// (full, read-only, failing), else `lead` and the system's text.
std::string restore_failure(const std::error_code& ec, const fs::path& db_path, const std::string& lead,
                            std::uint64_t needed = 0) {
    return db::file_failure_words(ec, db::StorageWork::Restore, db_path.parent_path(), lead, needed);
}

std::uint64_t staged_size_or_zero(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : static_cast<std::uint64_t>(n);
}

bool exists_quietly(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool is_regular_file_quietly(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

// Why the staged file is unusable: damaged or not a database (Damaged), or
// written by a newer program whose schema the migrations would refuse (Newer).
struct Unusable {
    enum { Damaged, Newer } kind;
    std::string reason;
};

// Opens the staged file read-only (nothing in it changes) and checks it,
// then its schema version. Nothing when SQLite calls it "ok" and this
// program can open it.
std::optional<Unusable> verify_staged(const fs::path& staged) {
    auto conn = db::Connection::open(staged.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!conn) return Unusable{Unusable::Damaged, "could not be opened: " + conn.error().message};
    auto answer = (*conn)->query_row("PRAGMA integrity_check", [](db::Stmt& st) { return st.get_text(0); });
    if (!answer) return Unusable{Unusable::Damaged, "could not be checked: " + answer.error().message};
    if (*answer != "ok") return Unusable{Unusable::Damaged, "integrity check reported: " + *answer};
    auto version = (*conn)->query_row("PRAGMA user_version", [](db::Stmt& st) { return st.get_int64(0); });
    if (!version) return Unusable{Unusable::Damaged, "could not be checked: " + version.error().message};
    const int latest = db::latest_schema_version();
    if (*version > latest) {
        return Unusable{Unusable::Newer, "company file version " + std::to_string(*version) +
                                             "; this app reads up to " + std::to_string(latest)};
    }
    return std::nullopt;  // the connection closes here
}

// An unused name for the older kept database: "…pre-restore-{YYYYmmdd_HHMMSS}"
// (a number added when two restores fall in one second). Neither it nor its
// "-wal" exists yet.
fs::path dated_kept_path(const fs::path& db_path) {
    const std::string stamp = "pre-restore-" + dates::local_now_formatted("%Y%m%d_%H%M%S");
    fs::path candidate = sibling_path(db_path, stamp);
    for (int n = 2; exists_quietly(candidate) || exists_quietly(with_suffix(candidate, "-wal")); ++n) {
        candidate = sibling_path(db_path, stamp + "-" + std::to_string(n));
    }
    return candidate;
}

enum class Checkpoint { Done, Damaged, Failed, Worded };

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
        if (auto fault = db::storage_fault(busy.error())) {
            error = db::storage_fault_words(*fault, db::StorageWork::Restore, db_path.parent_path());
            return Checkpoint::Worded;
        }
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
    // Copied under a temporary name, flushed, then renamed: the staged name
    // only ever holds a whole copy.
    const fs::path staged = sibling_path(db_path, "restore-staged");
    const fs::path partial = sibling_path(db_path, "restore-staging-" + new_uuid_v4());
    constexpr const char* kLead = "Could not stage the backup for restore: ";
    auto failed = [&partial](const std::string& words) {
        remove_file_quietly(partial);
        return std::unexpected(words);
    };
    // The copy is digested as it is read: what is staged is what the backup's
    // own digest names, and the staged digest lets the start find a copy
    // changed while it waited.
    util::Sha256Stream digest;
    std::error_code ec = copy_whole_file(backup, partial, &digest);
    if (ec) return failed(restore_failure(ec, db_path, kLead, staged_size_or_zero(backup)));
    const std::string copied = digest.finish_hex();
    if (const auto recorded = recorded_digest(backup); recorded && *recorded != copied) {
        return failed(std::string(kChangedBackup));
    }
    // The copy keeps the backup's time, which names the backup's day after the restore.
    if (const auto written = fs::last_write_time(backup, ec); !ec) fs::last_write_time(partial, written, ec);
    if (auto flushed = db::flush_file_and_folder(partial); !flushed) {
        return failed(restore_failure(flushed.error(), db_path, kLead, staged_size_or_zero(backup)));
    }
    reached_file_step("staging.copied");
    // The digest of an earlier staged copy goes first and this copy's is
    // written only after the rename: a kill between the steps never leaves a
    // digest beside bytes it does not name (the start sweeps one left without
    // its file), only a staged copy without a digest, which is still checked.
    remove_digest(staged);
    reached_file_step("staging.digest-removed");
    fs::rename(partial, staged, ec);
    if (ec) return failed(restore_failure(ec, db_path, kLead));
    reached_file_step("staging.renamed");
    if (auto sealed = write_digest(staged, copied); !sealed) {
        remove_file_quietly(staged);
        return std::unexpected(kLead + sealed.error());
    }
    reached_file_step("staging.sealed");
    return {};
}

std::expected<fs::path, std::string> apply_staged_restore(const fs::path& db_path) {
    const fs::path staged = sibling_path(db_path, "restore-staged");
    const fs::path kept = sibling_path(db_path, "pre-restore");
    const fs::path db_wal = with_suffix(db_path, "-wal");
    const fs::path kept_wal = with_suffix(kept, "-wal");

    // Only a file of its own ever takes the books' place: a link would make
    // the books that link (and a later prune of its target would delete
    // them); a second name of a backup would make the books and the backup
    // one file. Either is left where it is, and the books stay as they were.
    if (!is_plain_single_file(staged)) {
        return std::unexpected("Something other than a copied backup is at " + staged.string() +
                               " (a link, a folder, or a second name of a file kept elsewhere), so it was not "
                               "restored and your current data is untouched. Copy the backup file itself there "
                               "(not a link to it), or cancel the restore.");
    }
    if (const DigestCheck digest = check_recorded_digest(staged); digest == DigestCheck::Differs ||
                                                                  digest == DigestCheck::Unreadable) {
        remove_file_quietly(staged);
        remove_digest(staged);
        return std::unexpected(digest == DigestCheck::Differs
                                   ? "The staged restore no longer matches the digest taken when it was staged (its "
                                     "bytes changed while it waited) and was discarded; your current data is "
                                     "untouched."
                                   : "The staged restore could not be read to check its digest and was discarded; "
                                     "your current data is untouched.");
    }
    if (auto unusable = verify_staged(staged)) {
        remove_file_quietly(staged);
        remove_digest(staged);
        // A read-only check of a WAL-mode file leaves an index and an empty
        // log beside it; both are the check's own.
        remove_file_quietly(with_suffix(staged, "-shm"));
        remove_file_quietly(with_suffix(staged, "-wal"));
        if (unusable->kind == Unusable::Newer) {
            return std::unexpected("The staged restore was made by a newer Quorvane (" + unusable->reason +
                                   ") and was discarded; your current data is untouched.");
        }
        return std::unexpected(
            "The staged restore failed verification and was discarded; your current data is untouched. (" +
            unusable->reason + ")");
    }
    remove_file_quietly(with_suffix(staged, "-shm"));
    remove_file_quietly(with_suffix(staged, "-wal"));
    reached_file_step("restore.checked");

    bool set_aside = false;
    bool log_moved = false;
    std::optional<fs::path> older;
    bool older_moved = false;
    bool older_wal_moved = false;
    auto put_older_back = [&] {
        std::error_code ignored;
        if (!older) return;
        if (older_moved) fs::rename(*older, kept, ignored);
        if (older_wal_moved) fs::rename(with_suffix(*older, "-wal"), kept_wal, ignored);
    };
    if (exists_quietly(db_path)) {
        std::string error;
        const Checkpoint done = checkpoint(db_path, error);
        if (done == Checkpoint::Worded) return std::unexpected(error);
        if (done == Checkpoint::Failed) {
            return std::unexpected("Could not set the current database aside: could not write the changes in its log "
                                   "into the file (" +
                                   error + ")");
        }
        reached_file_step("restore.checkpointed");
        // An older kept database is never deleted: it moves, with its log,
        // to a dated name. Its index is only a cache and is dropped so that
        // it is never read with the file that replaces it.
        std::error_code ec;
        const bool older_file = is_regular_file_quietly(kept);
        if (older_file || exists_quietly(kept_wal)) {
            older = dated_kept_path(db_path);
            if (older_file) {
                fs::rename(kept, *older, ec);
                if (ec) return std::unexpected(restore_failure(ec, db_path, "Could not set the current database aside: "));
                older_moved = true;
            }
            if (exists_quietly(kept_wal)) {
                fs::rename(kept_wal, with_suffix(*older, "-wal"), ec);
                if (ec) {
                    put_older_back();
                    return std::unexpected(restore_failure(ec, db_path, "Could not set the current database aside: "));
                }
                older_wal_moved = true;
            }
        }
        remove_file_quietly(with_suffix(kept, "-shm"));

        fs::rename(db_path, kept, ec);
        if (ec) {
            put_older_back();
            return std::unexpected(restore_failure(ec, db_path, "Could not set the current database aside: "));
        }
        set_aside = true;
        reached_file_step("restore.set-aside");

        // After a checkpoint the log is gone or empty; a log that could not be
        // emptied (damaged file) stays with the database it belongs to.
        if (exists_quietly(db_wal)) {
            fs::rename(db_wal, kept_wal, ec);
            if (ec) {
                std::error_code ignored;
                fs::rename(kept, db_path, ignored);
                put_older_back();
                return std::unexpected(restore_failure(ec, db_path, "Could not set the current database aside: "));
            }
            log_moved = true;
        }
        reached_file_step("restore.log-moved");
    } else if (is_regular_file_quietly(kept) && !exists_quietly(kept_wal) && staged_size_or_zero(db_wal) > 0) {
        // A start stopped after the books were set aside, before their log
        // followed them: the log goes where the books went.
        std::error_code ec;
        fs::rename(db_wal, kept_wal, ec);
        if (ec) return std::unexpected(restore_failure(ec, db_path, "Could not set the current database aside: "));
    } else {
        // A log without its database would be replayed into the restored file.
        remove_file_quietly(db_wal);
    }
    remove_file_quietly(with_suffix(db_path, "-shm"));

    std::error_code ec;
    fs::rename(staged, db_path, ec);
    if (!ec) reached_file_step("restore.swapped");
    if (!ec) remove_digest(staged);
    if (ec) {
        std::error_code ignored;
        if (set_aside) fs::rename(kept, db_path, ignored);
        if (log_moved) fs::rename(kept_wal, db_wal, ignored);
        put_older_back();
        return std::unexpected(restore_failure(ec, db_path, "Could not move the restored database into place: "));
    }
    return kept;
}

}  // namespace qv::company_files
