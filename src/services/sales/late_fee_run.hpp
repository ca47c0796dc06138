// The late-fee run over open invoices: which invoices are due a fee as of a
// day, one charge with its audit row, and the run that charges each of them
// in its own transaction. Late fees are charged only when a caller asks; there
// is no timer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/sales/late_fees.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
struct LateFeeResult;
struct LateFeeRunResult;
}  // namespace qv::models

namespace qv::sales {

// The computer's local date, "%Y-%m-%d".
std::string today_string();

// The audit values of an invoice's late fees: compact {"late_fee_amount": amount}.
std::string late_fee_audit_values(double amount);

// The date of a late fee, waiver or run: trimmed, a real "%Y-%m-%d" day,
// written back zero-padded; else Validation "'{text}' isn't a date
// (YYYY-MM-DD)." quoting the text as sent. The same function as
// parse_late_fee_date.
inline Result<std::string> parse_iso_date(std::string_view text) { return parse_late_fee_date(text); }

// "flat": `value`; "percent": base x value / 100 to cents; any other type
// (compared exactly, so "Percent" too): 0.
inline double compute_late_fee(std::string_view type, double value, double base) {
    return late_fee_for_balance(type, base, value);
}

// The invoices a run would charge as of `as_of` (not looking at
// late_fee_enabled): balance above 0, status none of draft, paid, void, dated
// on or before the day, due date plus the grace days strictly before it, and
// no fee yet or, with a repeat interval of 1 day or more, the last fee that
// many days or more back. By due date, without lines, with the customer's
// display name. Fails on a bad date (parse_iso_date) or the settings' or the
// query's error.
Result<std::vector<models::Invoice>> invoices_due_for_late_fee(db::Database& db, std::string_view as_of);

// apply_late_fee, then one audit row for the invoice ("UPDATE", old and new
// {"late_fee_amount": ...}) once the charge has committed; a failed audit
// insert is reported on standard error and the charge stands. Waits for a
// late-fee run (or another charge) of this process to end first.
Result<models::LateFeeResult> charge_invoice_late_fee(db::Database& db, std::int64_t invoice_id,
                                                      std::string_view date);

// Every invoice due a fee as of `as_of`, each charged in its own transaction
// (charge_invoice_late_fee); a refused one is the skipped text "{number}:
// {error text}" and the run goes on. Late fees switched off: an all-zero run,
// the date not even read. Fails only before the first charge (settings, a bad
// date, the list). One run at a time in the process: a second waits.
Result<models::LateFeeRunResult> apply_due_late_fees(db::Database& db, std::string_view as_of);

// apply_due_late_fees as of today_string().
Result<models::LateFeeRunResult> run_pending_late_fees(db::Database& db);

}  // namespace qv::sales
