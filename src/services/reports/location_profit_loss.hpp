// The profit and loss of a period spread over locations, on either basis.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/reports/location_report.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// Amounts per account and location: on the accrual basis the journal lines
// of the period by line location, on the cash basis the cash-basis figures
// (which carry the invoice or bill line's location). One column per location
// with an amount above half a cent (named by the location, "Location {id}"
// when it no longer exists), sorted by lower-cased name, stable; then "No
// location" when lines without one have an amount. Each addition to a line
// is rounded to cents; lines whose amounts all round to 0.00 are left out;
// per-column totals are sums of the lines' columns, grand totals sums of the
// lines' totals (each rounded). Reads under one hold of the connection lock.
Result<models::LocationProfitLossReport> compute_profit_loss_by_location(db::Database& db,
                                                                         std::string_view start_date,
                                                                         std::string_view end_date, bool cash_basis);

}  // namespace qv::reports
