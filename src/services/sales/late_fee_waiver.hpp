// Taking every late fee of one invoice off again, as of a chosen day.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct LateFeeWaiveResult;
}

namespace qv::sales {

// Reads the date (parse_iso_date); then, in one transaction (joining the
// caller's), reads the invoice and refuses (validation, nothing changed) an
// invoice whose late fees are 0.005 or less "Invoice {n} has no late fee to
// waive.", a void one "A void invoice's late fees were reversed with it.",
// and one owing less than its fees "Invoice {n} owes {balance} but carries
// {fees} of late fees — some of the fees have been paid. Refund or credit the
// customer for those instead.", then reverses every late-fee entry no entry
// reverses yet, dated `date` and described "Late fee waived - Invoice {n}"
// (the closed-period guard refuses a closed date), and takes the fees off the
// invoice's total and balance (paid when nothing else is owed). After the
// commit, one audit row ("UPDATE", {"late_fee_amount": before} ->
// {"late_fee_amount": 0}). Gives the fees waived and the balance read back.
// A waiver clears the fee date, so a still overdue invoice can be charged
// again by a later run.
Result<models::LateFeeWaiveResult> waive_late_fees(db::Database& db, std::int64_t invoice_id, std::string_view date);

}  // namespace qv::sales
