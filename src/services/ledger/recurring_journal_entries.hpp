// Recurring journal entries: named templates of balanced lines with a repeat
// rule. Generating an occurrence posts an ordinary journal entry dated on the
// template's next date (number "JE-" + 8 characters, no source), links it to
// the template (journal_entries.recurring_entry_id) and moves the template's
// dates on by one step; the three writes are one transaction.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct RecurringJournalEntry;
struct GeneratedRecurringEntry;
}  // namespace qv::models

namespace qv::ledger {

// Every template: active ones first, then by next date and name.
Result<std::vector<models::RecurringJournalEntry>> list_recurring_entries(db::Database& db);

// One template; NotFound "Recurring entry {id} not found".
Result<models::RecurringJournalEntry> load_recurring_entry(db::Database& db, std::int64_t id);

// Creates (no id) or replaces (with id) a template and gives it back as
// stored. Validation refusals, first failure winning, before anything is
// written: a blank name; the next date and a non-blank end date (labels "Next
// entry date", "End date"), which must be real days written "YYYY-MM-DD"; an
// interval below 1, or one so long that the next step would pass the year
// 9999; fewer than two lines with an amount (|debit| or |credit| > 0.004;
// other lines are dropped); per kept line a negative amount, both sides, or
// an account that cannot be loaded; debits and credits (each summed and
// rounded to cents) more than 0.005 apart. The kept lines are stored rounded
// to cents, renumbered 1..n, without ids or account number and name. The
// name and memo are stored trimmed, a blank memo or end date as NULL;
// total, last_run_date and the time stamps sent are ignored. Replacing an
// unknown id is NotFound.
Result<models::RecurringJournalEntry> save_recurring_entry(db::Database& db,
                                                           const models::RecurringJournalEntry& schedule);

// Unlinks the template's entries (they stay posted) and removes it, in one
// transaction. An unknown id changes nothing: NotFound "Recurring journal
// entry {id} not found".
Status delete_recurring_entry(db::Database& db, std::int64_t id);

// Posts the template's next occurrence, whatever its active mark and date.
// Refused: no id ("Recurring entry id required"); a stored template that
// could not be read (it would post nothing of what it holds); a stored
// interval below 1 (the date would not move on); a step past the year 9999; and whatever the posting refuses (closed period, balance). A
// refusal leaves no entry and the template's dates unchanged.
Result<models::GeneratedRecurringEntry> generate_recurring_entry(db::Database& db,
                                                                 const models::RecurringJournalEntry& schedule);

// Loads the template and posts its next occurrence. Validation "\"{name}\" is
// paused; resume it to post its next entry." for an inactive schedule, and
// "\"{name}\" ended on {end_date}; there is no next entry to post." when its
// next date is past its end date; either way nothing is posted and the dates
// stay.
Result<models::GeneratedRecurringEntry> generate_next_recurring_entry(db::Database& db, std::int64_t id);

// Posts every occurrence due on `as_of` ("YYYY-MM-DD"): for each template due
// at the start, in list order, up to 36 occurrences, re-reading it before each.
// The first failure ends the run and is returned; the occurrences posted
// before it stay (each committed on its own). A rerun posts nothing new.
inline constexpr int kMaxOccurrencesPerRun = 36;
Result<std::vector<models::GeneratedRecurringEntry>> generate_due_recurring_entries(db::Database& db,
                                                                                    std::string_view as_of);

}  // namespace qv::ledger
