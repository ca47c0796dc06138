// The lines of a pay run's journal entry: wages, employer taxes and employer
// benefits spread over classes (and, for runs posted with splits, over the
// splits' accounts), reimbursements, advances and repayments, net pay, and
// one balancing line on the payroll liabilities account. Every line amount is
// whole cents and the lines balance to the cent by construction. Writes
// nothing itself (an account found by its default number may be reactivated:
// call it inside the posting's transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_error.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/payroll/paycheck.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// One share of a posting group: an account, a class or none, an amount.
struct JournalBucket {
    std::int64_t account_id = 0;
    std::optional<std::int64_t> class_id;
    double amount = 0.0;
};

// Spreads `total` (cents) over the buckets by their amounts: no buckets, or
// amounts adding up to less than half a cent, give one classless bucket on
// `group_account`; one bucket takes the total; otherwise buckets with a class
// come first (stable), each but the last gets its share rounded to cents and
// the last the remainder. Pure.
std::vector<JournalBucket> allocate_to_classes(std::vector<JournalBucket> buckets, double total,
                                               std::int64_t group_account);

// The entry's lines for the given paychecks of `run` (all or some, in run
// order), numbered from 1. The run's posting_version picks the rule: absent
// or 1 takes the employees' current classes, 2 the stamped classes, 3 and up
// also the splits. Reads at most three queries whatever the run's size.
// An account that cannot be found: "Account {number} not found" (the last
// number tried).
Result<std::vector<models::JournalEntryLine>> build_payroll_journal_lines(
    db::Database& db, const models::PayRun& run, const std::vector<const models::PayrollItem*>& items);
inline Result<std::vector<models::JournalEntryLine>> build_pay_run_lines(
    db::Database& db, const models::PayRun& run, const std::vector<const models::PayrollItem*>& items) {
    return build_payroll_journal_lines(db, run, items);
}

// "2300", else "2000".
Result<std::int64_t> payroll_liabilities_account(db::Database& db);

}  // namespace qv::payroll
