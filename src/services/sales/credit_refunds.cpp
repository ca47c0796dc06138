/*
 * Pays customer credits back and applies them to invoices. A refund reads the credit, checks what
 * is left, settles the two ledger accounts and hands everything over in a CreditRefundBooking; the
 * booking step then posts the entry and updates the credit from those figures without reading the
 * credit again, so both must run in the same transaction. An application only checks that credit
 * and invoice fit together and leaves the booking to apply_customer_credit_to_invoice.
 */
#include "services/sales/credit_refunds.hpp"

#include <fmt/format.h>

#include <tuple>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/credit_rows.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_credits.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::sales {

// A method other than the four known ones adds nothing, and a reference of only blanks is left out
// with its brackets. Number CM-7, method "cash" and reference " 4411 " give "Refund of customer
// credit CM-7 in cash (4411)".
std::string credit_refund_memo(const std::string& number, const std::optional<std::string>& method,
                               const std::optional<std::string>& reference) {
    std::string memo = "Refund of customer credit " + number;
    if (method) {
        if (*method == "cash") memo += " in cash";
        else if (*method == "credit_card") memo += " to card";
        else if (*method == "check") memo += " by check";
        else if (*method == "bank_transfer") memo += " by transfer";
    }
    if (reference) {
        const auto ref = util::trim_blanks(*reference);
        if (!ref.empty()) memo += " (" + std::string(ref) + ")";
    }
    return memo;
}

Status refund_customer_credit_tx(db::Database& db, const CreditRefundBooking& b) {
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = b.refund_date;
    e.description = b.memo;
    e.source_type = "customer_credit_refund";
    e.source_id = b.credit_id;
    e.is_posted = true;
    // Issuing the credit put its amount on the credit side of 1100; the refund debits that account
    // again and lets the money leave the bank, with equal amounts so the entry balances.
    e.lines = {make_journal_line(b.debit_account_id, 1, b.memo, b.amount, 0),
               make_journal_line(b.credit_account_id, 2, b.memo, 0, b.amount)};
    auto entry = ledger::post_new_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!entry) return fail(entry.error());
    // The running total includes this refund. A credit of 100 with 40 applied and 10 refunded
    // before becomes "refunded" by a refund of 50 (100 - 40 - 60 = 0) but stays "open" after one
    // of 20, with 30 left. The half cent absorbs floating-point residue.
    const double refunded = b.refunded_amount + b.amount;
    const std::string_view status = b.credit_amount - b.applied_amount - refunded <= 0.005 ? "refunded" : "open";
    auto g = db::lock_connection(db);
    if (auto u = rows::written(
            g->execute("UPDATE journal_entries SET customer_id = ?1 WHERE id = ?2", b.customer_id, *entry));
        !u)
        return u;
    // Only refunded_amount accumulates. Account, date, method and reference describe the latest
    // refund: a second one overwrites them, also with null where it names none.
    return rows::written(g->execute(
        "UPDATE customer_credits SET refunded_amount = ?1, refund_account_id = ?2, refund_date = ?3, "
        "refund_method = ?4, refund_reference = ?5, status = ?6, updated_at = datetime('now') WHERE id = ?7",
        refunded, b.bank_account_id, b.refund_date, b.method, b.reference, status, b.credit_id));
}

