/*
 * Checks an entry's own fields, the header first and then line by line, and returns the first
 * failure without changing anything.
 */
#include "services/ledger/journal_validation.hpp"

#include "models/ledger/journal_entry.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::ledger {

Status validate_journal_entry(const models::JournalEntry& entry) {
    if (auto r = require_non_empty(entry.entry_number, "Entry number"); !r) return r;
    if (auto r = parse_calendar_date_field(entry.entry_date, "Entry date"); !r) return r;
    if (entry.lines.empty()) return fail(AppError::validation("Journal entry must have at least one line"));
    for (std::size_t i = 0; i < entry.lines.size(); ++i) {
        const auto n = std::to_string(i + 1);
        // Signs are tested before the limit, so a negative amount gets its own message and not the
        // one about the range.
        if (entry.lines[i].debit_amount < 0.0)
            return fail(AppError::validation("Line " + n + " debit amount cannot be negative"));
        if (entry.lines[i].credit_amount < 0.0)
            return fail(AppError::validation("Line " + n + " credit amount cannot be negative"));
        if (auto r = check_amount_limit(entry.lines[i].debit_amount, "Line " + n + " debit amount"); !r)
            return r;
        if (auto r = check_amount_limit(entry.lines[i].credit_amount, "Line " + n + " credit amount"); !r)
            return r;
        // Both sides are rounded to cents first: a debit of 50.00 beside a credit of 0.004 passes,
        // beside 0.01 it is refused. A line with no amount on either side passes too.
        if (round_cents(entry.lines[i].debit_amount) > 0.0 && round_cents(entry.lines[i].credit_amount) > 0.0)
            return fail(AppError::validation(
                "Line " + n + " has both a debit and a credit. Enter each amount on a line of its own."));
    }
    return {};
}

}  // namespace qv::ledger
