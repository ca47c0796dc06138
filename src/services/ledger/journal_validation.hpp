// The check of a journal entry that the front end or a LAN client sends,
// before any posting. It touches no database; the balance and the money rule
// (balance.hpp) are left to posting.
#pragma once

#include "app_error.hpp"

namespace qv::models {
struct JournalEntry;
}

namespace qv::ledger {

// Nothing when the entry may go on to posting; otherwise a Validation
// refusal, first failure winning:
//   entry_number empty after trimming  "Entry number cannot be empty"
//   entry_date not a YYYY-MM-DD date   "Entry date ..." (the date field's messages; zero-padded and a
//                                      real day, as stored dates compare as text)
//   no lines                           "Journal entry must have at least one line"
//   a negative amount on line n        "Line {n} debit amount cannot be negative"
//                                      (then "... credit amount ..."), lines counted from 1
//   an amount beyond the amount limit  "Line {n} debit amount must be an amount between ..."
//   both a debit and a credit on line n "Line {n} has both a debit and a credit. ..."
//                                      (amounts in cents: 0.004 counts as no amount)
Status validate_journal_entry(const models::JournalEntry& entry);

}  // namespace qv::ledger
