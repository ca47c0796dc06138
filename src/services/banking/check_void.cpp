/*
 * Voids a written check by posting an entry that reverses it, after refusing the cases where the
 * money already came back or the books are settled. The void date is checked first, then the
 * request's kind picks one of three handlers. Each handler opens one transaction, loads its
 * record, makes its own refusals, builds a label for messages and passes the journal entry to a
 * shared guard before anything is posted. The register handler posts the reversal itself, while
 * the two payment handlers leave that to the purchases service. The guard looks for an existing
 * reversal, so it must run before the posting and inside the same transaction.
 */
#include "services/banking/check_void.hpp"

#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/entry_parties.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/vendor_payments.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

Result<std::int64_t> void_register_check(db::Database& db, const models::VoidCheck& request) {
    // The guard's reads, the reversal, the parties and the audit row share one
    // transaction under the connection lock: two voids at once cannot both
    // pass the guard, and a failure after the reversal takes it back.
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // Loaded here for its source and label. The guard loads the entry again, because the other
        // kinds reach it with nothing but an entry id.
        auto entry = ledger::load_journal_entry(db, request.id);
        if (!entry) return fail(entry.error());
        // An entry without a source type is read as "" and refused like one from another source.
        if (entry->source_type.value_or("") != "bank_register")
            return fail(AppError::validation("Only an entry written in the register is voided here. A bill payment "
                                             "is voided from the bill, a paycheck from its pay run."));
        // With the description "Check #1042 to Smith" and the memo "lost", the reversal is
        // described "VOID: Check #1042 to Smith (lost)".
        const std::string label = entry->description.value_or(entry->entry_number);
        if (auto g = ensure_entry_voidable(db, request.id, request.void_date, label); !g) return fail(g.error());
        auto reversal = ledger::post_reversing_entry(db, request.id, request.void_date,
                                                     void_description(label, request.memo));
        if (!reversal) return reversal;
        // Needs the id of the reversal, so it can only follow the posting.
        if (auto p = ledger::copy_entry_parties(db, request.id, *reversal); !p) return fail(p.error());
        // The audit row is filed under the voided entry, not the reversal, and leads to the
        // reversal through "by".
        json::Value values = json::Value::object();
        values.set("by", json::Value(*reversal));
        values.set("voided", json::Value(request.void_date));
        (void)ledger::write_audit_log(db, "journal_entries", request.id, ledger::kAuditUpdate, std::string("{}"),
                                      json::write(values));
        return *reversal;
    });
}

// A single bill payment's check. The refusals, the guard and the void share
// one transaction, so two voids at once cannot both pass.
Result<std::int64_t> void_bill_payment_check(db::Database& db, const models::VoidCheck& request) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto payment = purchases::load_bill_payment(db, request.id);
        if (!payment) return fail(payment.error());
        // Such a payment is one share of a larger check. The whole check is voided through the
        // "vendor_payment" kind, so that its shares are not reversed one at a time.
        if (payment->vendor_payment_id)
            return fail(AppError::validation(
                "This is part of a check that paid several bills. Void that check from Pay Bills."));
        // Voids are kept as payment rows too, known by their link to the voided payment or by a
        // negative amount. Without this test a void could itself be voided.
        if (payment->voids_payment_id || payment->amount < 0)
            return fail(AppError::validation("This row already records a void."));
        if (payment->voided) return fail(AppError::validation("This payment has already been voided."));
        auto bill = purchases::load_bill(db, payment->bill_id);
        if (!bill) return fail(bill.error());
        if (bill->status == models::BillStatus::Void)
            return fail(AppError::validation("Bill " + bill->bill_number +
                                             " was voided, which already refunded this payment."));
        // Two layers to unwrap: the outer one is a database failure, the inner one is empty when
        // no entry was posted. After both tests, **posting is the entry's id.
        auto posting = find_bill_payment_posting(db, request.id);
        if (!posting) return fail(posting.error());
        if (!*posting) return fail(AppError::validation("This payment has no posting to void."));
        const std::string label = bill_payment_void_label(payment->payment_method, payment->reference_number,
                                                          payment->payment_date, bill->bill_number);
        // The guard takes the journal entry's id; request.id is the bill payment's id here and
        // would name an unrelated entry.
        if (auto g = ensure_entry_voidable(db, **posting, request.void_date, label); !g) return fail(g.error());
        return purchases::void_bill_payment_posting(db, *payment, **posting, label, bill->vendor_id,
                                                    request.void_date, request.memo);
    });
}

// A vendor payment's check, with every bill payment it made.
Result<std::int64_t> void_vendor_payment_check(db::Database& db, const models::VoidCheck& request) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto vp = purchases::load_vendor_payment(db, request.id);
        if (!vp) return fail(vp.error());
        if (vp->voided_at) return fail(AppError::validation("This check has already been voided."));
        // The parentheses make the vendor's name follow either choice: "Check #1042 to Acme" with
        // a check number, otherwise the payment number and " to Acme".
        const std::string label =
            (vp->check_number ? "Check #" + *vp->check_number : vp->payment_number) + " to " + vp->vendor_name;
        if (!vp->journal_entry_id) return fail(AppError::validation("This payment has no posting to void."));
        // One void bill among those paid is enough to refuse the whole check, since reversing it
        // would refund that share twice. LIMIT 1 gives one bill number for the message even when
        // several are void.
        auto voided_bill = c.query_optional(
            "SELECT b.bill_number FROM bill_payments p JOIN bills b ON b.id = p.bill_id "
            "WHERE p.vendor_payment_id = ?1 AND b.status = 'void' LIMIT 1",
            [](db::Stmt& st) { return st.get_text(0); }, request.id);
        if (!voided_bill) return fail(AppError::from_sqlite(voided_bill.error()));
        if (*voided_bill)
            return fail(AppError::validation("Bill " + **voided_bill + " was voided after " + label +
                                             " paid it, which already refunded that part."));
        if (auto g = ensure_entry_voidable(db, *vp->journal_entry_id, request.void_date, label); !g)
            return fail(g.error());
        return purchases::void_vendor_payment_posting(db, *vp->journal_entry_id, request.void_date, request.memo,
                                                      request.id, label, vp->lines);
    });
}

}  // namespace

