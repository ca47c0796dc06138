// Journal entries, their lines, the entry list filter and the argument records
// of the journal entry commands, and the plain trial balance reply. Amounts are
// dollars as doubles; dates are "%Y-%m-%d" text; time stamps are text as stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One debit or credit line (11 fields). Read back from the database it carries
// the account's number and name for display. Its JSON form is also the stored
// form of recurring entry template lines.
struct JournalEntryLine {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> journal_entry_id;
    std::int64_t account_id = 0;                 // required
    std::optional<std::string> description;
    double debit_amount = 0.0;                   // defaults to 0
    double credit_amount = 0.0;                  // defaults to 0
    std::int32_t line_order = 0;                 // defaults to 0
    std::optional<std::int64_t> class_id;        // defaults to absent
    std::optional<std::int64_t> location_id;     // defaults to absent
    std::optional<std::string> account_number;
    std::optional<std::string> account_name;
};
QV_JSON_RECORD_DECLARE(JournalEntryLine);

// One entry of the general ledger with its lines (15 fields).
struct JournalEntry {
    std::optional<std::int64_t> id;
    std::string entry_number;                    // required
    std::string entry_date;                      // required
    std::optional<std::string> description;
    std::optional<std::string> source_type;      // e.g. "manual", "deposit", "reversal"
    std::optional<std::int64_t> source_id;
    bool is_posted = false;                      // defaults to false
    bool is_adjusting = false;                   // defaults to false
    bool is_closing = false;                     // defaults to false
    std::optional<std::string> posted_at;
    std::optional<std::string> posted_by;
    std::vector<JournalEntryLine> lines;         // defaults to empty
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single entry read
    // (get_journal_entry) so that an edit form can send it back as
    // expected_row_version; never stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(JournalEntry);

// The journal entry list filter; every field optional. `source_type` is read
// and not applied. Paging applies when `page` or `per_page` is given.
struct JournalEntryFilter {
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
    std::optional<bool> is_posted;
    std::optional<std::string> source_type;
    std::optional<std::int32_t> page;            // from 1
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(JournalEntryFilter);

// Remote create_journal_entry / update_journal_entry.
struct JournalEntryArgs {
    JournalEntry entry;                          // required
    std::optional<std::int64_t> expected_row_version;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(JournalEntryArgs);

// Remote list_journal_entries: a missing filter has every field absent.
struct JournalEntryListArgs {
    JournalEntryFilter filter;                   // defaults to an empty filter
};
QV_JSON_RECORD_DECLARE(JournalEntryListArgs);

// Remote reverse_journal_entry.
struct ReverseEntryArgs {
    std::int64_t entry_id = 0;                   // required
    std::string date;                            // required: date of the reversing entry
    std::optional<std::string> memo;
};
QV_JSON_RECORD_DECLARE(ReverseEntryArgs);

// One account line of the plain trial balance (get_trial_balance); at most one
// of the two balances is non-zero.
struct TrialBalanceSummaryRow {
    std::string account_number;
    std::string account_name;
    double debit_balance = 0.0;
    double credit_balance = 0.0;
};
QV_JSON_RECORD_DECLARE(TrialBalanceSummaryRow);

// The reply of get_trial_balance.
struct TrialBalanceSummary {
    std::string as_of_date;
    std::vector<TrialBalanceSummaryRow> entries;
    double total_debits = 0.0;
    double total_credits = 0.0;
    bool is_balanced = false;                    // debit cents == credit cents
};
QV_JSON_RECORD_DECLARE(TrialBalanceSummary);

}  // namespace qv::models
