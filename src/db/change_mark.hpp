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
// not, triggers included). Call with the connection lock held.
std::int64_t rows_written(Connection& c);

}  // namespace qv::db
