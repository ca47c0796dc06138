/*
 * Reads account totals under the connection lock, either from the beginning through a date or
 * between two dates.
 */
#include "services/ledger/account_totals.hpp"

#include "db/connection.hpp"

namespace qv::ledger {

Result<std::vector<repo::AccountTotals>> account_totals_through(db::Database& db, std::string_view through_date) {
    auto g = db::lock_connection(db);
    return repo::account_totals(g.conn(), std::nullopt, through_date);
}

Result<std::vector<repo::AccountTotals>> account_totals_between(db::Database& db, std::string_view from_date,
                                                                std::string_view through_date) {
    // A reversed range gives an empty list without touching the database. The comparison is
    // textual, so it follows date order only for fixed-width year-month-day text.
    if (from_date > through_date) return std::vector<repo::AccountTotals>{};
    auto g = db::lock_connection(db);
    return repo::account_totals(g.conn(), from_date, through_date);
}

}  // namespace qv::ledger
