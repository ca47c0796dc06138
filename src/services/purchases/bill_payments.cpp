/*
 * Records, deletes and voids payments of a single bill, keeping the payment row, its journal entry
 * and the bill's figures in step. Recording rounds and checks the payment, then loads the bill in
 * a transaction and leaves the writing to apply_bill_payment. Deleting takes out the posting and
 * the row, while voiding keeps both and adds a reversal and a negated row. Both then call
 * refresh_bill_balance, which has to come after the row change because it works from the payment
 * rows on file.
 */
#include "services/purchases/bill_payments.hpp"

#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "repositories/purchases/bill_payment_rows.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/banking/check_void.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bills.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::purchases {

namespace {

constexpr std::string_view kVoidedCheckStays =
    "This check was voided, and a voided check stays on record so its number isn't used again.";

// The checks of record_bill_payment_tx that read the bill, inside its
// transaction so that two payments at once cannot together over-pay.
Status check_payment_against_bill(const models::BillPayment& p, const models::Bill& bill) {
    if (bill.status == models::BillStatus::Void)
        return fail(AppError::validation("Cannot record a payment against a void bill"));
    // Amount and discount settle the bill together, so their sum is what is held against the
    // balance.
    const double settles = round_cents(p.amount + p.discount_amount);
    // Compared in whole cents with one cent of slack: against 100.00 due, 100.01 gives a
    // difference of 1 and passes, 100.02 gives 2 and is refused.
    if (to_cents(settles) - to_cents(bill.balance_due) > 1)
        return fail(AppError::validation(fmt::format(
            "Payment of {:.2f} plus a discount of {:.2f} settles {:.2f}, which is more than the {:.2f} still owed on "
            "this bill.",
            p.amount, p.discount_amount, settles, bill.balance_due)));
    return {};
}

}  // namespace

std::optional<std::string> validate_bill_payment(const models::BillPayment& payment) {
    // A real day: the payment is posted and compared with the closed period
    // as text, where "2026-02-31" or "2026-2-5" would sort wrongly.
    if (auto d = parse_calendar_date_field(payment.payment_date, "Payment date"); !d)
        return format_app_error(d.error());
    // Written as a negated test so that NaN, which compares false with everything, is refused too.
    if (!(payment.amount > 0))
        return format_app_error(AppError::validation("Payment amount must be greater than zero"));
    return std::nullopt;
}

Result<std::int64_t> record_bill_payment_tx(db::Database& db, const models::BillPayment& payment) {
    // The checks, the stored row and the posting all read this rounded copy; using `payment`
    // further down would let them differ by a fraction of a cent.
    models::BillPayment p = payment;
    p.amount = round_cents(payment.amount);
    p.discount_amount = round_cents(payment.discount_amount);
    // Tested after rounding: 0.004 passes validate_bill_payment but becomes 0.00 here and is
    // refused.
    if (!(p.amount > 0)) return fail(AppError::validation("Payment amount must be positive"));
    if (p.discount_amount < 0) return fail(AppError::validation("An early-payment discount cannot be negative."));
    if (auto d = parse_calendar_date_field(p.payment_date, "Payment date"); !d) return fail(d.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto bill = repo::load_bill(c, p.bill_id);
        if (!bill) return fail(bill.error());
        if (auto ok = check_payment_against_bill(p, *bill); !ok) return fail(ok.error());
        if (auto r = db::require_row(c, "bank_accounts", p.bank_account_id, "Bank account"); !r) return fail(r.error());
        return apply_bill_payment(db, p, *bill);
    });
}

Result<models::BillPayment> load_bill_payment(db::Database& db, std::int64_t payment_id) {
    auto g = db::lock_connection(db);
    return repo::load_bill_payment(g.conn(), payment_id);
}

// Refusals come first and writes after, all in one transaction, so a failure at a later step does
// not leave the posting gone and the row still there.
Status delete_bill_payment_tx(db::Database& db, std::int64_t payment_id) {
    std::string old_values;
    auto done = db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto p = repo::load_bill_payment(c, payment_id);
        if (!p) return fail(p.error());
        // Refuses both halves of a void: the row that voids and the payment it voided. Their
        // amounts cancel, so removing one would leave the other alone in the bill's figures.
        if (p->voids_payment_id || p->voided) return fail(AppError::validation(std::string(kVoidedCheckStays)));
        auto label = repo::bill_payment_vendor_label(c, payment_id);
        if (!label) return fail(label.error());
        // Two layers: the test above is for a failed lookup, this one for a label being present,
        // which means the payment belongs to a vendor payment.
        if (*label)
            return fail(AppError::validation("This is part of " + (*label)->second +
                                             ", which paid more than one bill. Remove it from Pay Bills instead."));
        if (auto o = ledger::ensure_open_period(c, p->payment_date, "deleting a payment"); !o) return o;
        // Taken while the row still exists, and kept outside the lambda because the audit entry is
        // written after the transaction.
        old_values = json::write(*p);
        if (auto d = ledger::delete_source_entries(db, "bill_payment", payment_id); !d) return d;
        if (auto d = repo::delete_bill_payment_row(c, payment_id); !d) return d;
        // Must follow the row's deletion, or the removed payment would still count towards the
        // bill.
        return refresh_bill_balance(db, p->bill_id);
    });
    // A refused or failed deletion leaves no audit row. The result of the audit write itself is
    // dropped, so its failure does not turn a finished deletion into an error.
    if (!done) return done;
    (void)ledger::write_audit_log(db, "bill_payments", payment_id, ledger::kAuditDelete, old_values, std::nullopt);
    return {};
}

// Adds the row only: the bill's figures stay as they were until the caller runs
// refresh_bill_balance.
Status insert_void_bill_payment(db::Database& db, const models::BillPayment& payment, std::string_view void_date,
                                std::int64_t reversal_entry_id, std::optional<std::int64_t> vendor_payment_id) {
    auto g = db::lock_connection(db);
    return repo::insert_void_bill_payment_row(g.conn(), payment, void_date, reversal_entry_id, vendor_payment_id);
}

Result<std::int64_t> void_bill_payment_posting(db::Database& db, const models::BillPayment& payment,
                                               std::int64_t posting_entry_id, std::string_view description,
                                               std::int64_t vendor_id, std::string_view void_date,
                                               const std::optional<std::string>& reason) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto reversal = ledger::post_reversing_entry(db, posting_entry_id, void_date,
                                                     banking::void_description(description, reason));
        if (!reversal) return reversal;
        // The reversal is posted without being given a vendor, so the vendor is set on it here; a
        // failure fails the whole void.
        if (auto w = rows::written(
                c.execute("UPDATE journal_entries SET vendor_id = ?1 WHERE id = ?2", vendor_id, *reversal));
            !w)
            return fail(w.error());
        // No vendor payment id is passed, so the voiding row is linked to the reversal alone.
        if (auto v = insert_void_bill_payment(db, payment, void_date, *reversal); !v) return fail(v.error());
        // With the voiding row in place the two cancel: a payment of 80.00 and its row of -80.00
        // add up to nothing paid.
        if (auto r = refresh_bill_balance(db, payment.bill_id); !r) return fail(r.error());
        // Unlike in a deletion, this audit row is written inside the transaction; its result is
        // ignored, and a payment without an id is logged under 0.
        json::Value values = json::Value::object();
        values.set("voided", json::Value(std::string(void_date)));
        (void)ledger::write_audit_log(db, "bill_payments", payment.id.value_or(0), ledger::kAuditUpdate,
                                      std::string("{}"), json::write(values));
        return *reversal;
    });
}

}  // namespace qv::purchases
