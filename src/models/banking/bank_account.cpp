/*
 * Binds bank accounts, the arguments that change them and the bank-feed mappings to JSON.
 * BankAccountArgs nests a whole BankAccount, so a change to that record's keys also changes what
 * the host's create and update accept.
 */
#include "models/banking/bank_account.hpp"

#include "json/record.hpp"

namespace qv::models {

// The list has no fallback: an unknown name is not read as Other, which needs the text "other"
// itself.
QV_JSON_ENUM(BankAccountType, {Self::Checking, "checking"}, {Self::Savings, "savings"},
             {Self::CreditCard, "credit_card"}, {Self::Loan, "loan"}, {Self::Investment, "investment"},
             {Self::Other, "other"});

// A missing is_active keeps the member's initial value, true, so leaving it out does not
// deactivate the account.
QV_JSON_RECORD(BankAccount,
               field("id", &Self::id),
               field("name", &Self::name),
               field("institution_name", &Self::institution_name),
               field("account_type", &Self::account_type),
               field("account_number_last4", &Self::account_number_last4),
               field("ledger_account_id", &Self::ledger_account_id),
               field("current_balance", &Self::current_balance, money),
               field("last_synced_at", &Self::last_synced_at),
               field("is_active", &Self::is_active, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("ledger_account_name", &Self::ledger_account_name),
               field("ledger_account_number", &Self::ledger_account_number),
               field("row_version", &Self::row_version, defaulted));

// An array holding just the account is complete; expected_row_version then stays empty.
QV_JSON_RECORD(BankAccountArgs,
               field("account", &Self::account),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// Unlike in BankAccount, is_active is not marked `defaulted` here, so the two records differ when
// the key is missing.
QV_JSON_RECORD(SimplefinAccountMapping,
               field("id", &Self::id),
               field("simplefin_account_id", &Self::simplefin_account_id),
               field("bank_account_id", &Self::bank_account_id),
               field("simplefin_account_name", &Self::simplefin_account_name),
               field("simplefin_org_name", &Self::simplefin_org_name),
               field("simplefin_currency", &Self::simplefin_currency),
               field("is_active", &Self::is_active),
               field("last_synced_at", &Self::last_synced_at),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("bank_account_name", &Self::bank_account_name));

}  // namespace qv::models
