// Prepared statements over one SQLite connection. Statements come from the
// connection's statement cache (reused by SQL text); a Stmt handle resets its
// statement and hands it back when it goes out of scope. Use a Stmt only
// while holding the connection lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "db/db_error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::db {

class Connection;

// Binds a byte buffer as a BLOB.
struct Blob {
    std::span<const std::uint8_t> bytes;
};

// SQLite's fundamental column types (same numbers as SQLITE_INTEGER ...).
enum class ColumnType : int { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

class Stmt {
public:
    Stmt() = default;
    Stmt(Connection* owner, sqlite3_stmt* s) : owner_(owner), stmt_(s) {}
    Stmt(Stmt&& o) noexcept;
    Stmt& operator=(Stmt&& o) noexcept;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt();

    // Parameters are 1-based, as in "?1".
    DbResult<void> bind(int index, std::int64_t v);
    DbResult<void> bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
    DbResult<void> bind(int index, bool v) { return bind(index, static_cast<std::int64_t>(v ? 1 : 0)); }
    DbResult<void> bind(int index, double v);
    DbResult<void> bind(int index, std::string_view v);
    DbResult<void> bind(int index, const std::string& v) { return bind(index, std::string_view(v)); }
    DbResult<void> bind(int index, const char* v) { return bind(index, std::string_view(v)); }
    DbResult<void> bind(int index, std::nullptr_t);
    DbResult<void> bind(int index, std::nullopt_t) { return bind(index, nullptr); }
    DbResult<void> bind(int index, Blob v);
    template <class T>
    DbResult<void> bind(int index, const std::optional<T>& v) {
        if (!v) return bind(index, nullptr);
        return bind(index, *v);
    }
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int> &&
                 !std::is_same_v<T, std::int64_t>)
    DbResult<void> bind(int index, T v) {
        return bind(index, static_cast<std::int64_t>(v));
    }

    // Binds ?1, ?2, ... in order.
    template <class... A>
    DbResult<void> bind_all(const A&... args) {
        return bind_in_order<false>(args...);
    }

    // A text bound without a copy: it must stay alive and unchanged until
    // this statement is reset and unbound (given back) or bound again.
    DbResult<void> bind_borrowed(int index, std::string_view v);
    // bind_all with texts borrowed (bind_borrowed). For the connection's
    // one-call helpers: their arguments outlive the statement's whole use.
    template <class... A>
    DbResult<void> bind_all_borrowed(const A&... args) {
        return bind_in_order<true>(args...);
    }

    // One step: true when a row is ready, false when the statement is done.
    DbResult<bool> step();
    // Steps to the end; returns the number of rows changed.
    DbResult<std::int64_t> run();
    void reset();

    int column_count() const;
    std::string_view column_name(int col) const;
    ColumnType column_type(int col) const;
    bool is_null(int col) const { return column_type(col) == ColumnType::Null; }
    std::int64_t get_int64(int col) const;
    double get_double(int col) const;
    std::string get_text(int col) const { return std::string(text_view(col)); }
    // Valid until the next step/reset of this statement.
    std::string_view text_view(int col) const;
    // The text, or none for NULL; valid as text_view.
    std::optional<std::string_view> optional_text_view(int col) const;
    std::vector<std::uint8_t> get_blob(int col) const;
    std::optional<std::string> get_optional_text(int col) const;
    std::optional<std::int64_t> get_optional_int64(int col) const;
    std::optional<double> get_optional_double(int col) const;

    sqlite3_stmt* raw() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    // ?1, ?2, ... in order, stopping at the first failure.
    template <bool Borrowed, class... A>
    DbResult<void> bind_in_order(const A&... args) {
        int i = 0;
        DbResult<void> r;
        ((r ? (r = Borrowed ? bind_lent(++i, args) : bind(++i, args), 0) : 0), ...);
        return r;
    }

    template <class T>
    DbResult<void> bind_lent(int index, const T& v) {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
            return bind_borrowed(index, v);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>> ||
                             std::is_same_v<T, std::optional<std::string_view>>) {
            if (!v) return bind(index, nullptr);
            return bind_borrowed(index, *v);
        } else {
            return bind(index, v);
        }
    }

    DbError error_from_code(int rc) const;
    void release();

    Connection* owner_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace qv::db
