// The changes of an existing invoice that the commands and the LAN host run:
// the input check of a new or edited invoice, saving an edit, and voiding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
}

namespace qv::sales {

// Nothing when the record may go on; otherwise the first Validation refusal,
// in order: (update only) "Invoice number cannot be empty"; invoice date, then
// due date, a real "YYYY-MM-DD" day ("Invoice date must be a valid date in
// YYYY-MM-DD format" ...); subtotal, tax amount, total, amount paid, balance
// due, discount amount below 0 "... cannot be negative"; discount percent
// outside 0..100 "Discount percent must be between 0 and 100"; no line
// "Invoice must have at least one line item"; per line N: description blank "Line item {N}
// description cannot be empty", quantity not above 0 "Line item {N} quantity
// must be greater than zero". A negative unit price is a discount or credit
// line and passes here; the whole invoice may not total below zero
// (validate_invoice_lines, the one rule of command and service).
Status validate_invoice(const models::Invoice& invoice, bool is_update);

// Saves an edited invoice over the stored one: validate_invoice, the line, currency, freight
// and totals rules of a new invoice (line taxes Checked; a stored line the
// edit leaves as it was keeps its tax), then in one transaction (joining the
// caller's) the load of the stored invoice (NotFound "Invoice {id} not
// found"; a void one is refused "Invoice {n} is void and can't be changed."),
// the number check, the stored late fee kept (and added to the total), and
// the rewrite with its stock, posting, tax and balance. No id: Validation
// "Invoice ID required". A date in the closed period is refused for that
// ahead of anything else the invoice lacks (ledger::closed_period_first).
// Gives the record as saved.
Result<models::Invoice> update_existing_invoice(db::Database& db, models::Invoice invoice);

// Voids the invoice in one transaction (joining the caller's): NotFound for an
// unknown id; an invoice already void succeeds with nothing changed; refused
// while a received payment that paid it waits in Undeposited Funds ("Payment
// {receipt} paid this invoice and is still waiting in Undeposited Funds.
// Deposit it first, or remove {receipt} and record it again without this
// invoice."). Gives the invoice as it was before the void.
Result<models::Invoice> void_existing_invoice(db::Database& db, std::int64_t invoice_id);

}  // namespace qv::sales
