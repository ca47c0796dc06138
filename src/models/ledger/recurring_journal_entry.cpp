/*
 * Maps recurring schedules, their stored line template and the result of a generation to JSON.
 * Both the schedule and the template carry lines in the JournalEntryLine form.
 */
#include "models/ledger/recurring_journal_entry.hpp"

#include "json/record.hpp"

namespace qv::models {

// template_error has no field here, so a schedule sent as JSON shows empty lines without the
// reason; code that generates entries must check the member itself.
QV_JSON_RECORD(RecurringJournalEntry,
               field("id", &Self::id),
               field("name", &Self::name),
               field("frequency", &Self::frequency, defaulted),
               field("interval_count", &Self::interval_count, defaulted),
               field("next_run_date", &Self::next_run_date),
               field("end_date", &Self::end_date, defaulted),
               field("last_run_date", &Self::last_run_date, defaulted),
               field("memo", &Self::memo, defaulted),
               field("is_adjusting", &Self::is_adjusting, defaulted),
               field("lines", &Self::lines, defaulted),
               field("is_active", &Self::is_active, defaulted),
               field("total", &Self::total, defaulted | money),
               field("created_at", &Self::created_at, defaulted),
               field("updated_at", &Self::updated_at, defaulted));

// lines is not defaulted, so a stored template without that key fails to read instead of passing
// as an empty one.
QV_JSON_RECORD_NAMED(JournalTemplate, "Template", field("lines", &Self::lines));

QV_JSON_RECORD(GeneratedRecurringEntry,
               field("recurring_entry_id", &Self::recurring_entry_id),
               field("name", &Self::name),
               field("journal_entry_id", &Self::journal_entry_id),
               field("entry_number", &Self::entry_number),
               field("entry_date", &Self::entry_date),
               field("total", &Self::total, money));

QV_JSON_RECORD(RecurringJournalArgs, field("recurring", &Self::recurring));

}  // namespace qv::models
