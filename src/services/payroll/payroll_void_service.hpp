// Voiding processed payroll: a whole pay run, or one paycheck of it. Nothing
// is deleted: a reversing journal entry (through the ledger's one posting
// function) takes the money back, the paid time off is reversed in the leave
// ledger, and the run (or a new void run holding the voided paycheck) records
// the void. Every check runs before the transaction; everything written runs
// in one db::with_transaction (joining a caller's), so a failure leaves the
// books and the leave balances as they were. A failed audit insert is only
// reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/payroll/pay_run.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// The run with its paychecks; a void run is business rule "This pay run is
// already void.", any other status but processed "Only a processed pay run
// can be voided. A draft can simply be deleted."
Result<models::PayRun> load_run_for_void(db::Database& db, std::int64_t pay_run_id);

// True when one of the lines is an item of a finalized bank reconciliation
// (lines of open reconciliations do not count). A failed read is the
// database error, never "not cleared".
Result<bool> cleared_in_finalized_reconciliation(db::Database& db, const std::vector<std::int64_t>& line_ids);

// The date a void of a run paid on `pay_date` posts on, and its note: the
// pay date itself with no note, or, when the pay date lies in the closed
// period, today (local) with " (paid {pay_date}, in a closed period)".
Result<std::pair<std::string, std::optional<std::string>>> void_posting_date(db::Database& db,
                                                                             std::string_view pay_date);

// Numbers the lines 1..n and posts them as one posted entry with a fresh
// "JE-" number; the ledger checks the balance and the closed period (with the
// action words of `source_type`). The new entry's id.
Result<std::int64_t> post_void_entry(db::Database& db, std::string_view date, std::string_view description,
                                     std::string_view source_type, std::int64_t source_id,
                                     std::vector<models::JournalEntryLine> lines);

// Reverses the accruals and uses the run recorded (for one employee, or all)
// whose (employee, leave type) has no reversal row on the run yet: hours
// netting under half a cent leave a 0-hour marker row at the unchanged
// balance, others move the balance back by a "reversal" row.
Status reverse_run_pto(db::Database& db, std::int64_t pay_run_id, std::optional<std::int64_t> employee_id,
                       std::string_view date, std::string_view note);

// Voids a processed run: reverses what its posting still has on the books
// (its lines, plus the lines of its paycheck voids put back), its leave, and
// marks it void with the trimmed reason. The reversing entry's id.
Result<std::int64_t> void_pay_run(db::Database& db, std::int64_t pay_run_id, std::string_view reason);

// Voids one paycheck of a processed run posted per paycheck (version 2 and
// up) that keeps at least one other: its lines reversed (a printed paycheck's
// net pay back on its check's account), its leave reversed, and the paycheck
// moved to a new void run "{number}-V{k}". The reversing entry's id.
Result<std::int64_t> void_paycheck(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id,
                                   std::string_view reason);

// The paychecks voided out of a run, newest void first.
Result<std::vector<models::VoidedPaycheck>> get_voided_paychecks(db::Database& db, std::int64_t pay_run_id);

}  // namespace qv::payroll
