/*
 * Checks, books, lists and removes payments received from customers. Receiving and removing run
 * their database checks and their writes in one transaction, so what was checked is what gets
 * changed and a refusal leaves the books as they were; the rows themselves are written by the
 * functions of received_payment_bodies. The audit log is written after the transaction has
 * succeeded and its result is dropped, so a failing log does not turn a stored payment into an
 * error. Amounts are rounded to cents first, and comparisons between them allow half a cent for
 * floating-point noise.
 */
#include "services/sales/received_payments.hpp"
#include "repositories/settings/settings_rows.hpp"

#include <fmt/format.h>

#include <cmath>
#include <set>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/received_payment.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/payment_rows.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/sales/received_payment_bodies.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/sales/statement_texts.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::sales {

namespace {

constexpr std::string_view kReceiptAuditTable = "received_payments";

// Turns a text of blanks into none. A blank reference would otherwise reach the payment's
// description as a pair of empty brackets.
std::optional<std::string> received_text_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto t = util::trim_blanks(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// Steps 5 to 9 of the checks: the accepted applications and their total.
Result<std::vector<sales::ReceivedApplication>> accepted_applications(db::Database& db,
                                                                         const models::NewReceivedPayment& p,
                                                                         const std::string& home) {
    // Keeps the order of the request, which becomes the order of the payments rows and of the
    // invoice numbers in the description. The first application that breaks a rule refuses the
    // whole payment.
    std::vector<sales::ReceivedApplication> accepted;
    std::set<std::int64_t> seen;
    for (const auto& app : p.applications) {
        // Rounding comes before the tests, so 0.004 and -0.004 both count as zero and are skipped
        // rather than refused.
        const double a = round_cents(app.amount);
        // A zero line is passed over before the duplicate test and the invoice lookup, so it may
        // name an invoice that is listed again or is gone.
        if (std::abs(a) < 0.005) continue;
        if (a < 0) return fail(AppError::validation("An amount applied to an invoice can't be negative"));
        // Two lines for one invoice would each be held against the full balance below and could
        // pass singly while being too much together.
        if (seen.contains(app.invoice_id)) return fail(AppError::validation("The same invoice is listed twice"));
        auto inv = repo::load_invoice(db, app.invoice_id);
        if (!inv)
            return fail(AppError::validation(fmt::format("Invoice {} no longer exists", app.invoice_id)));
        const auto& n = inv->invoice_number;
        if (inv->customer_id != p.customer_id)
            return fail(AppError::validation("Invoice " + n + " belongs to another customer"));
        if (inv->status == models::InvoiceStatus::Draft)
            return fail(AppError::validation("Invoice " + n +
                                             " is still a draft. Send it, or record the payment on the invoice itself."));
        if (inv->status == models::InvoiceStatus::Void) return fail(AppError::validation("Invoice " + n + " is void"));
        // The booking posts one debit and one credit of the same amount and has no line for an
        // exchange difference, so invoices in another currency are turned away.
        if (settings::is_foreign_currency(inv->currency_code, home))
            return fail(AppError::validation("Invoice " + n + " is in " + inv->currency_code +
                                             ". Record its payment on the invoice, so the exchange difference posts."));
        // With 80.00 owed, 80.00 passes and 80.01 is refused, since the limit is 80.005.
        if (a > inv->balance_due + 0.005)
            return fail(AppError::validation(
                fmt::format("{:.2f} is more than the {:.2f} still owed on invoice {}", a, inv->balance_due, n)));
        seen.insert(app.invoice_id);
        accepted.push_back({n, app.invoice_id, a});
    }
    // Tested before the sums below, where a negative use would offset a positive one and hide an
    // excess.
    for (const auto& use : p.credit_uses)
        if (use.amount < -0.005) return fail(AppError::validation("A credit used can't be negative"));
    // A second pass, because money and credits may each fit an invoice and still exceed it
    // together: with 100 owed, 80 paid and 30 of credit come to 110 and are refused. It looks at
    // the invoices this payment pays, not at those named in a credit use alone.
    for (const auto& a : accepted) {
        auto inv = repo::load_invoice(db, a.invoice_id);
        if (!inv) return fail(inv.error());
        double credit = 0;
        for (const auto& use : p.credit_uses)
            if (use.invoice_id == a.invoice_id) credit += use.amount;
        credit = round_cents(credit);
        // With no credit on the invoice the first pass has already compared the amount with the
        // balance.
        if (credit > 0.005 && credit + a.amount > inv->balance_due + 0.005)
            return fail(AppError::validation(fmt::format("{:.2f} paid and {:.2f} of credit is more than the {:.2f} "
                                                         "still owed on invoice {}",
                                                         a.amount, credit, inv->balance_due, a.invoice_number)));
    }
    return accepted;
}

// The undeposited flag wins over a bank account given with it. With neither, the money goes to the
// default account numbered 1010.
Result<std::int64_t> receipt_deposit_account(db::Database& db, const models::NewReceivedPayment& p) {
    if (p.to_undeposited_funds) return ledger::account_id_for_default_number(db, "1050");
    if (p.bank_account_id) return banking::bank_ledger_account_id(db, *p.bank_account_id);
    return ledger::account_id_for_default_number(db, "1010");
}

}  // namespace

// Gives the text the audit log keeps as the new values of a booked payment and the old values of a
// removed one.
std::optional<std::string> received_payment_json_text(const models::ReceivedPayment& receipt) {
    return json::write(receipt);
}

Result<std::vector<models::ReceivedPaymentLine>> received_payment_lines(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::fetch_received_payment_lines(g.conn(), id);
}

Result<models::ReceivedPayment> get_received_payment(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_received_payment(g.conn(), id);
}

// Holds the lock from the list to the last of its lines, so other users of the connection cannot
// change a payment in between. The lines take one more query per payment, so the cost grows with
// the limit.
Result<std::vector<models::ReceivedPayment>> get_received_payments(db::Database& db,
                                                                   std::optional<std::int64_t> customer_id,
                                                                   std::int64_t limit) {
    auto g = db::lock_connection(db);
    // A limit of zero or less becomes 1; in SQLite a negative LIMIT would mean no limit at all.
    auto list = repo::list_received_payments(g.conn(), customer_id, limit < 1 ? 1 : limit);
    if (!list) return list;
    for (auto& r : *list) {
        auto lines = repo::fetch_received_payment_lines(g.conn(), r.id);
        if (!lines) return fail(lines.error());
        r.lines = std::move(*lines);
    }
    return list;
}

Result<std::vector<models::OpenInvoiceForPayment>> get_open_invoices_for_payment(db::Database& db,
                                                                                 std::int64_t customer_id) {
    // Fetched before the lock is taken and handed to the query; accepted_applications compares
    // invoice currencies with the same setting.
    const std::string home = settings::home_currency_code(db);
    auto g = db::lock_connection(db);
    return repo::fetch_open_invoices_for_payment(g.conn(), customer_id, home);
}

// The date and the amount are checked before the transaction opens, as they need nothing from the
// database. The rest is checked inside it, where the invoices' balances cannot change between the
// check and the booking.
Result<models::ReceivedPayment> receive_customer_payment(db::Database& db, const models::NewReceivedPayment& p) {
    if (auto d = parse_calendar_date_field(p.payment_date, "Payment date"); !d) return fail(d.error());
    if (auto r = check_amount_limit(p.amount, "Payment amount"); !r) return fail(r.error());
    const double amount = round_cents(p.amount);
    // Tests the rounded amount, so 0.004 is refused as zero. Written as a negation, the test
    // refuses a NaN as well, which amount <= 0 would let through.
    if (!(amount > 0)) return fail(AppError::validation("Payment amount must be positive"));
    auto stored = db::with_transaction(db, [&](db::Connection& conn) -> Result<models::ReceivedPayment> {
        // Serves as the check that the customer exists and supplies the name for the description.
        auto customer = sales::customer_address_lines(db, p.customer_id);
        if (!customer) return fail(AppError::validation("Choose the customer who paid"));
        if (!p.to_undeposited_funds)
            if (auto r = db::require_row(conn, "bank_accounts", p.bank_account_id, "Bank account"); !r)
                return fail(r.error());
        const std::string home = settings::home_currency_code(db);
        auto accepted = accepted_applications(db, p, home);
        if (!accepted) return fail(accepted.error());
        double total = 0;
        for (const auto& a : *accepted) total += a.amount;
        total = round_cents(total);
        // Invoices may take less than was received but not more: 80 and 30 against 100 received
        // are refused, while 80 alone leaves 20 on account.
        if (total > amount + 0.005)
            return fail(AppError::validation(
                fmt::format("The invoices take {:.2f}, more than the {:.2f} received", total, amount)));
        // Both accounts are looked up before the first write, so a missing one ends the call with
        // nothing booked.
        auto deposit = receipt_deposit_account(db, p);
        if (!deposit) return fail(deposit.error());
        auto receivable = ledger::account_id_for_default_number(db, "1100");
        if (!receivable) return fail(receivable.error());
        sales::ReceivedPaymentBooking b;
        b.customer_id = p.customer_id;
        b.customer_name = customer->name;
        b.payment_date = p.payment_date;
        b.amount = amount;
        b.payment_method = p.payment_method.value_or("");
        b.reference_number = received_text_or_none(p.reference_number);
        b.notes = received_text_or_none(p.notes);
        b.to_undeposited_funds = p.to_undeposited_funds;
        // A bank account sent along with the undeposited flag is dropped here, which keeps the
        // stored row in line with the account debited.
        if (!p.to_undeposited_funds) b.bank_account_id = p.bank_account_id;
        // Empties the accepted list, so the total had to be summed before this.
        b.applications = std::move(*accepted);
        // Not below zero, because both figures are in whole cents and the total was held to the
        // amount above.
        b.unapplied = round_cents(amount - total);
        b.credit_uses = p.credit_uses;
        b.deposit_account_id = *deposit;
        b.receivable_account_id = *receivable;
        auto id = sales::receive_customer_payment_tx(db, b);
        if (!id) return fail(id.error());
        // Read back inside the transaction, so the caller gets the payment as stored, and a failed
        // read fails the booking too.
        return repo::load_received_payment(conn, *id);
    });
    // Past this point the payment is stored, and the audit row can take its id and its final
    // values.
    if (!stored) return stored;
    (void)ledger::write_audit_log(db, kReceiptAuditTable, stored->id, ledger::kAuditInsert, std::nullopt,
                                  received_payment_json_text(*stored).value_or(""));
    return stored;
}

// Refuses whenever something later was built on the payment: a return, a bank deposit, a finalized
// reconciliation, a used credit or a voided invoice. The checks come before the first delete, and
// the refusals name the payment so the user knows what to undo first.
Status delete_received_payment(db::Database& db, std::int64_t id) {
    // Declared outside the transaction because the audit row is written after it, when the payment
    // can no longer be loaded.
    std::optional<std::string> old_values;
    auto done = db::with_transaction(db, [&](db::Connection& conn) -> Status {
        auto r = repo::load_received_payment(conn, id);
        if (!r) return fail(r.error());
        const auto& n = r->receipt_number;
        if (r->bounced_at)
            return fail(AppError::validation(
                n + " was returned by the bank. Undo the return first if the payment itself was entered wrong."));
        if (r->deposit_number)
            return fail(AppError::validation("Payment " + n + " was taken to the bank in deposit " + *r->deposit_number +
                                             ". Delete that deposit first, then remove the payment."));
        if (r->journal_entry_id && ledger::count_reconciled_lines(db, *r->journal_entry_id) > 0)
            return fail(AppError::validation("Payment " + n +
                                             " has cleared the bank in a finalized reconciliation, so it can't be "
                                             "removed."));
        // Compares what was left on account with what remains of it: 50 left and 30 remaining
        // means 20 was used, and deleting the credit would leave that use without its source. An
        // untouched credit passes.
        if (r->credit_id && r->unapplied_amount > r->credit_remaining + 0.005)
            return fail(AppError::validation("Part of what " + n +
                                             " left on account has since been applied to an invoice or refunded, so "
                                             "the payment can't be removed."));
        // Looks for a payments row marked voided and takes the first by id, so the message names
        // one invoice even if several were voided.
        auto voided = rows::mapped(conn.query_optional(
            "SELECT i.invoice_number FROM payments p JOIN invoices i ON i.id = p.invoice_id "
            "WHERE p.received_payment_id = ?1 AND p.voided_at IS NOT NULL ORDER BY p.id LIMIT 1",
            [](const db::Stmt& st) { return st.get_text(0); }, id));
        if (!voided) return fail(voided.error());
        // The outer value says whether the query ran, the inner one whether a row was found; no
        // row means nothing was voided.
        if (*voided)
            return fail(AppError::validation("Invoice " + **voided + " was voided after " + n +
                                             " paid it, and the void refunded that part. The payment can't be "
                                             "removed now."));
        // Goes by the payment's own date, not today's, since removal takes the entry out of that
        // period.
        if (auto open = ledger::ensure_open_period(conn, r->payment_date, "removing a payment"); !open) return open;
        // Collected now because the removal deletes these rows and then needs their invoice ids to
        // refresh the balances.
        auto rows_of = rows::mapped(conn.query_all("SELECT id, invoice_id FROM payments WHERE received_payment_id = ?1 "
                                                   "ORDER BY id",
                                                   &repo::read_payment_invoice_pair, id));
        if (!rows_of) return fail(rows_of.error());
        // Taken as the last step before the delete, so a refused removal has no old values to log.
        old_values = received_payment_json_text(*r);
        return sales::delete_received_payment_tx(db, id, r->credit_id, *rows_of);
    });
    if (!done) return done;
    (void)ledger::write_audit_log(db, kReceiptAuditTable, id, ledger::kAuditDelete, old_values.value_or(""),
                                  std::nullopt);
    return {};
}

}  // namespace qv::sales
