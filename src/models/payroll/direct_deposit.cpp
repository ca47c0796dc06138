/*
 * Sets the JSON form of made deposit files and of a pay run's preview. The preview nests one line
 * per paycheck and the run's files, each through its own table here. EmployeeBankDetails has no
 * table, so the full account numbers it holds do not travel through these records.
 */
#include "models/payroll/direct_deposit.hpp"

#include "json/record.hpp"

namespace qv::models {

// The kind is plain text with no enum table behind it, so this record does not limit its values.
QV_JSON_RECORD(DirectDepositFile,
               field("id", &Self::id),
               field("pay_run_id", &Self::pay_run_id),
               field("kind", &Self::kind),
               field("file_name", &Self::file_name),
               field("effective_date", &Self::effective_date),
               field("entry_count", &Self::entry_count),
               field("total_amount", &Self::total_amount, money),
               field("created_at", &Self::created_at));

// These texts are what a reader of the preview sees, so renaming one changes the JSON even when
// the enumerator stays the same.
QV_JSON_ENUM(DirectDepositStatus, {Self::Voided, "voided"}, {Self::InFile, "in_file"},
             {Self::PaidByCheck, "paid_by_check"}, {Self::NoNetPay, "no_net_pay"}, {Self::Ready, "ready"},
             {Self::NoBankDetails, "no_bank_details"}, {Self::AccountTypeUnknown, "account_type_unknown"},
             {Self::NameNotLatin, "name_not_latin"});

// The account type is sent as text rather than as a DepositAccountKind, so that a type which is
// neither checking nor savings can still be shown next to the status "account_type_unknown".
QV_JSON_RECORD(DirectDepositPreviewLine,
               field("employee_id", &Self::employee_id),
               field("employee_name", &Self::employee_name),
               field("net_pay", &Self::net_pay, money),
               field("bank_name", &Self::bank_name),
               field("account_type", &Self::account_type),
               field("account_last_four", &Self::account_last_four),
               field("status", &Self::status),
               field("file_id", &Self::file_id),
               field("prenote_date", &Self::prenote_date));

QV_JSON_RECORD(DirectDepositPreview,
               field("pay_run_id", &Self::pay_run_id),
               field("pay_date", &Self::pay_date),
               field("settings_complete", &Self::settings_complete),
               field("lines", &Self::lines),
               field("files", &Self::files));

}  // namespace qv::models
