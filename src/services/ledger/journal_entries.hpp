// Reading journal entries, and the corrections a user makes to them: the edit
// in place within the limits of the entry's source, and the reversal by a
// mirror entry.
//
// Source types: none (a manual entry), "adjustment", "accountant" and
// "bank_register" may be edited; none, "adjustment" and "bank_register" may
// be reversed by the user. "payroll" belongs to a pay run, "reversal" to a
// reversal, and any other type to its business document, which is edited or
// voided instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct JournalEntry;
struct JournalEntryFilter;
}  // namespace qv::models

namespace qv::ledger {

// One entry with its lines (by line_order, with account number and name).
// An unknown id is NotFound "Journal entry {id} not found" (also for the edit
// and the reversal below).
Result<models::JournalEntry> load_journal_entry(db::Database& db, std::int64_t id);

// The listing: date_from/date_to inclusive (each a real "YYYY-MM-DD" day when
// given, else Validation "From date ..." / "To date must be a valid date in
// YYYY-MM-DD format"), is_posted; source_type is not
// applied; newest date first, then highest id; paged only when page or
// per_page is given. Each entry carries its lines.
Result<std::vector<models::JournalEntry>> query_journal_entries(db::Database& db,
                                                                const models::JournalEntryFilter& filter);

// The audit snapshot of an entry: compact JSON, keys in ascending order:
// description, entry_date, entry_number, lines (account "{number} {name}" or
// "account {id}", class_id, credit, debit, description), total (the debits'
// sum rounded to cents).
std::string entry_audit_snapshot(const models::JournalEntry& entry);

// A journal entry a person makes (the window's form, a LAN client), checked
// in this order through every door: a date in the closed period (action "a new
// journal entry", or the words of its source type), validate_journal_entry,
// then post_new_journal_entry's checks; posted as given. One transaction;
// gives the new id. The caller writes its audit row.
Result<std::int64_t> add_journal_entry(db::Database& db, const models::JournalEntry& entry);

// Edits the stored entry `wanted.id` toward `wanted` (number, source, posted
// and closing marks never change). When the date or the posting (lines as
// account and cents, sorted) changed: both dates must be open and no line may
// lie in a finalized reconciliation, then the lines are replaced; otherwise
// only the memo and the descriptions of lines that carry their id are
// written. A change of is_adjusting needs the stored date open (ignored for
// "bank_register" entries). A closed period is named before what the entry
// itself lacks (validate_journal_entry). The checks, the writes and the "UPDATE" audit row
// (snapshots before and after) are one transaction.
Status edit_journal_entry(db::Database& db, const models::JournalEntry& wanted);

// The reversal a user asks for. Checks in this order: the entry exists; its
// source type; it is posted (a draft is off the books: "This entry is a
// draft, so it is not on the books and there is nothing to reverse. Edit the
// draft instead."); it is not already reversed, that is no entry has it as
// reverses_entry_id ("This entry has already been reversed."); the date is a
// real "YYYY-MM-DD" day (label "Reversal date") and open ("a reversing
// entry"). Posts a new entry numbered "REV-" + 8
// characters, dated `date`, described "Reversal of {number} from {date}" and
// " — {memo}" when a memo is given, source "reversal" with the original's id,
// posted, with the original's lines mirrored (debit and credit swapped, line
// order 1..n), and links it to the original. One transaction; gives the new id.
Result<std::int64_t> post_manual_reversal(db::Database& db, std::int64_t entry_id, std::string_view date,
                                          const std::optional<std::string>& memo);

}  // namespace qv::ledger
