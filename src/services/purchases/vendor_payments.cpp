// Reading, removing and voiding vendor payments.
#include "services/purchases/vendor_payments.hpp"

#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/purchases/bill_payment_rows.hpp"
#include "repositories/purchases/vendor_payment_rows.hpp"
#include "services/banking/check_void.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/entry_parties.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"

namespace qv::purchases {

Result<std::vector<models::VendorPayment>> list_vendor_payments(db::Database& db,
                                                                std::optional<std::int64_t> vendor_id,
                                                                std::int64_t limit) {
    auto g = db::lock_connection(db);
    return repo::list_vendor_payments(g.conn(), vendor_id, limit);
}

Result<models::VendorPayment> load_vendor_payment(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_vendor_payment(g.conn(), id);
}

// The refusals, the deletes and the bill refreshes share one transaction, with the refusals placed
// ahead of the first delete. A failing step returns its error from the lambda, so a payment is
// never left half removed.
Status delete_vendor_payment_tx(db::Database& db, std::int64_t id) {
    // Declared outside the lambda because the audit call after the transaction still needs the
    // text.
    std::string old_values;
    auto done = db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto p = repo::load_vendor_payment(c, id);
        if (!p) return fail(p.error());
        // A payment with check number 1042 is called "Check #1042" in the messages; one without a
        // check goes by its payment number.
        const std::string label = p->check_number ? "Check #" + *p->check_number : p->payment_number;
        if (p->voided_at)
            return fail(AppError::validation(label + " was voided, and a voided check stays on record."));
        // A payment without a journal entry has no ledger lines to count, so this test is skipped
        // for it.
        if (p->journal_entry_id && ledger::count_reconciled_lines(db, *p->journal_entry_id) > 0)
            return fail(AppError::validation(
                label + " has cleared the bank in a finalized reconciliation, so it can't be removed."));
        // Two layers: the outer result is the query's own failure, the inner optional holds a bill
        // number only when a voided bill was found.
        auto voided_bill = repo::first_voided_bill_of(c, id);
        if (!voided_bill) return fail(voided_bill.error());
        if (*voided_bill)
            return fail(AppError::validation("Bill " + **voided_bill + " was voided after " + label +
                                             " paid it, and the void refunded that part. The payment can't be "
                                             "removed now."));
        // The period is tested on the payment's own date, not today's, because removal takes the
        // posting out of that period.
        if (auto o = ledger::ensure_open_period(c, p->payment_date, "removing a bill payment"); !o) return o;
        // The snapshot must be taken before the deletes, since it becomes the old values of the
        // audit row.
        old_values = json::write(*p);
        // The bill rows go before the payment row they belong to. The copy in p->lines stays in
        // memory, so the bills can still be found afterwards.
        if (auto d = repo::delete_vendor_payment_bill_rows(c, id); !d) return d;
        if (auto d = ledger::delete_source_entries(db, "vendor_payment", id); !d) return d;
        if (auto d = repo::delete_vendor_payment_row(c, id); !d) return d;
        // Refreshing comes last, once the payment's rows are gone, so that the bills' figures no
        // longer count it.
        for (const auto& l : p->lines)
            if (auto r = refresh_bill_balance(db, l.bill_id); !r) return r;
        return {};
    });
    // A refused or failed removal leaves here without an audit row. The audit result is discarded,
    // so a failed audit write does not turn a finished removal into an error.
    if (!done) return done;
    (void)ledger::write_audit_log(db, "vendor_payments", id, ledger::kAuditDelete, old_values, std::nullopt);
    return {};
}

Result<std::int64_t> void_vendor_payment_posting(db::Database& db, std::int64_t entry_id,
                                                 std::string_view void_date,
                                                 const std::optional<std::string>& reason,
                                                 std::int64_t vendor_payment_id, std::string_view label,
                                                 const std::vector<models::VendorPaymentLine>& lines) {
    // Unlike a removal, a void deletes nothing: the payment, its bill rows and the first entry
    // stay, and reversing records are added beside them.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto reversal =
            ledger::post_reversing_entry(db, entry_id, void_date, banking::void_description(label, reason));
        if (!reversal) return reversal;
        if (auto p = ledger::copy_entry_parties(db, entry_id, *reversal); !p) return fail(p.error());
        // Each voiding row carries the reversal's id, so the reversal has to be posted before this
        // loop.
        for (const auto& l : lines) {
            auto payment = repo::load_bill_payment(c, l.bill_payment_id);
            if (!payment) return fail(payment.error());
            if (auto v = repo::insert_void_bill_payment_row(c, *payment, void_date, *reversal, vendor_payment_id); !v)
                return fail(v.error());
        }
        // The bills are refreshed in a second loop, after every voiding row and the payment's void
        // mark are in place.
        if (auto v = repo::set_vendor_payment_voided(c, vendor_payment_id, void_date); !v) return fail(v.error());
        for (const auto& l : lines)
            if (auto r = refresh_bill_balance(db, l.bill_id); !r) return fail(r.error());
        // The audit row is written inside the transaction here, with a value such as
        // {"voided":"2024-03-05"}.
        json::Value values = json::Value::object();
        values.set("voided", json::Value(std::string(void_date)));
        (void)ledger::write_audit_log(db, "vendor_payments", vendor_payment_id, ledger::kAuditUpdate,
                                      std::string("{}"), json::write(values));
        return *reversal;
    });
}

}  // namespace qv::purchases
