// The plain trial balance as of a date, computed from the journal lines.
#pragma once

#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct TrialBalanceSummary;
}

namespace qv::ledger {

// Every account (retired ones too) with lines on entries dated up to
// `as_of_date` (text comparison, not checked), by account number, each on the
// side of its normal balance; the plain sums of both columns; is_balanced when
// they differ by less than 0.01. Read under one hold of the connection lock,
// so the rows come from one consistent view.
Result<models::TrialBalanceSummary> compute_trial_balance(db::Database& db, std::string_view as_of_date);

}  // namespace qv::ledger
