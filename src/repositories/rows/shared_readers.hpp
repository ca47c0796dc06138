// Three readers that serve many queries of different areas. Each reads every
// row of its statement in query order; the first failing row, or a failure
// while stepping, ends the query with that failure (list pattern).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::rows {

// Column 0 as an integer: lists of ids.
template <class... A>
DbResult<std::vector<std::int64_t>> collect_id_rows(db::Connection& conn, std::string_view sql, const A&... args) {
    return conn.query_all(sql, [](db::Stmt& st) { return read_integer(st, 0); }, args...);
}

// Column 0 as text: lists of texts (entry dates, state codes, column keys, payees).
template <class... A>
DbResult<std::vector<std::string>> collect_opening_balance_rows(db::Connection& conn, std::string_view sql,
                                                                const A&... args) {
    return conn.query_all(sql, [](db::Stmt& st) { return read_text(st, 0); }, args...);
}

// Column 0 as text, then column 1 as an integer: (text, integer) pairs.
template <class... A>
DbResult<std::vector<std::pair<std::string, std::int64_t>>> collect_comparative_report_rows(db::Connection& conn,
                                                                                            std::string_view sql,
                                                                                            const A&... args) {
    return conn.query_all(
        sql,
        [](db::Stmt& st) -> DbResult<std::pair<std::string, std::int64_t>> {
            RowReader r(st);
            std::string text = r.text(0);
            std::int64_t n = r.integer(1);
            return r.finish(std::pair(std::move(text), n));
        },
        args...);
}

}  // namespace qv::rows
