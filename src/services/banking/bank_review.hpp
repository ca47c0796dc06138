// The one rule of the bank feed's review steps on a line already reviewed:
// each step goes on only from the states it is offered in, and a line past
// them is refused in words saying what was done to it, the entry named as the
// screens name it (ledger/entry_names.hpp). Nothing is written by a refusal.
//
//   step                          goes on from
//   categorize (an account, splits or a transfer)   unreconciled, matched (the match is replaced)
//   match                         unreconciled, matched to another entry (the match is replaced)
//   exclude                       unreconciled
//   reconcile (confirm a match)   unreconciled, matched
//   undo                          matched, reconciled, excluded, or any line still holding an entry
//
// Refusals (Validation), by what the line is:
//   categorized (reconciled on an entry made from it):
//       "This bank transaction is already categorized on {entry}."
//   reconciled on another entry: "This bank transaction is already reconciled with {entry}."
//   reconciled without an entry: "This bank transaction is already reconciled."
//   matched: "This bank transaction is already matched to {entry}."
//   excluded: "This bank transaction is already excluded."
//   unreconciled (undo): "This bank transaction is already unreconciled: there is nothing to undo."
// where {entry} is "journal entry 1043" for a person's number, else "the entry
// Bank transaction of Mar 1, 2024".
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::banking {

enum class ReviewStep { Categorize, Match, Exclude, Reconcile, Undo };

// Reads the line under the caller's hold of the connection lock (inside the
// step's transaction, so that two callers are judged one after the other).
// `match_entry_id` is the entry a match step matches the line to (0 for the
// other steps). NotFound "Bank transaction {id} not found" for no row.
Status check_review_step(db::Connection& c, std::int64_t bank_transaction_id, ReviewStep step,
                         std::int64_t match_entry_id = 0);

}  // namespace qv::banking
