// Queries whose SQL is built from a filter: the text grows by conditions, each
// with the next parameter number, and the values to bind are collected beside
// it. Only values are bound; the conditions themselves are fixed texts.
//
//   BuiltQuery q("SELECT ... FROM t WHERE 1=1");
//   if (f.is_active) q.add(" AND is_active = ?", std::int64_t{*f.is_active});
//   q.append(" ORDER BY name");
//   auto rows = q.query_all(conn, read_row);
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/like_pattern.hpp"

namespace qv::rows {

class BuiltQuery {
public:
    using Value = std::variant<std::int64_t, double, std::string>;

    explicit BuiltQuery(std::string_view head) : sql_(head) {}

    // Appends `text` followed by the next parameter number and keeps `v` for it.
    void add(std::string_view text, Value v) {
        values_.push_back(std::move(v));
        sql_ += text;
        sql_ += std::to_string(values_.size());
    }
    // Keeps a value for the next parameter number and returns that number, for
    // a condition that uses one parameter several times.
    int bind_next(Value v) {
        values_.push_back(std::move(v));
        return static_cast<int>(values_.size());
    }
    void append(std::string_view text) { sql_ += text; }

    const std::string& sql() const { return sql_; }

    // Prepares and binds the statement.
    DbResult<db::Stmt> prepare(db::Connection& conn) const {
        auto st = conn.prepare(sql_);
        if (!st) return st;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            auto b = std::visit([&](const auto& v) { return st->bind(n, v); }, values_[i]);
            if (!b) return std::unexpected(b.error());
        }
        return st;
    }

    // List pattern over the built statement.
    template <class F>
    auto query_all(db::Connection& conn, F&& read) const -> DbResult<std::vector<db::row_type_t<F>>> {
        auto st = prepare(conn);
        if (!st) return std::unexpected(st.error());
        return collect_rows(*st, std::forward<F>(read));
    }

private:
    std::string sql_;
    std::vector<Value> values_;
};

// A LIKE pattern that matches `text` anywhere: "%" before and after it.
inline std::string contains_pattern(std::string_view text) {
    std::string p = "%";
    p += text;
    p += '%';
    return p;
}

// The paging suffix of a list: empty when neither `page` nor `per_page` is
// given, otherwise " LIMIT {size} OFFSET {offset}" with size = `per_page`
// (50 when absent, at least 1) and offset = (page - 1) x size for a page
// above 1, else 0. Both numbers are made here, never taken as text.
inline std::string pagination_clause(std::optional<std::int32_t> page, std::optional<std::int32_t> per_page) {
    if (!page && !per_page) return {};
    constexpr std::int64_t kDefaultPageSize = 50;
    const std::int64_t size = std::max<std::int64_t>(1, per_page.value_or(kDefaultPageSize));
    const std::int64_t number = page.value_or(1);
    const std::int64_t offset = number >= 2 ? (number - 1) * size : 0;
    return " LIMIT " + std::to_string(size) + " OFFSET " + std::to_string(offset);
}

}  // namespace qv::rows
