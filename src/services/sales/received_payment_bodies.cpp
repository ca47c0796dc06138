/*
 * Writes the rows of a customer payment spread over invoices, and takes them away again. Booking
 * goes from the journal entry to the receipt, then to the payments rows and the leftover credit,
 * because the later rows store the ids of the earlier ones; removal clears those links before it
 * deletes what they point to. A failed statement returns at once and undoes nothing here, so the
 * caller has to roll its transaction back. The connection lock is let go before the ledger and
 * invoice helpers run, and invoice balances are refreshed after the payments rows have changed.
 */
#include "services/sales/received_payment_bodies.hpp"

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "services/sales/invoice_balance.hpp"
#include "services/sales/invoice_credits.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"

namespace qv::sales {

namespace {

// Takes (payment id, invoice id) pairs and uses just the invoice id, since both callers have
// already deleted the payments rows. An invoice that occurs in two pairs is refreshed twice. The
// first failure stops the loop.
Status refresh_rows(db::Database& db, std::span<const std::pair<std::int64_t, std::int64_t>> rows_of) {
    for (const auto& [payment, invoice] : rows_of) {
        (void)payment;
        auto r = refresh_invoice_balance(db, invoice);
        if (!r) return fail(r.error());
    }
    return {};
}

// The caller passes 0 for the side that is not used and sets line_order itself.
models::JournalEntryLine receipt_line(std::int64_t account, double debit, double credit, const std::string& memo) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = memo;
    return l;
}

}  // namespace

Result<std::string> next_payment_receipt_number(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::next_series_number(g.conn(), repo::DocumentSeries::ReceivedPayment);
}

// With reference 1042, two invoices and 20 left over the text reads "PMT-1000 from Customer A
// (1042): INV-7, INV-9, 20.00 on account". With neither invoices nor a rest the colon is left off
// too.
std::string received_payment_description(const ReceivedPaymentBooking& b, const std::string& receipt) {
    std::string d = receipt + " from " + b.customer_name;
    if (b.reference_number) d += " (" + *b.reference_number + ")";
    std::vector<std::string> parts;
    for (const auto& a : b.applications) parts.push_back(a.invoice_number);
    // The rest is rounded to cents, so one cent passes this test while floating-point noise around
    // zero does not. The booking tests with the same limit, so the text mentions a rest exactly
    // when a credit row is written.
    if (b.unapplied > 0.005) parts.push_back(fmt::format("{:.2f} on account", b.unapplied));
    if (!parts.empty()) d += ": " + fmt::format("{}", fmt::join(parts, ", "));
    return d;
}

