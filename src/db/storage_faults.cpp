/*
 * Turns the error codes of SQLite and of the operating system into a small set of disk faults, and
 * those into sentences for the user. The two classifiers look only at the code; for file work a
 * further step also weighs the kind of work and the free space of the folder's disk. The wording
 * then joins what failed, what was left undone and what to do. The functions at the end tie these
 * steps together for file and database callers, and fall back to the error's own text when no disk
 * fault is found. No state is kept between calls.
 */
#include "db/storage_faults.hpp"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <cerrno>

namespace qv::db {

namespace fs = std::filesystem;

std::optional<StorageFault> storage_fault(const DbError& e) {
    if (!e.reported_by_sqlite) return std::nullopt;
    // An extended result code carries its primary code in the low byte: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, SQLITE_IOERR. Without the mask the extended forms would fall to the
    // default.
    switch (e.code & 0xff) {
        case SQLITE_FULL: return StorageFault::Full;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return StorageFault::NotWritable;
        case SQLITE_IOERR: return StorageFault::Io;
        default: return std::nullopt;
    }
}

std::optional<StorageFault> storage_fault(const std::error_code& ec) {
    if (!ec) return std::nullopt;
    // The numbers below are errno values, which only these two categories carry; the same number
    // in another category may mean something else.
    if (ec.category() != std::system_category() && ec.category() != std::generic_category()) return std::nullopt;
    switch (ec.value()) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return StorageFault::Full;
        case EROFS:
        case EACCES:
        case EPERM: return StorageFault::NotWritable;
        case EIO: return StorageFault::Io;
        default: return std::nullopt;
    }
}

