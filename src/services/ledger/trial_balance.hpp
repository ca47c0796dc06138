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
// `as_of_date` (text comparison; the command checks the date) whose debit or
// credit sum is above 0, by account number, each on the side of its normal
// balance and rounded to cents; the sums of both columns in cents; is_balanced
// when they are the same cents. The sums are repo::account_totals (the
// derived totals when the file has them), read under one hold of the
// connection lock, so the rows come from one consistent view.
Result<models::TrialBalanceSummary> compute_trial_balance(db::Database& db, std::string_view as_of_date);

}  // namespace qv::ledger
