// Turning a company's built-in chart into a nonprofit one: nonprofit names for
// five built-in accounts, the trading accounts and the owner's drawing account
// hidden (unless used), five accounts of its
// own and the three functional classes. Applying it again changes nothing
// already in place.
#pragma once

#include <string>
#include <vector>

#include "app_error.hpp"
#include "json/declare.hpp"

namespace qv::db {
class Database;
}

namespace qv::models {

// What one run changed, each list in the order of the work (written in this
// key order): "{old} → {new}"; "{number} {name}" for hidden, added and left
// alone (a hide the account rules refused); class names.
struct NonprofitChartReport {
    std::vector<std::string> renamed;
    std::vector<std::string> hidden;
    std::vector<std::string> added;
    std::vector<std::string> classes_added;
    std::vector<std::string> left_alone;
};
QV_JSON_RECORD_DECLARE(NonprofitChartReport);

}  // namespace qv::models

namespace qv::ledger {

// The changes, inside the caller's transaction, with one audit row per
// renamed, hidden or added account (table "accounts", values
// {"account_number","name"}; a hide writes {"is_active":false}). A failing
// read, rename or insert is the error; a hide the account rules refuse goes to
// `left_alone` and the run goes on.
Status apply_nonprofit_chart_tx(db::Database& db, models::NonprofitChartReport& report);

// apply_nonprofit_chart_tx in one transaction (joining an open one): a
// failure leaves the chart as it was.
Result<models::NonprofitChartReport> run_nonprofit_chart(db::Database& db);

}  // namespace qv::ledger
