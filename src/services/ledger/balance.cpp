#include "services/ledger/balance.hpp"

#include <fmt/format.h>

#include "models/ledger/journal_entry.hpp"
#include "util/money.hpp"

namespace qv::ledger {

Status require_entry_lines(std::span<const models::JournalEntryLine> lines) {
    if (lines.empty()) return fail(AppError::validation("Journal entry must have at least one line"));
    return {};
}

Status check_entry_balance(std::span<const models::JournalEntryLine> lines, BalanceWording wording) {
    double debits = 0.0;
    double credits = 0.0;
    for (const auto& l : lines) {
        debits += l.debit_amount;
        credits += l.credit_amount;
    }
    if (money_equal(debits, credits)) return {};
    const bool capital = wording == BalanceWording::NewEntry;
    return fail(AppError::validation(fmt::format("Journal entry does not balance: {} ({:.2f}) != {} ({:.2f})",
                                                 capital ? "Debits" : "debits", debits,
                                                 capital ? "Credits" : "credits", credits)));
}

}  // namespace qv::ledger
