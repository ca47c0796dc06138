// Typed reads of one column of the current row by position, for the services
// and repositories that step a statement themselves: thin names over the
// row-reading module (repositories/rows/row_reader.hpp), with its conversions,
// failures and texts.
//   read_int64 = integer, read_int32 = 32-bit integer, read_double = real,
//   read_text = text (valid UTF-8), read_flag = 32-bit integer true only for 1,
//   read_nonzero_flag = any non-zero integer is true; read_optional_* give none
//   for NULL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "db/db_error.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::db {

class Stmt;

inline DbResult<std::int64_t> read_int64(const Stmt& st, int col) { return rows::read_integer(st, col); }
inline DbResult<std::optional<std::int64_t>> read_optional_int64(const Stmt& st, int col) {
    return rows::read_opt_integer(st, col);
}
inline DbResult<std::int32_t> read_int32(const Stmt& st, int col) { return rows::read_int32(st, col); }
inline DbResult<std::optional<std::int32_t>> read_optional_int32(const Stmt& st, int col) {
    return rows::read_opt_int32(st, col);
}
inline DbResult<double> read_double(const Stmt& st, int col) { return rows::read_real(st, col); }
inline DbResult<std::optional<double>> read_optional_double(const Stmt& st, int col) {
    return rows::read_opt_real(st, col);
}
inline DbResult<std::string> read_text(const Stmt& st, int col) { return rows::read_text(st, col); }
inline DbResult<std::optional<std::string>> read_optional_text(const Stmt& st, int col) {
    return rows::read_opt_text(st, col);
}
inline DbResult<bool> read_flag(const Stmt& st, int col) { return rows::read_int32_is_one(st, col); }
inline DbResult<bool> read_nonzero_flag(const Stmt& st, int col) { return rows::read_nonzero_flag(st, col); }

// Reads the columns of one row in order, one field per call, keeping the first
// failure and skipping the reads after it:
//   RowFields r(st);
//   r.get(rec.id, read_int64).get(rec.name, read_text);
//   return r.finish(std::move(rec));
class RowFields {
public:
    explicit RowFields(const Stmt& st, int first_col = 0) : st_(st), col_(first_col) {}

    template <class T, class Read>
    RowFields& get(T& field, Read read) {
        if (!error_) {
            auto v = read(st_, col_);
            if (v) field = std::move(*v);
            else error_ = std::move(v.error());
        }
        ++col_;
        return *this;
    }

    template <class T>
    DbResult<T> finish(T&& value) {
        if (error_) return std::unexpected(std::move(*error_));
        return std::forward<T>(value);
    }

private:
    const Stmt& st_;
    int col_;
    std::optional<DbError> error_;
};

}  // namespace qv::db
