/*
 * Copies the open company's data file, and its write-ahead log when that has content, byte for
 * byte while the connection lock is held. Each copy is flushed as soon as it is written, and one
 * that fails to copy or flush is removed again. The texts for the user are built here for both
 * outcomes, and the one for success also says that the copy is not for restoring.
 */
#include "services/company_files/damaged_copy.hpp"

#include <sys/stat.h>

#include <system_error>

#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "services/company_files/file_copy.hpp"
#include "util/utf8.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

// Looked at with lstat, so a link counts as no log, as do a missing file and one of zero bytes.
bool has_content(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The copy of `from` at `to`, on disk; the system's error otherwise (and
// nothing left at `to`).
std::error_code copy_and_flush(const fs::path& from, const fs::path& to) {
    std::error_code ec = copy_whole_file(from, to);
    if (!ec) {
        if (auto flushed = db::flush_file_and_folder(to); !flushed) ec = flushed.error();
    }
    // A copy that was written but not flushed goes too, since it might not survive a power cut.
    if (ec) remove_file_quietly(to);
    return ec;
}

}  // namespace

fs::path damaged_copy_path(const fs::path& target) { return with_suffix(target, ".damaged-copy"); }

std::expected<std::string, std::string> copy_damaged_books(db::Database& db, const fs::path& target) {
    const fs::path copy = damaged_copy_path(target);
    const fs::path copy_wal = with_suffix(copy, "-wal");
    const fs::path folder = copy.has_parent_path() ? copy.parent_path() : fs::path(".");
    const std::string lead = "Your books are damaged, so a checked backup cannot be made from them, and a plain copy of the data file "
                             "could not be made either: ";
    bool copied_log = false;
    {
        // Held for both copies: the file and its log are taken at one moment.
        auto guard = db::lock_connection(db);
        const auto name = guard->filename();
        if (!name || name->empty()) return std::unexpected(lead + "the books have no data file.");
        const fs::path books(*name);
        if (std::error_code ec = copy_and_flush(books, copy)) {
            return std::unexpected(db::file_failure_words(ec, db::StorageWork::Backup, folder, lead));
        }
        // SQLite keeps committed changes in the log until a checkpoint moves them into the data
        // file, so the data file alone could lack the newest ones.
        const fs::path log = with_suffix(books, "-wal");
        if (has_content(log)) {
            if (std::error_code ec = copy_and_flush(log, copy_wal)) {
                // The data file's copy was complete by now, but without its log it would pass for
                // the whole books.
                remove_file_quietly(copy);
                return std::unexpected(db::file_failure_words(ec, db::StorageWork::Backup, folder, lead));
            }
            copied_log = true;
        } else {
            remove_file_quietly(copy_wal);  // an earlier copy's log is not this copy's
        }
    }
    const std::string copy_text = util::utf8_lossy(copy.native());
    return "Your books are damaged, so a checked backup cannot be made from them. A plain copy of the data file as it is was saved "
           "instead, as " +
           copy_text + (copied_log ? " with its log " + util::utf8_lossy(copy_wal.native()) : std::string()) +
           ". It is marked as a copy of damaged books: keep it safe, but don't restore it. Then use Check & repair "
           "in Settings \xE2\x86\x92 Export & Backup, or restore a backup made before the damage.";
}

}  // namespace qv::company_files
