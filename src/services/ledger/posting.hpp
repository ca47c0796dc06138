// The single road by which journal entries reach the books, and the
// operations that change or remove stored entries. Every operation keeps each
// account's current_balance equal to the sum of debit minus credit of its
// lines on the books: the amount of each inserted line is added to its
// account, the amount of each removed line subtracted; a draft's lines
// (db/posted_lines.hpp) move no balance until the draft is posted.
//
// Transactions: each operation runs inside qv::db::with_transaction, so a
// caller that already has a transaction open (a document posting) has these
// writes join it and roll back with it; otherwise the operation is atomic on
// its own. Every check runs inside that transaction, before the first write,
// while this thread holds the connection lock: no other thread can close the
// period or take an entry number between the check and the write.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct JournalEntry;
}

namespace qv::ledger {

struct PostOptions {
    // Non-empty for an entry whose number the system makes (document
    // postings, reversals, opening balances ...): an empty entry_number, or
    // one already in use, is replaced inside the transaction by a fresh
    // number with this prefix (see kMaxEntryNumberDraws). Empty for a
    // number the user typed: a clash then fails on the store's uniqueness.
    std::string_view generated_number_prefix;
    // Set for an entry an import makes: its import key, stored in
    // external_ref by the entry's INSERT. The row reads exactly as the entry
    // posted and then "UPDATE journal_entries SET external_ref = key" left it:
    // row_version 1 for that update, updated_at as the posting left it. A key
    // another entry carries fails on the unique index, as that update did.
    std::optional<std::string_view> import_key = std::nullopt;
};

// Checks and posts one entry, in this order: the money rule of balance.hpp
// (amount limit, rounding to cents, zero lines dropped, at least one line
// "Journal entry must have at least one line", debit cents equal to credit
// cents); the closed-period guard with the action
// words of its source_type; every account, class and location of the lines
// exists (NotFound "Account {id} not found", "Class ...", "Location ...");
// a number the user typed is not in use (Validation "Journal entry number
// {n} is already used"); then inserts the entry row, its lines in list order
// with their amounts in cents, and the account balances. The entry is written
// as given (number, date, memo, source, the three flags; per line account,
// memo, amounts, line_order, class, location); ids, timestamps and read-only
// line fields are ignored. Gives the new entry's id.
Result<std::int64_t> post_journal_entry(db::Database& db, const models::JournalEntry& entry,
                                        const PostOptions& options = {});

// The posting of an entry the caller has just built (a user's manual entry,
// received payments, refunds, opening balances ...): the closed-period guard
// first (so an empty entry in a closed period gets that message), its action
// the words of the entry's source type (closed_period_action: "a sales
// receipt"), "a new journal entry" for an entry without one; then the checks and writes of
// post_journal_entry. Same transaction rules.
Result<std::int64_t> post_new_journal_entry(db::Database& db, const models::JournalEntry& entry,
                                            const PostOptions& options = {});

// Replaces the stored entry `entry.id` by the given date, memo and lines
// (number, source and flags stay): backs the stored lines out of their
// accounts, writes the date and memo, and adds the new lines to their
// accounts. A given line carrying the id of one of the entry's stored lines
// is rewritten in place under that id (so reconciliation items pointing at it
// stay); the stored lines no given line names are deleted, the other given
// lines inserted. Refuses an entry without id ("Journal entry ID
// required"), an unknown id (NotFound "Journal entry {id} not found"), lines
// failing the money rule or naming an unknown account,
// class or location. No closed-period check: the edit service checks both
// dates first.
Status rewrite_journal_entry(db::Database& db, const models::JournalEntry& entry);

// Writes the entry's memo and the description, class and location of the
// given lines that carry an id (lines of this entry only). Amounts, accounts,
// dates and balances stay. An unknown class or location is refused
// (NotFound "Class {id} not found", "Location {id} not found") before
// anything is written.
Status update_entry_descriptions(db::Database& db, std::int64_t entry_id, const models::JournalEntry& entry);

// Removes every entry of (source_type, source_id) with its lines, backing the
// lines out of their accounts. Refused, before anything is written, when an
// entry's date is closed (action "removing " + the action words of the source
// type), or when a line cleared the bank in a finalized reconciliation. A
// source without entries changes nothing.
Status delete_source_entries(db::Database& db, std::string_view source_type, std::int64_t source_id);

// The number of items of finalized bank reconciliations that point at a line
// of the entry; 0 on any failure.
std::int64_t count_reconciled_lines(db::Database& db, std::int64_t entry_id);

// The exchange rate of a foreign-currency document before its amounts are
// converted: a finite rate above zero is returned unchanged; any other gives
// Validation "{label} has no usable exchange rate ({rate}), so it cannot be
// posted." with the rate in shortest form ("0", "-1.5", "NaN", "inf").
Result<double> require_usable_exchange_rate(std::string_view label, double rate);

// Stores the original's id in the reversing entry's reverses_entry_id.
Status link_reversal(db::Database& db, std::int64_t reversing_entry_id, std::int64_t original_entry_id);

}  // namespace qv::ledger
