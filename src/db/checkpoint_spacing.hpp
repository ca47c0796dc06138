// Fewer log checkpoints during a bulk write run (an import's short batches).
//
// By default the connection copies the write-ahead log into the file after
// every commit that leaves more than 1,000 pages (4 MiB) in it. An import's
// batch changes about that many pages or more, and its blocks land all over
// the date, number and key indexes, so consecutive batches change mostly
// the same pages: checkpointing after each one copies those pages again and
// again. With a larger threshold a checkpoint copies each page once for
// several batches (a page in the log many times is copied in its last
// version only).
#pragma once

#include <cstdint>
#include <optional>

namespace qv::db {

class Connection;
class Database;

// Log pages (4 KiB each) left before a run's commit checkpoints: 64 MiB.
inline constexpr std::int64_t kBulkRunCheckpointPages = 16384;

// While it lives, the connection checkpoints only once more than `pages`
// pages are in the log (never fewer than it did). When the run ends, the
// threshold it had comes back and the log is copied into the file once
// (a passive checkpoint: readers still inside the log are not waited for),
// so the run leaves no more behind it than before. Each step is taken under
// the connection's lock; a failure leaves the default and only costs speed.
class RunCheckpointSpacing {
public:
    RunCheckpointSpacing(Database& db, std::int64_t pages);
    ~RunCheckpointSpacing();
    RunCheckpointSpacing(const RunCheckpointSpacing&) = delete;
    RunCheckpointSpacing& operator=(const RunCheckpointSpacing&) = delete;

private:
    Database& db_;
    std::int64_t was_ = 0;
    std::int64_t pages_ = 0;
    bool raised_ = false;
};

// The same under a lock already held, for a run of steps that each take the
// lock (a background job): raise_checkpoint_spacing gives the threshold to
// put back when it raised it (none when the connection checkpoints at
// `pages` or later already, or not on its own); restore_checkpoint_spacing
// puts it back unless something else changed it since (then it is left as
// that left it), and copies the log into the file once outside a write.
std::optional<std::int64_t> raise_checkpoint_spacing(Connection& conn, std::int64_t pages);
void restore_checkpoint_spacing(Connection& conn, std::int64_t was, std::int64_t pages);

}  // namespace qv::db
