// Review steps of an imported bank transaction: the journal entries that may
// already record it (scored candidates), categorizing it into a new entry
// (one account or splits, naming a customer or a vendor), categorizing it as
// a transfer to another bank account, and a suggested category (first fitting
// rule, else the entry of an earlier transaction with the same description).
//
// Entries made here are numbered "BC-" and 8 characters of a new UUID (a
// clash is drawn again), with source_type "bank_transaction" and source_id
// the transaction. Money is rounded to cents, halves away from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankCategorySuggestion;
struct CategorizeTransactionRequest;
struct CategorizeTransferRequest;
struct TransactionMatch;
}  // namespace qv::models

namespace qv::banking {

// What categorizing needs to know of one bank transaction.
struct TransactionContext {
    std::int64_t bank_account_id = 0;
    std::int64_t ledger_account_id = 0;  // of its bank account
    std::string transaction_date;
    std::string description;
    double amount = 0.0;                 // signed, positive = money in
    std::string reconciliation_status;   // as stored
};

// Every failure (no row, no bank account, unreadable column) is NotFound
// "bank transaction {id} not found".
Result<TransactionContext> load_bank_transaction_context(db::Database& db, std::int64_t bank_transaction_id);

// Up to ten journal entries within 7 days whose line on the bank's ledger
// account is on the side of the money and that no transaction of the same
// bank account is matched to, scored in this order: amount ("Exact amount
// match" 0.5 within a cent, "Similar amount (within 5%)" 0.2), date ("Same
// date" 0.3, "Close date" 0.1), description ("Description match" 0.2 when
// either lower-cased text holds the other). Scores below 0.3 are dropped;
// highest first, nearer dates first among equals. Writes nothing.
// Each candidate carries `amount`: what its entry moves through the bank's
// ledger account, signed as the bank line is (debits less credits, so money
// in is positive).
Result<std::vector<models::TransactionMatch>> find_match_candidates(db::Database& db, std::int64_t bank_transaction_id);

// Matches an unreconciled bank line (or one matched to another entry: the
// match is replaced) to a posted journal entry of its own amount: the
// entry's lines on the bank's ledger account (debits less credits) equal the
// line's signed amount to the cent. Refused (Validation) for an entry that is
// not posted or moves nothing through the bank, and for another amount, in
// words giving both amounts and their difference; nothing is written then.
Status match_bank_transaction_checked(db::Database& db, std::int64_t bank_transaction_id, std::int64_t journal_entry_id);

// Marks the bank line reconciled; a line matched to an entry whose amount
// through the bank differs from the line's is refused as the match is, so a
// line is never counted reconciled while its entry says another amount.
Status reconcile_bank_transaction_checked(db::Database& db, std::int64_t bank_transaction_id);

// Marks an unreconciled bank line excluded.
Status exclude_bank_transaction_checked(db::Database& db, std::int64_t bank_transaction_id);

// Matching, reconciling, excluding and categorizing a line its review state
// no longer allows (already categorized, matched, reconciled or excluded) are
// refused naming what was done to it, checked inside the step's transaction
// (services/banking/bank_review.hpp); nothing is written then.

// Posts a new entry for an unreconciled or matched transaction (a match is
// replaced) and leaves the transaction reconciled and matched to it. Refused
// (Validation): the review state's words (checked again inside the posting
// transaction, so two callers cannot both post one line), "Choose a category account.", "The category has to be a
// different account from the bank account itself.", "Name either a customer
// or a vendor, not both.", "This transaction has no amount to categorize.",
// the split refusals of build_category_lines and the ledger's own. The
// description is "{customer, vendor or payee} — {bank description}" (or the
// bank description alone), then " ({memo})". Gives the new entry's id.
Result<std::int64_t> categorize_transaction(db::Database& db, const models::CategorizeTransactionRequest& request);

// Posts "Transfer to/from {other account}" between the two bank accounts and
// reconciles the transaction and, when one is found, the other account's
// unreconciled mirror transaction within 7 days. Refused: the status as
// above, "A transfer needs a different account on the other side.", NotFound
// "bank account {id} not found", "This transaction has no amount to
// transfer.". Gives the entry id and whether the mirror was matched.
Result<std::pair<std::int64_t, bool>> categorize_as_transfer(db::Database& db,
                                                             const models::CategorizeTransferRequest& request);

// The first active rule that fits, else the other account of the latest
// reconciled transaction with the same description (A-Z folded) whose entry
// has exactly two lines and does not go to a bank account; none otherwise.
Result<std::optional<models::BankCategorySuggestion>> suggest_category(db::Database& db,
                                                                       std::int64_t bank_transaction_id);

}  // namespace qv::banking
