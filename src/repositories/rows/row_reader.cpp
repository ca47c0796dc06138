/*
 * Reads one column of the current row and gives either its converted value or the reason it
 * cannot. The readers hand a column and a converter to at or optional_at, directly or through
 * another reader, and these resolve the position with locate before the converter runs. Converters
 * therefore receive an index already known to be in range, and they check the storage class before
 * fetching the value. Failures travel back as values, and no state is kept between calls.
 */
#include "repositories/rows/row_reader.hpp"

#include <limits>

#include "db/statement.hpp"
#include "repositories/rows/row_errors.hpp"
#include "util/money.hpp"
#include "util/utf8.hpp"

namespace qv::rows {

namespace {

using db::ColumnType;

// The position to read, or the index/name failure.
DbResult<int> locate(const db::Stmt& st, Column c) {
    // The name is tested first, so the failure shows the column that was asked for and not an
    // index.
    if (c.unresolved()) return std::unexpected(invalid_column_name(c.name()));
    // With 3 columns, indexes 0 to 2 pass, while -1 and 3 fail.
    if (c.index() < 0 || c.index() >= st.column_count()) return std::unexpected(invalid_column_index(c.index()));
    return c.index();
}

std::unexpected<DbError> wrong_type(const db::Stmt& st, int col) {
    return std::unexpected(invalid_column_type(st.column_type(col), col, st.column_name(col)));
}

bool fits_int32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

DbResult<std::int64_t> integer_at(const db::Stmt& st, int col) {
    // This check must come before the fetch: SQLite's own integer access converts silently,
    // turning the text "12abc" into 12 and NULL into 0.
    if (st.column_type(col) != ColumnType::Integer) return wrong_type(st, col);
    return st.get_int64(col);
}

DbResult<std::int32_t> int32_at(const db::Stmt& st, int col) {
    auto v = integer_at(st, col);
    if (!v) return std::unexpected(std::move(v.error()));
    // The range is tested in 64 bits before the cast, which would otherwise turn 3000000000 into
    // -1294967296.
    if (!fits_int32(*v)) return std::unexpected(integer_out_of_range(*v, col));
    return static_cast<std::int32_t>(*v);
}

DbResult<double> real_at(const db::Stmt& st, int col) {
    switch (st.column_type(col)) {
        case ColumnType::Float: return st.get_double(col);
        // Whole numbers may be stored as INTEGER and are accepted; beyond 2^53 a double cannot
        // hold each one, so 9007199254740993 becomes 9007199254740992.
        case ColumnType::Integer: return static_cast<double>(st.get_int64(col));
        default: return wrong_type(st, col);
    }
}

DbResult<std::string> text_at(const db::Stmt& st, int col) {
    if (st.column_type(col) != ColumnType::Text) return wrong_type(st, col);
    std::string_view bytes = st.text_view(col);
    if (auto bad = util::utf8_error(bytes)) {
        return std::unexpected(conversion_error(ColumnType::Text, col, *bad));
    }
    // Copies the bytes, because SQLite keeps column text only until the statement is stepped,
    // reset or finalized.
    return std::string(bytes);
}

// Runs `read` at the located position.
template <class F>
auto at(const db::Stmt& st, Column c, F read) -> decltype(read(st, 0)) {
    auto col = locate(st, c);
    if (!col) return std::unexpected(std::move(col.error()));
    return read(st, *col);
}

// NULL -> absent, anything else through `read`.
template <class F>
auto optional_at(const db::Stmt& st, Column c, F read)
    -> DbResult<std::optional<typename decltype(read(st, 0))::value_type>> {
    using T = typename decltype(read(st, 0))::value_type;
    auto col = locate(st, c);
    if (!col) return std::unexpected(std::move(col.error()));
    // Tested after locate, so a missing column stays a failure and is not taken for an absent
    // value, and before the converter, which would reject NULL as a wrong type.
    if (st.is_null(*col)) return std::optional<T>{};
    auto v = read(st, *col);
    if (!v) return std::unexpected(std::move(v.error()));
    return std::optional<T>(std::move(*v));
}

DbResult<bool> nonzero_at(const db::Stmt& st, int col) {
    auto v = integer_at(st, col);
    if (!v) return std::unexpected(std::move(v.error()));
    return *v != 0;
}

}  // namespace

DbResult<std::int64_t> read_integer(const db::Stmt& st, Column c) { return at(st, c, integer_at); }
DbResult<std::int32_t> read_int32(const db::Stmt& st, Column c) { return at(st, c, int32_at); }
DbResult<double> read_real(const db::Stmt& st, Column c) { return at(st, c, real_at); }
DbResult<std::string> read_text(const db::Stmt& st, Column c) { return at(st, c, text_at); }
DbResult<bool> read_nonzero_flag(const db::Stmt& st, Column c) { return at(st, c, nonzero_at); }

DbResult<double> read_money(const db::Stmt& st, Column c) {
    auto v = read_real(st, c);
    // A NULL fails here as in read_real, so it never turns into an amount of zero.
    if (!v) return v;
    return round_cents(*v);
}

DbResult<bool> read_int32_is_one(const db::Stmt& st, Column c) {
    // The 32-bit read makes 4294967297 an out-of-range failure, where read_int64_is_one simply
    // gives false.
    auto v = read_int32(st, c);
    if (!v) return std::unexpected(std::move(v.error()));
    return *v == 1;
}

DbResult<bool> read_int64_is_one(const db::Stmt& st, Column c) {
    auto v = read_integer(st, c);
    if (!v) return std::unexpected(std::move(v.error()));
    return *v == 1;
}

DbResult<std::optional<std::int64_t>> read_opt_integer(const db::Stmt& st, Column c) {
    return optional_at(st, c, integer_at);
}
DbResult<std::optional<std::int32_t>> read_opt_int32(const db::Stmt& st, Column c) {
    return optional_at(st, c, int32_at);
}
DbResult<std::optional<double>> read_opt_real(const db::Stmt& st, Column c) { return optional_at(st, c, real_at); }
DbResult<std::optional<std::string>> read_opt_text(const db::Stmt& st, Column c) {
    return optional_at(st, c, text_at);
}
DbResult<std::optional<bool>> read_opt_nonzero_flag(const db::Stmt& st, Column c) {
    return optional_at(st, c, nonzero_at);
}

std::optional<std::int64_t> read_lenient_opt_integer(const db::Stmt& st, Column c) {
    auto v = read_opt_integer(st, c);
    // The error is dropped here, so a caller cannot tell a NULL from a wrong type or a misspelt
    // column name.
    if (!v) return std::nullopt;
    return *v;
}

}  // namespace qv::rows
