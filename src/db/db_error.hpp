// The database library's error, before it is worded as a service error.
#pragma once

#include <expected>
#include <string>

namespace qv {

struct DbError {
    int code = 1;                    // SQLite extended result code (1 = SQLITE_ERROR when raised by us)
    std::string message;             // SQLite's message, or the layer's own description
    bool reported_by_sqlite = false;  // false for failures raised by the database layer itself
};

template <class T>
using DbResult = std::expected<T, DbError>;

}  // namespace qv
