// The aging statement as it was before it summed the parties ahead of reading
// their names: every item joined to its party row, then grouped and ordered.
// With a side's walk over every document (receivables_aging_walk.hpp,
// payables_aging_walk.hpp) it is the reference report the agings' figures
// are checked against; its totals are summed and rounded as the service
// sums them.
#pragma once

#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "models/reports/aging.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "util/money.hpp"

namespace qv::test {

inline std::string earlier_aging_sql(const repo::AgingSide& side) {
    std::string s = "WITH items AS MATERIALIZED (";
    s += side.open_items;
    s += "), d AS (SELECT party, due, ROUND(open, 2) AS open FROM items WHERE ABS(ROUND(open, 2)) > 0.005) "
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
