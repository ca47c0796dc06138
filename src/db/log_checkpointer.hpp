// Copies the write-ahead log into the books' file away from the commits.
//
// The books' connection never checkpoints on its own: a commit that crossed
// SQLite's threshold would otherwise copy the log's pages into the file and
// sync it before answering (hundreds of milliseconds on a large file, inside
// a posting). Instead a thread of the open company copies the log with a
// passive checkpoint on a connection of its own, opened for that checkpoint
// only: it waits for no one and takes no lock of the program's, and no one
// waits for it (a commit goes on appending to the log meanwhile; readers
// keep their snapshot).
//
// It checkpoints when the log holds pages not yet copied and
//   - more than kLogPagesBeforeCheckpoint of them, or
//   - the program is quiet: no one has held or waited for the connection
//     lock for kQuietBeforeCheckpoint, or
//   - kLongestBetweenCheckpoints has passed since the last one.
// After a checkpoint that could not copy everything (a reader still inside
// the log) it rests kQuietBeforeCheckpoint before the next.
//
// A passive checkpoint alone never gives the log back while saves go on:
// the log starts over only once every page of it is copied, and commits
// made during the copy leave pages behind, so under a steady stream of
// saves it would grow for as long as the stream lasts. So a log of
// kLogPagesFinishedUnderLock pages or more, once a passive checkpoint has
// copied most of it, is finished under the connection lock: no commit comes
// meanwhile, the few pages left are copied and the log is truncated to
// nothing once the readers still inside it have left it (waited for 10 ms
// at most; else the log, wholly copied as far as they let it, is started
// over by a later commit). A command asked meanwhile waits for that short
// copy, the file's sync and the truncation. A long log copied whole while
// the program rests is truncated too.
// The books' connection keeps a log it started over at kLogSizeLimitBytes
// at most (SQLite's journal_size_limit, applied at the first commit after
// a restart), so a file a long write made large is given back too.
// Commits keep their own sync level; the checkpoint's connection syncs fully
// (the log before it copies, the file after). When the company closes, the
// books' connection is the last one on the file: it copies what is left and
// removes the log.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace qv::db {

class ConnectionLock;

// 8 MiB of 4 KiB pages: far beyond one posting's commit, several of a bulk
// import's batches (each page copied once for them), and an eighth of the
// 64 MiB the log may hold at most (commits go on while it is copied).
inline constexpr std::int64_t kLogPagesBeforeCheckpoint = 2048;
// A log this long (8 MiB) that a passive checkpoint left pages of is
// finished under the connection lock.
inline constexpr std::int64_t kLogPagesFinishedUnderLock = 2048;
// A log this long (40 MiB) still not copied when a commit ends is copied by
// that commit's own thread before it returns, so the log stays bounded even
// when the checkpoint thread is starved of the processor.
inline constexpr std::int64_t kLogPagesCopiedByTheCommit = 10240;
// A log this long (48 MiB) when a commit ends is copied whole and
// truncated by that commit's thread, which waits for the readers still
// inside it (kReadersWaitLastMs at most): the hard stop that keeps the log
// under 64 MiB when readers slowed by a loaded machine keep every passive
// copy from finishing.
inline constexpr std::int64_t kLogPagesTruncatedByTheCommit = 12288;
inline constexpr int kReadersWaitLastMs = 1000;
// The size a restarted log is cut back to (4 MiB).
inline constexpr std::int64_t kLogSizeLimitBytes = 4 << 20;
inline constexpr auto kQuietBeforeCheckpoint = std::chrono::milliseconds(250);
inline constexpr auto kLongestBetweenCheckpoints = std::chrono::seconds(5);

class LogCheckpointer {
public:
    // For the books' connection `books` under `lock`: turns its own
    // checkpoints off and takes note of its commits to its main file from
    // then on. Called before any other thread uses `books`; both must
    // outlive this object's stop(). The thread starts with the first commit.
    LogCheckpointer(sqlite3* books, ConnectionLock& lock);
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // Ends the thread after the checkpoint under way (waiting for it) and
    // stops taking note of commits. Called where no one else uses `books`.
    void stop();

    // How many checkpoints found the log wholly copied afterwards (for
    // tests and benchmarks).
    std::uint64_t complete_checkpoints();

private:
    static int on_commit(void* self, sqlite3* db, const char* name, int log_pages);
    void noted_commit(int log_pages);
    void run();
    // Log pages not known copied, under mutex_.
    std::int64_t uncopied() const;
    // A connection of its own to the books' file for one round of
    // checkpoints (none when it could not be opened); closed by the caller.
    sqlite3* open_own_connection();
    // One checkpoint of `mode` (SQLite's) on it, waiting for no one: the
    // log's pages and how many of them are in the file afterwards (both -1
    // when it could not run); SQLite's answer.
    static int checkpoint_on(sqlite3* own, int mode, int& log, int& copied);
    // Under mutex_ (let go meanwhile, taken again before it returns): a
    // passive checkpoint, then, for a long log, the rest under the
    // connection lock, and a long log copied whole while the program rests
    // truncated (see above). False when the first one failed.
    bool checkpoint(std::unique_lock<std::mutex>& guard, int& log, int& copied);

    sqlite3* books_;
    ConnectionLock& lock_;
    std::string path_;
    std::string vfs_;
    std::mutex mutex_;
    std::condition_variable woken_;
    std::thread thread_;
    // Under mutex_: the log's size in pages at the last commit, and how many
    // of its first pages the last checkpoint copied (0 once the log started
    // over: a commit reporting fewer pages than the one before).
    std::int64_t log_pages_ = 0;
    std::int64_t copied_ = 0;
    std::uint64_t restarts_ = 0;
    std::uint64_t complete_ = 0;
    bool stop_ = false;
    bool started_ = false;
};

}  // namespace qv::db
