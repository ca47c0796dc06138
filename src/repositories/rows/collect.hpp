// How the rows of one statement are collected, beside the connection's own
// query_all (list: the first failing row, or a failure while stepping, ends the
// whole query) and query_optional (first row only):
//   query_skipping  a row whose reading fails is left out; a failure while
//                   stepping ends the rows silently with what was read so far
//   query_fold      each row is folded into an accumulator as it is read; the
//                   first failing row ends the fold with its failure
// And the two mappings of a query's outcome onto the service error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"

namespace qv::rows {

namespace detail {
template <class F>
DbResult<db::row_type_t<F>> call_reader(F& read, db::Stmt& st) {
    return read(st);
}
}  // namespace detail

// Skip pattern. Preparing or binding the statement can still fail.
template <class F, class... A>
auto query_skipping(db::Connection& conn, std::string_view sql, F&& read, const A&... args)
    -> DbResult<std::vector<db::row_type_t<F>>> {
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind_all(args...); !b) return std::unexpected(b.error());
    std::vector<db::row_type_t<F>> out;
    for (;;) {
        auto has = st->step();
        if (!has || !*has) break;
        auto v = detail::call_reader(read, *st);
        if (v) out.push_back(std::move(*v));
    }
    return out;
}

// Fold pattern: `fold(Acc&, db::Stmt&)` returns DbResult<void>.
template <class Acc, class F, class... A>
DbResult<Acc> query_fold(db::Connection& conn, std::string_view sql, Acc init, F&& fold, const A&... args) {
    auto st = conn.prepare(sql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind_all(args...); !b) return std::unexpected(b.error());
    for (;;) {
        auto has = st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        if (DbResult<void> r = fold(init, *st); !r) return std::unexpected(r.error());
    }
    return init;
}

// A query's outcome as the service error: every failure through the
// database-error mapper (a damaged file gives its own message).
template <class T>
Result<T> mapped(DbResult<T> r) {
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*r);
}

// A load by id: no row is the not-found error with `not_found_message`; a
// failing row or a database failure stays the database error (a damaged file
// is never reported as a missing record).
// The outcome of a write whose changed-row count is not needed.
inline Status written(DbResult<std::int64_t> r) {
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// The outcome of a write of one record the caller named by its id: no row
// changed is NotFound "{label} {id} not found", so a write never answers done
// for a record that is not there.
inline Status written_one(DbResult<std::int64_t> r, std::string_view label, std::int64_t id) {
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (*r == 0) return fail(AppError::not_found(std::string(label) + " " + std::to_string(id) + " not found"));
    return {};
}

template <class T>
Result<T> found_or(DbResult<std::optional<T>> r, std::string not_found_message) {
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (!*r) return fail(AppError::not_found(std::move(not_found_message)));
    return std::move(**r);
}

}  // namespace qv::rows

namespace qv::rows {

// List pattern over a statement the caller prepared and bound itself (queries
// whose SQL and parameters are built from a filter).
template <class F>
auto collect_rows(db::Stmt& st, F&& read) -> DbResult<std::vector<db::row_type_t<F>>> {
    std::vector<db::row_type_t<F>> out;
    for (;;) {
        auto has = st.step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        auto v = detail::call_reader(read, st);
        if (!v) return std::unexpected(v.error());
        out.push_back(std::move(*v));
    }
    return out;
}

}  // namespace qv::rows
