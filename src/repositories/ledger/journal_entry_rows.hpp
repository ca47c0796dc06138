// Journal entry queries and their row readers: the entry list, the lines of
// one entry, the plain trial balance, the lines of a source document's entries,
// and a reader of (id, id, text, amount) rows that two unrelated queries share.
// Functions run on the caller's connection (lock held by the caller); failures
// come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// Journal entry columns by name (`SELECT * FROM journal_entries ...`).
class JournalEntryColumns : public rows::ColumnLookup {
public:
    JournalEntryColumns();
};
// One entry by column name, `lines` left empty. The three flags are true only
// for exactly 1; a NULL flag fails the row.
DbResult<models::JournalEntry> read_journal_entry_row(const db::Stmt& st, JournalEntryColumns& cols);

// Journal line columns by name (`jel.*, a.account_number, a.name`).
class JournalEntryLineColumns : public rows::ColumnLookup {
public:
    JournalEntryLineColumns();
};
// One line by column name; `name` is the joined account's name. `class_id` and
// `location_id` are lenient: anything but an integer (or a missing column)
// reads as absent. A NULL amount or line order fails the row.
DbResult<models::JournalEntryLine> read_journal_entry_line_row(const db::Stmt& st, JournalEntryLineColumns& cols);

// One trial balance line from (account_number, name, normal_balance,
// total_debits, total_credits): the difference debits - credits goes to the
// debit side when it is >= 0 for a normal balance of exactly "debit", and
// when it is > 0 for any other normal balance; otherwise, negated, to the
// credit side. NULL totals count as 0; a NULL normal balance fails the row.
DbResult<models::TrialBalanceSummaryRow> read_trial_balance_row(const db::Stmt& st);

// The same rule on values already read (totals not rounded).
models::TrialBalanceSummaryRow trial_balance_row(std::string account_number, std::string account_name,
                                                std::string_view normal_balance, double debits, double credits);

// Positions 0-3 as (integer, integer, text, real).
using IdPairAmount = std::tuple<std::int64_t, std::int64_t, std::string, double>;
DbResult<IdPairAmount> read_id_pair_amount_row(const db::Stmt& st);

// One line of a source document's entries, from (account_id, debit_amount,
// credit_amount, id).
struct SourceLineAmount {
    std::int64_t account_id = 0;
    double debit_amount = 0.0;
    double credit_amount = 0.0;
    std::int64_t line_id = 0;
};
DbResult<SourceLineAmount> read_source_line_amounts(const db::Stmt& st);

// The entry list: entries passing date_from, date_to and is_posted (source_type
// is not applied), latest entry date first, then latest id; paged when `page`
// or `per_page` is given (per_page absent: 50, below 1: 1; page below 2: the
// first page). Each entry carries its lines ordered by line_order.
Result<std::vector<models::JournalEntry>> fetch_journal_entries(db::Connection& conn,
                                                                const models::JournalEntryFilter& filter);

// One entry with its lines; absent when no entry has the id (the caller words
// its own not-found error).
Result<std::optional<models::JournalEntry>> find_journal_entry(db::Connection& conn, std::int64_t id);

// The lines of one entry with their account's number and name, by line_order.
Result<std::vector<models::JournalEntryLine>> load_journal_entry_lines(db::Connection& conn,
                                                                       std::int64_t journal_entry_id);

// The trial balance lines as of a date (text, compared as text): every account
// with postings on entries dated up to it (drafts left out), retired accounts
// included, by account number.
Result<std::vector<models::TrialBalanceSummaryRow>> trial_balance_rows(db::Connection& conn,
                                                                       std::string_view as_of_date);

// The lines of every journal entry posted for one source document (drafts
// left out: their lines are in no balance), all read before any is used.
Result<std::vector<SourceLineAmount>> source_line_amounts(db::Connection& conn, std::string_view source_type,
                                                          std::int64_t source_id);

}  // namespace qv::repo
