// Bank transactions as the store reads them, their review state, the list
// filter, statement files as parsed, and the requests and results of matching
// and categorising. Amounts are dollars, positive for money in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/banking/banking_subrecords.hpp"

namespace qv::models {

// The review state of a bank transaction, stored and written as the lower-case
// names. Stored texts are read leniently (repo::parse_reconciliation_status).
enum class ReconciliationStatus { Unreconciled, Matched, Reconciled, Excluded };
QV_JSON_ENUM_DECLARE(ReconciliationStatus);

// One row of bank_transactions with its bank account's name and the number of
// its matched entry. Written only.
struct BankTransaction {
    std::optional<std::int64_t> id;
    std::int64_t bank_account_id = 0;
    std::optional<std::string> transaction_id;  // the bank's own id (FITID)
    std::string transaction_date;
    std::optional<std::string> post_date;
    std::string description;
    std::optional<std::string> original_description;
    double amount = 0.0;
    std::optional<std::string> transaction_type;
    std::optional<std::string> category;
    std::optional<std::string> check_number;
    std::optional<std::string> memo;
    std::optional<std::string> payee;
    ReconciliationStatus reconciliation_status = ReconciliationStatus::Unreconciled;
    std::optional<std::int64_t> matched_journal_entry_id;
    std::optional<std::string> reconciled_at;
    std::optional<std::string> reconciled_by;
    std::optional<std::string> import_batch_id;
    std::optional<std::string> created_at;
    std::optional<std::string> bank_account_name;
    std::optional<std::string> matched_entry_number;
    // The matched entry's day and source type, so a screen names it as a
    // person reads it ("Bill payment of Dec 10, 2026") rather than by a made
    // number.
    std::optional<std::string> matched_entry_date;
    std::optional<std::string> matched_source_type;
};
QV_JSON_RECORD_DECLARE(BankTransaction);

// The list filter; every field optional. In the array form all eleven
// elements must be present. Dates compare as text; `amount_sign` is exactly
// "positive" or "negative" to count; `sort_direction` exactly "asc" sorts
// oldest first; `page` counts from 1 and `per_page` defaults to 100.
struct BankTransactionFilter {
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
    std::optional<std::string> reconciliation_status;
    std::optional<double> min_amount;
    std::optional<double> max_amount;
    std::optional<std::string> amount_sign;
    std::optional<std::string> search;  // a LIKE pattern between "%...%"
    std::optional<std::string> sort_direction;
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(BankTransactionFilter);

// The host's list arguments: a missing filter (or an empty array) is the
// filter with every field absent; null is refused.
struct BankTransactionListArgs {
    BankTransactionFilter filter;
};
QV_JSON_RECORD_DECLARE(BankTransactionListArgs);

// The host's rules-pass arguments; no account = every account.
struct ApplyRulesArgs {
    std::optional<std::int64_t> bank_account_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(ApplyRulesArgs);

// One transaction read from a statement file, before it is stored.
struct ParsedTransaction {
    std::optional<std::string> transaction_id;
    std::string date;         // required
    std::string description;  // required
    double amount = 0.0;      // required
    std::optional<std::string> transaction_type;
    std::optional<std::string> check_number;
    std::optional<std::string> memo;
};
QV_JSON_RECORD_DECLARE(ParsedTransaction);

// A part of a statement file that was passed over, and why: `kind` "line"
// (a CSV line, counted from 1 with the header) or "transaction" (an OFX
// transaction block, counted from 1 in the file); `reason` completes
// "{kind} {number} has …" ("no date", "no amount"). Written only.
struct SkippedStatementLine {
    std::string kind;
    std::int64_t number = 0;
    std::string reason;
};
QV_JSON_RECORD_DECLARE(SkippedStatementLine);

// The CSV columns the user picked on the import screen for each role (0-based;
// none: the reader's own choice). A pick of the amount, the withdrawal or the
// deposit replaces the reader's choice of all three.
struct StatementColumnPicks {
    std::optional<std::int64_t> date{};
    std::optional<std::int64_t> payee{};
    std::optional<std::int64_t> amount{};
    std::optional<std::int64_t> withdrawal{};
    std::optional<std::int64_t> deposit{};
    bool any() const { return date || payee || amount || withdrawal || deposit; }
};
QV_JSON_RECORD_DECLARE(StatementColumnPicks);

// A role ("date", "amount", "withdrawal", "deposit") that two or more filled
// columns of a CSV file could hold: the columns (0-based, file order), the
// one read for now first among them by `chosen`. Written only.
struct StatementColumnQuestion {
    std::string role;
    std::vector<std::int64_t> columns;
    std::int64_t chosen = 0;
};
QV_JSON_RECORD_DECLARE(StatementColumnQuestion);

// The result of reading one statement file: the one account statement that
// holds lines (its account and period) and its transactions. Written only.
struct ParsedStatement {
    std::optional<std::string> account_id;
    std::optional<std::string> account_type;
    std::optional<std::string> institution_name;
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
    std::vector<ParsedTransaction> transactions;  // file order; always an array
    std::vector<SkippedStatementLine> skipped;    // file order; always an array
    // A CSV file's: its header's column names as written (empty without a
    // header), the column read as the payee (0-based; none when no column
    // could be, and every description is then empty), and how its dates were
    // read (order and two-digit years; none when no date needed reading).
    std::vector<std::string> columns;
    std::optional<std::int64_t> payee_column;
    std::optional<std::string> date_reading;
    // A CSV file whose column names stand below lines of account details:
    // the line they are on and how many lines above were passed over.
    std::optional<std::string> header_reading;
    // A CSV file's columns as read for each role (0-based; none: no column),
    // the payee's being payee_column; `columns_assumed` when the file has no
    // line of column names and they were taken by their places (`columns`
    // then holds an empty name for each, `column_samples` the first data
    // row's cells); the roles that more than one filled column could hold.
    std::optional<std::int64_t> date_column;
    std::optional<std::int64_t> amount_column;
    std::optional<std::int64_t> withdrawal_column;
    std::optional<std::int64_t> deposit_column;
    bool columns_assumed = false;
    std::vector<std::string> column_samples;
    std::vector<StatementColumnQuestion> column_questions;
};
QV_JSON_RECORD_DECLARE(ParsedStatement);

// The host's parse_bank_file arguments: the file's whole text and its name,
// and the CSV column the user picked as the payee.
struct ParseFileArgs {
    std::string content;
    std::string filename;
    std::optional<std::int64_t> payee_column;  // a CSV column the user picked as the payee
    StatementColumnPicks column_picks;         // the CSV columns the user picked for each role
};
QV_JSON_RECORD_DECLARE(ParseFileArgs);

// Categorising one transaction against one account or split lines.
struct CategorizeTransactionRequest {
    std::int64_t bank_transaction_id = 0;   // required
    std::int64_t category_account_id = 0;   // missing = 0
    std::optional<std::int64_t> customer_id;
    std::optional<std::int64_t> vendor_id;
    std::optional<std::string> payee;
    std::optional<std::string> memo;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::vector<CategorySplit> splits;      // missing = empty; null refused
};
QV_JSON_RECORD_DECLARE(CategorizeTransactionRequest);

// Categorising one transaction as a transfer to another bank account.
struct CategorizeTransferRequest {
    std::int64_t bank_transaction_id = 0;
    std::int64_t other_bank_account_id = 0;
    std::optional<std::string> memo;
};
QV_JSON_RECORD_DECLARE(CategorizeTransferRequest);

struct CategorizeArgs {
    CategorizeTransactionRequest request;  // required
};
QV_JSON_RECORD_DECLARE(CategorizeArgs);

struct TransactionArgs {
    std::int64_t transaction_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(TransactionArgs);

// One journal entry that may record the same money as a bank transaction.
// Written only. `confidence_score` lies in 0.3..1.
struct TransactionMatch {
    std::int64_t bank_transaction_id = 0;
    std::int64_t journal_entry_id = 0;
    double confidence_score = 0.0;
    std::vector<std::string> match_reasons;
    double amount = 0.0;  // the entry's amount through the bank account, signed as the bank line
};
QV_JSON_RECORD_DECLARE(TransactionMatch);

}  // namespace qv::models
