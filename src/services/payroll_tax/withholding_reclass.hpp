// Moving withholding that earlier paychecks booked as "other deductions"
// into federal and state income tax. Only the classification of an amount
// already withheld changes: net pay, pay-run totals and postings stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"
#include "models/payroll_tax/withholding_reclass.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// The app_notices key of the acknowledgement.
inline constexpr std::string_view kWithholdingReclassNoticeKey = "withholding_reclassified_2026_11";

// The acknowledgement, the moves of processed pay runs by state and quarter
// (both sources), and the processed paychecks still holding more than half a
// cent, read under one hold of the connection lock.
Result<models::WithholdingReclassNotice> build_withholding_reclass_notice(db::Database& db);

// Records (or refreshes the time of) the acknowledgement.
Status store_reclass_acknowledgement(db::Database& db);

// Splits the paycheck's remaining other deductions into federal and state
// tax as entered. Refusals (validation unless noted), in this order:
//   an amount below zero or not finite -> "Enter the federal and state amounts, neither below zero.";
//   no such paycheck (not found)        -> "paycheck {id} not found";
//   nothing left on it                  -> "That paycheck has nothing left to sort out.";
//   the split (rounded to cents) not the amount ->
//     "The federal and state amounts add up to {F+S}, but the paycheck has {A} to split."
// The read, the checks and the writes run in one transaction and the update
// only takes effect while the amount is still there, so of two resolutions
// of one paycheck the second is refused as having nothing left. An audit row
// follows the commit; its failure does not fail the call.
Status apply_withholding_reclass(db::Database& db, std::int64_t payroll_item_id, double federal_amount,
                                 double state_amount);

// The two writes of a resolution (inside the caller's transaction): the
// paycheck's federal and state tax grow by the amounts (rounded to cents) and
// its other deductions become 0, only while they still hold
// `expected_other` (within half a cent); then the 'review' row. A paycheck
// no longer holding the amount is "That paycheck has nothing left to sort out.".
Status write_withholding_reclass(db::Database& db, double federal_amount, double state_amount,
                                 std::int64_t payroll_item_id, std::int64_t pay_run_id, std::int64_t employee_id,
                                 const std::optional<std::string>& state, double expected_other);

}  // namespace qv::payroll_tax
