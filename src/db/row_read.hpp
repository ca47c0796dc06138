// Typed reads of one column of the current row. A stored value that does not
// fit the kind fails with a DbError (not reported by SQLite, so it is never
// taken for a damaged file):
//   "Invalid column type {Null|Integer|Real|Text|Blob} at index: {col}, name: {name}"
//   "Integer {value} out of range at index: {col}, name: {name}"   (32-bit reads)
//
// Kinds: integer and text refuse NULL; the optional forms give none for NULL;
// numbers accept integers (converted) and reals; a flag is a 32-bit integer
// that is true exactly when it is 1; a non-zero flag is any integer, true when
// it is not 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db_error.hpp"

namespace qv::db {

class Stmt;

DbResult<std::int64_t> read_int64(const Stmt& st, int col);
DbResult<std::optional<std::int64_t>> read_optional_int64(const Stmt& st, int col);
DbResult<std::int32_t> read_int32(const Stmt& st, int col);
DbResult<std::optional<std::int32_t>> read_optional_int32(const Stmt& st, int col);
DbResult<double> read_double(const Stmt& st, int col);
DbResult<std::optional<double>> read_optional_double(const Stmt& st, int col);
DbResult<std::string> read_text(const Stmt& st, int col);
DbResult<std::optional<std::string>> read_optional_text(const Stmt& st, int col);
DbResult<bool> read_flag(const Stmt& st, int col);
DbResult<bool> read_nonzero_flag(const Stmt& st, int col);

}  // namespace qv::db
