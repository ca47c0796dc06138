// The check of a journal entry that the front end or a LAN client sends,
// before any posting. It touches no database; the balance and the money rule
// (balance.hpp) are left to posting.
#pragma once

#include <optional>
#include <string>

namespace qv::models {
struct JournalEntry;
}

namespace qv::ledger {

// None when the entry may go on to posting; otherwise the message the caller
// rejects with, first failure winning:
//   entry_number empty after trimming  "Validation error: Entry number cannot be empty"
//   entry_date not a YYYY-MM-DD date   "Validation error: Entry date ..." (the date field's messages;
//                                      zero-padded and a real day, as stored dates compare as text)
//   a negative amount on line n        "Validation error: Line {n} debit amount cannot be negative"
//                                      (then "... credit amount ..."), lines counted from 1
//   an amount beyond the amount limit  "Validation error: Line {n} debit amount must be an amount between ..."
//   both a debit and a credit on line n "Validation error: Line {n} has both a debit and a credit. ..."
//                                      (amounts in cents: 0.004 counts as no amount)
//   no lines                           "Journal entry must have at least one line" (no prefix)
std::optional<std::string> validate_journal_entry(const models::JournalEntry& entry);

}  // namespace qv::ledger
