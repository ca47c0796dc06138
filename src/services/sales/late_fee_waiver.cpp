/*
 * Undoes the late fees of one invoice in the journal and on the invoice row together. The invoice
 * is read and checked first, each open late-fee entry then gets a reversing entry, and the fees
 * come off the row last. The record read at the start is kept because it still holds the fee
 * amount once the row is cleared; the audit values and the amount reported come from it.
 */
#include "services/sales/late_fee_waiver.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/late_fee_run.hpp"
#include "services/sales/late_fees.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/journal_edit.hpp"

namespace qv::sales {

namespace {

// The three refusals, in their order; none when the waiver may go ahead.
std::optional<AppError> waiver_refusal(const models::Invoice& inv) {
    if (inv.late_fee_amount <= 0.005)
        return AppError::validation("Invoice " + inv.invoice_number + " has no late fee to waive.");
    if (inv.status == models::InvoiceStatus::Void)
        return AppError::validation("A void invoice's late fees were reversed with it.");
    // The half cent absorbs rounding noise in the doubles. A balance of 5.00 with 5.00 of fees
    // passes and ends at zero, while 3.00 with 5.00 of fees is refused, since taking them off
    // would leave -2.00.
    if (inv.late_fee_amount > inv.balance_due + 0.005)
        return AppError::validation(fmt::format(
            "Invoice {} owes {:.2f} but carries {:.2f} of late fees — some of the fees have been paid. Refund or "
            "credit the customer for those instead.",
            inv.invoice_number, inv.balance_due, inv.late_fee_amount));
    return std::nullopt;
}

}  // namespace

Result<models::LateFeeWaiveResult> waive_late_fees(db::Database& db, std::int64_t invoice_id, std::string_view date) {
    auto day = parse_iso_date(date);
    if (!day) return fail(day.error());
    // The checks, the entries to reverse and the change are one transaction:
    // a fee charged meanwhile is either among the reversed entries or not yet
    // on the invoice. Gives the invoice as it was before the waiver.
    auto before = db::with_transaction(db, [&]() -> Result<models::Invoice> {
        auto inv = repo::load_invoice(db, invoice_id);
        if (!inv) return fail(inv.error());
        if (auto refusal = waiver_refusal(*inv)) return fail(std::move(*refusal));
        auto entries = open_late_fee_entries(db, invoice_id);
        if (!entries) return fail(entries.error());
        const std::string memo = "Late fee waived - Invoice " + inv->invoice_number;
        // One failed reversal ends the work before the invoice row is touched. An empty list goes
        // straight on to the row.
        for (std::int64_t entry : *entries)
            if (auto r = ledger::post_reversing_entry(db, entry, *day, memo); !r) return fail(r.error());
        if (auto r = remove_invoice_late_fee(db, invoice_id); !r) return fail(r.error());
        return inv;
    });
    if (!before) return fail(before.error());
    const models::Invoice& inv = *before;
    (void)ledger::write_audit_log(db, "invoices", invoice_id, ledger::kAuditUpdate,
                                  late_fee_audit_values(inv.late_fee_amount), late_fee_audit_values(0));
    // The new balance is worked out in SQL, so it is read again; inv still includes the fees.
    auto after = repo::load_invoice(db, invoice_id);
    if (!after) return fail(after.error());
    models::LateFeeWaiveResult out;
    out.invoice_id = invoice_id;
    out.invoice_number = inv.invoice_number;
    out.amount_waived = inv.late_fee_amount;
    out.new_balance_due = after->balance_due;
    return out;
}

}  // namespace qv::sales
