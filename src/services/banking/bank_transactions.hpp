// The store of the transactions the bank reports (table bank_transactions):
// the filtered list, one read, the four row moves between review states,
// undoing a match, and the last step of categorising a transfer.
//
// The row moves check nothing (not the current state, not that the row
// exists; an unknown id changes nothing). A match to an entry id that names
// no journal entry fails on the foreign key. Guards live in the callers.
// Each operation takes the connection lock for its statements and joins a
// caller's transaction when one is open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankTransaction;
struct BankTransactionFilter;
struct CategorizeTransferRequest;
struct JournalEntry;
}  // namespace qv::models

namespace qv::banking {

// One page of transactions (with bank account name and matched entry
// number): the filter's conditions in its field order, ordered by
// transaction_date then id, both ASC only for sort_direction exactly "asc";
// LIMIT per_page (100 when absent) OFFSET (page - 1) * per_page (0 without a
// page; a negative offset counts as none). The search is a LIKE pattern
// ("%" and "_" in it are wildcards) on description, payee and memo.
Result<std::vector<models::BankTransaction>> query_bank_transactions(db::Database& db,
                                                                     const models::BankTransactionFilter& filter);

// One transaction; every failure is NotFound "Bank transaction {id} not found".
Result<models::BankTransaction> load_bank_transaction(db::Database& db, std::int64_t id);

// matched, with the entry id.
Status match_bank_transaction_row(db::Database& db, std::int64_t id, std::int64_t journal_entry_id);
// excluded; the matched entry id stays.
Status exclude_bank_transaction_row(db::Database& db, std::int64_t id);
// unreconciled, no entry, reconciled_at cleared.
Status unmatch_bank_transaction_row(db::Database& db, std::int64_t id);
// reconciled, reconciled_at now; the matched entry id stays.
Status mark_bank_transaction_reconciled(db::Database& db, std::int64_t id);

// Free-text payee / category of a transaction, stored unchanged ("" stays "").
// An unknown id changes nothing and is no error.
Status set_bank_transaction_payee(db::Database& db, std::int64_t id, std::string_view payee);
Status set_bank_transaction_category(db::Database& db, std::int64_t id, std::string_view category);

// Brings a matched, reconciled or excluded transaction back to unreconciled;
// one already unreconciled is refused in the review's words
// (bank_review.hpp) and nothing is written. When its matched entry was
// made from it (source "bank_transaction" with its id), every transaction
// matched to that entry is reset too and the entry is removed through
// ledger::delete_source_entries (refused in a closed period or when a line
// cleared a finalized reconciliation). The read, the question and the writes
// are one transaction: a refusal changes nothing.
Status undo_bank_transaction_match(db::Database& db, std::int64_t id);

struct TransferPosting {
    std::int64_t journal_entry_id = 0;
    bool counterpart_matched = false;
};

// Inside the caller's transaction: posts `entry` (ledger::post_new_journal_entry),
// matches and reconciles the source transaction, then looks in the other bank
// account for the unreconciled transaction of the opposite amount (within half
// a cent) at most 7 days away, nearest first then lowest id, and matches and
// reconciles it to the same entry. A failing search counts as no counterpart.
Result<TransferPosting> post_transfer_and_match_counterpart(db::Database& db, const models::JournalEntry& entry,
                                                            const models::CategorizeTransferRequest& request,
                                                            std::string_view source_date, double source_amount);

}  // namespace qv::banking
