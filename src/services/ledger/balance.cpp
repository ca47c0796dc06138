/*
 * Turns the lines given for an entry into the lines to store. The limit check, the rounding and
 * the dropping of zero lines build a new list, and the two later checks read that list instead of
 * the caller's, so the amounts compared are the very amounts stored.
 */
#include "services/ledger/balance.hpp"

#include <fmt/format.h>

#include "models/ledger/journal_entry.hpp"
#include "util/amount_limit.hpp"
#include "util/money.hpp"

namespace qv::ledger {

Result<std::vector<models::JournalEntryLine>> lines_in_cents(std::span<const models::JournalEntryLine> lines) {
    std::vector<models::JournalEntryLine> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        const std::string n = std::to_string(i + 1);
        // The limit is tested on the amount as given, before round_cents sees it. The number comes
        // from the input position, so a dropped first line does not renumber the second.
        if (auto r = check_amount_limit(l.debit_amount, "Line " + n + " debit amount"); !r) return fail(r.error());
        if (auto r = check_amount_limit(l.credit_amount, "Line " + n + " credit amount"); !r) return fail(r.error());
        models::JournalEntryLine stored = l;
        stored.debit_amount = round_cents(l.debit_amount);
        stored.credit_amount = round_cents(l.credit_amount);
        // Both amounts are already rounded here, so the exact comparison with 0.0 is enough: a
        // lone debit of 0.004 has become 0.00.
        if (stored.debit_amount == 0.0 && stored.credit_amount == 0.0) continue;
        out.push_back(std::move(stored));
    }
    return out;
}

Status require_entry_lines(std::span<const models::JournalEntryLine> lines) {
    if (lines.empty()) return fail(AppError::validation("Journal entry must have at least one line"));
    return {};
}

Status check_entry_balance(std::span<const models::JournalEntryLine> lines) {
    // Each amount is within the limit, so the sums stay far inside int64.
    std::int64_t debits = 0;
    std::int64_t credits = 0;
    for (const auto& l : lines) {
        debits += to_cents(l.debit_amount);
        credits += to_cents(l.credit_amount);
    }
    if (debits == credits) return {};
    return fail(AppError::validation(
        fmt::format("Journal entry does not balance: debits total {} and credits total {}. Make the two totals equal.",
                    format_cents(debits), format_cents(credits))));
}

Result<std::vector<models::JournalEntryLine>> balanced_lines(std::span<const models::JournalEntryLine> lines) {
    auto stored = lines_in_cents(lines);
    if (!stored) return stored;
    // Must come before the balance check: an empty list sums to 0 on both sides and would pass as
    // balanced.
    if (auto r = require_entry_lines(*stored); !r) return fail(r.error());
    if (auto r = check_entry_balance(*stored); !r) return fail(r.error());
    return stored;
}

}  // namespace qv::ledger
