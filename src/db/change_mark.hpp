// A mark of the books' state, for work that reads under the connection lock,
// lets it go for a long computation, and must know on taking it again whether
// what it read still holds: two marks are equal only when no row was written
// on the connection in between (committed or not, triggers included) and no
// connection committed to the file.
#pragma once

#include <cstdint>

namespace qv::db {

class Connection;

struct ChangeMark {
    std::int64_t rows_written = 0;   // the connection's count of rows written
    std::uint64_t file_version = 0;  // moves with every commit to the file
    bool read = false;               // false: the mark could not be read, equal to nothing
    bool operator==(const ChangeMark& o) const {
        return read && o.read && rows_written == o.rows_written && file_version == o.file_version;
    }
};

// The mark now. Call with the connection lock held.
ChangeMark change_mark(Connection& c);

// The count of rows written on the connection since it opened (committed or
// not, triggers included), by every thread that used it. Call with the
// connection lock held.
std::int64_t rows_written(Connection& c);

// The count of rows the calling thread has written through this layer's
// statements and batches (Stmt::step, Connection::exec_batch) since it
// began, on any connection, committed or not, triggers included. Another
// thread's writes never move it: the window and every LAN session share one
// connection, and only this count tells what one call wrote itself. Needs no
// lock.
std::int64_t rows_written_by_this_thread();

// Whether the calling thread writes a row between the watch's making and a
// look: a call that answers without having written is told from one that
// wrote, whatever other threads wrote meanwhile. Costs two reads of the
// thread's count.
class ThreadWriteWatch {
public:
    ThreadWriteWatch() : start_(rows_written_by_this_thread()) {}
    bool wrote() const { return rows_written_by_this_thread() != start_; }

private:
    std::int64_t start_;
};

namespace detail {
// Adds `rows` to the calling thread's count; for the statement wrapper only.
void count_rows_written_by_this_thread(std::int64_t rows);
}  // namespace detail

}  // namespace qv::db
