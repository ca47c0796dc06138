/*
 * Maps bank transactions, their list filter, parsed statement files and the categorising and
 * matching requests to JSON. Two paths meet here: a file's text comes in through ParseFileArgs and
 * goes out as a ParsedStatement, and a stored BankTransaction is then named by its id in the
 * requests that categorise it. Records read from callers depend on field order as well as on keys,
 * because they also have an array form.
 */
#include "models/banking/bank_transaction.hpp"

#include "json/record.hpp"

namespace qv::models {

// These texts are also the ones stored with each transaction, so changing one here alone would
// make the JSON disagree with the rows already saved.
QV_JSON_ENUM(ReconciliationStatus, {Self::Unreconciled, "unreconciled"}, {Self::Matched, "matched"},
             {Self::Reconciled, "reconciled"}, {Self::Excluded, "excluded"});

// The last four fields come from the bank account and the matched entry, not from the
// transaction's own row. `amount` keeps its sign: -45.20 is money out.
QV_JSON_RECORD(BankTransaction,
               field("id", &Self::id),
               field("bank_account_id", &Self::bank_account_id),
               field("transaction_id", &Self::transaction_id),
               field("transaction_date", &Self::transaction_date),
               field("post_date", &Self::post_date),
               field("description", &Self::description),
               field("original_description", &Self::original_description),
               field("amount", &Self::amount, money),
               field("transaction_type", &Self::transaction_type),
               field("category", &Self::category),
               field("check_number", &Self::check_number),
               field("memo", &Self::memo),
               field("payee", &Self::payee),
               field("reconciliation_status", &Self::reconciliation_status),
               field("matched_journal_entry_id", &Self::matched_journal_entry_id),
               field("reconciled_at", &Self::reconciled_at),
               field("reconciled_by", &Self::reconciled_by),
               field("import_batch_id", &Self::import_batch_id),
               field("created_at", &Self::created_at),
               field("bank_account_name", &Self::bank_account_name),
               field("matched_entry_number", &Self::matched_entry_number),
               field("matched_entry_date", &Self::matched_entry_date),
               field("matched_source_type", &Self::matched_source_type));

// `reconciliation_status` is plain text here, not the enum, so an unknown status does not fail
// while the filter is being read.
QV_JSON_RECORD(BankTransactionFilter,
               field("bank_account_id", &Self::bank_account_id),
               field("date_from", &Self::date_from),
               field("date_to", &Self::date_to),
               field("reconciliation_status", &Self::reconciliation_status),
               field("min_amount", &Self::min_amount, money),
               field("max_amount", &Self::max_amount, money),
               field("amount_sign", &Self::amount_sign),
               field("search", &Self::search),
               field("sort_direction", &Self::sort_direction),
               field("page", &Self::page),
               field("per_page", &Self::per_page));

// The default applies to the whole filter: [] as the arguments gives an empty filter, but [] as
// the filter itself lacks its eleven elements.
QV_JSON_RECORD(BankTransactionListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(ApplyRulesArgs, field("bank_account_id", &Self::bank_account_id, defaulted));

// No field is defaulted, so the array form needs all seven elements, even where the optional ones
// are empty.
QV_JSON_RECORD(ParsedTransaction,
               field("transaction_id", &Self::transaction_id),
               field("date", &Self::date),
               field("description", &Self::description),
               field("amount", &Self::amount, money),
               field("transaction_type", &Self::transaction_type),
               field("check_number", &Self::check_number),
               field("memo", &Self::memo));

QV_JSON_RECORD(SkippedStatementLine,
               field("kind", &Self::kind),
               field("number", &Self::number),
               field("reason", &Self::reason));

// Every field may be missing, so an empty object means no picks. Columns count from 0, and any()
// tests whether a value is present, so picking column 0 still counts as a pick.
QV_JSON_RECORD(StatementColumnPicks,
               field("date", &Self::date, defaulted),
               field("payee", &Self::payee, defaulted),
               field("amount", &Self::amount, defaulted),
               field("withdrawal", &Self::withdrawal, defaulted),
               field("deposit", &Self::deposit, defaulted));

// The role texts equal field names of StatementColumnPicks, so the user's answer can go back under
// the same name in `column_picks`.
QV_JSON_RECORD(StatementColumnQuestion,
               field("role", &Self::role),
               field("columns", &Self::columns),
               field("chosen", &Self::chosen));

// The column fields are positions in `columns`: for "Date", "Details", "Amount" read in their
// plain sense, date_column is 0, payee_column 1 and amount_column 2. Without a header, a
// three-column file gives three empty names with `columns_assumed` true, and `column_samples` is
// what lets a user tell them apart.
QV_JSON_RECORD(ParsedStatement,
               field("account_id", &Self::account_id),
               field("account_type", &Self::account_type),
               field("institution_name", &Self::institution_name),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("transactions", &Self::transactions),
               field("skipped", &Self::skipped),
               field("columns", &Self::columns, defaulted),
               field("payee_column", &Self::payee_column),
               field("date_reading", &Self::date_reading),
               field("header_reading", &Self::header_reading, defaulted),
               field("date_column", &Self::date_column, defaulted),
               field("amount_column", &Self::amount_column, defaulted),
               field("withdrawal_column", &Self::withdrawal_column, defaulted),
               field("deposit_column", &Self::deposit_column, defaulted),
               field("columns_assumed", &Self::columns_assumed, defaulted),
               field("column_samples", &Self::column_samples, defaulted),
               field("column_questions", &Self::column_questions, defaulted));

// Content and filename must both be present; a first reading can leave off both kinds of pick, and
// a later one sends the same text again with them.
QV_JSON_RECORD(ParseFileArgs, field("content", &Self::content), field("filename", &Self::filename),
               field("payee_column", &Self::payee_column, defaulted),
               field("column_picks", &Self::column_picks, defaulted));

// Only the transaction id is required: [42] reads as transaction 42 with category 0 and no splits.
// The default of 0 lets a split request leave out the single category.
QV_JSON_RECORD(CategorizeTransactionRequest,
               field("bank_transaction_id", &Self::bank_transaction_id),
               field("category_account_id", &Self::category_account_id, defaulted),
               field("customer_id", &Self::customer_id, defaulted),
               field("vendor_id", &Self::vendor_id, defaulted),
               field("payee", &Self::payee, defaulted),
               field("memo", &Self::memo, defaulted),
               field("class_id", &Self::class_id, defaulted),
               field("location_id", &Self::location_id, defaulted),
               field("splits", &Self::splits, defaulted));

// `memo` is optional but not defaulted, so an array must have three elements.
QV_JSON_RECORD(CategorizeTransferRequest,
               field("bank_transaction_id", &Self::bank_transaction_id),
               field("other_bank_account_id", &Self::other_bank_account_id),
               field("memo", &Self::memo));

QV_JSON_RECORD(CategorizeArgs, field("request", &Self::request));

// `transaction_id` is an integer here, while in BankTransaction and ParsedTransaction the same key
// holds the bank's own id as text.
QV_JSON_RECORD(TransactionArgs, field("transaction_id", &Self::transaction_id));

// `confidence_score` is a ratio and so goes without the `money` tag that `amount` has.
QV_JSON_RECORD(TransactionMatch,
               field("bank_transaction_id", &Self::bank_transaction_id),
               field("journal_entry_id", &Self::journal_entry_id),
               field("confidence_score", &Self::confidence_score),
               field("match_reasons", &Self::match_reasons),
               field("amount", &Self::amount, money));

}  // namespace qv::models
