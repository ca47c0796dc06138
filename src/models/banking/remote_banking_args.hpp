// Argument records of the LAN host's banking commands (register,
// reconciliation, statement import, transfers). Reading checks only JSON
// types; ids, dates and amounts are the services' to refuse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/banking/register_query.hpp"

namespace qv::models {

// get_reconciliation_worksheet, get_reconciliation_report,
// finalize/delete/reopen_bank_reconciliation.
struct ReconciliationIdArgs {
    std::int64_t reconciliation_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(ReconciliationIdArgs);

// set_reconciliation_notes: the notes replace the stored ones; an empty text
// clears them, null is refused.
struct ReconciliationNotesArgs {
    std::int64_t reconciliation_id = 0;  // required
    std::string notes;                   // required
};
QV_JSON_RECORD_DECLARE(ReconciliationNotesArgs);

// unmatch_bank_transaction, exclude_bank_transaction,
// find_transaction_matches, suggest_bank_category: one imported transaction.
struct TransactionIdArgs {
    std::int64_t transaction_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(TransactionIdArgs);

// list_bank_reconciliations.
struct BankAccountIdArgs {
    std::int64_t bank_account_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(BankAccountIdArgs);

// start_bank_reconciliation.
struct StartReconciliationArgs {
    std::int64_t bank_account_id = 0;      // required
    std::string statement_date;            // required, "%Y-%m-%d" (checked by the service)
    double statement_ending_balance = 0;   // required, dollars
};
QV_JSON_RECORD_DECLARE(StartReconciliationArgs);

// The register lines shown when a caller gives no limit.
inline constexpr std::int64_t kDefaultRegisterLimit = 200;

// get_bank_register: none for limit means kDefaultRegisterLimit lines (0 or
// below: every line), none for offset none skipped, none for query the
// register itself, newest first.
struct RegisterArgs {
    std::int64_t bank_account_id = 0;  // required
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
    std::optional<RegisterQuery> query;
};
QV_JSON_RECORD_DECLARE(RegisterArgs);

// get_bank_register_totals.
struct RegisterTotalsArgs {
    std::int64_t bank_account_id = 0;  // required
    RegisterQuery query;               // required
};
QV_JSON_RECORD_DECLARE(RegisterTotalsArgs);

// get_bank_register_entry.
struct RegisterEntryIdArgs {
    std::int64_t journal_entry_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(RegisterEntryIdArgs);

// import_bank_transactions.
struct ImportTransactionsArgs {
    std::int64_t bank_account_id = 0;             // required
    std::vector<ParsedTransaction> transactions;  // required; may be empty
};
QV_JSON_RECORD_DECLARE(ImportTransactionsArgs);

// categorize_bank_transfer: the request wrapped once more under "request".
struct CategorizeTransferArgs {
    CategorizeTransferRequest request;  // required
};
QV_JSON_RECORD_DECLARE(CategorizeTransferArgs);

// match_bank_transaction.
struct MatchArgs {
    std::int64_t transaction_id = 0;    // required
    std::int64_t journal_entry_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(MatchArgs);

}  // namespace qv::models
