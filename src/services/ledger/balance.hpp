// The one money rule of every posting path, applied to the lines before
// anything else is checked or written:
//   1. every amount must be within the amount limit (util/amount_limit.hpp),
//      "Line {n} debit amount ..." / "Line {n} credit amount ..." naming it,
//      lines counted from 1 in the order given;
//   2. every amount is rounded to cents (round_cents);
//   3. a line whose debit and credit both round to 0.00 is dropped (amounts
//      within half a cent of zero make no line);
//   4. an entry with no line left is refused;
//   5. the entry balances only when its debit cents equal its credit cents
//      exactly (integer sums, no tolerance that could add up: five one-sided
//      0.004 debits never post, 250.00 against 249.99 never posts).
// A line with both a debit and a credit is refused where a command sends
// one (validate_journal_entry); builders of generated entries never make one.
#pragma once

#include <span>
#include <vector>

#include "app_error.hpp"

namespace qv::models {
struct JournalEntryLine;
}

namespace qv::ledger {

// Steps 1 to 3: the lines as they are stored (amounts in cents, zero lines
// gone, everything else as given), or the limit refusal.
Result<std::vector<models::JournalEntryLine>> lines_in_cents(std::span<const models::JournalEntryLine> lines);

// Step 4: "Journal entry must have at least one line" for an empty list.
Status require_entry_lines(std::span<const models::JournalEntryLine> lines);

// Step 5: when the debit and credit cents differ, Validation "Journal entry
// does not balance: debits total 100.00 and credits total 99.98. Make the two
// totals equal." (the sums in cents with two decimals), the one wording of
// every path: a new entry, an edit, an import.
Status check_entry_balance(std::span<const models::JournalEntryLine> lines);

// Steps 1 to 5 in order: the lines to store, or the first refusal.
Result<std::vector<models::JournalEntryLine>> balanced_lines(std::span<const models::JournalEntryLine> lines);

}  // namespace qv::ledger
