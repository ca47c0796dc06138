/*
 * Undoes a bill's effect on the books, on vendor credits and on stock without deleting the bill.
 * Both public entry points load the bill inside one transaction, return early when it is already
 * void, and hand it to void_bill_in_ledger, which works from that loaded copy while the rows
 * change underneath. Each payment goes through refund_payment, which picks between a fresh refund
 * entry and the reversal of an existing one. The first error stops the remaining steps and travels
 * up as a Status. Marking the bill void has to come before the stock step, because that step reads
 * the stored status again.
 */
#include "services/purchases/bill_void.hpp"

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/purchases/bill.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bills.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::purchases {

namespace {

// Amounts up to half a cent count as nothing: 0.005 itself is skipped, 0.01 is posted.
constexpr double kVoidNoAmount = 0.005;

models::JournalEntryLine refund_line(std::int64_t account, double debit, double credit, const std::string& memo) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = memo;
    return l;
}

// The ledger account money of `bank_account_id` moves through; "1010" without one.
Result<std::int64_t> refund_bank_account(db::Database& db, const std::optional<std::int64_t>& bank_account_id) {
    if (bank_account_id) return banking::bank_ledger_account_id(db, *bank_account_id);
    return ledger::account_id_for_default_number(db, "1010");
}

// A new "refund" entry of the bill dated today: Dr bank `amount`, Dr
// discount account `discount`, Cr payables their sum; each line only when
// above 0.005; nothing at all when both are.
Status post_refund_entry(db::Database& db, const models::Bill& bill, const models::BillPayment& p, double amount,
                         double discount, const std::string& memo) {
    // Both amounts are rounded before they are compared, so 0.004 becomes 0.00 and is dropped,
    // while 0.006 becomes 0.01 and gets a line. A negative discount counts as zero.
    const double cash = round_cents(amount);
    const double disc = round_cents(discount < 0 ? 0.0 : discount);
    if (cash <= kVoidNoAmount && disc <= kVoidNoAmount) return {};
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = dates::local_today();
    e.description = memo;
    e.source_type = "refund";
    e.source_id = bill.id;
    e.is_posted = true;
    // Sums only the debit lines really added, so the payables credit matches them even when one is
    // skipped. A payment of 98.00 with a 2.00 discount gives debits of 98.00 and 2.00 and a credit
    // of 100.00; without the discount the credit is 98.00.
    double credit = 0.0;
    if (cash > kVoidNoAmount) {
        auto bank = refund_bank_account(db, p.bank_account_id);
        if (!bank) return fail(bank.error());
        e.lines.push_back(refund_line(*bank, cash, 0.0, memo));
        credit += cash;
    }
    if (disc > kVoidNoAmount) {
        auto account = ledger::account_id_for_default_number(db, "5100");
        // Any failure of the first lookup leads here, and the error reported is then the one of
        // the second lookup.
        if (!account) account = ledger::account_id_for_default_number(db, "5000");
        if (!account) return fail(account.error());
        e.lines.push_back(refund_line(*account, disc, 0.0, memo));
        credit += disc;
    }
    auto payables = ledger::account_id_for_default_number(db, "2000");
    if (!payables) return fail(payables.error());
    e.lines.push_back(refund_line(*payables, 0.0, round_cents(credit), memo));
    // Numbers start at 1 and follow the order of insertion, so a skipped line leaves no gap.
    for (std::size_t i = 0; i < e.lines.size(); ++i) e.lines[i].line_order = static_cast<std::int32_t>(i + 1);
    auto posted = ledger::post_new_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!posted) return fail(posted.error());
    return {};
}

// Chooses the refund by how the payment was booked: a vendor label wins, then an entry of the
// payment's own, and only then a new entry made from the bare amount. The payment must carry an
// id, which both lookups use.
Status refund_payment(db::Database& db, db::Connection& conn, const models::Bill& bill, const models::BillPayment& p) {
    const std::string head = "Refund for voided Bill " + bill.bill_number;
    auto label = repo::bill_payment_vendor_label(conn, *p.id);
    if (!label) return fail(label.error());
    if (*label) return post_refund_entry(db, bill, p, p.amount, p.discount_amount, head + " (paid " + p.payment_date + ")");
    auto own = rows::mapped(conn.query_optional(
        "SELECT id FROM journal_entries WHERE source_type = 'bill_payment' AND source_id = ?1",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, *p.id));
    if (!own) return fail(own.error());
    // Two layers are unwrapped: the outer result says whether the query ran, the inner optional
    // whether an entry was found.
    if (*own) {
        auto rev = ledger::post_reversing_entry(db, **own, dates::local_today(),
                                                head + " (payment of " + p.payment_date + ")");
        if (!rev) return fail(rev.error());
        return {};
    }
    if (p.amount <= kVoidNoAmount) return {};
    return post_refund_entry(db, bill, p, p.amount, 0.0, head);
}

