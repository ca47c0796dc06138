/*
 * Charges late fees on an invoice and takes them off again. apply_late_fee settles the date, runs
 * its checks and works out the amount, then hands over to charge_late_fee, which changes the row
 * and posts the entry. The row's late_fee_applied_at ties charges and removals together: a charge
 * sets it, a later charge measures the repeat interval from it, and a removal clears it. Removal
 * changes the row alone, so its caller has to reverse the entries from open_late_fee_entries in
 * the same transaction.
 */
#include "services/sales/late_fees.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_notices.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/sales/invoice_posting.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::sales {

Result<std::string> parse_late_fee_date(std::string_view text) {
    auto d = dates::parse_civil_date(util::trim_blanks(text));
    if (!d) return fail(AppError::validation("'" + std::string(text) + "' isn't a date (YYYY-MM-DD)."));
    // The fixed zero-padded form lets apply_late_fee compare dates as plain text.
    return dates::format_civil_date(*d);
}

// At 1.5 percent a base of 200.00 gives 3.00; a flat fee ignores the base. The 0 for an unknown
// type makes apply_late_fee refuse the charge.
double late_fee_for_balance(std::string_view type, double base, double value) {
    if (type == "flat") return value;
    if (type == "percent") return round_cents(base * value / 100.0);
    return 0.0;
}

bool invoice_owes_nothing(const models::Invoice& inv) {
    using S = models::InvoiceStatus;
    return inv.status == S::Draft || inv.status == S::Paid || inv.status == S::Void || inv.balance_due <= 0.005;
}

Result<models::LateFeeResult> apply_late_fee(db::Database& db, std::int64_t invoice_id, std::string_view date) {
    auto fee_date = parse_late_fee_date(date);
    if (!fee_date) return fail(fee_date.error());
    // The checks read what the charge relies on (the invoice's state and
    // balance, its last fee, the settings), so they and the charge are one
    // transaction: no payment, void or waiver comes between them.
    return db::with_transaction(db, [&]() -> Result<models::LateFeeResult> {
        auto inv = repo::load_invoice(db, invoice_id);
        if (!inv) return fail(inv.error());
        auto settings = settings::load_company_settings(db);
        if (!settings) return fail(settings.error());
        if (!settings->late_fee_enabled) return fail(AppError::validation("Late fees are not enabled"));
        if (invoice_owes_nothing(*inv))
            return fail(AppError::validation("Invoice " + inv->invoice_number +
                                             " has nothing overdue to charge a late fee on."));
        if (*fee_date < inv->invoice_date)
            return fail(
                AppError::validation("A late fee can't be dated before the invoice (" + inv->invoice_date + ")."));
        // A first fee, or one after a waiver, has no date here and skips the interval check.
        if (inv->late_fee_applied_at) {
            if (settings->late_fee_repeat_days < 1)
                return fail(AppError::validation("Late fee already applied to this invoice"));
            // The first ten characters are the day, so a stored value with a time after it still
            // parses.
            const std::string& last = *inv->late_fee_applied_at;
            auto last_date =
                dates::parse_civil_date(std::string_view(last).substr(0, std::min<std::size_t>(10, last.size())));
            if (!last_date) return fail(AppError::validation("Unreadable late fee date '" + last + "'."));
            auto next = dates::add_days(*last_date, settings->late_fee_repeat_days);
            if (!next) return fail(AppError::validation("Unreadable late fee date '" + last + "'."));
            const std::string next_text = dates::format_civil_date(*next);
            // The day the interval ends is itself allowed: after a fee on the 1st with a 30-day
            // repeat, the 31st passes and the 30th is refused.
            if (next_text > *fee_date)
                return fail(AppError::validation("The next late fee on invoice " + inv->invoice_number +
                                                 " can be charged from " + next_text + "."));
        }
        // One rounding to cents, so the row, the entry and later payments agree.
        const double fee = round_cents(late_fee_for_balance(settings->late_fee_type,
                                                            std::max(inv->balance_due - inv->late_fee_amount, 0.0),
                                                            settings->late_fee_value));
        // Fees don't compound: with 105.00 due, 5.00 of it fees, 2 percent gives 2.00. When
        // payments have brought the balance below the fees, the base is 0, so a percent fee stops
        // here while a flat one still goes through.
        if (fee <= 0) return fail(AppError::validation("Late fee amount is zero"));
        if (auto c = charge_late_fee(db, invoice_id, fee, *fee_date, *inv); !c) return fail(c.error());
        models::LateFeeResult out;
        out.invoice_id = invoice_id;
        out.invoice_number = inv->invoice_number;
        out.customer_name = inv->customer_name.value_or("");
        out.late_fee_amount = fee;
        out.new_balance_due = round_cents(inv->balance_due + fee);
        return out;
    });
}

