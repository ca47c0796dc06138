// Column conversions of the current row, and the cursor that readers use to
// fill a record column by column.
//
// Conversions (what each storage class gives; anything else is the
// invalid-column-type failure, see row_errors.hpp):
//   integer            INTEGER -> int64
//   int32              INTEGER within -2147483648..2147483647 (else out of range)
//   real               INTEGER (converted) or REAL -> double
//   money              real, then rounded to cents (halves away from zero)
//   text               TEXT that is valid UTF-8 (else the conversion failure)
//   nonzero_flag       INTEGER -> true when not 0
//   int32_is_one       int32, then true only for exactly 1 (0, 2, -1 give false)
//   int64_is_one       INTEGER, true only for exactly 1
//   opt_*              NULL -> absent, otherwise as without "opt_"
//   lenient_opt_integer INTEGER -> value; NULL, any other class and a missing
//                      column -> absent (never fails)
// No conversion coerces between classes: a REAL is never truncated, a number
// never becomes text, a text is never parsed as a number.
//
// A position at or beyond the column count fails with the invalid-column-index
// failure before the value is looked at; a name that matched no column fails
// with the invalid-column-name failure.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "db/db_error.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::rows {

DbResult<std::int64_t> read_integer(const db::Stmt& st, Column c);
DbResult<std::int32_t> read_int32(const db::Stmt& st, Column c);
DbResult<double> read_real(const db::Stmt& st, Column c);
DbResult<double> read_money(const db::Stmt& st, Column c);
DbResult<std::string> read_text(const db::Stmt& st, Column c);
DbResult<bool> read_nonzero_flag(const db::Stmt& st, Column c);
DbResult<bool> read_int32_is_one(const db::Stmt& st, Column c);
DbResult<bool> read_int64_is_one(const db::Stmt& st, Column c);

DbResult<std::optional<std::int64_t>> read_opt_integer(const db::Stmt& st, Column c);
DbResult<std::optional<std::int32_t>> read_opt_int32(const db::Stmt& st, Column c);
DbResult<std::optional<double>> read_opt_real(const db::Stmt& st, Column c);
DbResult<std::optional<std::string>> read_opt_text(const db::Stmt& st, Column c);
DbResult<std::optional<bool>> read_opt_nonzero_flag(const db::Stmt& st, Column c);

std::optional<std::int64_t> read_lenient_opt_integer(const db::Stmt& st, Column c);

// Reads the columns of one row in the order the reader asks for them. The first
// failing column is kept; every read after it is skipped (it returns a default
// and looks at nothing), so the row fails with that first column's failure.
//
//   RowReader r(st);
//   rec.id = r.integer(0);
//   rec.name = r.text(1);
//   return r.finish(std::move(rec));
class RowReader {
public:
    explicit RowReader(const db::Stmt& st) : st_(st) {}
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    std::int64_t integer(Column c) { return take(&read_integer, c); }
    std::int32_t int32(Column c) { return take(&read_int32, c); }
    double real(Column c) { return take(&read_real, c); }
    double money(Column c) { return take(&read_money, c); }
    std::string text(Column c) { return take(&read_text, c); }
    bool nonzero_flag(Column c) { return take(&read_nonzero_flag, c); }
    bool int32_is_one(Column c) { return take(&read_int32_is_one, c); }
    bool int64_is_one(Column c) { return take(&read_int64_is_one, c); }

    std::optional<std::int64_t> opt_integer(Column c) { return take(&read_opt_integer, c); }
    std::optional<std::int32_t> opt_int32(Column c) { return take(&read_opt_int32, c); }
    std::optional<double> opt_real(Column c) { return take(&read_opt_real, c); }
    std::optional<std::string> opt_text(Column c) { return take(&read_opt_text, c); }
    std::optional<bool> opt_nonzero_flag(Column c) { return take(&read_opt_nonzero_flag, c); }

    std::optional<std::int64_t> lenient_opt_integer(Column c) {
        if (failed()) return std::nullopt;
        return read_lenient_opt_integer(st_, c);
    }

    bool failed() const { return error_.has_value(); }
    const std::optional<DbError>& error() const { return error_; }

    // The record when every column read, else the first failure.
    template <class T>
    DbResult<T> finish(T value) {
        if (error_) return std::unexpected(std::move(*error_));
        return value;
    }

    const db::Stmt& stmt() const { return st_; }

private:
    template <class T>
    T take(DbResult<T> (*read)(const db::Stmt&, Column), Column c) {
        if (failed()) return T{};
        DbResult<T> r = read(st_, c);
        if (!r) {
            error_ = std::move(r.error());
            return T{};
        }
        return std::move(*r);
    }

    const db::Stmt& st_;
    std::optional<DbError> error_;
};

}  // namespace qv::rows
