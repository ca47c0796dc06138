#include "db/log_checkpointer.hpp"

#include <sqlite3.h>

#include <cstring>

#include "db/busy_timeout.hpp"
#include "db/connection.hpp"

namespace qv::db {

namespace {

// How often the thread looks whether the program has gone quiet while the
// log holds pages not copied.
constexpr auto kQuietLook = std::chrono::milliseconds(50);
// A long log whose first passive checkpoint left more than this many pages
// (1 MiB: the commits made during that copy) gets a second one before the
// rest is copied under the connection lock, so that commands wait for the
// copy of a few pages only.
constexpr int kPagesLeftUnderLock = 256;
constexpr int kLogPagesBehind = 3 * kLogPagesFinishedUnderLock;  // 24 MiB
// How long the truncation under the lock waits for the readers still inside
// the log (a list's page takes a millisecond or so).
constexpr int kReadersWaitMs = 10;
// The same for a log already behind its copies (readers slowed by a loaded
// machine keep it from starting over): commands wait a little longer once.
constexpr int kReadersWaitBehindMs = 50;
// The books' page size (SQLite's default, which the schema steps keep).
constexpr std::int64_t kPageBytes = 4096;

}  // namespace

LogCheckpointer::LogCheckpointer(sqlite3* books, ConnectionLock& lock) : books_(books), lock_(lock) {
    if (const char* f = sqlite3_db_filename(books, "main"); f && *f) path_ = f;
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(books, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs && vfs->zName)
        vfs_ = vfs->zName;
    // Replaces SQLite's own checkpoint after a commit (the same hook).
    sqlite3_wal_hook(books_, &LogCheckpointer::on_commit, this);
    // A log that starts over is cut back to this size at its first commit
    // (a failure leaves it as large as it grew: only room, no change).
    const std::string limit = "PRAGMA journal_size_limit = " + std::to_string(kLogSizeLimitBytes);
    (void)sqlite3_exec(books_, limit.c_str(), nullptr, nullptr, nullptr);
}

LogCheckpointer::~LogCheckpointer() { stop(); }

void LogCheckpointer::stop() {
    {
        std::lock_guard guard(mutex_);
        if (stop_) return;
        stop_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) thread_.join();
    sqlite3_wal_hook(books_, nullptr, nullptr);
}

std::uint64_t LogCheckpointer::complete_checkpoints() {
    std::lock_guard guard(mutex_);
    return complete_;
}

int LogCheckpointer::on_commit(void* self, sqlite3*, const char* name, int log_pages) {
    // An attached file's log is its own (a rebuild's copy): not ours to copy.
    if (name && std::strcmp(name, "main") == 0) static_cast<LogCheckpointer*>(self)->noted_commit(log_pages);
    return SQLITE_OK;
}

std::int64_t LogCheckpointer::uncopied() const { return log_pages_ > copied_ ? log_pages_ - copied_ : 0; }

// On the committing thread, under the connection lock: a note and at most a
// wake, never a wait for the checkpoint thread; a log past
// kLogPagesCopiedByTheCommit is copied here.
void LogCheckpointer::noted_commit(int log_pages) {
    bool wake = false;
    bool copy_here = false;
    bool truncate_here = false;
    {
        std::lock_guard guard(mutex_);
        if (stop_ || path_.empty()) return;
        const std::int64_t had = uncopied();
        if (log_pages < log_pages_) {  // the log started over
            copied_ = 0;
            ++restarts_;
        }
        log_pages_ = log_pages;
        if (!started_) {
            started_ = true;
            thread_ = std::thread([this] { run(); });
        }
        const std::int64_t now = uncopied();
        wake = had == 0 || (had < kLogPagesBeforeCheckpoint && now >= kLogPagesBeforeCheckpoint);
        copy_here = now >= kLogPagesCopiedByTheCommit;
        truncate_here = log_pages_ >= kLogPagesTruncatedByTheCommit;
    }
    if (wake) woken_.notify_all();
    if (truncate_here) {
        // Still under the lock, out of the transaction that just ended: the
        // whole log copied and truncated once its readers have left it.
        int log = -1;
        int copied = -1;
        sqlite3_busy_timeout(books_, kReadersWaitLastMs);
        const bool emptied =
            sqlite3_wal_checkpoint_v2(books_, "main", SQLITE_CHECKPOINT_TRUNCATE, &log, &copied) == SQLITE_OK &&
            log == 0;
        sqlite3_busy_timeout(books_, kOpenBusyTimeoutMs);
        std::lock_guard guard(mutex_);
        if (emptied) {
            log_pages_ = copied_ = 0;
            ++restarts_;
        } else if (log == log_pages_ && copied >= 0) {
            copied_ = copied;
        }
        return;
    }
    if (!copy_here) return;
    // Still under the lock: no commit comes meanwhile. A passive copy on the
    // books' own connection (the thread's copy, if one runs, makes it busy:
    // then that one goes on). The next commit starts the log over once every
    // reader has left it.
    int log = -1;
    int copied = -1;
    if (sqlite3_wal_checkpoint_v2(books_, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) != SQLITE_OK) return;
    std::lock_guard guard(mutex_);
    if (log == log_pages_ && copied >= 0) copied_ = copied;
}

void LogCheckpointer::run() {
    using clock = std::chrono::steady_clock;
    std::unique_lock guard(mutex_);
    auto last = clock::now();
    auto not_before = last;  // after a checkpoint that left pages behind: a rest first
    for (;;) {
        if (uncopied() == 0) {
            woken_.wait(guard, [this] { return stop_ || uncopied() > 0; });
            last = clock::now();
        } else if (clock::now() < not_before) {
            woken_.wait_until(guard, not_before, [this] { return stop_; });
        } else {
            woken_.wait_for(guard, kQuietLook, [this] { return stop_ || uncopied() >= kLogPagesBeforeCheckpoint; });
        }
        if (stop_) return;
        const auto now = clock::now();
        if (uncopied() == 0 || now < not_before) continue;
        bool due = uncopied() >= kLogPagesBeforeCheckpoint || now - last >= kLongestBetweenCheckpoints;
        if (!due) {
            guard.unlock();
            due = lock_.rested_for() >= kQuietBeforeCheckpoint;
            guard.lock();
            if (stop_) return;
        }
        if (!due) continue;
        const std::uint64_t restarts = restarts_;
        int log = -1;
        int copied = -1;
        const bool done = checkpoint(guard, log, copied);
        if (stop_) return;
        last = clock::now();
        const bool whole = done && log >= 0 && copied == log;
        not_before = whole ? last : last + kQuietBeforeCheckpoint;
        if (!done) continue;
        if (whole) ++complete_;
        // What the checkpoint copied are the log's first pages, unless the
        // log started over meanwhile (then it counts as not copied).
        if (copied >= 0 && restarts_ == restarts) copied_ = copied;
    }
}

bool LogCheckpointer::checkpoint(std::unique_lock<std::mutex>& guard, int& log, int& copied) {
    // A log already behind (a run of writes that outpaced the last round)
    // is copied under the lock at once: no commit adds to it meanwhile.
    const bool behind = log_pages_ - copied_ >= kLogPagesBehind;
    guard.unlock();
    log = copied = -1;
    sqlite3* own = open_own_connection();
    int rc = own ? SQLITE_OK : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK && !behind) rc = checkpoint_on(own, SQLITE_CHECKPOINT_PASSIVE, log, copied);
    // Commits that outpace the copies (the log past kLogPagesBehind after
    // the first) get no second one: the rest is copied under the lock at
    // once, so that the log stays bounded whatever their pace.
    if (rc == SQLITE_OK && !behind && log >= kLogPagesFinishedUnderLock && log < kLogPagesBehind &&
        log - copied > kPagesLeftUnderLock)
        rc = checkpoint_on(own, SQLITE_CHECKPOINT_PASSIVE, log, copied);
    // The rest with no commit coming meanwhile (each takes the connection
    // lock), then the log truncated once the readers still inside it (a
    // list's page begun before the last commit) have left it, waited for
    // kReadersWaitMs at most; out of any transaction only (one left open by
    // a holder of the lock would keep its pages in the log).
    if (rc == SQLITE_OK && (behind || log >= kLogPagesFinishedUnderLock)) {
        lock_.lock();
        int last_log = -1;
        int last_copied = -1;
        bool emptied = false;
        if (sqlite3_get_autocommit(books_) &&
            checkpoint_on(own, SQLITE_CHECKPOINT_PASSIVE, last_log, last_copied) == SQLITE_OK) {
            log = last_log;
            copied = last_copied;
            if (copied == log) {
                sqlite3_busy_timeout(own, behind ? kReadersWaitBehindMs : kReadersWaitMs);
                emptied = checkpoint_on(own, SQLITE_CHECKPOINT_TRUNCATE, last_log, last_copied) == SQLITE_OK &&
                          last_log == 0;
                sqlite3_busy_timeout(own, 0);
            }
        }
        if (emptied) {
            guard.lock();
            // The log is empty and no commit was made since: nothing is left to copy.
            log = copied = log_pages_ = copied_ = 0;
            guard.unlock();
        }
        lock_.unlock();
    }
    // A long log wholly copied while the program rests is truncated at once
    // (a command asked meanwhile waits for the truncation alone); while
    // commands go on, the next commit starts it over and cuts it back.
    bool truncate = rc == SQLITE_OK && copied == log && log >= kLogSizeLimitBytes / kPageBytes &&
                    lock_.rested_for() >= kQuietBeforeCheckpoint && lock_.try_lock();
    if (truncate) {
        int last_log = -1;
        int last_copied = -1;
        truncate = sqlite3_get_autocommit(books_) &&
                   checkpoint_on(own, SQLITE_CHECKPOINT_TRUNCATE, last_log, last_copied) == SQLITE_OK && last_log == 0;
        sqlite3_close_v2(own);
        guard.lock();
        // The log is empty and no commit was made since: nothing is left to copy.
        if (truncate) log = copied = log_pages_ = copied_ = 0;
        lock_.unlock();
    } else {
        sqlite3_close_v2(own);
        guard.lock();
    }
    return rc == SQLITE_OK;
}

sqlite3* LogCheckpointer::open_own_connection() {
    sqlite3* own = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &own, flags, vfs_.empty() ? nullptr : vfs_.c_str()) != SQLITE_OK) {
        sqlite3_close_v2(own);
        return nullptr;
    }
    // A full sync of the log before the copy and of the file after, whatever
    // level the books' commits use; a first read opens the log. No busy
    // handler: a checkpoint waits for no one. Not the last connection on the
    // file (the books' one is open): its close copies nothing and leaves the
    // log in place.
    if (sqlite3_exec(own, "PRAGMA synchronous = FULL; PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(own);
        return nullptr;
    }
    return own;
}

int LogCheckpointer::checkpoint_on(sqlite3* own, int mode, int& log, int& copied) {
    log = copied = -1;
    return sqlite3_wal_checkpoint_v2(own, "main", mode, &log, &copied);
}

}  // namespace qv::db
