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

#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

// True when the company's reading connection is open (a read then goes to
// it unless the caller holds the connection lock). Never opens it.
bool reading_connection_open(Database& db);

// Opens the company's reading connection, when the books can have one and
// it is not open yet, and reads the file's schema into it, so that the
// first read on it costs what the later ones do (the schema of a company's
// file takes some tens of milliseconds to read). For a background thread:
// call without the connection lock, which it waits for 100 ms at most (it
// then leaves the connection unopened) and holds for a moment. While it
// opens, reads go to the books' connection.
void open_reading_connection_ahead(Database& db);

// A reading connection of the company's own for one background reader
// (made as the reading one is, its schema read; not shared): none when the
// books can have none or their connection lock was not free within 100 ms.
// Call without the connection lock; close it before the company closes.
std::unique_ptr<Connection> open_own_reading_connection(Database& db);

// Where the books' file is read from and through which file system layer,
// for reading connections opened later without the connection lock (a
// company's file keeps its name, layer and log mode while it is open).
struct ReadingSource {
    std::string path;
    std::string vfs;
};
// Under the connection lock (`books` is the books' connection): none when
// the books can have no reading connection (no file, no log).
std::optional<ReadingSource> reading_source(Connection& books);
// A reading connection of the caller's own from `source`, its schema read
// (as open_own_reading_connection's); none when it could not be opened.
// Needs no lock.
std::unique_ptr<Connection> open_own_reading_connection(const ReadingSource& source);

}  // namespace qv::db
