// Commits of a bulk write run (an import's short batches) that wait for the
// disk only once, when the run ends.
//
// In write-ahead-log mode a commit at the connection's full safety level
// waits for the log to reach the disk; an import's run commits every few
// hundred milliseconds, and each of those waits costs about as much as the
// batch's page writes. The run's own batches commit at NORMAL: they only
// write the log; the file stays whole through a power cut at any moment (the
// log is synced before every checkpoint copies it), but the batches
// committed since the last sync may be taken back, as if the run had stopped
// there: every block of an import is keyed, so a run again imports exactly
// those.
//
// The level is lowered only while a batch of the run holds the connection
// lock (db::WriteBatch calls lower() after taking it and raise() before it
// lets it go), so every other write on the connection, a save made between
// two batches among them, commits at the connection's own level and is on
// the disk before it is answered (its sync of the log takes the run's frames
// written before it too).
//
// When the run ends, the log is synced once, so everything the run
// committed is on the disk before its caller answers.
#pragma once

#include <cstdint>

namespace qv::db {

class Connection;
class Database;

class RunDeferredSync {
public:
    // Notes whether the run may defer: the connection is in log mode, at a
    // level above NORMAL, and holds no transaction. Changes nothing.
    explicit RunDeferredSync(Database& db);
    // Syncs the log once when a batch committed at the lowered level. Destroy
    // it after the run's last batch has committed, so declare it before the
    // db::WriteBatch.
    ~RunDeferredSync();
    RunDeferredSync(const RunDeferredSync&) = delete;
    RunDeferredSync& operator=(const RunDeferredSync&) = delete;

    // True when the run's batches commit at NORMAL.
    bool defers() const { return level_ > 0; }

    // By the holder of the connection lock, with no transaction open, before
    // a batch of its own begins: the level goes down to NORMAL. A failure
    // changes nothing (the batch is only slower).
    void lower(Connection& c);
    // By the same holder, with no transaction open, before it lets the lock
    // go: the connection's own level comes back. Nothing to do when lower()
    // did nothing.
    void raise(Connection& c);

private:
    Database& db_;
    std::int64_t level_ = 0;  // the connection's own level; 0 when the run does not defer
    bool lowered_ = false;    // NORMAL is set now (between lower() and raise())
    bool deferred_ = false;   // some batch committed at NORMAL since the last sync
};

}  // namespace qv::db
