// Making and removing deposits and the list of waiting items. Each change
// runs with its checks and its audit row in one transaction, so the waiting
// items a deposit is checked against cannot be taken by another deposit
// before it commits.
#include "services/banking/deposits.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/account.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/undeposited_rows.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/deposit_removal.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

constexpr std::string_view kDepositsTable = "deposits";
// The account is found through this default number each time a deposit is made, so no ledger row
// id is fixed in the code.
constexpr std::string_view kUndepositedFundsNumber = "1050";

AppError deposit_refusal(std::string message) { return AppError::validation(std::move(message)); }

// "Receipt" for a sales receipt, "Payment" for both kinds of payment, else
// the source type itself.
std::string deposit_kind_word(std::string_view source_type) {
    // The words match the refusal texts shown to the user: received_payment 12 reads "Payment 12",
    // while a type not listed here appears under its raw name.
    if (source_type == "sales_receipt") return "Receipt";
    if (source_type == "payment" || source_type == "received_payment") return "Payment";
    return std::string(source_type);
}

// Text of nothing but spaces comes back absent, so a blank memo is held the same way as one never
// entered; " Till 2 " becomes "Till 2".
std::optional<std::string> trimmed_or_absent(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto t = util::trim_unicode_space(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// The checks that need no database: date, at least one item, no item twice.
Status check_deposit_request(const models::NewDeposit& request) {
    // The parsed day is used just as a test; the request's own text is what goes on into the
    // prepared deposit.
    if (!parse_calendar_date_field(request.deposit_date, "Deposit date"))
        return fail(deposit_refusal("A valid deposit date is required"));
    if (request.items.empty()) return fail(deposit_refusal("Choose at least one item to deposit"));
    // Type and id together name an item, so payment 7 and sales_receipt 7 may share a deposit. A
    // repeated pair has to stop here: match_waiting_items would find the same waiting row both
    // times, and an item of 100.00 would add 200.00 to the gross.
    std::set<std::pair<std::string, std::int64_t>> seen;
    for (const auto& ref : request.items) {
        if (!seen.emplace(ref.source_type, ref.source_id).second)
            return fail(deposit_refusal("The same item is listed twice"));
    }
    return {};
}

// The number of the deposit an item went into, absent when no deposit holds it.
Result<std::optional<std::string>> holding_deposit(db::Database& db, const models::DepositItemRef& ref) {
    auto g = db::lock_connection(db);
    // An item can have rows under more than one deposit, so the highest deposit id is taken as the
    // one to name.
    auto number = g->query_optional(
        "SELECT d.deposit_number FROM deposit_items di JOIN deposits d ON d.id = di.deposit_id "
        "WHERE di.source_type = ?1 AND di.source_id = ?2 ORDER BY d.id DESC LIMIT 1",
        [](db::Stmt& st) { return st.get_text(0); }, ref.source_type, ref.source_id);
    // There are two layers here: the outer one is a failed query, the inner one a query that found
    // no row. The second is a normal answer and is passed on as absent.
    if (!number) return fail(AppError::from_sqlite(number.error()));
    return std::move(*number);
}

// The requested items as they wait in Undeposited Funds, in request order.
Result<std::vector<models::UndepositedItem>> match_waiting_items(db::Database& db, const models::NewDeposit& request) {
    // The list is read once and searched in memory for each requested item. The read has to happen
    // inside make_deposit's transaction, or an item could be taken between this check and the
    // posting.
    auto waiting = list_undeposited_items(db);
    if (!waiting) return fail(waiting.error());
    std::vector<models::UndepositedItem> chosen;
    chosen.reserve(request.items.size());
    for (const auto& ref : request.items) {
        const auto it = std::find_if(waiting->begin(), waiting->end(), [&](const models::UndepositedItem& w) {
            return w.source_type == ref.source_type && w.source_id == ref.source_id;
        });
        // The deposit lookup runs just for an item missing from the list, to choose the more
        // helpful of two refusals. The first missing item ends the request; there is no partial
        // deposit.
        if (it == waiting->end()) {
            // Sent again after it was deposited: the refusal names that deposit.
            auto held = holding_deposit(db, ref);
            if (!held) return fail(held.error());
            if (*held)
                return fail(deposit_refusal(fmt::format("{} {} is already deposited on {}.",
                                                        deposit_kind_word(ref.source_type), ref.source_id, **held)));
            return fail(deposit_refusal(fmt::format("{} {} is not waiting in Undeposited Funds (already deposited, "
                                                    "voided, or paid straight into a bank account)",
                                                    deposit_kind_word(ref.source_type), ref.source_id)));
        }
        // The waiting row is copied, so the amount that gets summed is the one on the books; the
        // request contributes no more than type and id.
        chosen.push_back(*it);
    }
    return chosen;
}

// The kept fees, in order; a fee rounding to 0.00 is dropped.
Status prepare_deposit_fees(db::Database& db, const models::NewDeposit& request, PreparedDeposit& out) {
    for (const auto& fee : request.fees) {
        // Rounding comes before the tests, so they judge the amount that would be posted: 0.004
        // and -0.004 both become zero and are dropped, while -0.01 is refused. A dropped fee also
        // skips the account checks below.
        const double amount = round_cents(fee.amount);
        if (to_cents(amount) == 0) continue;
        if (amount < 0)
            return fail(deposit_refusal("A fee is what came off the deposit \u2014 enter it as a positive amount"));
        // Both ledger ids must already be set in `out`. The entry debits the bank the net and
        // credits Undeposited Funds the gross, so with a gross of 100.00 a 3.00 fee charged to the
        // bank would bring its debit back from 97.00 to 100.00, and one charged to Undeposited
        // Funds would leave 3.00 there.
        if (fee.account_id == out.bank_ledger_account_id || fee.account_id == out.undeposited_funds_account_id)
            return fail(deposit_refusal("Charge the fee to an expense account (Merchant Fees, Bank Charges), not to "
                                        "the bank or Undeposited Funds"));
        if (!ledger::load_account(db, fee.account_id)) return fail(deposit_refusal("The fee's account no longer exists"));
        out.fees.push_back({fee.account_id, amount, trimmed_or_absent(fee.memo)});
    }
    return {};
}

// The audit values {"bank_account_id":..,"items":..,"total":..}, keys ascending.
std::string deposit_audit_values(const models::Deposit& d) {
    json::Value v = json::Value::object();
    v.set("bank_account_id", json::Value(d.bank_account_id));
    v.set("items", json::Value(static_cast<std::int64_t>(d.items.size())));
    v.set("total", json::Value(d.total));
    return json::write(v);
}

// The checks and the posting of make_deposit, inside its transaction.
Result<models::Deposit> make_deposit_tx(db::Database& db, const models::NewDeposit& request) {
    // The prepared deposit is filled step by step and nothing is written before post_deposit, so
    // the order of the steps decides which refusal the user sees first.
    PreparedDeposit d;
    d.bank_account_id = request.bank_account_id;
    d.deposit_date = request.deposit_date;
    auto bank = bank_ledger_account_id(db, request.bank_account_id);
    if (!bank) return fail(bank.error());
    // This id and the Undeposited Funds id below must be in place before prepare_deposit_fees
    // runs, since it compares each fee's account with them.
    d.bank_ledger_account_id = *bank;
    auto undeposited = ledger::account_id_for_default_number(db, kUndepositedFundsNumber);
    if (!undeposited) return fail(undeposited.error());
    d.undeposited_funds_account_id = *undeposited;
    auto items = match_waiting_items(db, request);
    if (!items) return fail(items.error());
    d.items = std::move(*items);
    double gross = 0.0;
    for (const auto& item : d.items) gross += item.amount;
    // Amounts are doubles, so the sum is rounded once at the end: 0.10 + 0.20 adds up to slightly
    // more than 0.30 and is brought back to 0.30.
    d.gross_total = round_cents(gross);
    d.memo = trimmed_or_absent(request.memo);
    if (auto r = prepare_deposit_fees(db, request, d); !r) return fail(r.error());
    double fees = 0.0;
    for (const auto& f : d.fees) fees += f.amount;
    d.fee_total = round_cents(fees);
    // The subtraction of two rounded values can drift again, as 0.30 - 0.10 gives slightly less
    // than 0.20, so the net is rounded as well. This keeps the debits of net and fees equal to the
    // credited gross, to the cent.
    d.net_total = round_cents(d.gross_total - d.fee_total);
    // The test is made in whole cents. Fees of 50.00 on a gross of 50.00 leave 0 and are refused;
    // fees of 49.99 leave one cent and pass.
    if (to_cents(d.net_total) <= 0) {
        return fail(deposit_refusal(fmt::format("The fees ({:.2f}) take the whole deposit ({:.2f}); nothing would "
                                                "reach the bank",
                                                d.fee_total, d.gross_total)));
    }
    // Storing comes before the audit row because that row needs the new id and the values as
    // stored. An error returned here makes the surrounding transaction roll back.
    auto stored = post_deposit(db, d);
    if (!stored) return fail(stored.error());
    (void)ledger::write_audit_log(db, kDepositsTable, stored->id, ledger::kAuditInsert, std::nullopt,
                                  deposit_audit_values(*stored));
    return stored;
}

// One count over invoice payments with a reversing payment and bounced
// received payments of the deposit.
Result<std::int64_t> count_returned_deposit_checks(db::Database& db, std::int64_t deposit_id) {
    auto g = db::lock_connection(db);
    // The two kinds mark a return differently: an invoice payment is returned when another
    // payments row points back at it through returns_payment_id, a received payment when its own
    // bounced_at is set. The caller needs to know just whether the sum is above zero.
    return rows::mapped(g.conn().query_row(
        "SELECT (SELECT COUNT(*) FROM payments p WHERE p.deposit_id = ?1 "
        "AND EXISTS (SELECT 1 FROM payments r WHERE r.returns_payment_id = p.id)) + "
        "(SELECT COUNT(*) FROM received_payments WHERE deposit_id = ?1 AND bounced_at IS NOT NULL)",
        [](const db::Stmt& st) { return st.get_int64(0); }, deposit_id));
}

// Payments of the deposit voided since with their invoice: the void took
// their refund out of the deposit's bank account, so the money is no longer
// there to go back to Undeposited Funds.
Result<std::int64_t> count_refunded_deposit_payments(db::Database& db, std::int64_t deposit_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g.conn().query_row(
        "SELECT COUNT(*) FROM payments WHERE deposit_id = ?1 AND voided_at IS NOT NULL",
        [](const db::Stmt& st) { return st.get_int64(0); }, deposit_id));
}

Status remove_deposit_checked_tx(db::Database& db, std::int64_t deposit_id) {
    // Loading first settles that the deposit exists and keeps its number and entry id at hand, for
    // the refusals and for the removal, which deletes the row they came from.
    auto d = load_deposit(db, deposit_id);
    if (!d) return fail(d.error());
    auto returned = count_returned_deposit_checks(db, deposit_id);
    if (!returned) return fail(returned.error());
    // A return is refused ahead of the other reasons because the user can clear this one by
    // undoing it, as the message says.
    if (*returned > 0) {
        return fail(deposit_refusal(fmt::format(
            "A check in deposit {} was returned by the bank. Undo the return first.", d->deposit_number)));
    }
    auto refunded = count_refunded_deposit_payments(db, deposit_id);
    if (!refunded) return fail(refunded.error());
    if (*refunded > 0) {
        return fail(deposit_refusal(fmt::format(
            "A payment in deposit {} was refunded from the bank when its invoice was voided, so the deposit can't be "
            "deleted.",
            d->deposit_number)));
    }
    // A deposit without a journal entry has no lines that could have cleared, so the
    // reconciliation test is skipped for it.
    if (d->journal_entry_id && ledger::count_reconciled_lines(db, *d->journal_entry_id) > 0) {
        return fail(deposit_refusal(fmt::format(
            "Deposit {} has cleared the bank in a finalized reconciliation, so it can't be deleted.", d->deposit_number)));
    }
    // All guards have passed and nothing has been written up to here. A failure inside the removal
    // is returned as it is, so the transaction undoes whatever part was done.
    if (auto r = remove_deposit_tx(db, deposit_id, d->deposit_number, d->journal_entry_id); !r) return r;
    (void)ledger::write_audit_log(db, kDepositsTable, deposit_id, ledger::kAuditUpdate, std::string("{}"),
                                  std::string(R"({"action":"delete"})"));
    return {};
}

}  // namespace

Result<std::vector<models::UndepositedItem>> list_undeposited_items(db::Database& db) {
    // This read serves callers on their own and also match_waiting_items, where it runs within the
    // deposit's transaction.
    auto g = db::lock_connection(db);
    return repo::fetch_undeposited_items(g.conn());
}

Result<models::Deposit> make_deposit(db::Database& db, const models::NewDeposit& request) {
    // The trailing () runs the lambda on the spot, so closed_period_first is handed a finished
    // result and not a callback: the transaction has committed or rolled back by then.
    return ledger::closed_period_first(db, request.deposit_date, "deposit", [&]() -> Result<models::Deposit> {
        // The checks that need no database run before the transaction opens, so a malformed
        // request never starts one.
        if (auto r = check_deposit_request(request); !r) return fail(r.error());
        return db::with_transaction(db, [&]() -> Result<models::Deposit> { return make_deposit_tx(db, request); });
    }());
}

Status remove_deposit(db::Database& db, std::int64_t deposit_id) {
    return db::with_transaction(db, [&]() -> Status { return remove_deposit_checked_tx(db, deposit_id); });
}

}  // namespace qv::banking
