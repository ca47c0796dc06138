// Categorizing a bank transaction into a new journal entry, or as a transfer
// to another bank account.
#include "services/banking/bank_categorize.hpp"

#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/banking/bank_transaction_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_review.hpp"
#include "services/banking/bank_transactions.hpp"
#include "services/banking/register_entries.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/entry_parties.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

constexpr std::string_view kCategorizeDash = " \xE2\x80\x94 ";  // " — "

AppError categorize_invalid(std::string_view m) { return AppError::validation(std::string(m)); }

// Before the checks: the line is open for categorizing (bank_review.hpp).
Status open_for_review(db::Database& db, std::int64_t bank_transaction_id) {
    // The lock is released on return, so this answer can be out of date by the time of posting. It
    // spares the caller the remaining work on a closed line; claim_for_review gives the binding
    // answer.
    auto g = db::lock_connection(db);
    return check_review_step(g.conn(), bank_transaction_id, ReviewStep::Categorize);
}

// Inside the posting transaction: the transaction is still open for review
// (the stored status as check_review_step reads it), else the refusal naming
// what was done to it. Two callers that both passed the first check are
// serialized by the transaction; the second finds the line categorized here.
Status claim_for_review(db::Connection& c, std::int64_t bank_transaction_id) {
    // Test and write are one statement, so the changed-row count tells whether the line was open.
    // COALESCE matters because NULL NOT IN (...) is NULL, and a line without a status would then
    // count as closed. LOWER makes 'Reconciled' equal 'reconciled'. A 'matched' line passes, since
    // categorizing may replace a match.
    auto r = c.execute(
        "UPDATE bank_transactions SET updated_at = datetime('now') WHERE id = ?1 "
        "AND LOWER(COALESCE(reconciliation_status, '')) NOT IN ('reconciled', 'excluded')",
        bank_transaction_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (*r != 0) return {};
    // Zero rows means a closed line or no such row. The review check is asked again for its
    // specific words, and the general text below covers the case where it has nothing to refuse.
    if (auto refused = check_review_step(c, bank_transaction_id, ReviewStep::Categorize); !refused) return refused;
    return fail(categorize_invalid("This bank transaction is already reviewed."));
}

// " ({memo})" for a memo that is not blank once trimmed, else nothing.
std::string categorize_memo_suffix(const std::optional<std::string>& memo) {
    // The leading space belongs to the suffix, so callers can append it unconditionally: "  May
    // rent " becomes " (May rent)", and a blank memo adds nothing.
    if (!memo) return {};
    const std::string_view m = util::trim_unicode_space(*memo);
    if (m.empty()) return {};
    return " (" + std::string(m) + ")";
}

// The customer's, vendor's or payee's name for the description; empty for none.
Result<std::string> entry_party_name(db::Connection& c, const models::CategorizeTransactionRequest& req) {
    // The first one present wins: customer, then vendor, then payee. A payee sent along with a
    // customer or vendor id is ignored, even when that record yields an empty name.
    if (req.customer_id) {
        auto r = c.query_row(
            "SELECT company_name, first_name, last_name FROM customers WHERE id = ?1",
            [](db::Stmt& st) -> DbResult<std::string> {
                rows::RowReader r(st);
                auto company = r.opt_text(0);
                auto first = r.opt_text(1);
                auto last = r.opt_text(2);
                // An empty company name is treated like a missing one and falls through to the
                // person's name.
                if (company && !company->empty()) return r.finish(std::move(*company));
                // Trimming removes the joining space when one part is missing: no first name and
                // "Lee" gives "Lee", and neither gives an empty string.
                const std::string joined = first.value_or("") + " " + last.value_or("");
                return r.finish(std::string(util::trim_unicode_space(joined)));
            },
            *req.customer_id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        return std::move(*r);
    }
    if (req.vendor_id) {
        auto r = c.query_row("SELECT company_name FROM vendors WHERE id = ?1",
                             [](db::Stmt& st) { return rows::read_opt_text(st, 0); }, *req.vendor_id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        return r->value_or("");
    }
    if (req.payee) return std::string(util::trim_unicode_space(*req.payee));
    return std::string();
}

// The entry of a bank posting with its bank line; the caller adds the rest.
models::JournalEntry bank_posting(std::int64_t bank_transaction_id, const TransactionContext& ctx,
                                  const std::string& description, double amount) {
    models::JournalEntry je;
    je.entry_number = ledger::new_entry_number("BC-");
    je.entry_date = ctx.transaction_date;
    je.description = description;
    je.source_type = "bank_transaction";
    je.source_id = bank_transaction_id;
    je.is_posted = true;
    // The amount passed in is unsigned; the sign of ctx.amount picks the side. For -45.20 the bank
    // line is credited 45.20, for 45.20 it is debited, and the other side keeps its default.
    models::JournalEntryLine bank;
    bank.account_id = ctx.ledger_account_id;
    bank.description = description;
    (ctx.amount > 0 ? bank.debit_amount : bank.credit_amount) = amount;
    // The bank line is first in the entry, and categorize_as_transfer relies on that when it
    // mirrors lines.front().
    bank.line_order = 1;
    je.lines.push_back(std::move(bank));
    return je;
}

}  // namespace

// Everything up to the finished entry is read, checked and built outside a transaction; just the
// claim and the posting run inside one. The bank account's side comes from the stored transaction,
// not from the request.
Result<std::int64_t> categorize_transaction(db::Database& db, const models::CategorizeTransactionRequest& request) {
    auto ctx = load_bank_transaction_context(db, request.bank_transaction_id);
    if (!ctx) return fail(ctx.error());
    if (auto open = open_for_review(db, request.bank_transaction_id); !open) return fail(open.error());
    // With splits present the single category is not looked at, here or in the next check, so a
    // request may leave it at 0.
    if (request.splits.empty() && request.category_account_id == 0)
        return fail(categorize_invalid("Choose a category account."));
    if (request.splits.empty() && request.category_account_id == ctx->ledger_account_id)
        return fail(categorize_invalid("The category has to be a different account from the bank account itself."));
    if (request.customer_id && request.vendor_id)
        return fail(categorize_invalid("Name either a customer or a vendor, not both."));
    // Rounded before the test, so an amount that would post as 0.00 is refused: 0.004 becomes 0.00
    // and fails, 0.006 becomes 0.01 and passes. The negated comparison also refuses NaN, which
    // "amount < 0.005" would let through.
    const double amount = round_cents(std::fabs(ctx->amount));
    if (!(amount >= 0.005)) return fail(categorize_invalid("This transaction has no amount to categorize."));

    // The inner block ends the lock once the name is read, so it is not held while the entry is
    // built.
    std::string name;
    {
        auto g = db::lock_connection(db);
        auto n = entry_party_name(g.conn(), request);
        if (!n) return fail(n.error());
        name = std::move(*n);
    }
    // With customer "Acme", bank text "CARD 123" and memo "May rent" this gives "Acme — CARD 123
    // (May rent)"; without a name the dash is left out too. The same text goes on the entry and
    // its bank line.
    const std::string description = (name.empty() ? ctx->description
                                                  : name + std::string(kCategorizeDash) + ctx->description) +
                                    categorize_memo_suffix(request.memo);
    models::JournalEntry je = bank_posting(request.bank_transaction_id, *ctx, description, amount);
    std::optional<CategoryChoice> category;
    // Stays empty when there are splits, so build_category_lines gets either one category or the
    // splits, not both.
    if (request.splits.empty())
        category = CategoryChoice{request.category_account_id, request.class_id, request.location_id};
    // The direction has to come from the signed ctx->amount, because amount has lost its sign.
    auto others = build_category_lines(ctx->amount > 0 ? MoneyDirection::In : MoneyDirection::Out,
                                       ctx->ledger_account_id, category, request.splits, amount, description);
    if (!others) return fail(others.error());
    for (auto& l : *others) je.lines.push_back(std::move(l));

    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // Has to precede the posting in the same transaction: a second caller that passed the
        // early check is stopped here, before it can add another entry for the line.
        if (auto claim = claim_for_review(c, request.bank_transaction_id); !claim) return fail(claim.error());
        return ledger::post_categorized_bank_entry(db, je, request);
    });
}

