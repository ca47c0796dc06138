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

// 64 MiB of 4 KiB pages: far beyond one posting's commit, and the spacing a
// bulk import's batches had (each page copied once for several batches).
inline constexpr std::int64_t kLogPagesBeforeCheckpoint = 16384;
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
    // One passive checkpoint on a connection of its own: the log's pages
    // and how many of them are in the file afterwards; none when it failed.
    bool checkpoint_once(int& log, int& copied);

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
