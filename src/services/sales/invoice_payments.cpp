/*
 * Books, loads and removes payments, keeping three records in step: the payments row, the journal
 * entry whose source is "payment" with that row's id, and the invoice's balance.
 * record_invoice_payment checks and rounds the amount, then hands over to post_invoice_payment,
 * which inserts the row, refreshes the invoice and posts the entry. delete_invoice_payment makes
 * its refusals, then remove_invoice_payment takes away the entry and the row and refreshes again.
 * The two inner functions open no transaction and repeat none of those checks, so another caller
 * must provide both.
 */
#include "services/sales/invoice_payments.hpp"
#include "repositories/settings/settings_rows.hpp"

#include <cmath>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/payment_rows.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/sales/invoice_balance.hpp"
#include "services/sales/invoice_sync.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/currencies.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::sales {

namespace {

models::JournalEntryLine payment_line(std::int64_t account, double debit, double credit, std::string memo) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = std::move(memo);
    return l;
}

// Undeposited funds wins over a bank account named on the same payment, in line with the insert
// below, which then stores no bank account. With neither, the money goes to 1010.
Result<std::int64_t> payment_cash_account(db::Database& db, const models::Payment& p) {
    if (p.to_undeposited_funds) return ledger::account_id_for_default_number(db, "1050");
    if (p.bank_account_id) return banking::bank_ledger_account_id(db, *p.bank_account_id);
    return ledger::account_id_for_default_number(db, "1010");
}

}  // namespace

// Looks at the payment alone. Whether the invoice exists, is void or owes that much is tested in
// record_invoice_payment.
std::optional<std::string> validate_payment(const models::Payment& p) {
    if (auto r = parse_calendar_date_field(p.payment_date, "Payment date"); !r) return format_app_error(r.error());
    if (!(p.amount > 0)) return format_app_error(AppError::validation("Payment amount must be greater than zero"));
    return std::nullopt;
}

// `inv` is overwritten on the way: on success the caller holds the refreshed invoice, but after a
// failure it may keep changes, such as the Sent status, that the rollback took out of the
// database.
Result<std::int64_t> post_invoice_payment(db::Database& db, models::Invoice& inv, const models::Payment& p) {
    if (inv.status == models::InvoiceStatus::Draft) {
        // The receivable a payment settles must be on the books first.
        inv.status = models::InvoiceStatus::Sent;
        // The next two steps get just the invoice's id, so the Sent status has to be stored before
        // they run. The reload then brings their changes into `inv`. The id must be set, as it is
        // dereferenced here.
        if (auto s = save_invoice_payment_state(db, inv); !s) return fail(s.error());
        if (auto e = sync_invoice_journal_entry(db, *inv.id); !e) return fail(e.error());
        if (auto t = record_invoice_sales_tax(db, *inv.id); !t) return fail(t.error());
        auto again = repo::load_invoice(db, *inv.id);
        if (!again) return fail(again.error());
        inv = std::move(*again);
    }
    std::int64_t payment_id = 0;
    {
        // The new row id is read under the same lock as the insert, so no other insert on this
        // connection can come between them.
        auto g = db::lock_connection(db);
        auto r = g->execute(
            "INSERT INTO payments (invoice_id, payment_date, amount, payment_method, reference_number, notes, "
            "bank_account_id, to_undeposited_funds) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            p.invoice_id, p.payment_date, p.amount, p.payment_method, p.reference_number, p.notes,
            p.to_undeposited_funds ? std::nullopt : p.bank_account_id, p.to_undeposited_funds);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        payment_id = g->last_insert_rowid();
    }
    // The refresh needs the row just inserted, and the number and rate used below come from the
    // refreshed record.
    auto fresh = refresh_invoice_balance(db, p.invoice_id);
    if (!fresh) return fail(fresh.error());
    inv = *fresh;
    const std::string memo = "Payment for Invoice " + inv.invoice_number;
    auto ri = ledger::require_usable_exchange_rate("Invoice " + inv.invoice_number, inv.exchange_rate);
    if (!ri) return fail(ri.error());
    // Starts at the invoice's rate, so a home-currency invoice, or a foreign one with no usable
    // rate for the payment date, settles without an exchange difference.
    double rp = inv.exchange_rate;
    const std::string home = settings::home_currency_code(db);
    if (settings::is_foreign_currency(inv.currency_code, home)) {
        auto rate = ledger::exchange_rate_for_date(db, inv.currency_code, home, p.payment_date);
        if (rate && rate->rate > 0) rp = rate->rate;
    }
    const double cash = round_cents(p.amount * rp);
    const double relieved = round_cents(p.amount * *ri);
    // 100.00 on an invoice at 1.10, paid at 1.12, gives cash 112.00, receivable 110.00 and a
    // difference of 2.00. Taking it from the two rounded figures makes the entry balance to the
    // cent.
    const double diff = round_cents(cash - relieved);
    auto cash_account = payment_cash_account(db, p);
    if (!cash_account) return fail(cash_account.error());
    auto receivable = ledger::account_id_for_default_number(db, "1100");
    if (!receivable) return fail(receivable.error());
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = p.payment_date;
    e.description = memo;
    e.source_type = "payment";
    e.source_id = payment_id;
    e.is_posted = true;
    e.lines.push_back(payment_line(*cash_account, cash, 0, memo));
    e.lines.push_back(payment_line(*receivable, 0, relieved, memo));
    if (std::fabs(diff) > 0.005) {
        auto fx = ledger::account_id_for_default_number(db, "4900");
        if (!fx) return fail(fx.error());
        // A gain is credited and a loss debited: 2.00 above becomes a credit, while a payment rate
        // of 1.07 gives 107.00 - 110.00 = -3.00 and a debit of 3.00.
        e.lines.push_back(payment_line(*fx, diff < 0 ? -diff : 0, diff > 0 ? diff : 0,
                                       fmt::format("Exchange difference on {} ({} at {:.6f}, settled at {:.6f})", memo,
                                                   inv.currency_code, *ri, rp)));
    }
    // Numbered last, because the exchange line is optional.
    for (std::size_t i = 0; i < e.lines.size(); ++i) e.lines[i].line_order = static_cast<std::int32_t>(i + 1);
    auto posted = ledger::post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!posted) return fail(posted.error());
    // The payment's id, not the entry's; the entry is found again through its source type and
    // source id.
    return payment_id;
}

