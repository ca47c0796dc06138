// Recurring journal entries: the schedule with its template lines, the stored
// template, what one generation made, and the remote save argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/ledger/recurring_frequency.hpp"

namespace qv::models {

// One row of recurring_journal_entries (14 JSON fields). `lines` is the
// template of the entries it generates; `total` is the sum of their debits.
struct RecurringJournalEntry {
    std::optional<std::int64_t> id;
    std::string name;                                           // required
    RecurringFrequency frequency = RecurringFrequency::Monthly;  // defaults to monthly
    std::int32_t interval_count = 1;                            // defaults to 1
    std::string next_run_date;                                  // required
    std::optional<std::string> end_date;                        // defaults to absent
    std::optional<std::string> last_run_date;                   // defaults to absent
    std::optional<std::string> memo;                            // defaults to absent
    bool is_adjusting = false;                                  // defaults to false
    std::vector<JournalEntryLine> lines;                        // defaults to empty
    bool is_active = true;                                      // defaults to true
    double total = 0.0;                                         // defaults to 0
    std::optional<std::string> created_at;                      // defaults to absent
    std::optional<std::string> updated_at;                      // defaults to absent

    // Not part of the JSON form. Set when the row was read from the database
    // and its stored template could not be read: `lines` is then empty
    // although the schedule has lines, so nothing may be generated from it.
    // Holds the template reader's message.
    std::optional<std::string> template_error;
};
QV_JSON_RECORD_DECLARE(RecurringJournalEntry);

// The stored form of a recurring entry's lines (template_data):
// {"lines":[...]} with each line in the JournalEntryLine form. Named "Template"
// in reading messages.
struct JournalTemplate {
    std::vector<JournalEntryLine> lines;  // required
};
QV_JSON_RECORD_DECLARE(JournalTemplate);

// One journal entry made from a recurring entry (written only).
struct GeneratedRecurringEntry {
    std::int64_t recurring_entry_id = 0;
    std::string name;
    std::int64_t journal_entry_id = 0;
    std::string entry_number;
    std::string entry_date;
    double total = 0.0;
};
QV_JSON_RECORD_DECLARE(GeneratedRecurringEntry);

// Remote save_recurring_journal_entry.
struct RecurringJournalArgs {
    RecurringJournalEntry recurring;  // required
};
QV_JSON_RECORD_DECLARE(RecurringJournalArgs);

}  // namespace qv::models
