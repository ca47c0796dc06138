/*
 * Reads a column in two steps: the stored type is checked first, then the value is fetched,
 * because SQLite's own column getters convert without complaint and would turn the text "abc" into
 * 0. The narrower reads build on the wider ones, and the optional forms settle NULL before handing
 * over to the plain read, so a mismatch is worded the same whichever read met it.
 */
#include "db/row_read.hpp"

#include <sqlite3.h>

#include <limits>

#include "db/statement.hpp"

namespace qv::db {

namespace {

const char* type_name(ColumnType t) {
    switch (t) {
        case ColumnType::Integer: return "Integer";
        case ColumnType::Float: return "Real";
        case ColumnType::Text: return "Text";
        case ColumnType::Blob: return "Blob";
        case ColumnType::Null: return "Null";
    }
    // Reached only by a value that none of the cases names; running off the end would be
    // undefined.
    return "Null";
}

std::string where(const Stmt& st, int col) {
    return " at index: " + std::to_string(col) + ", name: " + std::string(st.column_name(col));
}

std::unexpected<DbError> wrong_type(const Stmt& st, int col) {
    return std::unexpected(DbError{SQLITE_MISMATCH,
                                   std::string("Invalid column type ") + type_name(st.column_type(col)) +
                                       where(st, col),
                                   false});
}

// Takes the value at its full 64 bits, so the message shows the number as stored, not a truncated
// one.
std::unexpected<DbError> out_of_range(const Stmt& st, int col, std::int64_t v) {
    return std::unexpected(
        DbError{SQLITE_MISMATCH, "Integer " + std::to_string(v) + " out of range" + where(st, col), false});
}

// Both ends count as fitting: 2147483647 passes, 2147483648 does not.
bool fits_int32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

DbResult<std::int64_t> read_int64(const Stmt& st, int col) {
    if (st.column_type(col) != ColumnType::Integer) return wrong_type(st, col);
    return st.get_int64(col);
}

// NULL has to be tested first, since read_int64 refuses it as a wrong type.
DbResult<std::optional<std::int64_t>> read_optional_int64(const Stmt& st, int col) {
    if (st.is_null(col)) return std::optional<std::int64_t>{};
    auto v = read_int64(st, col);
    if (!v) return std::unexpected(v.error());
    return std::optional<std::int64_t>(*v);
}

// The range is checked before the cast: 4294967297 would otherwise be cut down to 1, and read_flag
// would take it for true.
DbResult<std::int32_t> read_int32(const Stmt& st, int col) {
    auto v = read_int64(st, col);
    if (!v) return std::unexpected(v.error());
    if (!fits_int32(*v)) return out_of_range(st, col, *v);
    return static_cast<std::int32_t>(*v);
}

DbResult<std::optional<std::int32_t>> read_optional_int32(const Stmt& st, int col) {
    if (st.is_null(col)) return std::optional<std::int32_t>{};
    auto v = read_int32(st, col);
    if (!v) return std::unexpected(v.error());
    return std::optional<std::int32_t>(*v);
}

// An integer 3 gives 3.0. Integers beyond 2^53 may be rounded: 9007199254740993 becomes
// 9007199254740992.
DbResult<double> read_double(const Stmt& st, int col) {
    const ColumnType t = st.column_type(col);
    if (t == ColumnType::Float) return st.get_double(col);
    if (t == ColumnType::Integer) return static_cast<double>(st.get_int64(col));
    return wrong_type(st, col);
}

DbResult<std::optional<double>> read_optional_double(const Stmt& st, int col) {
    if (st.is_null(col)) return std::optional<double>{};
    auto v = read_double(st, col);
    if (!v) return std::unexpected(v.error());
    return std::optional<double>(*v);
}

DbResult<std::string> read_text(const Stmt& st, int col) {
    if (st.column_type(col) != ColumnType::Text) return wrong_type(st, col);
    return st.get_text(col);
}

DbResult<std::optional<std::string>> read_optional_text(const Stmt& st, int col) {
    if (st.is_null(col)) return std::optional<std::string>{};
    auto v = read_text(st, col);
    if (!v) return std::unexpected(v.error());
    return std::optional<std::string>(std::move(*v));
}

// A 2 or a -1 reads as false, not as an error; NULL and values outside 32 bits fail.
DbResult<bool> read_flag(const Stmt& st, int col) {
    auto v = read_int32(st, col);
    if (!v) return std::unexpected(v.error());
    return *v == 1;
}

// Built on the 64-bit read, so 4294967296 is true here, where read_flag reports it out of range.
DbResult<bool> read_nonzero_flag(const Stmt& st, int col) {
    auto v = read_int64(st, col);
    if (!v) return std::unexpected(v.error());
    return *v != 0;
}

}  // namespace qv::db
