// The company's ACH origination details (row 1 of direct_deposit_settings):
// read with the gaps filled from the company settings, checked for what a
// file still needs, and saved with routing numbers reduced to digits and the
// offset account number sealed. The two small checks every direct-deposit
// step shares live here too. The record's JSON writer gives the thirteen
// reply keys; the full offset account number is never written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/direct_deposit_settings.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::payroll_tax {

// The ASCII digits of `text`, in order.
std::string digits_only(std::string_view text);

// Exactly nine ASCII digits whose ABA check sum
// 3(d1+d4+d7) + 7(d2+d5+d8) + (d3+d6+d9) is a multiple of 10.
bool is_valid_routing_number(std::string_view text);

// Row 1 (or the defaults when there is none) with empty texts filled, in
// order: company_name (first 16 characters of the company's name),
// immediate_origin_name (first 23), company_identification ("1" + the nine
// digits of the tax id, else empty), immediate_origin (the identification).
// The filled values are only returned, never stored. `offset_account` is not
// read; `complete` is set from the problems list.
Result<models::DirectDepositSettings> load_direct_deposit_settings(db::Database& db);

// What still keeps a file from being made, in a fixed order (empty: none).
std::vector<std::string> direct_deposit_settings_problems(const models::DirectDepositSettings& s);

// Saves row 1 and answers the settings as loaded afterwards. Refuses, before
// anything is written and in this order: a text with control characters or
// longer than kNameMaxChars, an immediate origin that is not blank nor 9 or
// 10 digits, an offset account type other than "checking" or "savings" (case
// and blanks aside; stored in lower case), a
// routing number holding anything but digits, spaces and dashes, a routing
// number whose digits are not empty and fail the check, an offset routing
// number that fails it, an
// entry description longer than 10 bytes once trimmed, an offset account
// number with digits while the company's encryption is on and no password is
// held, and a bank account id without a bank_accounts row ("Bank account 9
// not found"). An offset account without digits keeps the stored number and its
// last four.
Result<models::DirectDepositSettings> store_direct_deposit_settings(db::Database& db, const crypto::SessionKey& key,
                                                                    models::DirectDepositSettings settings);

}  // namespace qv::payroll_tax
