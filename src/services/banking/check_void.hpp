// Voiding a check that was written: never deleting it, but posting a
// reversing entry dated the day of the void, so the check stays on record
// beside its reversal. Three kinds of check: "register" (an entry written in
// the bank register), "bill_payment" and "vendor_payment" (the payments side).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct JournalEntry;
struct VoidCheck;
}  // namespace qv::models

namespace qv::banking {

// Checks the void date (a real "YYYY-MM-DD" day under the label "Void date":
// "Void date cannot be empty", "... must be in YYYY-MM-DD format", "... must
// be a valid date in YYYY-MM-DD format"), then voids by kind ("Unknown kind of
// check: {kind}" for any other text, case counting). Gives the reversal's id.
//
// "register": the entry must have source "bank_register" ("Only an entry
// written in the register is voided here. A bill payment is voided from the
// bill, a paycheck from its pay run."); its label is its description, else
// its number. The guard, the reversal described "VOID: {label}" or "VOID:
// {label} ({memo})", the copy of its vendor and customer to the reversal and
// the "journal_entries" audit row {"by": reversal, "voided": date} are one
// transaction: a failure anywhere leaves nothing posted.
//
// "bill_payment": refused for a payment of a vendor payment ("This is part of
// a check that paid several bills. Void that check from Pay Bills."), a
// voiding row ("This row already records a void."), a voided payment ("This
// payment has already been voided."), a payment of a void bill ("Bill {n} was
// voided, which already refunded this payment.") and one without a posting
// ("This payment has no posting to void."); then the guard and
// purchases::void_bill_payment_posting. "vendor_payment": refused when voided
// ("This check has already been voided."), without a posting, or when a bill
// it paid was voided since ("Bill {n} was voided after {label} paid it, which
// already refunded that part."); then the guard and
// purchases::void_vendor_payment_posting. Each in one transaction.
Result<std::int64_t> apply_check_void(db::Database& db, const models::VoidCheck& request);

// The guard of every kind, in this order: the entry exists; it has no
// reversal ("{label} has already been voided or reversed."); none of its lines
// cleared a finalized reconciliation ("{label} cleared the bank in a finalized
// reconciliation, so it can't be voided. If the money came back, record it as
// a deposit."); the void is not dated before the entry ("A check can't be
// voided before it was written ({entry date})."); the void date is open
// ("voiding a check"). Gives the entry. Run it inside the void's transaction.
Result<models::JournalEntry> ensure_entry_voidable(db::Database& db, std::int64_t entry_id, std::string_view void_date,
                                                   std::string_view label);

// The journal entry posted for bill payment `bill_payment_id` (source
// "bill_payment"), none when it has none.
Result<std::optional<std::int64_t>> find_bill_payment_posting(db::Database& db, std::int64_t bill_payment_id);

// The name of a bill payment's check in messages and void descriptions: with a
// reference not blank after trimming, "Check #{ref} for Bill {bill}" when the
// method is exactly "check", else "Payment {ref} for Bill {bill}"; without
// one "Payment of {payment date} for Bill {bill}".
std::string bill_payment_void_label(const std::optional<std::string>& payment_method,
                                    const std::optional<std::string>& reference_number, std::string_view payment_date,
                                    std::string_view bill_number);

// "VOID: {label}", or "VOID: {label} ({memo})" when the memo is not blank
// (trimmed).
std::string void_description(std::string_view label, const std::optional<std::string>& memo);

}  // namespace qv::banking
