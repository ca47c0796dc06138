/*
 * Binds the argument records of the host's banking commands to their JSON keys. Nested values such
 * as the register query, the imported transactions and the transfer request are read through their
 * own records.
 */
#include "models/banking/remote_banking_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ReconciliationIdArgs, field("reconciliation_id", &Self::reconciliation_id));
QV_JSON_RECORD(ReconciliationNotesArgs, field("reconciliation_id", &Self::reconciliation_id),
               field("notes", &Self::notes));
QV_JSON_RECORD(TransactionIdArgs, field("transaction_id", &Self::transaction_id));
QV_JSON_RECORD(BankAccountIdArgs, field("bank_account_id", &Self::bank_account_id));
QV_JSON_RECORD(StartReconciliationArgs, field("bank_account_id", &Self::bank_account_id),
               field("statement_date", &Self::statement_date),
               field("statement_ending_balance", &Self::statement_ending_balance, money));
// Limit 50 with offset 100 asks for the third page of 50 lines. The optional members stay empty
// when not given, which lets the receiver tell a missing limit from an explicit 0.
QV_JSON_RECORD(RegisterArgs, field("bank_account_id", &Self::bank_account_id), field("limit", &Self::limit),
               field("offset", &Self::offset), field("query", &Self::query));
// Unlike in RegisterArgs, the query must be present, but an empty object is enough to total the
// whole register.
QV_JSON_RECORD(RegisterTotalsArgs, field("bank_account_id", &Self::bank_account_id), field("query", &Self::query));
QV_JSON_RECORD(RegisterEntryIdArgs, field("journal_entry_id", &Self::journal_entry_id));
QV_JSON_RECORD(ImportTransactionsArgs, field("bank_account_id", &Self::bank_account_id),
               field("transactions", &Self::transactions));
QV_JSON_RECORD(CategorizeTransferArgs, field("request", &Self::request));
QV_JSON_RECORD(MatchArgs, field("transaction_id", &Self::transaction_id),
               field("journal_entry_id", &Self::journal_entry_id));

}  // namespace qv::models
