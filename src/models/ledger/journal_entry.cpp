/*
 * Defines the JSON form of journal entries, their lines, and the arguments and replies built
 * around them. JournalEntryArgs nests JournalEntry, which nests JournalEntryLine, so a change to
 * the line table reaches each of them. A field marked defaulted may be left out of the input and
 * then keeps its default value.
 */
#include "models/ledger/journal_entry.hpp"

#include "json/record.hpp"

namespace qv::models {

// Stored recurring templates are read through this table too. Renaming account_id would make them
// unreadable, as it is required, while renaming a defaulted key such as debit_amount would let old
// lines read as 0.
QV_JSON_RECORD(JournalEntryLine,
               field("id", &Self::id),
               field("journal_entry_id", &Self::journal_entry_id),
               field("account_id", &Self::account_id),
               field("description", &Self::description),
               field("debit_amount", &Self::debit_amount, defaulted | money),
               field("credit_amount", &Self::credit_amount, defaulted | money),
               field("line_order", &Self::line_order, defaulted),
               field("class_id", &Self::class_id, defaulted),
               field("location_id", &Self::location_id, defaulted),
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name));

// An entry without lines reads as an empty list, so a successful read does not prove that there
// are lines or that they balance.
QV_JSON_RECORD(JournalEntry,
               field("id", &Self::id),
               field("entry_number", &Self::entry_number),
               field("entry_date", &Self::entry_date),
               field("description", &Self::description),
               field("source_type", &Self::source_type),
               field("source_id", &Self::source_id),
               field("is_posted", &Self::is_posted, defaulted),
               field("is_adjusting", &Self::is_adjusting, defaulted),
               field("is_closing", &Self::is_closing, defaulted),
               field("posted_at", &Self::posted_at),
               field("posted_by", &Self::posted_by),
               field("lines", &Self::lines, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(JournalEntryFilter,
               field("date_from", &Self::date_from),
               field("date_to", &Self::date_to),
               field("is_posted", &Self::is_posted),
               field("source_type", &Self::source_type),
               field("page", &Self::page),
               field("per_page", &Self::per_page));

// The expected version stands beside the entry: row_version inside it is what a read handed out,
// and the client sends that number back here.
QV_JSON_RECORD(JournalEntryArgs,
               field("entry", &Self::entry),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(JournalEntryListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(ReverseEntryArgs,
               field("entry_id", &Self::entry_id),
               field("date", &Self::date),
               field("memo", &Self::memo));

QV_JSON_RECORD(TrialBalanceSummaryRow,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("debit_balance", &Self::debit_balance, money),
               field("credit_balance", &Self::credit_balance, money));

// is_balanced compares cents, so totals held as 0.1 + 0.2 and 0.3, unequal as doubles, both count
// as 30 cents and balance.
QV_JSON_RECORD(TrialBalanceSummary,
               field("as_of_date", &Self::as_of_date),
               field("entries", &Self::entries),
               field("total_debits", &Self::total_debits, money),
               field("total_credits", &Self::total_credits, money),
               field("is_balanced", &Self::is_balanced));

}  // namespace qv::models
