// The id the next row of a table keyed by INTEGER PRIMARY KEY AUTOINCREMENT
// will take: one past the larger of the highest id ever given (its
// sqlite_sequence row) and the highest id it now holds. A writer that must
// know a row's id before writing it (to post the row's entry first) reads it
// here and names it in the INSERT, in the same transaction: SQLite lets that
// transaction write only if no other connection has written since it read
// (else its first write fails as busy), so no other row takes the id in
// between.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/connection.hpp"

namespace qv::db {

// `table` is one of the program's own table names, never outside text.
DbResult<std::int64_t> next_autoincrement_id(Connection& conn, std::string_view table);

}  // namespace qv::db
