// The category suggested for one bank transaction: from the first fitting
// rule, else from the entry of an earlier reconciled transaction with the
// same description.
#include <string>

#include "db/connection.hpp"
#include "models/banking/bank_rule.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_rules.hpp"

namespace qv::banking {

namespace {

// The columns the rule test needs, copied out of the row so that nothing refers to the statement
// once the lock is released.
struct SuggestionTxn {
    std::int64_t id = 0;
    std::int64_t bank_account_id = 0;
    std::string description;
    double amount = 0.0;
};

// The latest reconciled transaction of the same description (A-Z folded)
// whose entry has exactly two lines, one of them on an account that is no
// bank account's ledger account: that account, its name and the entry's
// customer and vendor.
constexpr std::string_view kSuggestionHistorySql =
    "SELECT jel.account_id, a.name, je.customer_id, je.vendor_id FROM bank_transactions prev "
    "JOIN bank_accounts pba ON pba.id = prev.bank_account_id "
    "JOIN journal_entries je ON je.id = prev.matched_journal_entry_id "
    "JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id AND jel.account_id != pba.ledger_account_id "
    "JOIN accounts a ON a.id = jel.account_id "
    "WHERE prev.id != ?1 AND prev.reconciliation_status = 'reconciled' AND LOWER(prev.description) = LOWER(?2) "
    "AND (SELECT COUNT(*) FROM journal_entry_lines l2 WHERE l2.journal_entry_id = je.id) = 2 "
    "AND jel.account_id NOT IN (SELECT ledger_account_id FROM bank_accounts WHERE ledger_account_id IS NOT NULL) "
    "ORDER BY prev.transaction_date DESC, prev.id DESC LIMIT 1";

// Fills rule_id and rule_name, which the history lookup never sets. A rule without a category name
// gives "" rather than an error.
models::BankCategorySuggestion suggestion_from_rule(const models::BankRule& rule) {
    models::BankCategorySuggestion s;
    s.category_account_id = rule.category_account_id;
    s.category_account_name = rule.category_account_name.value_or("");
    s.customer_id = rule.customer_id;
    s.vendor_id = rule.vendor_id;
    s.rule_id = rule.id;
    s.rule_name = rule.name;
    s.payee = rule.payee;
    s.memo = rule.memo;
    s.class_id = rule.class_id;
    return s;
}

}  // namespace

// Tries two sources in order and returns an empty optional when neither has an answer, so a caller
// must tell "no suggestion" apart from a failure.
Result<std::optional<models::BankCategorySuggestion>> suggest_category(db::Database& db,
                                                                       std::int64_t bank_transaction_id) {
    // The lock lives only as long as this lambda, so it is released before the rules and the
    // context are loaded through `db`.
    DbResult<SuggestionTxn> txn = [&] {
        auto g = db::lock_connection(db);
        return g->query_row(
            "SELECT id, bank_account_id, COALESCE(description, ''), amount FROM bank_transactions WHERE id = ?1",
            [](db::Stmt& st) -> DbResult<SuggestionTxn> {
                rows::RowReader r(st);
                SuggestionTxn t;
                t.id = r.integer(0);
                t.bank_account_id = r.integer(1);
                t.description = r.text(2);
                t.amount = r.real(3);
                return r.finish(std::move(t));
            },
            bank_transaction_id);
    }();
    // A database error in the read ends up here too and is reported as a missing transaction.
    if (!txn) return fail(AppError::not_found("bank transaction " + std::to_string(bank_transaction_id) + " not found"));
    auto rules = load_bank_rules(db);
    if (!rules) return fail(rules.error());
    // The first fit wins and ends the search, so the order load_bank_rules returns decides between
    // overlapping rules. The history is read only when no rule fits.
    for (const models::BankRule& rule : *rules)
        if (rule_matches_transaction(rule, txn->bank_account_id, txn->description, txn->amount))
            return std::optional(suggestion_from_rule(rule));

    auto ctx = load_bank_transaction_context(db, bank_transaction_id);
    if (!ctx) return fail(ctx.error());
    auto g = db::lock_connection(db);
    // An entry with one line on the bank's ledger account and one on an expense account yields the
    // expense account. A transfer between two bank accounts has both lines on bank ledger
    // accounts, so it is passed over and an older transaction may answer instead.
    auto row = g->query_optional(
        kSuggestionHistorySql,
        [](db::Stmt& st) -> DbResult<models::BankCategorySuggestion> {
            rows::RowReader r(st);
            models::BankCategorySuggestion s;
            s.category_account_id = r.integer(0);
            s.category_account_name = r.text(1);
            s.customer_id = r.lenient_opt_integer(2);
            s.vendor_id = r.lenient_opt_integer(3);
            return r.finish(std::move(s));
        },
        bank_transaction_id, ctx->description);
    // A failed history query is treated like an empty one: the caller gets no suggestion, not an
    // error.
    if (!row || !*row) return std::optional<models::BankCategorySuggestion>{};
    return std::move(*row);
}

}  // namespace qv::banking