Result<models::Payment> record_invoice_payment(db::Database& db, models::Payment payment) {
    return db::with_transaction(db, [&]() -> Result<models::Payment> {
        auto inv = repo::load_invoice(db, payment.invoice_id);
        if (!inv) return fail(inv.error());
        // Stored and posted as the same cents.
        if (auto r = check_amount_limit(payment.amount, "Payment amount"); !r) return fail(r.error());
        // Rounding comes before the positive test, so 0.004 becomes 0.00 and is refused instead of
        // being stored as an empty payment.
        payment.amount = round_cents(payment.amount);
        // Undeposited funds needs no bank account row, since any account id on the payment is
        // dropped when it is stored.
        if (!payment.to_undeposited_funds) {
            auto g = db::lock_connection(db);
            if (auto r = db::require_row(g.conn(), "bank_accounts", payment.bank_account_id, "Bank account"); !r)
                return fail(r.error());
        }
        if (!(payment.amount > 0)) return fail(AppError::validation("Payment amount must be positive"));
        if (inv->status == models::InvoiceStatus::Void)
            return fail(AppError::validation("Cannot record a payment against a void invoice"));
        // With 50.00 due, 50.01 is accepted and 50.02 refused. The 1e-9 keeps floating-point error
        // in the sum from refusing the 50.01.
        if (payment.amount > inv->balance_due + 0.01 + 1e-9)
            return fail(AppError::validation(fmt::format("Payment amount {:.2f} exceeds balance due {:.2f}",
                                                         payment.amount, inv->balance_due)));
        auto id = post_invoice_payment(db, *inv, payment);
        if (!id) return fail(id.error());
        payment.id = *id;
        return payment;
    });
}

Result<models::Payment> load_payment(db::Database& db, std::int64_t payment_id) {
    auto g = db::lock_connection(db);
    // The reader below takes columns by position, so the select list and the indexes 0 to 13 must
    // change together. The last column isn't stored: a payment counts as returned when another row
    // points to it through returns_payment_id.
    auto r = g->query_optional(
        "SELECT id, invoice_id, payment_date, amount, payment_method, reference_number, notes, bank_account_id, "
        "voided_at, to_undeposited_funds, deposit_id, received_payment_id, returns_payment_id, "
        "EXISTS (SELECT 1 FROM payments r WHERE r.returns_payment_id = payments.id) FROM payments WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<models::Payment> {
            rows::RowReader r(st);
            models::Payment p;
            p.id = r.integer(0);
            p.invoice_id = r.integer(1);
            p.payment_date = r.text(2);
            p.amount = r.real(3);
            p.payment_method = r.opt_text(4);
            p.reference_number = r.opt_text(5);
            p.notes = r.opt_text(6);
            p.bank_account_id = r.opt_integer(7);
            p.voided_at = r.opt_text(8);
            p.to_undeposited_funds = r.integer(9) == 1;
            p.deposit_id = r.opt_integer(10);
            p.received_payment_id = r.opt_integer(11);
            p.returns_payment_id = r.opt_integer(12);
            p.returned = r.integer(13) != 0;
            return r.finish(std::move(p));
        },
        payment_id);
    return rows::found_or(std::move(r), "Payment " + std::to_string(payment_id) + " not found");
}

