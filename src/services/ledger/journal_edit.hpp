// Reversals of posted entries beside the user's own (post_manual_reversal in
// journal_entries.hpp): the mirror entry a voided document or payment leaves,
// the ledger side of a bank-register edit, and the small look-ups around
// reversals and lines that the voiding, bank register and direct-deposit
// services share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::models {
struct BankRegisterEntry;
struct JournalEntry;
struct JournalEntryLine;
}  // namespace qv::models

namespace qv::ledger {

// The lines of a reversing entry: each original line with debit and credit
// swapped, account, class and location kept, no ids, no account number or
// name. `renumber`: line order 1..n in list order, else the original's.
// `line_memo`: every line's description, else the original line's own.
std::vector<models::JournalEntryLine> mirrored_lines(const std::vector<models::JournalEntryLine>& lines, bool renumber,
                                                     const std::optional<std::string>& line_memo);

// True when some entry reverses `entry_id` (its reverses_entry_id), whichever
// kind of reversal it is. Runs on a connection whose lock the caller holds.
Result<bool> entry_has_reversal(db::Connection& conn, std::int64_t entry_id);

// The line order after the entry's last line; 1 for an entry without lines.
// Runs on a connection whose lock the caller holds.
Result<std::int64_t> next_line_order(db::Connection& conn, std::int64_t entry_id);

// The mirror entry of a void, dated `date`: number "JE-" + 8 characters,
// source "reversal" with the original's own source_id (none stays none),
// described `memo` (also when empty) on the entry and on every line, each line
// the original's with debit and credit swapped and its line order, account,
// class and location kept; posted, not adjusting, not closing. A date in the
// closed period is refused ("reversing an entry"). The posting and the link to
// the original (reverses_entry_id) are one transaction. Makes no source-type
// or already-reversed check: the voiding services make theirs. Gives the new
// entry's id.
Result<std::int64_t> post_reversing_entry(db::Database& db, std::int64_t entry_id, std::string_view date,
                                          std::string_view memo);

// The void reversal with its date chosen: the original's own date while that
// is open; today's local date when the original lies in the closed period, the
// memo then reading "{memo} (original dated {entry_date}, in a closed period).
// When today lies in the closed period too (the books closed through a day
// not yet come), nothing posts: correction_in_closed_period's refusal.
Result<std::int64_t> reverse_posted_entry(db::Database& db, std::int64_t entry_id, std::string_view memo);

// Stores the register's vendor_id and customer_id (none = NULL) on entry
// `entry_id`, under the connection lock.
Status set_entry_payee(db::Database& db, std::int64_t entry_id, const models::BankRegisterEntry& reg);

// The ledger side of an edit made in the bank register, as one transaction
// (joining the caller's): edit_journal_entry with `wanted`; then the classes
// and locations of the wanted lines that kept their id, where they differ from
// the stored ones (the entry's date must be open: "changing the class or
// location of an entry"); then source_id = the register's bank account, the
// payee (set_entry_payee) and the bank_register_details row. The first failure
// is returned and nothing of the edit stays stored.
Status apply_register_entry_edit(db::Database& db, const models::JournalEntry& wanted, std::int64_t entry_id,
                                 const models::BankRegisterEntry& reg);

}  // namespace qv::ledger
