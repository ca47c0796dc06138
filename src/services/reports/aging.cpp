#include "services/reports/aging.hpp"

#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/rows/collect.hpp"
#include "util/money.hpp"

namespace qv::reports {

Result<models::AgingReport> compute_aging(db::Connection& conn, const repo::AgingSide& side,
                                          std::string_view as_of_date) {
    auto rows = rows::mapped(repo::select_aging_rows(conn, side, as_of_date));
    if (!rows) return fail(rows.error());
    models::AgingReport r;
    r.as_of_date = std::string(as_of_date);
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

// Each aging reads in one read transaction: its items and its parties' names
// come from one state of the books, and the name reads, one per party, share
// the transaction's locks instead of taking their own.
Result<models::AgingReport> compute_receivables_aging(db::Database& db, std::string_view as_of_date) {
    return db::with_transaction(
        db, [&](db::Connection& c) { return compute_aging(c, repo::receivables_aging_side(), as_of_date); });
}

Result<models::AgingReport> compute_payables_aging(db::Database& db, std::string_view as_of_date) {
    return db::with_transaction(
        db, [&](db::Connection& c) { return compute_aging(c, repo::payables_aging_side(), as_of_date); });
}

std::string write_aging_report(const models::AgingReport& report) { return json::write(report); }

}  // namespace qv::reports