Result<std::int64_t> receive_customer_payment_tx(db::Database& db, const ReceivedPaymentBooking& b) {
    // Needed before the first write: the number goes into the entry's memo, the receipt row, the
    // notes of the payments rows and the credit.
    auto receipt = next_payment_receipt_number(db);
    if (!receipt) return fail(receipt.error());
    const std::string memo = received_payment_description(b, *receipt);
    // The entry is posted without a source id, because the receipt it belongs to has no id yet;
    // the UPDATE of journal_entries below fills it in.
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = b.payment_date;
    e.description = memo;
    e.source_type = "received_payment";
    e.is_posted = true;
    // Both lines carry the whole amount, the part left on account included. For 100 received and
    // 80 applied, receivables are credited 100, and the 20 stands as a customer credit with no
    // entry of its own.
    e.lines.push_back(receipt_line(b.deposit_account_id, b.amount, 0, memo));
    e.lines.push_back(receipt_line(b.receivable_account_id, 0, b.amount, memo));
    e.lines[0].line_order = 1;
    e.lines[1].line_order = 2;
    auto entry = ledger::post_new_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!entry) return fail(entry.error());
    std::int64_t receipt_id = 0;
    {
        // The block ends the lock before the balances are refreshed and the credits applied.
        auto g = db::lock_connection(db);
        auto r = g->execute(
            "INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, payment_method, "
            "reference_number, bank_account_id, to_undeposited_funds, journal_entry_id, notes) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            *receipt, b.customer_id, b.payment_date, b.amount, b.payment_method, b.reference_number,
            b.bank_account_id, b.to_undeposited_funds, *entry, b.notes);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        // Has to be read before the next INSERT on this connection, which would replace it with
        // the id of a payments row.
        receipt_id = g->last_insert_rowid();
        // Ties the entry to its receipt. Removal later asks the ledger for the entries of this
        // source type and id, so an entry left without the id would not match.
        if (auto u = rows::written(g->execute("UPDATE journal_entries SET source_id = ?1, customer_id = ?2 WHERE id = ?3",
                                              receipt_id, b.customer_id, *entry));
            !u)
            return fail(u.error());
        // The rows all share the one entry and receipt id. The amounts are split here, but the
        // ledger is posted once.
        for (const auto& a : b.applications)
            if (auto i = rows::written(g->execute(
                    "INSERT INTO payments (invoice_id, payment_date, amount, payment_method, reference_number, "
                    "bank_account_id, to_undeposited_funds, notes, journal_entry_id, received_payment_id) VALUES "
                    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                    a.invoice_id, b.payment_date, a.amount, b.payment_method, b.reference_number, b.bank_account_id,
                    b.to_undeposited_funds, "Part of " + *receipt, *entry, receipt_id));
                !i)
                return fail(i.error());
        if (b.unapplied > 0.005) {
            if (auto c = rows::written(g->execute(
                    "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
                    "status, notes, journal_entry_id) VALUES (?1, ?2, ?3, ?4, 0, 'open', ?5, ?6)",
                    *receipt, b.customer_id, b.payment_date, b.unapplied, "Unapplied from payment " + *receipt,
                    *entry));
                !c)
                return fail(c.error());
            // The receipt was inserted before its credit existed, so the link back is added now.
            // Removal and the undo of a return reach the credit through it.
            const std::int64_t credit_id = g->last_insert_rowid();
            if (auto u = rows::written(
                    g->execute("UPDATE received_payments SET credit_id = ?1 WHERE id = ?2", credit_id, receipt_id));
                !u)
                return fail(u.error());
        }
    }
    // Refreshed before the credit uses, so that those meet balances that already count this
    // payment.
    for (const auto& a : b.applications)
        if (auto r = refresh_invoice_balance(db, a.invoice_id); !r) return fail(r.error());
    if (auto c = apply_customer_credits_tx(db, b.credit_uses, b.customer_id); !c) return fail(c.error());
    return receipt_id;
}

// The caller must collect payment_rows and credit_id beforehand: the first two statements delete
// the rows that name the invoices and clear the column that names the credit.
Status delete_received_payment_tx(db::Database& db, std::int64_t id, std::optional<std::int64_t> credit_id,
                                  std::span<const std::pair<std::int64_t, std::int64_t>> payment_rows) {
    {
        auto g = db::lock_connection(db);
        if (auto d = rows::written(g->execute("DELETE FROM payments WHERE received_payment_id = ?1", id)); !d) return d;
        // Drops the receipt's references to its credit and entry, so that where foreign keys are
        // enforced it does not block their deletion below.
        if (auto u = rows::written(g->execute(
                "UPDATE received_payments SET credit_id = NULL, journal_entry_id = NULL WHERE id = ?1", id));
            !u)
            return u;
        if (credit_id)
            if (auto d = rows::written(g->execute("DELETE FROM customer_credits WHERE id = ?1", *credit_id)); !d)
                return d;
    }
    // Runs outside the lock blocks and before the receipt itself goes, while the id the entries
    // were booked under still has its row.
    if (auto d = ledger::delete_source_entries(db, "received_payment", id); !d) return d;
    {
        auto g = db::lock_connection(db);
        if (auto d = rows::written(g->execute("DELETE FROM received_payments WHERE id = ?1", id)); !d) return d;
    }
    // Comes last, when the deleted rows can no longer count towards the balances.
    return refresh_rows(db, payment_rows);
}