Result<std::pair<std::int64_t, bool>> categorize_as_transfer(db::Database& db,
                                                             const models::CategorizeTransferRequest& request) {
    auto ctx = load_bank_transaction_context(db, request.bank_transaction_id);
    if (!ctx) return fail(ctx.error());
    if (auto open = open_for_review(db, request.bank_transaction_id); !open) return fail(open.error());
    // Compares bank account ids, while categorize_transaction compares ledger accounts, because
    // the request names its other side as a bank account.
    if (request.other_bank_account_id == ctx->bank_account_id)
        return fail(categorize_invalid("A transfer needs a different account on the other side."));
    struct OtherAccount {
        std::int64_t ledger_account_id = 0;
        std::string name;
    };
    // The lambda is called at once so that the lock guard lives just as long as this query.
    DbResult<OtherAccount> other = [&] {
        auto g = db::lock_connection(db);
        return g->query_row(
            "SELECT ledger_account_id, name FROM bank_accounts WHERE id = ?1",
            [](db::Stmt& st) -> DbResult<OtherAccount> {
                rows::RowReader r(st);
                OtherAccount o;
                o.ledger_account_id = r.integer(0);
                o.name = r.text(1);
                return r.finish(std::move(o));
            },
            request.other_bank_account_id);
    }();
    if (!other)
        return fail(AppError::not_found("bank account " + std::to_string(request.other_bank_account_id) + " not found"));
    const double amount = round_cents(std::fabs(ctx->amount));
    if (!(amount >= 0.005)) return fail(categorize_invalid("This transaction has no amount to transfer."));

    // Worded from this transaction's side: -500.00 with other account "Savings" gives "Transfer to
    // Savings", and 500.00 gives "Transfer from Savings".
    const std::string description =
        (ctx->amount > 0 ? "Transfer from " : "Transfer to ") + other->name + categorize_memo_suffix(request.memo);
    models::JournalEntry je = bank_posting(request.bank_transaction_id, *ctx, description, amount);
    models::JournalEntryLine line;
    line.account_id = other->ledger_account_id;
    line.description = description;
    // Swapping the bank line's two sides makes the entry balance whichever way the money went: a
    // bank line credited 500.00 gives the other account a debit of 500.00.
    line.debit_amount = je.lines.front().credit_amount;
    line.credit_amount = je.lines.front().debit_amount;
    line.line_order = 2;
    je.lines.push_back(std::move(line));

    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::pair<std::int64_t, bool>> {
        if (auto claim = claim_for_review(c, request.bank_transaction_id); !claim) return fail(claim.error());
        // Takes the signed amount and the date besides the entry, as the other account's side of
        // the transfer is looked for by them. It runs under the claim, so the entry and both
        // lines' changes are kept or dropped together.
        auto posted = post_transfer_and_match_counterpart(db, je, request, ctx->transaction_date, ctx->amount);
        if (!posted) return fail(posted.error());
        return std::pair{posted->journal_entry_id, posted->counterpart_matched};
    });
}

}  // namespace qv::banking
