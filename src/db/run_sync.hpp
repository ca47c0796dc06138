// Commits of a bulk write run (an import's short batches) that wait for the
// disk only once, when the run ends.
//
// In write-ahead-log mode a commit at the connection's full safety level
// waits for the log to reach the disk; an import's run commits every few
// hundred milliseconds, and each of those waits costs about as much as the
// batch's page writes. While the run lives its commits only write the log;
// the file stays whole through a power cut at any moment (the log is synced
// before every checkpoint copies it), but the batches committed since the
// last sync may be taken back, as if the run had stopped there: every block
// of an import is keyed, so a run again imports exactly those.
//
// When it ends, the level the connection had comes back and the log is
// synced once, so everything the run committed is on the disk before its
// caller answers.
#pragma once

#include <cstdint>

namespace qv::db {

class Database;

class RunDeferredSync {
public:
    // Lowers the safety level to NORMAL when the connection is in log mode,
    // at a higher level, and holds no transaction. Otherwise, or when a step
    // fails, nothing changes; the run is only slower.
    explicit RunDeferredSync(Database& db);
    // Sets back the level and syncs the log. Destroy it with no transaction
    // open: after the run's last batch has committed, so declare it before
    // the db::WriteBatch (SQLite refuses to change the level inside a
    // transaction).
    ~RunDeferredSync();
    RunDeferredSync(const RunDeferredSync&) = delete;
    RunDeferredSync& operator=(const RunDeferredSync&) = delete;

    bool lowered() const { return was_ > 0; }

private:
    Database& db_;
    std::int64_t was_ = 0;  // the level set back at the end; 0 when unchanged
};

}  // namespace qv::db