namespace {

bool is_system_error(const std::error_code& ec) {
    return ec.category() == std::system_category() || ec.category() == std::generic_category();
}

// "the disk that holds {folder}" / "the disk that holds your books" / "the
// disk that holds the file".
std::string disk_of(StorageWork work, const fs::path& folder) {
    // Tested before the folder, so a folder passed with BooksChange is left out of the words.
    if (work == StorageWork::BooksChange) return "the disk that holds your books";
    if (folder.empty()) {
        return work == StorageWork::FileOutput || work == StorageWork::FileAccess ? "the disk that holds the file"
                                                                                 : "the disk that holds your books";
    }
    return "the disk that holds " + folder.string();
}

std::string where(const fs::path& folder) { return folder.empty() ? "that folder" : folder.string(); }

// What did not happen, as the second half of a sentence; none for work
// whose outcome the words cannot know.
const char* not_done(StorageWork work) {
    // A null answer makes sentence() drop the middle part, so a new kind of work needs a case here
    // only if its outcome is certain.
    switch (work) {
        case StorageWork::BooksChange: return "Nothing of this change was saved";
        case StorageWork::Backup: return "The backup was not made and your books are as they were";
        case StorageWork::Restore: return "Nothing was restored and your books are as they were";
        case StorageWork::FileOutput: return "The file was not written and your books are as they were";
        case StorageWork::Folders: return "This program could not set up its folders there";
        case StorageWork::FileAccess: return nullptr;
    }
    return nullptr;
}

std::string capitalised_sentence(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// "{first}. {not done}; {what to do}", or "{first}. {What to do}" when the
// words cannot know what was left undone.
std::string sentence(const std::string& first, StorageWork work, const std::string& what_to_do) {
    // Full for Backup in /mnt/b gives "The disk that holds /mnt/b is full. The backup was not made
    // and your books are as they were; free some space and try again." FileAccess gives "... is
    // full. Free some space and try again."
    if (const char* undone = not_done(work)) return first + ". " + undone + "; " + what_to_do;
    return first + ". " + capitalised_sentence(what_to_do);
}

// The fault behind a failed file operation for `work`. An input/output error
// in a folder whose disk has less than `needed_bytes` (at least 1 MiB) free
// is a full disk: some file systems answer a write that finds no room with EIO.
std::optional<StorageFault> file_fault(const std::error_code& ec, StorageWork work, const fs::path& folder,
                                       std::uint64_t needed_bytes) {
    auto fault = storage_fault(ec);
    if (!fault) return std::nullopt;
    // Only these two codes are let off for FileAccess; EROFS still counts as NotWritable.
    if (work == StorageWork::FileAccess && (ec.value() == EACCES || ec.value() == EPERM)) return std::nullopt;
    if (*fault == StorageFault::Io && !folder.empty()) {
        struct statvfs vfs {};
        constexpr std::uint64_t kLeast = 1u << 20;
        const std::uint64_t needed = needed_bytes > kLeast ? needed_bytes : kLeast;
        // With 4096-byte fragments, 200 available make 819,200 bytes, below the 1,048,576 floor,
        // so the fault becomes Full; 300 make 1,228,800 and it stays Io unless needed_bytes asks
        // for more. The cast widens the count before multiplying, so a 32-bit block count cannot
        // overflow. If statvfs fails, the fault stays Io.
        if (::statvfs(folder.c_str(), &vfs) == 0 && static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize < needed) {
            fault = StorageFault::Full;
        }
    }
    return fault;
}

}  // namespace

std::string storage_fault_words(StorageFault fault, StorageWork work, const fs::path& folder) {
    switch (fault) {
        case StorageFault::Full:
            return sentence(capitalised_sentence(disk_of(work, folder)) + " is full", work, "free some space and try again.");
        case StorageFault::NotWritable:
            // This text already says what was not saved, so it bypasses sentence(), which would
            // add that again.
            if (work == StorageWork::BooksChange) {
                return "Your books can be read but not changed: this program may not write to the company file or "
                       "its folder. Nothing of this change was saved. Ask whoever looks after this computer for "
                       "leave to write there, or restore a backup into a company you can change.";
            }
            return sentence("This program may not write in " + where(folder), work,
                            "choose a folder you can write to, or ask for leave to write in this one.");
        case StorageFault::Io:
            return sentence(capitalised_sentence(disk_of(work, folder)) + " could not be read or written (an input/output error)",
                            work, "check that the disk is connected and working, then try again.");
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return sentence("The disk failed", work, "try again.");
}

std::string os_error_words(const std::error_code& ec) {
    // A zero code means no error, so its own message would tell of success in the middle of a
    // failure.
    if (!ec) return "the file could not be used";
    return ec.message();  // the system's own text, without its number
}

std::string os_error_log_text(const std::error_code& ec) {
    if (!is_system_error(ec)) return ec.message();
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

AppError io_failure(const std::error_code& ec, StorageWork work, const fs::path& folder) {
    if (is_system_error(ec)) {
        // Passing 0 leaves the 1 MiB floor in file_fault as the free-space test.
        if (auto fault = file_fault(ec, work, folder, 0)) return AppError::storage(storage_fault_words(*fault, work, folder));
    }
    return AppError::io(os_error_words(ec));
}

bool is_busy(const DbError& e) {
    // Masked as in storage_fault, so extended forms count too: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // SQLITE_BUSY.
    const int primary = e.code & 0xff;
    return e.reported_by_sqlite && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

const char* const kBooksBusyText =
    "The books are busy: another program is changing the company file right now (a backup or sync tool, or "
    "another program that opened it), so this could not be done. Nothing of this change was saved; try again in a "
    "moment, and if it goes on, close the other program.";

AppError database_failure(const DbError& e) {
    if (auto fault = storage_fault(e)) return AppError::storage(storage_fault_words(*fault, StorageWork::BooksChange));
    if (is_busy(e)) return AppError::storage(kBooksBusyText);
    return AppError::database(e.message);
}

// Takes the same branches as database_failure but gives bare text; keep the two in step, or one
// failure would read differently depending on the caller.
std::string books_failure_text(const DbError& e) {
    if (auto fault = storage_fault(e)) return storage_fault_words(*fault, StorageWork::BooksChange);
    if (is_busy(e)) return kBooksBusyText;
    return e.message;
}

std::string file_failure_words(const std::error_code& ec, StorageWork work, const fs::path& folder,
                               const std::string& fallback, std::uint64_t needed_bytes) {
    if (auto fault = file_fault(ec, work, folder, needed_bytes)) return storage_fault_words(*fault, work, folder);
    // Joined with no separator, so the fallback must bring its own: "Could not save: " with
    // EISDIR, which is no storage fault, gives "Could not save: Is a directory".
    return fallback + os_error_words(ec);
}

}  // namespace qv::db
