// Bank reconciliation: one bank statement proved against the journal lines of
// the bank's ledger account. The user starts a draft with the statement date
// and ending balance, ticks the lines that cleared, and finalizes once the
// beginning balance plus the cleared lines reaches the ending balance within
// half a cent. Finalized reconciliations of an account form a chain (each
// begins where the last finalized one ended); only the newest may be reopened
// or deleted. Imported bank transactions are not touched here.
//
// Figures are debit minus credit of the ledger account, unrounded; a
// credit-card or loan account carries owed_orientation and its entered ending
// balance is stored with its sign turned. Dates are "YYYY-MM-DD" texts, which
// compare as text in date order.
//
// Every change runs its guards and its writes in one transaction (joining the
// caller's when one is open), so a refused change writes nothing and two
// concurrent calls cannot both pass a guard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "json/value.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankReconciliation;
struct ReconciliationWorksheet;
struct ReconciliationReport;
}  // namespace qv::models

namespace qv::banking {

// One reconciliation; a row that cannot be read is NotFound
// "reconciliation {id} not found". Its beginning_balance is where the
// statement begins: the stored link of the chain (the last finalized ending
// balance, 0 for the first) plus the account's opening balance when the
// reconciliation begins from it (see detail::opening_part). Every reader of a
// reconciliation (list, worksheet, report) gives this same figure.
Result<models::BankReconciliation> load_reconciliation(db::Database& db, std::int64_t id);

// True for "credit_card" and "loan" accounts; an unreadable type or a missing
// account is NotFound "bank account {id} not found".
Result<bool> account_owed_orientation(db::Database& db, std::int64_t bank_account_id);

// Opens a draft, checking in this order: the statement date is a real
// zero-padded "YYYY-MM-DD" day (label "Statement date"); no draft on the
// account ("This account already has a reconciliation in progress. Finish or
// discard it first."); the date after the last finalized one ("Statement date
// must be after the last finalized reconciliation ({date})."); the account
// exists. Begins at the last finalized ending balance (0 for the first), plus
// the account's opening balance when it is dated on or before the statement
// date and has not cleared yet. The lines the bank feed confirmed (reconciled
// imported lines matched to their entries, posted by the statement date)
// start out cleared.
Result<models::BankReconciliation> start_reconciliation(db::Database& db, std::int64_t bank_account_id,
                                                        std::string_view statement_date,
                                                        double statement_ending_balance);

// The lines of the ledger account dated on or before the statement date that
// have not cleared in another reconciliation, by entry date then entry id,
// with the totals and the ledger balance on the statement date. The opening
// balance counted in the beginning balance is not among the lines.
Result<models::ReconciliationWorksheet> build_reconciliation_worksheet(db::Database& db, std::int64_t id);

// Clears (adds an item) or un-clears (removes it) one line of a draft.
// Refused on a finalized reconciliation ("This reconciliation is finalized
// and can no longer be edited."); clearing a line that is not on the bank's
// ledger account or is dated after the statement date is refused ("That line
// isn't in this reconciliation's register on or before the statement date, so
// it can't be cleared here."), one cleared in another reconciliation too
// ("That transaction is already cleared in another reconciliation."). Clearing
// twice and un-clearing a line that is not cleared change nothing.
Status set_line_cleared(db::Database& db, std::int64_t reconciliation_id, std::int64_t journal_entry_line_id,
                        bool cleared);

// Finalizes a draft whose difference is at most 0.005 in magnitude (the
// opening balance it began from becomes one of its items); refused
// with "This reconciliation is already finalized." or "Can't finalize: the
// cleared balance is off by {difference, 2 decimals} from the statement
// ending balance. Clear or un-clear items until the difference is $0.00."
Result<models::BankReconciliation> finalize_reconciliation(db::Database& db, std::int64_t id);

// The worksheet's figures with the uncleared lines split into outstanding
// checks (negative) and deposits in transit (0 and up).
Result<models::ReconciliationReport> build_reconciliation_report(db::Database& db, std::int64_t id);

// The account's reconciliations, newest statement date first, then highest
// id; a missing account is NotFound "bank account {id} not found".
Result<std::vector<models::BankReconciliation>> list_reconciliations(db::Database& db, std::int64_t bank_account_id);

// The guard of reopen and delete: `rec` must be the account's last finalized
// reconciliation ("Only the most recent finalized reconciliation can be
// reopened or undone. To go further back, reopen and discard the later ones
// first.") and the account must have no draft ("Discard the in-progress
// reconciliation first — its beginning balance is based on this one.").
Status ensure_latest_finalized(db::Database& db, const models::BankReconciliation& rec);

// Back to draft (items and beginning balance kept), with its audit row
// ("bank_reconciliations", "UPDATE", {"statement_date","status"} finalized ->
// "draft (reopened)"). A draft is refused: "This reconciliation is already in
// progress."
Result<models::BankReconciliation> reopen_reconciliation(db::Database& db, std::int64_t id);

// Deletes a draft, or the last finalized one (ensure_latest_finalized), with
// its items.
Status delete_reconciliation(db::Database& db, std::int64_t id);

// The changes as the user makes them, from the host's window and from a LAN
// client alike: the change above and its "bank_reconciliations" audit row in
// one transaction (a failed audit insert is reported on standard error and
// the change stands). Start: "INSERT" with {"bank_account_id",
// "statement_date"}; finalize: "UPDATE" {} -> {"status":"finalized"};
// delete: "DELETE" with old values {}.
Result<models::BankReconciliation> start_reconciliation_recorded(db::Database& db, std::int64_t bank_account_id,
                                                                 std::string_view statement_date,
                                                                 double statement_ending_balance);
Result<models::BankReconciliation> finalize_reconciliation_recorded(db::Database& db, std::int64_t id);
Status delete_reconciliation_recorded(db::Database& db, std::int64_t id);

// The notes of a draft, stored unchanged; a finalized or missing
// reconciliation changes nothing and is no error.
Status update_reconciliation_notes(db::Database& db, std::int64_t id, std::string_view notes);

// True when the ledger line is an item of any reconciliation (draft or
// finalized). Runs inside the caller's transaction when there is one.
Result<bool> count_line_reconciliations(db::Database& db, std::int64_t journal_entry_line_id);

// JSON forms: the worksheet's compact text (the reply of the worksheet
// commands), and value trees for the host's replies.
std::string write_worksheet_json(const models::ReconciliationWorksheet& worksheet);
json::Value reconciliation_to_json_value(const models::BankReconciliation& rec);
json::Value worksheet_to_json_value(const models::ReconciliationWorksheet& worksheet);

}  // namespace qv::banking