struct CreditApplicationRow {
    std::int64_t id = 0;
    std::int64_t credit_id = 0;
    double amount = 0.0;
};

// Collects the applications first, then updates and deletes while looping over that list rather
// than over an open query.
Status give_back_vendor_credits(db::Connection& conn, std::int64_t bill_id) {
    auto apps = rows::mapped(conn.query_all(
        "SELECT id, credit_id, amount FROM vendor_credit_applications WHERE bill_id = ?1",
        [](const db::Stmt& st) -> DbResult<CreditApplicationRow> {
            rows::RowReader r(st);
            CreditApplicationRow row{r.integer(0), r.integer(1), r.real(2)};
            return r.finish(row);
        },
        bill_id));
    if (!apps) return fail(apps.error());
    for (const auto& a : *apps) {
        // SQL evaluates both SET expressions on the row as it was, so the CASE has to repeat the
        // subtraction. For a credit of 100 with 80 applied and nothing refunded, giving back 30
        // leaves 50 applied; 100 - 50 - 0 is above 0.005, so the credit is open again.
        if (auto w = rows::written(conn.execute(
                "UPDATE vendor_credits SET applied_amount = MAX(applied_amount - ?1, 0), status = CASE WHEN "
                "amount - MAX(applied_amount - ?1, 0) - COALESCE(refunded_amount, 0) > 0.005 THEN 'open' ELSE status "
                "END, updated_at = datetime('now') WHERE id = ?2",
                a.amount, a.credit_id));
            !w)
            return w;
        if (auto d = rows::written(conn.execute("DELETE FROM vendor_credit_applications WHERE id = ?1", a.id)); !d)
            return d;
    }
    return {};
}

}  // namespace

Status void_bill_in_ledger(db::Database& db, db::Connection& conn, const models::Bill& bill) {
    // A bill without a linked entry skips the reversal, but its payments, credits and stock are
    // still dealt with below.
    if (bill.journal_entry_id) {
        auto rev = ledger::reverse_posted_entry(db, *bill.journal_entry_id, "Void Bill " + bill.bill_number);
        if (!rev) return fail(rev.error());
        if (auto c = repo::clear_bill_journal_entry(conn, *bill.id); !c) return c;
    }
    auto payments = repo::fetch_bill_payments(conn, *bill.id);
    if (!payments) return fail(payments.error());
    for (const auto& p : *payments) {
        // Refunding either half of such a pair would book money again for a payment already
        // undone.
        if (p.voided || p.voids_payment_id) continue;
        if (auto r = refund_payment(db, conn, bill, p); !r) return r;
    }
    if (auto c = give_back_vendor_credits(conn, *bill.id); !c) return c;
    if (auto m = repo::mark_bill_void(conn, *bill.id); !m) return m;
    return sync_bill_stock(db, *bill.id);
}

Status void_bill_tx(db::Database& db, std::int64_t bill_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto bill = repo::load_bill(c, bill_id);
        if (!bill) return fail(bill.error());
        if (bill->status == models::BillStatus::Void) return {};
        return void_bill_in_ledger(db, c, *bill);
    });
}

Status void_bill_with_audit(db::Database& db, std::int64_t bill_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto bill = repo::load_bill(c, bill_id);
        if (!bill) return fail(bill.error());
        // A void sent again (its answer lost) answers as the first did and logs no second void.
        if (bill->status == models::BillStatus::Void) return {};
        if (auto v = void_bill_in_ledger(db, c, *bill); !v) return v;
        // These values come from the copy loaded before the void, so amount_paid still holds what
        // had been paid.
        json::Value old_values = json::Value::object();
        old_values.set("bill_number", json::Value(bill->bill_number));
        json::Value new_values = json::Value::object();
        new_values.set("action", json::Value("void"));
        new_values.set("refunded", json::Value(bill->amount_paid));
        (void)ledger::write_audit_log(db, "bills", bill_id, ledger::kAuditUpdate, json::write(old_values),
                                      json::write(new_values));
        return {};
    });
}

}  // namespace qv::purchases