// A missing memo and one of blanks alone end the same way, without parentheses. The memo is
// trimmed before it is quoted: " lost " becomes "(lost)".
std::string void_description(std::string_view label, const std::optional<std::string>& memo) {
    const auto m = memo ? util::trim_blanks(*memo) : std::string_view{};
    if (m.empty()) return "VOID: " + std::string(label);
    return "VOID: " + std::string(label) + " (" + std::string(m) + ")";
}

std::string bill_payment_void_label(const std::optional<std::string>& payment_method,
                                    const std::optional<std::string>& reference_number, std::string_view payment_date,
                                    std::string_view bill_number) {
    // A reference of blanks counts as none, and only then does the payment date appear. For
    // reference " 1042 " and bill "B-7", the method "check" gives "Check #1042 for Bill B-7",
    // while "Check" or no method gives "Payment 1042 for Bill B-7".
    const auto ref = reference_number ? util::trim_blanks(*reference_number) : std::string_view{};
    if (ref.empty()) return "Payment of " + std::string(payment_date) + " for Bill " + std::string(bill_number);
    if (payment_method && *payment_method == "check")
        return "Check #" + std::string(ref) + " for Bill " + std::string(bill_number);
    return "Payment " + std::string(ref) + " for Bill " + std::string(bill_number);
}

Result<std::optional<std::int64_t>> find_bill_payment_posting(db::Database& db, std::int64_t bill_payment_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_optional("SELECT id FROM journal_entries WHERE source_type = 'bill_payment' AND source_id = ?1",
                               [](db::Stmt& st) { return st.get_int64(0); }, bill_payment_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// The shared guard, which writes nothing and returns at the first refusal. The label only serves
// the messages, so each handler passes the name its user knows the check by.
Result<models::JournalEntry> ensure_entry_voidable(db::Database& db, std::int64_t entry_id, std::string_view void_date,
                                                   std::string_view label) {
    auto entry = ledger::load_journal_entry(db, entry_id);
    if (!entry) return entry;
    {
        // The block releases this lock as soon as the answer is read, before the ledger calls
        // below.
        auto g = db::lock_connection(db);
        // Either sign of a reversal is enough: an entry linked through reverses_entry_id, or one
        // with source "reversal" that points here and is numbered "REV-". Testing the link alone
        // would miss a reversal that carries only the second sign.
        auto reversed = g->query_row(
            "SELECT EXISTS (SELECT 1 FROM journal_entries WHERE reverses_entry_id = ?1) OR EXISTS (SELECT 1 FROM "
            "journal_entries WHERE source_type = 'reversal' AND source_id = ?1 AND entry_number LIKE 'REV-%')",
            [](db::Stmt& st) { return st.get_int64(0) != 0; }, entry_id);
        if (!reversed) return fail(AppError::from_sqlite(reversed.error()));
        if (*reversed) return fail(AppError::validation(std::string(label) + " has already been voided or reversed."));
    }
    // A single reconciled line blocks the void of the whole entry.
    if (ledger::count_reconciled_lines(db, entry_id) > 0)
        return fail(AppError::validation(std::string(label) +
                                         " cleared the bank in a finalized reconciliation, so it can't be voided. If "
                                         "the money came back, record it as a deposit."));
    // Compares text, which follows the calendar only because both dates are in YYYY-MM-DD form:
    // "2024-03-05" sorts before "2024-03-10". A void on the day of the entry passes. Callers must
    // check the form of void_date first, as apply_check_void does.
    if (void_date < std::string_view(entry->entry_date))
        return fail(AppError::validation("A check can't be voided before it was written (" + entry->entry_date + ")."));
    // Only the void date has to be open. A check written in a period closed since can still be
    // voided with a later, open date.
    if (auto o = ledger::ensure_open_period(db, void_date, "voiding a check"); !o) return fail(o.error());
    return entry;
}

Result<std::int64_t> apply_check_void(db::Database& db, const models::VoidCheck& request) {
    // A real calendar day: the reversal is stored with this date, and a text
    // like "2024-3-5" would sort wrongly against the entry date and the
    // closed period.
    if (auto d = parse_calendar_date_field(request.void_date, "Void date"); !d) return fail(d.error());
    // The kind also decides what request.id means: a journal entry for "register", a bill payment
    // or a vendor payment for the others.
    if (request.kind == "register") return void_register_check(db, request);
    if (request.kind == "bill_payment") return void_bill_payment_check(db, request);
    if (request.kind == "vendor_payment") return void_vendor_payment_check(db, request);
    return fail(AppError::validation("Unknown kind of check: " + request.kind));
}

}  // namespace qv::banking
