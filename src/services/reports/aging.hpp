// Receivables and payables aging as of any day: what each customer owes and
// what is owed to each vendor, in five buckets by days past due. Read only.
#pragma once

#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/reports/aging.hpp"
#include "repositories/reports/aging_rows.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::reports {

// Under the connection lock, in one read transaction (joining the caller's
// when one is open); the as-of date is not checked (a text that is
// not a date leaves every item out of the buckets, in `total` only).
Result<models::AgingReport> compute_receivables_aging(db::Database& db, std::string_view as_of_date);
Result<models::AgingReport> compute_payables_aging(db::Database& db, std::string_view as_of_date);

// The shared core; the caller holds the lock. Grand totals are the column
// sums rounded to cents.
Result<models::AgingReport> compute_aging(db::Connection& conn, const repo::AgingSide& side,
                                          std::string_view as_of_date);

// The report as JSON text: as_of_date, items, totals.
std::string write_aging_report(const models::AgingReport& report);

}  // namespace qv::reports
