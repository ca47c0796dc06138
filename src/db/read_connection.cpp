#include "db/read_connection.hpp"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>

namespace qv::db {

namespace {

// The company's reading connection, opened at the first read that finds the
// connection lock free (none when the books cannot have one); closed with
// the company, before its books' connection, which so stays the last one on
// the file.
struct ReadConnection {
    std::mutex mutex;  // held for one read, and for the open
    bool tried = false;  // the open was decided (it may be under way yet: conn is set once it is done)
    std::unique_ptr<Connection> conn;
};

// Under the reading connection's mutex: the schema read, by a statement
// that needs it.
void read_schema(Connection& conn) {
    (void)conn.query_row("SELECT COUNT(*) FROM sqlite_master", [](Stmt& s) { return s.get_int64(0); });
}

// The reading connection from `source` (none: the books have none, or it
// could not be opened). Without the connection lock.
std::unique_ptr<Connection> open_from(const std::optional<ReadingSource>& source) {
    if (!source) return nullptr;
    auto c = open_reading_connection(source->path, source->vfs);
    return c ? std::move(*c) : nullptr;
}

// Under the reading connection's mutex: the connection for the books, or
// none when they cannot have one. It is opened under the connection lock
// (for the file's name, layer and log mode) when that lock is free: a read
// never waits for it on the reader's behalf, and while it is held the read
// goes to the books' connection and the next one tries again.
std::optional<std::unique_ptr<Connection>> open_reader(Database& db) {
    if (!db.connection_lock().try_lock()) return std::nullopt;
    std::unique_lock<ConnectionLock> held(db.connection_lock(), std::adopt_lock);
    const auto source = reading_source(db.unlocked_connection());
    held.unlock();
    return open_from(source);
}

}  // namespace

std::optional<ReadingSource> reading_source(Connection& books) {
    const std::optional<std::string> path = books.filename();
    if (!path) return std::nullopt;
    // Through the books' own file system layer.
    std::string vfs;
    sqlite3_vfs* layer = nullptr;
    if (sqlite3_file_control(books.raw(), "main", SQLITE_FCNTL_VFS_POINTER, &layer) == SQLITE_OK && layer &&
        layer->zName)
        vfs = layer->zName;
    auto mode = books.query_row("PRAGMA journal_mode", [](Stmt& s) { return s.get_text(0); });
    if (!mode || *mode != "wal") return std::nullopt;
    return ReadingSource{*path, vfs};
}

ReadGuard::ReadGuard(Database& db) {
    if (!db.connection_lock().held_by_this_thread()) {
        ReadConnection& r = db.shared_state<ReadConnection>();
        std::unique_lock<std::mutex> hold(r.mutex);
        if (!r.tried)
            if (auto opened = open_reader(db)) {
                r.tried = true;
                r.conn = std::move(*opened);
            }
        if (r.conn) {
            reader_ = std::move(hold);
            conn_ = r.conn.get();
            return;
        }
    }
    books_.emplace(db);
    conn_ = &books_->conn();
}

bool reading_connection_open(Database& db) {
    ReadConnection& r = db.shared_state<ReadConnection>();
    std::lock_guard<std::mutex> hold(r.mutex);
    return r.conn != nullptr;
}

void open_reading_connection_ahead(Database& db) {
    ReadConnection& r = db.shared_state<ReadConnection>();
    {
        std::lock_guard<std::mutex> hold(r.mutex);
        if (r.tried) return;
    }
    // The lock for the file's name and log mode alone; the open and the
    // schema's read without it.
    if (!db.connection_lock().try_lock_for(std::chrono::milliseconds(100))) return;
    std::optional<ReadingSource> source;
    {
        std::unique_lock<ConnectionLock> held(db.connection_lock(), std::adopt_lock);
        source = reading_source(db.unlocked_connection());
    }
    // Opened without the reading connection's mutex: the reads meanwhile
    // go to the books' connection rather than wait for the open.
    {
        std::lock_guard<std::mutex> hold(r.mutex);
        if (r.tried) return;
        r.tried = true;
    }
    auto conn = open_from(source);
    if (conn) read_schema(*conn);
    std::lock_guard<std::mutex> hold(r.mutex);
    r.conn = std::move(conn);
}

std::unique_ptr<Connection> open_own_reading_connection(Database& db) {
    if (!db.connection_lock().try_lock_for(std::chrono::milliseconds(100))) return nullptr;
    std::optional<ReadingSource> source;
    {
        std::unique_lock<ConnectionLock> held(db.connection_lock(), std::adopt_lock);
        source = reading_source(db.unlocked_connection());
    }
    auto conn = open_from(source);
    if (conn) read_schema(*conn);
    return conn;
}

std::unique_ptr<Connection> open_own_reading_connection(const ReadingSource& source) {
    auto conn = open_from(source);
    if (conn) read_schema(*conn);
    return conn;
}

}  // namespace qv::db
