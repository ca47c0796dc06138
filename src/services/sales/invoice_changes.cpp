/*
 * Checks an invoice's form, rewrites a stored invoice and voids one. An update passes the form,
 * line and currency checks first; then, in one transaction, the stored row decides whether the
 * change is allowed and supplies the paid and late fee figures, while taxes and totals are worked
 * out afresh. Voiding shares that transaction pattern but changes no field itself: it checks for
 * undeposited payments and leaves the rest to void_invoice_tx.
 */
#include "services/sales/invoice_changes.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/sales/goods_in_return.hpp"
#include "services/sales/invoice_status.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/new_invoice.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::sales {

// Stops at the first refusal, so the order of the tests decides which message the user sees. The
// number is required only on an update; a new invoice may arrive without one. Unit prices are not
// tested here.
Status validate_invoice(const models::Invoice& inv, bool is_update) {
    auto refusal = [](const std::string& m) { return fail(AppError::validation(m)); };
    if (is_update)
        if (auto r = require_non_empty(inv.invoice_number, "Invoice number"); !r) return r;
    if (auto r = parse_calendar_date_field(inv.invoice_date, "Invoice date"); !r) return r;
    if (auto r = parse_calendar_date_field(inv.due_date, "Due date"); !r) return r;
    const std::pair<double, const char*> amounts[] = {
        {inv.subtotal, "Subtotal"},       {inv.tax_amount, "Tax amount"},   {inv.total, "Total"},
        {inv.amount_paid, "Amount paid"}, {inv.balance_due, "Balance due"}, {inv.discount_amount, "Discount amount"}};
    for (const auto& [value, label] : amounts)
        if (value < 0) return refusal(std::string(label) + " cannot be negative");
    if (auto s = require_percent_range(inv.discount_percent, "Discount percent"); !s) return s;
    if (inv.line_items.empty()) return refusal("Invoice must have at least one line item");
    for (std::size_t i = 0; i < inv.line_items.size(); ++i) {
        const auto& l = inv.line_items[i];
        const std::string n = "Line item " + std::to_string(i + 1);
        if (auto r = require_non_empty(l.description, n + " description"); !r) return r;
        // Written as a negated comparison so that NaN, which fails every comparison, is refused as
        // well.
        if (!(l.quantity > 0)) return refusal(n + " quantity must be greater than zero");
    }
    return {};
}

namespace {

// update_existing_invoice's checks and writes, in their own order.
Result<models::Invoice> rewrite_invoice(db::Database& db, models::Invoice inv) {
    if (auto r = validate_invoice_lines(inv); !r) return fail(r.error());
    if (auto r = parse_calendar_date_field(inv.invoice_date, "Invoice date"); !r) return fail(r.error());
    if (auto r = resolve_invoice_currency(db, inv); !r) return fail(r.error());
    if (!inv.id) return fail(AppError::validation("Invoice ID required"));
    const std::int64_t id = *inv.id;
    return db::with_transaction(db, [&]() -> Result<models::Invoice> {
        if (auto u = ensure_invoice_number_unique(db, inv.invoice_number, id); !u) return fail(u.error());
        // Loaded inside the transaction, because the status tests and the carried-over figures
        // below all rest on this row.
        auto stored = repo::load_invoice(db, id);
        if (!stored) return fail(stored.error());
        // A void is final: its payments were refunded, so reviving it would
        // post a receivable nobody owes.
        if (stored->status == models::InvoiceStatus::Void)
            return fail(AppError::validation("Invoice " + stored->invoice_number + " is void and can't be changed."));
        // Only void_invoice voids: it reverses the sale entry and refunds.
        if (inv.status == models::InvoiceStatus::Void)
            return fail(AppError::validation("Void the invoice instead — that reverses its entry."));
        // A posted invoice keeps its sale on the books until a void reverses it.
        if (inv.status == models::InvoiceStatus::Draft && invoice_status_posted(stored->status))
            return fail(AppError::validation(
                "A sent invoice can't go back to draft. Void it instead — that reverses its entry."));
        if (auto r = require_invoice_rows(db, inv); !r) return fail(r.error());
        if (auto r = charge_invoice_line_taxes(db, inv, LineTaxes::Checked, &*stored); !r) return fail(r.error());
        // Freight tax has to be known before the totals, which take it as an argument.
        auto freight_tax = invoice_freight_tax(db, inv);
        if (!freight_tax) return fail(freight_tax.error());
        recalculate_invoice_totals(inv, *freight_tax);
        // What was paid comes from the payments, never from the form.
        inv.amount_paid = stored->amount_paid;
        // The fee comes from the stored row, so whatever the form sent is overwritten. It is added
        // on top of the recalculated total: 100.00 from the lines, a fee of 15.00 and 40.00 paid
        // give a total of 115.00 and a balance of 75.00.
        inv.late_fee_amount = stored->late_fee_amount;
        inv.late_fee_applied_at = stored->late_fee_applied_at;
        inv.total = round_cents(inv.total + stored->late_fee_amount);
        inv.balance_due = round_cents(inv.total - inv.amount_paid);
        // Runs after the fee is added, since the limit is the final total, 115.00 in that example.
        if (auto v = settle_goods_in_return(inv.goods_services_value, inv.total, "invoice"); !v) return fail(v.error());
        // The write refreshes the balance from the payments and gives its
        // figures back in `inv`.
        if (auto r = update_invoice_tx(db, id, inv); !r) return fail(r.error());
        return inv;
    });
}

}  // namespace

