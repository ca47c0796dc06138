// Bank reconciliations: one statement reconciled against the journal lines of
// the bank's ledger account. Every figure is debit minus credit of that
// account (money in positive); for credit-card and loan accounts
// `owed_orientation` is true and the balance owed is negative. Written only,
// except the host's SetClearedArgs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

struct BankReconciliation {
    std::optional<std::int64_t> id;
    std::int64_t bank_account_id = 0;
    std::string statement_date;  // "YYYY-MM-DD"
    double statement_ending_balance = 0.0;
    double beginning_balance = 0.0;
    bool owed_orientation = false;  // from the bank account's type, never stored
    std::string status;             // "draft" or "finalized"
    std::optional<std::string> notes;
    std::optional<std::string> finalized_at;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(BankReconciliation);

// One ledger line that may clear: amount = debit - credit; `cleared` when it
// is an item of this reconciliation.
struct ReconciliationLine {
    std::int64_t journal_entry_line_id = 0;
    std::int64_t journal_entry_id = 0;
    std::string entry_date;
    std::string entry_number;
    std::optional<std::string> description;
    double amount = 0.0;
    std::optional<std::string> source_type;
    std::optional<std::int64_t> source_id;
    bool cleared = false;
};
QV_JSON_RECORD_DECLARE(ReconciliationLine);

// cleared_balance = beginning + cleared deposits - cleared payments;
// difference = statement ending balance - cleared_balance; book_balance is the
// ledger account's balance on the statement date.
struct ReconciliationWorksheet {
    BankReconciliation reconciliation;
    std::vector<ReconciliationLine> lines;  // by entry date, then entry id
    double cleared_deposits = 0.0;
    double cleared_payments = 0.0;  // a positive figure
    double cleared_balance = 0.0;
    double difference = 0.0;
    double book_balance = 0.0;
};
QV_JSON_RECORD_DECLARE(ReconciliationWorksheet);

// adjusted_bank_balance = statement ending balance + deposits in transit -
// outstanding checks (both totals positive figures for their usual lines).
struct ReconciliationReport {
    BankReconciliation reconciliation;
    std::string bank_account_name;
    double beginning_balance = 0.0;
    double cleared_deposits = 0.0;
    double cleared_payments = 0.0;
    double cleared_balance = 0.0;
    double statement_ending_balance = 0.0;
    double book_balance = 0.0;
    std::vector<ReconciliationLine> outstanding_checks;
    double outstanding_checks_total = 0.0;
    std::vector<ReconciliationLine> deposits_in_transit;
    double deposits_in_transit_total = 0.0;
    double adjusted_bank_balance = 0.0;
};
QV_JSON_RECORD_DECLARE(ReconciliationReport);

// The host's set_reconciliation_line_cleared arguments; all three required.
struct SetClearedArgs {
    std::int64_t reconciliation_id = 0;
    std::int64_t journal_entry_line_id = 0;
    bool cleared = false;
};
QV_JSON_RECORD_DECLARE(SetClearedArgs);

}  // namespace qv::models
