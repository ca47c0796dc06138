// The one balance check of every posting path. An entry balances when its
// debit and credit sums (plain sums of the line amounts, in line order) differ
// by less than half a cent (money_equal). A single 0.01 debit with no credit
// therefore never posts.
#pragma once

#include <span>

#include "app_error.hpp"

namespace qv::models {
struct JournalEntryLine;
}

namespace qv::ledger {

// The two wordings of the refusal; the amounts are always printed with two
// decimals:
//   Posting   "Journal entry does not balance: debits (100.00) != credits (99.98)"
//   NewEntry  "Journal entry does not balance: Debits (100.00) != Credits (99.98)"
enum class BalanceWording { Posting, NewEntry };

// "Journal entry must have at least one line" for an empty list.
Status require_entry_lines(std::span<const models::JournalEntryLine> lines);

// Validation refusal when the lines do not balance.
Status check_entry_balance(std::span<const models::JournalEntryLine> lines, BalanceWording wording);

}  // namespace qv::ledger
