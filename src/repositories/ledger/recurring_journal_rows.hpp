// Recurring journal entries: the stored template of their lines, the row
// reader and the list and load queries. Functions run on the caller's
// connection (lock held by the caller); failures come back through the
// database-error mapper.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/ledger/recurring_journal_entry.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The stored template text of a recurring entry's lines: the compact JSON of
// {"lines":[...]}, each line with its eleven JournalEntryLine keys in order.
std::string journal_template_text(const std::vector<models::JournalEntryLine>& lines);

// Decodes a stored template. Accepted: the object {"lines":[...]} (other keys
// skipped), the one-element array form [[...]], and a bare array of lines; white
// space around the value. The lines follow the JournalEntryLine reading rules
// (account_id required; amounts and line_order default to 0). The lines in
// order — possibly none — or, when the text cannot be read, the reader's
// message: "no lines" and "unreadable" are never confused.
std::expected<std::vector<models::JournalEntryLine>, std::string> decode_journal_template(std::string_view text);

// One row of (id, name, frequency, interval_count, next_run_date, end_date,
// last_run_date, memo, is_adjusting, template_data, is_active, created_at,
// updated_at). The template (position 9) is read first: an unreadable one
// gives no lines, a total of 0 and `template_error` set, and does not fail the
// row. `total` is the debits of the lines rounded to cents. The frequency word
// never fails (unknown words are monthly); both flags are true when non-zero.
DbResult<models::RecurringJournalEntry> read_recurring_journal_entry_row(const db::Stmt& st);

// Every recurring entry: active ones first, then by next_run_date and name.
Result<std::vector<models::RecurringJournalEntry>> list_recurring_journal_entries(db::Connection& conn);

// One recurring entry; no row is "Recurring entry {id} not found".
Result<models::RecurringJournalEntry> load_recurring_journal_entry(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
