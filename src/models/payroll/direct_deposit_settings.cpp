/*
 * Sets the JSON form of the company's direct-deposit settings and of the record that wraps them
 * for the remote save. The offset account number goes one way: it is read from a client but left
 * out on writing, where its last four digits stand for it.
 */
#include "models/payroll/direct_deposit_settings.hpp"

#include "json/record.hpp"

namespace qv::models {

// Settings that are read, edited and sent back therefore arrive without offset_account unless a
// new number was typed, and none means that the stored number is kept.
QV_JSON_RECORD(DirectDepositSettings,
               field("bank_account_id", &Self::bank_account_id),
               field("odfi_routing", &Self::odfi_routing),
               field("odfi_name", &Self::odfi_name),
               field("company_name", &Self::company_name),
               field("company_identification", &Self::company_identification),
               field("immediate_origin", &Self::immediate_origin),
               field("immediate_origin_name", &Self::immediate_origin_name),
               field("entry_description", &Self::entry_description),
               field("balanced", &Self::balanced),
               field("offset_routing", &Self::offset_routing),
               field("offset_account", &Self::offset_account, not_written),
               field("offset_account_last_four", &Self::offset_account_last_four),
               field("offset_account_type", &Self::offset_account_type),
               field("complete", &Self::complete, defaulted));

// The quoted name takes the place of the struct's own in messages, so changing it changes what a
// remote client reads.
QV_JSON_RECORD_NAMED(DirectDepositSettingsArgs, "SettingsArgs", field("settings", &Self::settings));

}  // namespace qv::models
