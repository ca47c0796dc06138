// Reads of the open company that need none of the caller's own writes
// (a list's page, its count) on a second connection of the company's own,
// when the books are a file kept with a write-ahead log. There a read waits
// for no write under way on the books' connection (the background marks, a
// posting) and no write waits for it: each statement reads the books as
// last committed, so every commit made before the read is in it, and none
// under way. The reads share that connection one at a time.
//
// A thread that holds the connection lock (its own transaction may be open,
// its writes not yet committed) reads on the books' connection instead, as
// do books with no file or no log, or whose reading connection could not be
// opened.
#pragma once

#include <mutex>
#include <optional>

#include "db/connection.hpp"

namespace qv::db {

// One read's hold of a connection to read on (see above). Hold it for the
// read alone: a thread holding it must not wait for the connection lock.
class ReadGuard {
public:
    explicit ReadGuard(Database& db);
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

    Connection& conn() const { return *conn_; }
    Connection* operator->() const { return conn_; }
    // True when the read runs on the company's reading connection.
    bool on_reader() const { return reader_.owns_lock(); }

private:
    std::unique_lock<std::mutex> reader_;
    std::optional<ConnectionGuard> books_;
    Connection* conn_ = nullptr;
};

inline ReadGuard lock_for_reading(Database& db) { return ReadGuard(db); }

}  // namespace qv::db
