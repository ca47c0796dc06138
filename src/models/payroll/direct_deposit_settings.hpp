// The company's ACH origination details (row 1 of direct_deposit_settings)
// and the remote argument record of save_direct_deposit_settings.
//
// Texts are read as sent: trimming, reducing routing numbers to digits and
// upper-casing the entry description belong to the save. `offset_account` is
// input only and never written; `complete` is output only (a missing key or
// last array element reads as false).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct DirectDepositSettings {
    std::optional<std::int64_t> bank_account_id;  // none: chosen for each file
    std::string odfi_routing;                     // required: 9-digit routing number of the sending bank
    std::string odfi_name;                        // required: file header destination name (23 chars)
    std::string company_name;                     // required: batch header company name (16 chars)
    std::string company_identification;           // required: up to 10 chars, usually "1" + EIN
    std::string immediate_origin;                 // required: up to 10 chars
    std::string immediate_origin_name;            // required: 23 chars
    std::string entry_description;                // required: up to 10 chars, e.g. "PAYROLL"
    bool balanced = false;                        // required: add an offset debit to each pay-run file
    std::optional<std::string> offset_routing;
    std::optional<std::string> offset_account;            // full number; input only, none keeps the stored one
    std::optional<std::string> offset_account_last_four;  // set by the save only
    std::string offset_account_type;                      // required: "checking" or "savings"
    bool complete = false;                                // output only
};
QV_JSON_RECORD_DECLARE(DirectDepositSettings);

// Remote save_direct_deposit_settings. Its messages name it "SettingsArgs",
// as does the e-mail settings record of the same shape (EmailSettingsArgs).
struct DirectDepositSettingsArgs {
    DirectDepositSettings settings;  // required
};
QV_JSON_RECORD_DECLARE(DirectDepositSettingsArgs);

}  // namespace qv::models