// return_rows are the payments rows the return added, not those of the original payment, which
// stay. For a kind other than "received_payment" there is no receipt or credit to restore, so just
// the rows, the entries and the balances are dealt with.
Status undo_returned_check_tx(db::Database& db, std::span<const std::pair<std::int64_t, std::int64_t>> return_rows,
                              std::string_view returned_kind, std::int64_t document_id) {
    const bool received = returned_kind == "received_payment";
    {
        auto g = db::lock_connection(db);
        for (const auto& [payment, invoice] : return_rows) {
            (void)invoice;
            if (auto d = rows::written(g->execute("DELETE FROM payments WHERE id = ?1", payment)); !d) return d;
        }
        if (received) {
            if (auto u = rows::written(g->execute(
                    "UPDATE received_payments SET bounced_at = NULL, bounce_journal_entry_id = NULL WHERE id = ?1",
                    document_id));
                !u)
                return u;
            // Works the credit out afresh from the rows still there: a receipt of 100 with 80 in
            // payments rows gives 20, and one with no rows gives the full 100 through COALESCE.
            // The return's rows must be gone by now, or the sum would include those linked to the
            // receipt. A receipt without a credit yields NULL in the last subquery and so matches
            // no credit.
            if (auto u = rows::written(g->execute(
                    "UPDATE customer_credits SET amount = (SELECT rp.amount - COALESCE((SELECT SUM(p.amount) FROM "
                    "payments p WHERE p.received_payment_id = rp.id), 0) FROM received_payments rp WHERE rp.id = ?1), "
                    "status = 'open', updated_at = datetime('now') "
                    "WHERE id = (SELECT credit_id FROM received_payments WHERE id = ?1)",
                    document_id));
                !u)
                return u;
        }
    }
    // The return has source types of its own, so the entry of the original payment is left in
    // place.
    if (auto d = ledger::delete_source_entries(db, received ? "returned_received_payment" : "returned_check",
                                               document_id);
        !d)
        return d;
    return refresh_rows(db, return_rows);
}

// Writes no receipt row itself: the applications go one by one through record_invoice_payment, and
// whatever was recorded before a failure is left to the caller's rollback.
Result<std::int64_t> import_received_payment_tx(db::Database& db, const ImportedPayment& in) {
    std::optional<std::int64_t> first;
    for (const auto& a : in.applications) {
        // Skips amounts up to half a cent, negative ones included.
        if (a.amount <= 0.005) continue;
        models::Payment p;
        p.invoice_id = a.invoice_id;
        p.amount = a.amount;
        p.payment_date = in.payment_date;
        p.payment_method = in.payment_method;
        p.reference_number = in.reference_number;
        p.notes = in.memo;
        p.bank_account_id = in.bank_account_id;
        // Derived from the bank account, so the two cannot contradict each other.
        p.to_undeposited_funds = !in.bank_account_id.has_value();
        auto recorded = record_invoice_payment(db, p);
        if (!recorded) return fail(recorded.error());
        // The first payment recorded stands for the whole import. With amounts 0, 50 and 30 the
        // row of the 50 gets the outside id and its id is returned; the row of the 30 carries no
        // outside id.
        if (!first) {
            first = recorded->id;
            if (in.external_ref) {
                auto g = db::lock_connection(db);
                if (auto u = rows::written(
                        g->execute("UPDATE payments SET external_ref = ?1 WHERE id = ?2", *in.external_ref, *first));
                    !u)
                    return fail(u.error());
            }
        }
    }
    // Reached with nothing written, either because the list was empty or because its amounts were
    // all skipped.
    if (!first) return fail(AppError::validation("The payment applies nothing."));
    return *first;
}

}  // namespace qv::sales
