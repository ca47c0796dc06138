// A note that goes into the same transaction as whatever the calling thread
// commits on one connection while a scope runs: the LAN host keeps its record
// of a write request this way, so that a request is either saved together
// with its record or not saved at all, however the host is stopped.
//
// The note is written just before every COMMIT the thread runs on that
// connection (Connection::exec_batch("COMMIT"), as db::with_transaction and
// db::WriteBatch end theirs) when the thread wrote a row since the
// transaction's BEGIN (or since the scope began); a plain INSERT, UPDATE,
// DELETE or REPLACE the thread runs there outside a transaction runs in one
// of its own, so it carries the note too. Commits of other threads and of
// other connections carry none. A failing note fails the COMMIT, with the
// transaction still open for its owner to roll back, and the owner sees the
// note's error.
#pragma once

#include <cstdint>
#include <functional>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

using CommitNoteWriter = std::function<DbResult<void>(Connection&)>;

// Writes `write`'s note into the thread's commits on `target` until the scope
// ends. An inner scope replaces the outer until it ends.
class CommitNoteScope {
public:
    CommitNoteScope(const Connection& target, CommitNoteWriter write);
    ~CommitNoteScope();
    CommitNoteScope(const CommitNoteScope&) = delete;
    CommitNoteScope& operator=(const CommitNoteScope&) = delete;

    const Connection* target() const { return target_; }
    const CommitNoteWriter& writer() const { return write_; }
    // The thread's count of rows written at the last BEGIN on the target
    // (at the scope's start before any).
    std::int64_t rows_at_begin = 0;

private:
    CommitNoteScope* outer_;
    const Connection* target_;
    CommitNoteWriter write_;
};

// The calling thread's scope that targets `c`, if any (none while its note
// is being written).
CommitNoteScope* commit_note_for(const Connection& c);

}  // namespace qv::db
