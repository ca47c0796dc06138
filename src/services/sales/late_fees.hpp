// Late fees on one invoice: the checks and the charge (the fee on the invoice
// row and its own journal entry, in one transaction), taking fees back, the
// invoice's late-fee entries, and the bookkeeping of reminders sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
struct LateFeeResult;
}  // namespace qv::models

namespace qv::sales {

// The fee's date: trimmed, a real "%Y-%m-%d" day, written back zero-padded;
// else Validation "'{date}' isn't a date (YYYY-MM-DD)." with the text given.
Result<std::string> parse_late_fee_date(std::string_view text);

// "flat": the value; "percent": base x value / 100 to cents; any other: 0.
double late_fee_for_balance(std::string_view type, double base, double value);

// True for an invoice nothing can be charged or reminded on: draft, paid,
// void, or a balance of 0.005 or less.
bool invoice_owes_nothing(const models::Invoice& invoice);

// Charges one late fee dated `date` on the invoice, after these checks (each
// a validation error, nothing written): the date; late fees switched off
// "Late fees are not enabled" (checked before the invoice's state); a draft,
// paid or void invoice or nothing owed "Invoice {n} has nothing overdue to
// charge a late fee on."; a date before the invoice "A late fee can't be
// dated before the invoice ({date})."; an earlier fee with no repeat "Late
// fee already applied to this invoice", or one too recent "The next late fee
// on invoice {n} can be charged from {date}."; a fee of zero "Late fee
// amount is zero". The fee (rounded to cents) is computed on the balance less
// the fees already charged. The checks after the date and the charge are one
// transaction (joining the caller's).
Result<models::LateFeeResult> apply_late_fee(db::Database& db, std::int64_t invoice_id, std::string_view date);

// The fee on the invoice row and its entry, in one transaction (joining the
// caller's); gives the entry's id.
Result<std::int64_t> charge_late_fee(db::Database& db, std::int64_t invoice_id, double fee, std::string_view date,
                                     const models::Invoice& invoice);

// Adds the fee to late_fee_amount, total and balance_due (sent or viewed
// become overdue) and records its date.
Status add_late_fee_to_invoice(db::Database& db, std::int64_t invoice_id, std::string_view date, double fee);

// Takes every late fee off the invoice row (paid when nothing else is owed).
Status remove_invoice_late_fee(db::Database& db, std::int64_t invoice_id);

// The invoice's late-fee entries that no entry reverses, by id.
Result<std::vector<std::int64_t>> open_late_fee_entries(db::Database& db, std::int64_t invoice_id);

// A reminder went out: last_reminder_sent_at now, reminder_count + 1, the
// next reminder date (none: NULL).
Status record_invoice_reminder(db::Database& db, std::int64_t invoice_id,
                               const std::optional<std::string>& next_reminder_date);

}  // namespace qv::sales
