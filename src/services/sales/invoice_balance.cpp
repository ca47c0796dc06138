/*
 * Recomputes what an invoice has been paid and still owes from its payment and credit rows, picks
 * the status that follows, and writes the three back only when something changed. The refresh
 * calls the save while still holding its own connection lock, so that lock must be one the same
 * thread can take again.
 */
#include "services/sales/invoice_balance.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/standing_write_sql.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_status.hpp"
#include "util/money.hpp"

namespace qv::sales {

Status save_invoice_payment_state(db::Database& db, const models::Invoice& inv) {
    if (!inv.id) return fail(AppError::validation("Invoice ID required"));
    auto g = db::lock_connection(db);
    // IS NOT also compares NULL, so a stored NULL counts as different and gets overwritten, where
    // <> would skip the row.
    return rows::written(g->execute(
        "UPDATE invoices SET amount_paid = ?1, balance_due = ?2, status = ?3, " QV_STANDING_WITH_STATUS_SQL("?3") ", "
        "paid_at = CASE WHEN ?3 = 'paid' THEN datetime('now') ELSE paid_at END, updated_at = datetime('now') "
        "WHERE id = ?4 AND (amount_paid IS NOT ?1 OR balance_due IS NOT ?2 OR status IS NOT ?3)",
        inv.amount_paid, inv.balance_due, std::string(invoice_status_word(inv.status)), *inv.id));
}

Result<models::Invoice> refresh_invoice_balance(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    auto inv = repo::load_invoice(db, invoice_id);
    if (!inv) return inv;
    // A void invoice owes and has paid nothing: its payments were refunded.
    if (inv->status == models::InvoiceStatus::Void) return inv;
    // Two separate subqueries, because joining both tables would multiply rows: with two payments
    // and three credits each payment would count three times.
    auto sums = rows::mapped(g->query_row(
        "SELECT (SELECT COALESCE(SUM(amount), 0) FROM payments WHERE invoice_id = ?1), "
        "(SELECT COALESCE(SUM(amount), 0) FROM customer_credit_applications WHERE invoice_id = ?1)",
        [](const db::Stmt& st) { return std::pair{st.get_double(0), st.get_double(1)}; }, invoice_id));
    if (!sums) return fail(sums.error());
    const double payments = round_cents(sums->first);
    const double credits = round_cents(sums->second);
    inv->amount_paid = payments;
    inv->balance_due = round_cents(inv->total - payments - credits);
    if (invoice_status_posted(inv->status)) {
        using S = models::InvoiceStatus;
        // Paid is tested first, so an overpaid invoice with a negative balance is paid too. Of
        // 100, a payment of 30 leaves 70 and gives partial; once no payment or credit remains it
        // returns to sent.
        if (inv->balance_due <= 0.01) inv->status = S::Paid;
        else if (payments > 0.01 || credits > 0.01) inv->status = S::Partial;
        else if (inv->status == S::Partial || inv->status == S::Paid) inv->status = S::Sent;
    }
    if (auto s = save_invoice_payment_state(db, *inv); !s) return fail(s.error());
    return inv;
}

}  // namespace qv::sales
