/*
 * Binds a bank reconciliation, its ledger lines, the worksheet and the report to their JSON keys,
 * along with the arguments that mark a line cleared. The worksheet and the report both nest the
 * reconciliation and reuse the same line record. No figure is computed here: the totals must
 * already agree when a record is written.
 */
#include "models/banking/reconciliation.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(BankReconciliation,
               field("id", &Self::id),
               field("bank_account_id", &Self::bank_account_id),
               field("statement_date", &Self::statement_date),
               field("statement_ending_balance", &Self::statement_ending_balance, money),
               field("beginning_balance", &Self::beginning_balance, money),
               field("owed_orientation", &Self::owed_orientation),
               field("status", &Self::status),
               field("notes", &Self::notes),
               field("finalized_at", &Self::finalized_at),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

// The sign of `amount` tells the direction: a debit of 80 gives 80, money in, and a credit of 80
// gives -80, money out.
QV_JSON_RECORD(ReconciliationLine,
               field("journal_entry_line_id", &Self::journal_entry_line_id),
               field("journal_entry_id", &Self::journal_entry_id),
               field("entry_date", &Self::entry_date),
               field("entry_number", &Self::entry_number),
               field("description", &Self::description),
               field("amount", &Self::amount, money),
               field("source_type", &Self::source_type),
               field("source_id", &Self::source_id),
               field("cleared", &Self::cleared));

// For example, a beginning balance of 1000 with 500 of cleared deposits and 200 of cleared
// payments gives a cleared_balance of 1300; against a statement ending at 1350 the difference is
// 50.
QV_JSON_RECORD(ReconciliationWorksheet,
               field("reconciliation", &Self::reconciliation),
               field("lines", &Self::lines),
               field("cleared_deposits", &Self::cleared_deposits, money),
               field("cleared_payments", &Self::cleared_payments, money),
               field("cleared_balance", &Self::cleared_balance, money),
               field("difference", &Self::difference, money),
               field("book_balance", &Self::book_balance, money));

// With a statement ending at 1350, 100 in transit and 70 of outstanding checks,
// adjusted_bank_balance is 1380. The beginning and ending balances also appear inside
// `reconciliation`, so whoever fills the report must give both places the same values.
QV_JSON_RECORD(ReconciliationReport,
               field("reconciliation", &Self::reconciliation),
               field("bank_account_name", &Self::bank_account_name),
               field("beginning_balance", &Self::beginning_balance, money),
               field("cleared_deposits", &Self::cleared_deposits, money),
               field("cleared_payments", &Self::cleared_payments, money),
               field("cleared_balance", &Self::cleared_balance, money),
               field("statement_ending_balance", &Self::statement_ending_balance, money),
               field("book_balance", &Self::book_balance, money),
               field("outstanding_checks", &Self::outstanding_checks),
               field("outstanding_checks_total", &Self::outstanding_checks_total, money),
               field("deposits_in_transit", &Self::deposits_in_transit),
               field("deposits_in_transit_total", &Self::deposits_in_transit_total, money),
               field("adjusted_bank_balance", &Self::adjusted_bank_balance, money));

// `cleared` is not defaulted, so leaving it out is an error rather than a silent request to
// unclear the line.
QV_JSON_RECORD(SetClearedArgs,
               field("reconciliation_id", &Self::reconciliation_id),
               field("journal_entry_line_id", &Self::journal_entry_line_id),
               field("cleared", &Self::cleared));

}  // namespace qv::models