// Takes out the row alone. Its journal entry and the invoice's balance stay as they were, so
// removing a payment as a whole goes through remove_invoice_payment.
Status delete_payment_row(db::Database& db, std::int64_t payment_id) {
    auto g = db::lock_connection(db);
    return rows::written(g->execute("DELETE FROM payments WHERE id = ?1", payment_id));
}

Result<std::vector<models::CustomerPaymentRow>> list_customer_payment_rows(db::Database& db, std::int64_t customer_id) {
    auto g = db::lock_connection(db);
    return repo::list_customer_payment_rows(g.conn(), customer_id);
}

// The row goes before the refresh so that the new balance no longer counts it. The payment must
// carry its id, and a failure midway leaves earlier steps done unless the caller's transaction
// rolls them back.
Status remove_invoice_payment(db::Database& db, const models::Payment& p) {
    if (auto d = ledger::delete_source_entries(db, "payment", *p.id); !d) return d;
    if (auto d = delete_payment_row(db, *p.id); !d) return d;
    auto fresh = refresh_invoice_balance(db, p.invoice_id);
    if (!fresh) return fail(fresh.error());
    return {};
}

Status delete_invoice_payment(db::Database& db, std::int64_t payment_id) {
    // Declared outside the transaction because the audit row is written after it, when the payment
    // can no longer be read.
    std::optional<std::string> old_values;
    auto removed = db::with_transaction(db, [&]() -> Status {
        auto p = load_payment(db, payment_id);
        if (!p) return fail(p.error());
        // A returned check is a pair: the row taking the money back carries returns_payment_id,
        // the original is flagged `returned`. Deleting either one alone would leave its partner
        // without a counterpart, so both are refused.
        if (p->returns_payment_id)
            return fail(AppError::validation("This records a returned check. Undo the return from the payment it took back."));
        if (p->returned)
            return fail(AppError::validation(
                "This check was returned by the bank. Undo the return first if the payment itself was entered wrong."));
        // The void refunded this payment; removing it would leave the refund alone.
        if (p->voided_at)
            return fail(AppError::validation(
                "The invoice this paid was voided and the payment refunded, so it can't be removed."));
        {
            auto g = db::lock_connection(db);
            // The join finds no row for a payment that isn't part of a received payment, and the
            // checks go on. A failed query is reported as an error and not taken for "no receipt".
            auto receipt = rows::mapped(g->query_optional(
                "SELECT rp.receipt_number FROM received_payments rp JOIN payments p ON p.received_payment_id = rp.id "
                "WHERE p.id = ?1",
                [](const db::Stmt& st) { return st.get_text(0); }, payment_id));
            if (!receipt) return fail(receipt.error());
            if (*receipt)
                return fail(AppError::validation("This is part of payment " + **receipt +
                                                 ", which paid more than one invoice. Remove " + **receipt +
                                                 " from Receive Payment instead."));
            if (p->deposit_id) {
                // The number is wanted for the message alone. If it can't be read, the text says
                // "a deposit" and the refusal still stands.
                auto number = g->query_optional("SELECT deposit_number FROM deposits WHERE id = ?1",
                                                [](const db::Stmt& st) { return st.get_text(0); }, *p->deposit_id);
                const std::string shown = number && *number ? **number : std::string("a deposit");
                return fail(AppError::validation("This payment was taken to the bank in deposit " + shown +
                                                 ". Delete that deposit first, then remove the payment."));
            }
        }
        if (auto c = ledger::ensure_open_period(db, p->payment_date, "deleting a payment"); !c) return c;
        // Taken before the removal, while the payment is still whole, and after the last refusal.
        old_values = json::write(*p);
        return remove_invoice_payment(db, *p);
    });
    // A refused or failed removal leaves no audit row. After a success the audit write's own
    // result is dropped, so it can't turn a finished removal into an error.
    if (!removed) return removed;
    (void)ledger::write_audit_log(db, "payments", payment_id, ledger::kAuditDelete, old_values, std::nullopt);
    return {};
}

}  // namespace qv::sales
