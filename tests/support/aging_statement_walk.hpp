// The aging statement as it was before it summed the parties ahead of reading
// their names: every item joined to its party row, then grouped and ordered.
// With a side's walk over every document (receivables_aging_walk.hpp,
// payables_aging_walk.hpp) it is the reference report the agings' figures
// are checked against; its items are rounded by the money helper (through
// an SQL function of the same name) and its totals summed and rounded as the
// service sums them.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "models/reports/aging.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "util/money.hpp"

namespace qv::test {

// round_cents as an SQL function on the connection: NULL stays NULL.
inline void add_round_cents_function(db::Connection& conn) {
    auto call = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        sqlite3_result_double(ctx, round_cents(sqlite3_value_double(argv[0])));
    };
    sqlite3_create_function_v2(conn.raw(), "round_cents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, call,
                               nullptr, nullptr, nullptr);
}

inline std::string earlier_aging_sql(const repo::AgingSide& side) {
    std::string s = "WITH items AS MATERIALIZED (";
    s += side.open_items;
    s += "), d AS (SELECT party, due, round_cents(open) AS open FROM items WHERE ABS(round_cents(open)) > 0.005) "
         "SELECT d.party, ";
    s += side.name;
    s += ", SUM(CASE WHEN julianday(?1) - julianday(d.due) <= 0 THEN d.open ELSE 0 END), "
         "SUM(CASE WHEN julianday(?1) - julianday(d.due) > 0 AND julianday(?1) - julianday(d.due) <= 30 "
         "THEN d.open ELSE 0 END), "
         "SUM(CASE WHEN julianday(?1) - julianday(d.due) > 30 AND julianday(?1) - julianday(d.due) <= 60 "
         "THEN d.open ELSE 0 END), "
         "SUM(CASE WHEN julianday(?1) - julianday(d.due) > 60 AND julianday(?1) - julianday(d.due) <= 90 "
         "THEN d.open ELSE 0 END), "
         "SUM(CASE WHEN julianday(?1) - julianday(d.due) > 90 THEN d.open ELSE 0 END), "
         "SUM(d.open) AS total FROM d ";
    s += side.party_join;
    s += " GROUP BY d.party HAVING ABS(total) > 0.005 ORDER BY total DESC";
    return s;
}

// The report the earlier statement gives for `side` as of `as_of`; the
// caller holds the connection lock.
inline Result<models::AgingReport> earlier_aging_report(db::Connection& conn, const repo::AgingSide& side,
                                                        std::string_view as_of) {
    add_round_cents_function(conn);
    auto rows = rows::mapped(conn.query_all(earlier_aging_sql(side), &repo::read_aging_row, as_of));
    if (!rows) return fail(rows.error());
    models::AgingReport r;
    r.as_of_date = std::string(as_of);
    r.items = std::move(*rows);
    auto& t = r.totals;
    for (const auto& row : r.items) {
        t.current += row.current;
        t.days_1_30 += row.days_1_30;
        t.days_31_60 += row.days_31_60;
        t.days_61_90 += row.days_61_90;
        t.over_90 += row.over_90;
        t.total += row.total;
    }
    for (double* v : {&t.current, &t.days_1_30, &t.days_31_60, &t.days_61_90, &t.over_90, &t.total})
        *v = round_cents(*v);
    return r;
}

}  // namespace qv::test