Result<std::int64_t> charge_late_fee(db::Database& db, std::int64_t invoice_id, double fee, std::string_view date,
                                     const models::Invoice& invoice) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        if (auto a = add_late_fee_to_invoice(db, invoice_id, date, fee); !a) return fail(a.error());
        // The invoice passed on is the caller's copy, read before the fee was added to the row.
        return ledger::post_late_fee_entry(db, invoice, date, fee);
    });
}

Status add_late_fee_to_invoice(db::Database& db, std::int64_t invoice_id, std::string_view date, double fee) {
    auto g = db::lock_connection(db);
    // Fees add up in late_fee_amount, but the date is overwritten, so the row knows just the
    // latest one. The statement checks no status itself; that is left to the caller.
    return rows::written(g->execute(
        "UPDATE invoices SET late_fee_amount = ROUND(COALESCE(late_fee_amount, 0) + ?1, 2), late_fee_applied_at = ?3, "
        "total = ROUND(total + ?1, 2), balance_due = ROUND(balance_due + ?1, 2), "
        "status = CASE WHEN status IN ('sent', 'viewed') THEN 'overdue' ELSE status END, "
        "updated_at = datetime('now') WHERE id = ?2",
        fee, invoice_id, date));
}

Status remove_invoice_late_fee(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    // SQLite evaluates every right-hand side against the row as it was, so late_fee_amount can be
    // zeroed in the same statement that subtracts it. With 5.00 due and 5.00 of fees, the balance
    // becomes 0 and the status paid; a paid_at already there is kept.
    return rows::written(g->execute(
        "UPDATE invoices SET total = ROUND(total - COALESCE(late_fee_amount, 0), 2), "
        "balance_due = ROUND(balance_due - COALESCE(late_fee_amount, 0), 2), "
        "status = CASE WHEN balance_due - COALESCE(late_fee_amount, 0) <= 0.005 THEN 'paid' ELSE status END, "
        "paid_at = CASE WHEN balance_due - COALESCE(late_fee_amount, 0) <= 0.005 "
        "THEN COALESCE(paid_at, datetime('now')) ELSE paid_at END, "
        "late_fee_amount = 0, late_fee_applied_at = NULL, updated_at = datetime('now') WHERE id = ?1",
        invoice_id));
}

Result<std::vector<std::int64_t>> open_late_fee_entries(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    // Leaving out reversed entries keeps a second waiver from reversing them twice: after a fee, a
    // waiver and another fee, just the last fee's entry is returned.
    return rows::mapped(g->query_all(
        "SELECT je.id FROM journal_entries je WHERE je.source_type = 'late_fee' AND je.source_id = ?1 "
        "AND NOT EXISTS (SELECT 1 FROM journal_entries r WHERE r.reverses_entry_id = je.id) ORDER BY je.id",
        [](const db::Stmt& st) { return st.get_int64(0); }, invoice_id));
}

Status record_invoice_reminder(db::Database& db, std::int64_t invoice_id,
                               const std::optional<std::string>& next_reminder_date) {
    auto g = db::lock_connection(db);
    // A missing count is taken as 0, so the first reminder makes it 1. Passing no next date also
    // clears one set earlier.
    return rows::written(g->execute(
        "UPDATE invoices SET last_reminder_sent_at = datetime('now'), reminder_count = COALESCE(reminder_count, 0) + 1, "
        "next_reminder_date = ?1, updated_at = datetime('now') WHERE id = ?2",
        next_reminder_date, invoice_id));
}

}  // namespace qv::sales
