// The records of direct-deposit (ACH) files: a made file as listed, the
// preview of a pay run's paychecks with why each can or cannot go into a
// file, and one employee's bank details read for an entry (never JSON).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/payroll/deposit_account_type.hpp"

namespace qv::models {

// One row of direct_deposit_files. `total_amount` is dollars; `created_at`
// is UTC. Only written.
struct DirectDepositFile {
    std::int64_t id = 0;
    std::optional<std::int64_t> pay_run_id;  // none for a prenote file
    std::string kind;                        // "payroll" or "prenote"
    std::optional<std::string> file_name;    // the path it was saved to
    std::string effective_date;
    std::int64_t entry_count = 0;
    double total_amount = 0.0;
    std::string created_at;
};
QV_JSON_RECORD_DECLARE(DirectDepositFile);

// Why a paycheck can (ready) or cannot be paid by direct deposit; the first
// that applies in this order.
// An account of another type than checking or savings, and a name that has
// letters a bank file can't carry (util::name_folds_to_latin), come after
// NoBankDetails.
enum class DirectDepositStatus {
    Voided, InFile, PaidByCheck, NoNetPay, Ready, NoBankDetails, AccountTypeUnknown, NameNotLatin
};
QV_JSON_ENUM_DECLARE(DirectDepositStatus);

struct DirectDepositPreviewLine {
    std::int64_t employee_id = 0;
    std::string employee_name;  // empty when the paycheck has none
    double net_pay = 0.0;
    std::optional<std::string> bank_name;
    std::string account_type;  // "checking" or "savings" in any case read as such; another text as stored
    std::optional<std::string> account_last_four;
    DirectDepositStatus status = DirectDepositStatus::NoBankDetails;
    std::optional<std::int64_t> file_id;
    std::optional<std::string> prenote_date;
};
QV_JSON_RECORD_DECLARE(DirectDepositPreviewLine);

struct DirectDepositPreview {
    std::int64_t pay_run_id = 0;
    std::string pay_date;
    bool settings_complete = false;
    std::vector<DirectDepositPreviewLine> lines;  // the run's paychecks in their order
    std::vector<DirectDepositFile> files;         // the run's files, newest first
};
QV_JSON_RECORD_DECLARE(DirectDepositPreview);

// One employee's bank numbers opened for an ACH entry.
struct EmployeeBankDetails {
    std::string name;            // first name, a space, last name
    std::string routing_number;  // nine digits that pass the check
    std::string account_number;  // 1 to 17 digits
    std::string account_type;    // "checking" or "savings", as account_kind reads
    DepositAccountKind account_kind = DepositAccountKind::Checking;
    std::string receiver_identification;
    std::optional<std::string> account_last_four;
};

}  // namespace qv::models
