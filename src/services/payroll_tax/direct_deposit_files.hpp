// Direct-deposit (ACH) files: prenote files that announce employees' bank
// accounts, the preview of a processed pay run's paychecks, the pay-run file
// with its posting, and taking a file back.
//
// A file and its record go together: every check runs first, then one
// transaction inserts the file's row and entries, marks the paychecks, moves
// their net pay onto the bank account's ledger account and, as its last step,
// writes the file beside its path and renames it into place. A failure before
// the commit leaves neither the row nor the file (an existing file at the path
// stays as it was); a failed commit removes the file it had written.
//
// A paycheck is paid once: inside the transaction it is marked only while it
// is in no file and carries no check number, so two files made at once, or a
// file and a check print, cannot both take it. The file ID modifier is drawn
// again inside the transaction, under the same hold of the connection as the
// row's insert, and the text rendered anew when another file took it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/direct_deposit.hpp"
#include "models/payroll/direct_deposit_settings.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/payroll_args.hpp"
#include "services/payroll_tax/ach_file.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::payroll_tax {

// A made file's listed row and its text.
using MadeAchFile = std::pair<models::DirectDepositFile, std::string>;

// One employee's bank numbers for an entry, "ENC:" values opened with the
// held key. Validation errors naming "{first} {last}": no bank account on
// file, details encrypted while locked, routing number invalid, account
// number not 1 to 17 digits. A missing employee is a database error.
Result<models::EmployeeBankDetails> load_employee_bank_details(db::Database& db, const crypto::SessionKey& key,
                                                               std::int64_t employee_id);

// A zero-dollar entry (23, or 33 for "savings") per distinct employee, in
// the order given; recorded with no pay run and no posting. `file_path` none:
// the text is only returned and `file_name` stays NULL.
Result<MadeAchFile> write_prenote_file(db::Database& db, const crypto::SessionKey& key,
                                       const std::vector<std::int64_t>& employee_ids, const std::string& effective_date,
                                       const std::optional<std::string>& file_path);

// Every paycheck of the run with its bank details and status, the settings'
// completeness and the run's files. Reads only.
Result<models::DirectDepositPreview> build_direct_deposit_preview(db::Database& db, std::int64_t pay_run_id);

// What a pay-run file carries once every check before the transaction passed.
struct DirectDepositPlan {
    models::PayRun run;
    models::DirectDepositSettings settings;
    std::string effective_date;  // as sent
    std::int64_t bank_account_id = 0;
    std::int64_t bank_ledger_account_id = 0;
    std::vector<std::pair<models::PayrollItem, models::EmployeeBankDetails>> paid;  // request order
    std::int64_t total_cents = 0;
    AchFile file;
    std::string text;
};

// The checks of a pay-run file in their order (run processed and posted,
// settings, effective date, bank account, each chosen paycheck "ready", the
// bank details, incomplete settings, amounts that fit the format, the offset
// account of a balanced file) and its text. Writes nothing.
Result<DirectDepositPlan> plan_direct_deposit_file(db::Database& db, const crypto::SessionKey& key,
                                                   const models::DirectDepositRequest& request);

// Records a planned file in one transaction (see the header note) and
// answers its row and text.
Result<MadeAchFile> record_direct_deposit_file(db::Database& db, DirectDepositPlan plan,
                                               const std::optional<std::string>& file_path);

// plan_direct_deposit_file, then record_direct_deposit_file.
Result<MadeAchFile> write_direct_deposit_file(db::Database& db, const crypto::SessionKey& key,
                                              const models::DirectDepositRequest& request,
                                              const std::optional<std::string>& file_path);

// The offset debit of a balanced file (27, or 37 for a "savings" offset) for
// `total_cents`, last in the file and counted in no total of the row.
Result<AchEntry> build_offset_entry(db::Database& db, const crypto::SessionKey& key,
                                    const models::DirectDepositSettings& settings, std::int64_t total_cents);

// Deletes a file that was never sent. A prenote file goes with its entries;
// a pay-run file first gives each paycheck's bank line back to the run's
// net-pay line and unmarks the paychecks, all in one transaction whose
// checks (run or paycheck voided since, a deposit reconciled, the closed
// period) run inside it.
Status remove_direct_deposit_file(db::Database& db, std::int64_t file_id);

// The transaction body of a pay-run file's removal (joins the caller's).
Status take_back_direct_deposit_file(db::Database& db, const models::PayRun& run,
                                     std::optional<std::int64_t> net_pay_account_id, std::int64_t file_id,
                                     const std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>>& items);

}  // namespace qv::payroll_tax
