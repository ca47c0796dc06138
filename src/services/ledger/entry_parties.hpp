// The customer and vendor a journal entry concerns (journal_entries.customer_id
// and vendor_id, columns the JournalEntry record does not carry): naming them
// on a categorized bank transaction's entry, and carrying them over from a
// voided check to the entry that reverses it.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CategorizeTransactionRequest;
struct JournalEntry;
}  // namespace qv::models

namespace qv::ledger {

// Posts `entry` through post_new_journal_entry (closed period, lines,
// balance), stores the request's customer_id and vendor_id on it (absent =
// NULL), matches the request's bank transaction to it and marks that
// transaction reconciled. All in one transaction (joining the caller's): any
// failure leaves no entry and the transaction as it was. Gives the new id.
Result<std::int64_t> post_categorized_bank_entry(db::Database& db, const models::JournalEntry& entry,
                                                 const models::CategorizeTransactionRequest& request);

// Entry `to_entry_id` takes the vendor_id and customer_id of `from_entry_id`
// (both NULL when that entry does not exist). One statement.
Status copy_entry_parties(db::Database& db, std::int64_t from_entry_id, std::int64_t to_entry_id);

}  // namespace qv::ledger