Status refund_customer_credit_balance(db::Database& db, const models::CustomerCreditRefund& r) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(r.amount > 0)) return fail(AppError::validation("Refund amount must be positive"));
    if (auto d = parse_calendar_date_field(r.refund_date, "Refund date"); !d) return d;
    return db::with_transaction(db, [&](db::Connection& conn) -> Status {
        auto credit = conn.query_row(
            "SELECT amount, applied_amount, COALESCE(refunded_amount, 0), credit_number, customer_id, "
            "COALESCE(status, '') = 'void' FROM customer_credits WHERE id = ?1",
            [](const db::Stmt& st) {
                return std::tuple{st.get_double(0), st.get_double(1), st.get_double(2), st.get_text(3),
                                  st.get_int64(4), st.get_int64(5) != 0};
            },
            r.credit_id);
        if (!credit) return fail(AppError::not_found(fmt::format("Customer credit {} not found", r.credit_id)));
        const auto& [amount, applied, refunded, number, customer, is_void] = *credit;
        if (is_void) return fail(AppError::validation("That credit has been voided."));
        const double left = amount - applied - refunded;
        // The half cent lets an amount through that rounds to the balance: with 30.00 left, 30.004
        // passes and is booked as 30.00 below, while 30.01 is refused.
        if (r.amount > left + 0.005)
            return fail(AppError::validation(
                fmt::format("Only {:.2f} of this credit is still available — {:.2f} has been applied to invoices "
                            "and {:.2f} already refunded.",
                            left, applied, refunded)));
        auto ar = ledger::account_id_for_default_number(db, "1100");
        if (!ar) return fail(ar.error());
        // A refund that names a bank account is paid from that account's ledger account; without
        // one it falls back to default account 1010.
        auto bank = r.bank_account_id ? banking::bank_ledger_account_id(db, *r.bank_account_id)
                                      : ledger::account_id_for_default_number(db, "1010");
        if (!bank) return fail(bank.error());
        CreditRefundBooking b;
        b.credit_id = r.credit_id;
        b.customer_id = customer;
        b.credit_amount = amount;
        b.applied_amount = applied;
        b.refunded_amount = refunded;
        b.amount = round_cents(r.amount);
        b.refund_date = r.refund_date;
        b.method = r.method;
        b.reference = r.reference;
        b.bank_account_id = r.bank_account_id;
        b.memo = credit_refund_memo(number, r.method, r.reference);
        b.debit_account_id = *ar;
        b.credit_account_id = *bank;
        return refund_customer_credit_tx(db, b);
    });
}

Status apply_customer_credit(db::Database& db, std::int64_t credit_id, std::int64_t invoice_id, double amount) {
    // Rounded before the test, so 0.004 counts as zero and is refused instead of becoming an
    // application of nothing.
    const double rounded = round_cents(amount);
    if (!(rounded > 0)) return fail(AppError::validation("Apply amount must be positive"));
    return db::with_transaction(db, [&](db::Connection& conn) -> Status {
        auto credit = rows::found_or(
            conn.query_optional(
                "SELECT customer_id, credit_number, COALESCE(is_write_off, 0) = 1 FROM customer_credits WHERE id = ?1",
                [](const db::Stmt& st) { return std::tuple{st.get_int64(0), st.get_text(1), st.get_int64(2) != 0}; },
                credit_id),
            fmt::format("Customer credit {} not found", credit_id));
        if (!credit) return fail(credit.error());
        const auto& [customer, number, write_off] = *credit;
        // Loaded after the credit, so when both ids are unknown the credit is the one reported;
        // the customer check then comes before those on write-off and status.
        auto inv = repo::load_invoice(db, invoice_id);
        if (!inv) return fail(inv.error());
        if (customer != inv->customer_id)
            return fail(AppError::validation("Credit " + number + " and invoice " + inv->invoice_number +
                                             " aren't the same customer's."));
        if (write_off) return fail(AppError::validation(number + " is a write-off, not a credit."));
        if (inv->status == models::InvoiceStatus::Draft || inv->status == models::InvoiceStatus::Void)
            return fail(AppError::validation("Invoice " + inv->invoice_number + " isn't open to take a credit."));
        // The amount hasn't been compared with the credit's or the invoice's balance up to here; a
        // refusal from this call reaches the caller unchanged.
        return sales::apply_customer_credit_to_invoice(db, credit_id, invoice_id, rounded);
    });
}

Result<std::vector<models::InvoiceCreditRow>> invoice_credit_applications(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    return repo::fetch_invoice_credits(g.conn(), invoice_id);
}

}  // namespace qv::sales