Result<models::Invoice> update_existing_invoice(db::Database& db, models::Invoice inv) {
    // Copied first because the lambda moves the invoice away while the date is still needed as an
    // argument. The lambda is called on the spot, so closed_period_first receives a finished
    // result and not a function to run.
    const std::string date = inv.invoice_date;
    return ledger::closed_period_first(db, date, "invoice", [&]() -> Result<models::Invoice> {
        if (auto r = validate_invoice(inv, true); !r) return fail(r.error());
        return rewrite_invoice(db, std::move(inv));
    }());
}

// Voiding an already void invoice succeeds and returns it unchanged, so a repeated request does
// not run void_invoice_tx twice.
Result<models::Invoice> void_existing_invoice(db::Database& db, std::int64_t invoice_id) {
    return db::with_transaction(db, [&]() -> Result<models::Invoice> {
        auto inv = repo::load_invoice(db, invoice_id);
        if (!inv) return inv;
        if (inv->status == models::InvoiceStatus::Void) return inv;
        {
            auto g = db::lock_connection(db);
            // Finds a live payment whose received payment went to undeposited funds and is on no
            // deposit yet. Payments with no received payment drop out of the join and never block.
            // Only the lowest payment id is named, so with several waiting the user meets them one
            // at a time.
            auto waiting = rows::mapped(g->query_optional(
                "SELECT rp.receipt_number FROM payments p JOIN received_payments rp ON rp.id = p.received_payment_id "
                "WHERE p.invoice_id = ?1 AND p.voided_at IS NULL AND rp.to_undeposited_funds = 1 "
                "AND rp.deposit_id IS NULL ORDER BY p.id LIMIT 1",
                [](const db::Stmt& st) { return st.get_text(0); }, invoice_id));
            if (!waiting) return fail(waiting.error());
            // Two layers: the test above catches a failed query, this one asks whether a row was
            // found. No row means nothing is waiting and the void goes ahead.
            if (*waiting)
                return fail(AppError::validation("Payment " + **waiting +
                                                 " paid this invoice and is still waiting in Undeposited Funds. "
                                                 "Deposit it first, or remove " +
                                                 **waiting + " and record it again without this invoice."));
        }
        // The loaded record is handed over by name and then returned, so the caller gets it as
        // void_invoice_tx leaves it; a failure here fails the whole transaction.
        if (auto v = void_invoice_tx(db, invoice_id, *inv); !v) return fail(v.error());
        return inv;
    });
}

}  // namespace qv::sales
