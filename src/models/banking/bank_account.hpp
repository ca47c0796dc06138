// Bank accounts as they travel to and from the front end and LAN clients, the
// host's argument record of an account change, and the bank-feed mapping of
// an outside account onto a bank account. Amounts are dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// The kind of a bank account. The JSON reader takes exactly these six names;
// stored texts are read more leniently (repo::parse_bank_account_type).
enum class BankAccountType { Checking, Savings, CreditCard, Loan, Investment, Other };
QV_JSON_ENUM_DECLARE(BankAccountType);

// One bank account, the bank-side view of one ledger account. On input
// `current_balance` is the account's own stored balance; on output it is the
// ledger account's balance (the own balance when the ledger account is gone).
// The fields after `is_active`, and `last_synced_at`, are output only: a save
// reads and ignores them.
struct BankAccount {
    std::optional<std::int64_t> id;
    std::string name;                                  // required
    std::optional<std::string> institution_name;
    BankAccountType account_type = BankAccountType::Checking;  // required
    std::optional<std::string> account_number_last4;
    std::int64_t ledger_account_id = 0;                // required
    double current_balance = 0.0;                      // required
    std::optional<std::string> last_synced_at;
    bool is_active = true;                             // missing = true
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> ledger_account_name;
    std::optional<std::string> ledger_account_number;
    // The stored edit version, given with a single bank account read
    // (get_bank_account) so that an edit form can send it back as
    // expected_row_version; never stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(BankAccount);

// The host's create/update arguments. In the array form the version may be
// left off.
struct BankAccountArgs {
    BankAccount account;                               // required
    std::optional<std::int64_t> expected_row_version;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(BankAccountArgs);

// One bank-feed account mapped onto a bank account (simplefin_account_mappings).
struct SimplefinAccountMapping {
    std::optional<std::int64_t> id;
    std::string simplefin_account_id;
    std::int64_t bank_account_id = 0;
    std::optional<std::string> simplefin_account_name;
    std::optional<std::string> simplefin_org_name;
    std::optional<std::string> simplefin_currency;
    bool is_active = true;
    std::optional<std::string> last_synced_at;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> bank_account_name;      // filled only when read back
};
QV_JSON_RECORD_DECLARE(SimplefinAccountMapping);

}  // namespace qv::models
